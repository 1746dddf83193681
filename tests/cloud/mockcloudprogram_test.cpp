#include "cloudchain.h"
#include "folderintheway.h"
#include "ownprocess.h"
#include "treepaths.h"

#include "dbmaster.h"
#include "meridapi.h"
#include "meridwarker.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <csignal>

namespace vnq::test {
namespace {

// The mock cloud program on a board root of its own, reached by the SOAP worker over TLS.
TEST(MockCloudProgram, ServesAFullUpdateAndEndsOnSigterm)
{
    TempBoardRoot board;
    ASSERT_TRUE(installShippedDatabases(board));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/var/fwup")));
    FakeClock clock;
    FileCommandRunner runner;
    ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/spi_user/termid"), "12345678\n"));
    ZSystem::setMode(ZSystem::Cloud);
    QProcess program;
    program.start(vnq::test::builtFile(VNQ_MOCK_CLOUD), {QStringLiteral("--root"), board.root(), QStringLiteral("--max-seconds"),
                                                   QStringLiteral("240")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return board.exists(QStringLiteral("/VnQo/var/cloud.param")); }, 20000));

    const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
    for (int user : {1001, 1002, 1003})
        ASSERT_TRUE(DBDakoku::setDakoku(user, 1, stamp));
    {
        CloudWarker warker(new CloudAPI);
        QString end;
        QObject::connect(&warker, &CloudLink::allUpdateFinish, [&](int, const QString& option) { end = option; });
        ASSERT_TRUE(warker.startDataRequest(1));
        ASSERT_TRUE(waitUntil([&] { return !end.isEmpty(); }, 120000));
        EXPECT_EQ(end, QStringLiteral("success"));
    }
    const QList<QByteArray> stamps = board.readFile(QStringLiteral("/var/mock-cloud/stamps.csv")).split('\n');
    EXPECT_EQ(stamps.size(), 4);  // three lines and the empty rest
    EXPECT_TRUE(board.readFile(QStringLiteral("/var/mock-cloud/status.txt")).startsWith("client "))
        << "the status the terminal reported";
    int userId = 0, auth = 0;
    QString name, password;
    EXPECT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789ABCDEF"), &userId, &name, &auth, &password));
    EXPECT_EQ(name, QStringLiteral("山田太郎"));

    // The same program serves the JSON service: a Merid full update on a master made empty.
    ASSERT_TRUE(QFile::remove(board.path(QStringLiteral("/VnQo/app/DB/master.db"))));
    ASSERT_TRUE(QFile::copy(board.path(QStringLiteral("/VnQo/app/DB/def/master.db")),
                            board.path(QStringLiteral("/VnQo/app/DB/master.db"))));
    ASSERT_FALSE(DBMaster::getUserByCardID(QStringLiteral("0123456789ABCDEF"), &userId, &name, &auth, &password));
    ZSystem::setMode(ZSystem::Merid);
    for (int user : {1001, 1004})
        ASSERT_TRUE(DBDakoku::setDakoku(user, 102, stamp));
    clock.advanceMs(3600 * 1000);  // past the double-stamp window
    {
        MeridWarker warker(new MeridAPI);
        bool ended = false;
        QObject::connect(&warker, &CloudLink::allUpdateFinish, [&](int mode, const QString&) { ended = mode == 1; });
        ASSERT_TRUE(warker.startDataRequest(1));
        ASSERT_TRUE(waitUntil([&] { return ended && !warker.busy(); }, 120000));
    }
    const QList<QByteArray> allStamps = board.readFile(QStringLiteral("/var/mock-cloud/stamps.csv")).split('\n');
    EXPECT_EQ(allStamps.size(), 6);  // five lines and the empty rest
    EXPECT_TRUE(allStamps.value(4).contains(",1004,102,"));
    EXPECT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789ABCDEF"), &userId, &name, &auth, &password));
    EXPECT_EQ(name, QStringLiteral("山田太郎"));

    const QByteArray log = board.readFile(QStringLiteral("/var/log/mock-cloud.log"));
    EXPECT_TRUE(log.contains("<token>****</token>"));
    EXPECT_TRUE(log.contains("\"token\":\"****\""));

    vnq::test::OwnProcess::child(program.processId()).signal(SIGTERM);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

// The status line of a proxy's answer to one CONNECT request.
QByteArray connectStatus(quint16 proxyPort, const QByteArray& target, const QByteArray& credentials)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, proxyPort);
    if (!socket.waitForConnected(5000))
        return "no connection";
    QByteArray request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!credentials.isEmpty())
        request += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
    socket.write(request + "\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

// The program's CONNECT proxy asks for the given credentials and reaches only loopback. Started on
// port 0 it listens on a free port of its own choosing, which it says.
TEST(MockCloudProgram, ProxyOptionsGiveAnAuthenticatingLoopbackProxyAndSigintEndsIt)
{
    TempBoardRoot board;
    QProcess program;
    program.start(vnq::test::builtFile(VNQ_MOCK_CLOUD),
                  {QStringLiteral("--root"), board.root(), QStringLiteral("--proxy-port"), QStringLiteral("0"),
                   QStringLiteral("--proxy-auth"), QStringLiteral("vq:se:cret"), QStringLiteral("--max-seconds"),
                   QStringLiteral("240")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QByteArray proxyLine = "vnq_mock_cloud: CONNECT proxy on 127.0.0.1:";
    QByteArray printed;
    ASSERT_TRUE(waitUntil([&] {
        printed += program.readAllStandardOutput();
        return printed.contains(proxyLine) && printed.endsWith('\n');
    }, 20000)) << printed.toStdString();
    const QByteArray portText = printed.mid(printed.indexOf(proxyLine) + proxyLine.size()).split('\n').first();
    bool isNumber = false;
    const quint16 proxyPort = quint16(portText.toUInt(&isNumber));
    ASSERT_TRUE(isNumber && proxyPort != 0) << printed.toStdString();
    // The services' lines come first: their parameters are written by then.
    const QUrl service(QString::fromUtf8(board.readFile(QStringLiteral("/VnQo/var/cloud.param")).split('\n').first()));
    const QByteArray target = "127.0.0.1:" + QByteArray::number(service.port());

    const struct {
        const char* name;
        QByteArray target;
        QByteArray credentials;
        QByteArray status;
    } cases[] = {
        {"no credentials", target, "", "HTTP/1.1 407"},
        {"wrong password", target, "vq:secret", "HTTP/1.1 407"},
        {"right ones", target, "vq:se:cret", "HTTP/1.1 200"},
        {"outside loopback", "192.0.2.1:443", "vq:se:cret", "HTTP/1.1 403"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray status = connectStatus(proxyPort, c.target, c.credentials);
        EXPECT_TRUE(status.startsWith(c.status)) << status.toStdString();
    }

    vnq::test::OwnProcess::child(program.processId()).signal(SIGINT);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

// A proxy port that another program listens on ends the mock at start, said, before it writes
// anything of the services' into the root: it never serves without the proxy it was asked for.
TEST(MockCloudProgram, AProxyPortItCannotListenOnEndsItAtStart)
{
    TempBoardRoot board;
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    const ProgramRun run = runProgram(builtFile(VNQ_MOCK_CLOUD),
                                      {QStringLiteral("--root"), board.root(), QStringLiteral("--proxy-port"),
                                       QString::number(taken.serverPort()), QStringLiteral("--max-seconds"), QStringLiteral("60")});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.said.toStdString(), QStringLiteral("vnq_mock_cloud: cannot listen on proxy port %1\n").arg(taken.serverPort()).toStdString());
    EXPECT_FALSE(board.exists(QStringLiteral("/VnQo/var/cloud.param")));
    EXPECT_FALSE(board.exists(QStringLiteral("/VnQo/var/merid.param")));
}

class MockCloudFolders : public ::testing::TestWithParam<FolderInTheWay> {};

// The mock cloud, started alone on a board root as the walks of docs/cloud.md start it, makes
// each folder it writes in (its state, its log, the CA's and the parameters' folders) as a real
// folder of the root's own: a link on the way, which would take what it writes out of the root,
// or a file in the place of a folder, ends it at start with one line naming it and status 1.
// Nothing is written outside the root, nor in it.
TEST_P(MockCloudFolders, RefusesWhatStandsInTheWayAtStartAndWritesNothing)
{
    TempBoardRoot board;
    const PlacedInTheWay inTheWay(board, GetParam());
    ASSERT_TRUE(inTheWay.placed());
    inTheWay.expectRefusedAtStart(runProgram(builtFile(VNQ_MOCK_CLOUD), {QStringLiteral("--root"), board.root(),
                                                                         QStringLiteral("--max-seconds"), QStringLiteral("60")}),
                                  QStringLiteral("vnq_mock_cloud"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MockCloudFolders,
    ::testing::Values(
        FolderInTheWay{"ALinkAtVar", "/var", InTheWay::Link,
                       "/var is a link where the mock cloud puts its own var folder; move it away, or use another board root "
                       "(--root <dir>)"},
        FolderInTheWay{"ALinkAtItsStateFolder", "/var/mock-cloud", InTheWay::Link,
                       "/var/mock-cloud is a link where the mock cloud puts its own var/mock-cloud folder; move it away, or "
                       "use another board root (--root <dir>)"},
        FolderInTheWay{"ALinkToAFolderNotThereAtItsLogFolder", "/var/log", InTheWay::DanglingLink,
                       "/var/log is a link where the mock cloud puts its own var/log folder; move it away, or use another "
                       "board root (--root <dir>)"},
        FolderInTheWay{"ALinkAtTheCaFolder", "/VnQo/etc/ssl", InTheWay::Link,
                       "/VnQo/etc/ssl is a link where the mock cloud puts its own VnQo/etc/ssl folder; move it away, or use "
                       "another board root (--root <dir>)"},
        FolderInTheWay{"ALinkAtTheParametersFolder", "/VnQo/var", InTheWay::Link,
                       "/VnQo/var is a link where the mock cloud puts its own VnQo/var folder; move it away, or use another "
                       "board root (--root <dir>)"},
        FolderInTheWay{"AFileInThePlaceOfAFolder", "/VnQo/etc", InTheWay::File,
                       "/VnQo/etc is no folder where the mock cloud puts its VnQo/etc folder; move it away, or use another "
                       "board root (--root <dir>)"}),
    [](const ::testing::TestParamInfo<FolderInTheWay>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vnq::test
