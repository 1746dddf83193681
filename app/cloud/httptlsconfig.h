#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace tlsconfig {

// The simulated board's trust anchor for its mock cloud; the board itself has no such file.
inline constexpr const char* boardCaFile = "/VnQo/etc/ssl/cloud-ca.pem";

// The TLS configuration of every https exchange: Qt's default configuration (the system CA
// store), TLS 1.2 or later, the peer's certificate verified. Under a board root the
// certificates of boardCaFile are trusted as well, when the file exists.
QSslConfiguration cloud();

// The system CA store whole, read afresh: the system's CA bundle file, the one OpenSSL reads
// (SSL_CERT_FILE when set, else the first of the distributions' bundle paths that exists), or
// Qt's reading of the system's certificate folders when that file gives no certificate.
QList<QSslCertificate> systemCaCertificates();

}  // namespace tlsconfig
