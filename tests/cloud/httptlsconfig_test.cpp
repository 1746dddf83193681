#include "httptlsconfig.h"

#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "testca.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// With the board's trust anchor file the trust set is the system store whole, the bundle that
// SSL_CERT_FILE names (the tests' main names one of the checkout's), and the board's certificates; without a certificate
// there, Qt's default configuration keeps its on-demand loading of the system store. The file is
// read as a store's file is: a link there, even to the very certificates, or a folder trusts
// nothing.
TEST(HttpTlsConfig, TheBoardsCaIsTrustedBesideTheWholeSystemStore)
{
    TestCa ca;
    ASSERT_TRUE(ca.isValid());
    const QByteArray boardCas = ca.caPem() + ca.selfSignedLeaf().certificatePem;
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString casOutside = outside.filePath(QStringLiteral("cas.pem"));
    {
        QFile file(casOutside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(boardCas) == boardCas.size());
    }
    enum class Put { Nothing, File, LinkOut, Folder };
    struct Case {
        const char* name;
        Put put;
        QByteArray content;
        bool boardCasTrusted;
    };
    const Case cases[] = {
        {"no board file", Put::Nothing, {}, false},
        {"board file without a certificate", Put::File, "no certificate\n", false},
        {"board file with two certificates", Put::File, boardCas, true},
        {"a link to two certificates outside", Put::LinkOut, {}, false},
        {"a folder", Put::Folder, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBoardRoot board;
        ASSERT_TRUE(board.isValid());
        const QString anchor = QString::fromLatin1(tlsconfig::boardCaFile);
        if (c.put == Put::File) {
            ASSERT_TRUE(board.writeFile(anchor, c.content));
        } else if (c.put != Put::Nothing) {
            ASSERT_TRUE(board.makeDir(QFileInfo(anchor).path()));
            ASSERT_TRUE(c.put == Put::Folder ? board.makeDir(anchor) : QFile::link(casOutside, board.path(anchor)));
        }
        const QSslConfiguration config = tlsconfig::cloud();
        EXPECT_EQ(config.protocol(), QSsl::TlsV1_2OrLater);
        EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyPeer);
        if (c.boardCasTrusted) {
            const QList<QSslCertificate> system = tlsconfig::systemCaCertificates();
            ASSERT_FALSE(system.isEmpty());
            const CertificateSet expected = asSet(system) + asSet(QSslCertificate::fromData(boardCas, QSsl::Pem));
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

// The system store is read from the bundle file SSL_CERT_FILE names, or the file a link there
// leads to; when that gives no certificate, or is no regular file, from the system's certificate
// folders as Qt reads them.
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
        {"a link to that bundle", "link.pem", {}, QSslCertificate::fromData(twoCertificates, QSsl::Pem)},
        {"a file without a certificate", "none.pem", "no certificate\n", qtSystemStore},
        {"a folder", "folder.pem", {}, qtSystemStore},
        {"no such file", nullptr, {}, qtSystemStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName ? c.fileName : "missing.pem"));
        if (QByteArray(c.fileName) == "link.pem") {
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("two.pem")), path));
        } else if (QByteArray(c.fileName) == "folder.pem") {
            ASSERT_TRUE(QDir().mkdir(path));
        } else if (c.fileName) {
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
