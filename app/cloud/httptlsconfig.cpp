#include "httptlsconfig.h"

#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "storerule.h"

#include <QFile>

#include <cerrno>

namespace tlsconfig {

namespace {

QList<QSslCertificate> boardCertificates()
{
    if (vnq::boardRoot().isEmpty())
        return {};
    QByteArray pem;
    if (vnq::readStoreFile(vnq::boardPath(QString::fromLatin1(boardCaFile)), &pem) != 0)
        return {};
    return QSslCertificate::fromData(pem, QSsl::Pem);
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
    const QString bundle = systemBundlePath();
    QByteArray pem;
    const int error = bundle.isEmpty() ? ENOENT : vnq::readFile(bundle, vnq::ReadBound::largeFile(), &pem, vnq::Links::Followed);
    logReadFailure(Q_FUNC_INFO, __LINE__, bundle, error);
    if (error == 0) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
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
