#include "httptlsconfig.h"

#include "platform/boardroot.h"

#include <QFile>

namespace tlsconfig {

namespace {

QList<QSslCertificate> boardCertificates()
{
    if (vnq::boardRoot().isEmpty())
        return {};
    QFile file(vnq::boardPath(QString::fromLatin1(boardCaFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

// The bundle holds each CA of the store once. Qt reads every file of the certificate folders:
// each CA's own file and the bundle, so each CA twice, and the parsing is most of the cost.
QString systemBundlePath()
{
    const QString fromEnvironment = qEnvironmentVariable("SSL_CERT_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    static const char* const knownPaths[] = {
        "/etc/ssl/certs/ca-certificates.crt",  // Debian, Ubuntu
        "/etc/pki/tls/certs/ca-bundle.crt",    // Fedora, RHEL
        "/etc/ssl/ca-bundle.pem",              // openSUSE
        "/etc/ssl/cert.pem",
    };
    for (const char* path : knownPaths) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

}  // namespace

QList<QSslCertificate> systemCaCertificates()
{
    QFile bundle(systemBundlePath());
    if (!bundle.fileName().isEmpty() && bundle.open(QIODevice::ReadOnly)) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(bundle.readAll(), QSsl::Pem);
        if (!certificates.isEmpty())
            return certificates;
    }
    return QSslConfiguration::systemCaCertificates();
}

QSslConfiguration cloud()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = boardCertificates();
    if (!extra.isEmpty()) {
        // Setting a list ends Qt's on-demand loading of the system store, so name it whole. It
        // is read once a process, by the first exchange that needs it.
        static const QList<QSslCertificate> system = systemCaCertificates();
        config.setCaCertificates(system + extra);
    }
    return config;
}

}  // namespace tlsconfig
