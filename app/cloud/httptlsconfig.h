#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace tlsconfig {

// The simulated board's trust anchor for its mock cloud; the board itself has no such file.
inline constexpr const char* boardCaFile = "/VnQo/etc/ssl/cloud-ca.pem";

// The TLS configuration of every https exchange: Qt's default configuration (the system CA
// store), TLS 1.2 or later, the peer's certificate verified. Under a board root the
// certificates of boardCaFile are trusted as well, when the file is read as a store's file is
// (vnq::readStoreFile): a regular file, no link at it or at a folder on its way, read without
// waiting. Anything else there is refused, logged once, and trusts nothing.
QSslConfiguration cloud();

// The system CA store whole, read afresh: the system's CA bundle file, the one OpenSSL reads
// (SSL_CERT_FILE when set, else the first of the distributions' bundle paths that exists), or
// Qt's reading of the system's certificate folders when that file gives no certificate. The
// bundle is the system's, outside the board root: a link to it is followed, but only a regular
// file is read, without waiting; anything else (a FIFO, a folder) is refused, logged once, and
// counts as a bundle without a certificate.
QList<QSslCertificate> systemCaCertificates();

}  // namespace tlsconfig
