#include "httptlsconfig.h"

#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "testca.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace vnq::test {
namespace {

using CertificateSet = QSet<QSslCertificate>;

CertificateSet asSet(const QList<QSslCertificate>& certificates)
{
    return CertificateSet(certificates.begin(), certificates.end());
}

// The subjects of the certificates one set holds and the other does not, for a failure message.
std::string differences(const CertificateSet& actual, const CertificateSet& expected)
{
    std::string text;
    for (const QSslCertificate& c : expected - actual)
        text += "missing: " + c.subjectDisplayName().toStdString() + '\n';
    for (const QSslCertificate& c : actual - expected)
        text += "extra: " + c.subjectDisplayName().toStdString() + '\n';
    return text;
}

// With the board's trust anchor file the trust set is the system store whole, as Qt reads it
// from the system's certificate folders, and the board's certificates; without a certificate
// there, Qt's default configuration keeps its on-demand loading of the system store.
TEST(HttpTlsConfig, TheBoardsCaIsTrustedBesideTheWholeSystemStore)
{
    TestCa ca;
    ASSERT_TRUE(ca.isValid());
    const QByteArray boardCas = ca.caPem() + ca.selfSignedLeaf().certificatePem;
    struct Case {
        const char* name;
        bool boardFile;
        QByteArray content;
        bool boardCasTrusted;
    };
    const Case cases[] = {
        {"no board file", false, {}, false},
        {"board file without a certificate", true, "no certificate\n", false},
        {"board file with two certificates", true, boardCas, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBoardRoot board;
        ASSERT_TRUE(board.isValid());
        if (c.boardFile) {
            ASSERT_TRUE(board.writeFile(QString::fromLatin1(tlsconfig::boardCaFile), c.content));
        }
        const QSslConfiguration config = tlsconfig::cloud();
        EXPECT_EQ(config.protocol(), QSsl::TlsV1_2OrLater);
        EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyPeer);
        if (c.boardCasTrusted) {
            const CertificateSet expected = asSet(QSslConfiguration::systemCaCertificates())
                + asSet(QSslCertificate::fromData(boardCas, QSsl::Pem));
            const CertificateSet actual = asSet(config.caCertificates());
            EXPECT_EQ(actual.size(), expected.size());
            EXPECT_TRUE(actual == expected) << differences(actual, expected);
        } else {
            QSslConfiguration untouched = QSslConfiguration::defaultConfiguration();
            untouched.setProtocol(QSsl::TlsV1_2OrLater);
            untouched.setPeerVerifyMode(QSslSocket::VerifyPeer);
            EXPECT_TRUE(config == untouched);
        }
    }
}

// The system store is read from the bundle file SSL_CERT_FILE names; when that file gives no
// certificate, from the system's certificate folders as Qt reads them.
TEST(HttpTlsConfig, TheSystemStoreIsTheBundleSslCertFileNames)
{
    TestCa ca;
    ASSERT_TRUE(ca.isValid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray twoCertificates = ca.caPem() + ca.selfSignedLeaf().certificatePem;
    const QList<QSslCertificate> qtSystemStore = QSslConfiguration::systemCaCertificates();
    struct Case {
        const char* name;
        const char* fileName;
        QByteArray content;
        QList<QSslCertificate> expected;
    };
    const Case cases[] = {
        {"a bundle of two", "two.pem", twoCertificates, QSslCertificate::fromData(twoCertificates, QSsl::Pem)},
        {"a file without a certificate", "none.pem", "no certificate\n", qtSystemStore},
        {"no such file", nullptr, {}, qtSystemStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName ? c.fileName : "missing.pem"));
        if (c.fileName) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.content), c.content.size());
        }
        ScopedEnvironmentVariable bundle("SSL_CERT_FILE", QFile::encodeName(path));
        const CertificateSet actual = asSet(tlsconfig::systemCaCertificates());
        const CertificateSet expected = asSet(c.expected);
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected) << differences(actual, expected);
    }
}

}  // namespace
}  // namespace vnq::test
