#include "fakeclock.h"
#include "mockcloud.h"
#include "mocksoapservice.h"
#include "ownprocess.h"
#include "qtprinting.h"
#include "scopedenvironment.h"
#include "secretlog.h"
#include "shippeddatabases.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "waituntil.h"

#include "dbdakoku.h"
#include "dbsetting.h"
#include "httpclient.h"
#include "httptlsconfig.h"
#include "meridapi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <optional>

#include <sys/stat.h>

namespace vnq::test {
namespace {

#ifdef VNQ_CLOUDREQ

// The cloudreq tool run on a board root of its own.
class CloudReqBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(board.isValid());
        ASSERT_TRUE(installShippedDatabases(board));
        ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/var/fwup")));
        ASSERT_TRUE(board.makeDir(QStringLiteral("/var/log")));
        ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/spi_user/termid"), "12345678\n"));
        int password = boardAdminPassword;
        ASSERT_TRUE(DBSetting::setParam(QStringLiteral("admin_password"), &password));
    }

    // The tool's log holds neither the board's password, nor the cloud key the SOAP tokens are
    // made of, nor the JSON service's client key, which alone obtains a token.
    void TearDown() override
    {
        const QString log = QString::fromUtf8(board.readFile(QStringLiteral("/var/log/cloudreq.log")));
        EXPECT_FALSE(log.isEmpty());
        EXPECT_FALSE(log.contains(QString::number(boardAdminPassword)));
        EXPECT_FALSE(log.contains(QString::fromLatin1(MockSoapService::defaultCloudKey)));
        EXPECT_FALSE(log.contains(MeridAPI::deriveClientKey(QStringLiteral("12345678"))));
    }

    struct Run {
        bool ended = false;
        int status = -1;
        QString lastLine;
        QStringList lines;   // every line it printed
        std::string errors;  // what it wrote to its standard error
    };

    // Runs the tool with the arguments; whether it ended by itself within the bound (far below
    // its own time limit), its exit status and the last line it printed.
    Run cloudreq(const QStringList& args)
    {
        QProcess tool;
        tool.start(vnq::test::builtFile(VNQ_CLOUDREQ), args);
        Run run;
        if (!tool.waitForStarted(10000))
            return run;
        run.ended = waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 120000);
        if (!run.ended) {
            tool.kill();
            tool.waitForFinished(10000);
        }
        run.status = tool.exitCode();
        run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.lastLine = run.lines.value(run.lines.size() - 1);
        run.errors = tool.readAllStandardError().toStdString();
        return run;
    }

    TempBoardRoot board;
};

// The mock cloud program beside the tool.
class CloudReqTool : public CloudReqBoard {
protected:
    void SetUp() override
    {
        CloudReqBoard::SetUp();
        if (HasFatalFailure())
            return;
        program.start(vnq::test::builtFile(VNQ_MOCK_CLOUD),
                      {QStringLiteral("--root"), board.root(), QStringLiteral("--max-seconds"), QStringLiteral("300")});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return board.readFile(QStringLiteral("/VnQo/var/merid.param")).contains('\n'); }, 20000));
    }

    void TearDown() override
    {
        // Not started when the board could not be laid out.
        if (program.state() != QProcess::NotRunning)
            vnq::test::OwnProcess::child(program.processId()).signal(SIGTERM);
        program.waitForFinished(10000);
        CloudReqBoard::TearDown();
    }

    QProcess program;
};

// An answer's framing on the wire, for the mock's Framed fault.
MockFraming framing(const QByteArray& coding, const QList<QByteArray>& lengths, qint64 withheld = 0)
{
    MockFraming f;
    f.contentEncoding = coding;
    f.lengths = lengths;
    f.withheld = withheld;
    return f;
}

// Two unsent stamps of the kind, entered two hours ago: past the double-stamp window that the
// tool, on the real clock, holds newer stamps back for.
void addStamps(int kubun, const QDateTime& stamp)
{
    FakeClock earlier(QDateTime::currentDateTime().addSecs(-7200));
    ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
    for (int user : {1001, 1002})
        ASSERT_TRUE(DBDakoku::setDakoku(user, kubun, stamp));
}

TEST_F(CloudReqTool, EveryModeEndsWithItsChainsEndSignalAndStatus)
{
    const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
    addStamps(1, stamp);
    const struct {
        QStringList args;
        QString lastLine;
        int status;
    } cases[] = {
        {{QStringLiteral("4")}, QStringLiteral("finishedDakokuSending 0 2"), 0},
        {{QStringLiteral("5")}, QStringLiteral("finishedDakokuSending 0 2"), 0},
        {{QStringLiteral("1")}, QStringLiteral("allUpdateFinish 1 success"), 0},
        {{QStringLiteral("2")}, QStringLiteral("allUpdateFinish 2 failed"), 1},
        {{QStringLiteral("-Merid"), QStringLiteral("4")}, QStringLiteral("finishedDakokuSending 0 2"), 0},
        {{QStringLiteral("-Merid"), QStringLiteral("5")}, QStringLiteral("finishedDakokuSending 0 2"), 0},
        {{QStringLiteral("-Merid"), QStringLiteral("3")}, QStringLiteral("allUpdateFinish 3 success"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        if (c.args.contains(QStringLiteral("-Merid")) && c.args.last() != QLatin1String("3")) {
            // Stamps of the JSON service's kinds, new to it.
            addStamps(102, stamp.addSecs(3600 * c.args.last().toInt()));
        }
        const Run run = cloudreq(c.args);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.lastLine, c.lastLine);
        EXPECT_EQ(run.status, c.status) << run.errors;
    }
}

// A stamp store at rest behind a link, here to a file outside the board root, or in a folder
// that is a link to one outside, is not opened: the upload of either client fails (exit 1), the
// stamps in the file outside stay unsent, and the refusal is logged once.
TEST_F(CloudReqTool, AStampStoreBehindALinkIsNotOpened)
{
    const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
    const QString store = board.path(QStringLiteral("/VnQo/app/DB/dakoku.db"));
    const QString folder = board.path(QStringLiteral("/VnQo/app/DB"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const struct {
        const char* what;
        QString linked;  // the link's place: the store's file or its folder
        QByteArray refusal;
    } cases[] = {
        {"a link at the store", store, QFile::encodeName(store) + " not opened: a link stands there"},
        {"a link at its folder", folder, QFile::encodeName(store + QStringLiteral(" not opened: ") + folder + QStringLiteral(": a link stands there"))},
    };
    for (const auto& c : cases) {
        const QString away = outside.filePath(QFileInfo(c.linked).fileName());
        int runs = 0;
        for (const QStringList& args : {QStringList{QStringLiteral("4")}, QStringList{QStringLiteral("-Merid"), QStringLiteral("4")}}) {
            SCOPED_TRACE(c.what + (" with " + args.join(QLatin1Char(' ')).toStdString()));
            addStamps(args.size() == 1 ? 1 : 102, stamp);
            ASSERT_TRUE(QFile::rename(c.linked, away));
            ASSERT_TRUE(QFile::link(away, c.linked));
            const Run run = cloudreq(args);
            ++runs;
            EXPECT_TRUE(run.ended);
            EXPECT_EQ(run.status, 1) << run.errors;
            ASSERT_TRUE(QFile::remove(c.linked) && QFile::rename(away, c.linked));
            uint unsent = 0;
            EXPECT_TRUE(DBDakoku::getDakokuUnsentCount(&unsent));
            EXPECT_EQ(unsent, 2u) << "stamps in the file outside were marked sent";
            EXPECT_EQ(board.readFile(QStringLiteral("/var/log/cloudreq.log")).count(c.refusal), runs);
        }
    }
}

// The board's trust anchor is read as a store's file is: a FIFO there, a link (here to the
// mock's very CA, outside the board root), a folder, or a link at its folder is refused without
// waiting, logged once in each run of the tool however many exchanges it makes, and the mock's
// peer is not trusted: either client ends with no usable answer (exit 1). The system's bundle is
// read without waiting too: a FIFO that SSL_CERT_FILE names is refused and logged, and the
// system store is read from its folders beside the board's CA, which the peer is trusted by.
TEST_F(CloudReqTool, TheTrustAnchorIsReadAsAStoreIsWithoutWaiting)
{
    const QString anchor = board.path(QString::fromLatin1(tlsconfig::boardCaFile));
    const QString folder = QFileInfo(anchor).path();
    const QByteArray ca = board.readFile(QString::fromLatin1(tlsconfig::boardCaFile));
    ASSERT_FALSE(ca.isEmpty());
    // Beside the board root, on its file system, so that its folder can be moved there.
    QTemporaryDir outside(QStringLiteral("/tmp/vnq-outside-XXXXXX"));
    ASSERT_TRUE(outside.isValid());
    const QString caOutside = outside.filePath(QStringLiteral("cloud-ca.pem"));
    const QString folderOutside = outside.filePath(QStringLiteral("ssl"));
    const QString fifo = outside.filePath(QStringLiteral("bundle.pem"));
    {
        QFile copy(caOutside);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(ca) == ca.size());
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    enum class Put { Fifo, Link, Folder, LinkedFolder, BundleFifo };
    const auto put = [&](Put what) {
        if (what == Put::BundleFifo)
            return true;
        if (what == Put::LinkedFolder)
            return QFile::rename(folder, folderOutside) && QFile::link(folderOutside, folder);
        if (!QFile::remove(anchor))
            return false;
        if (what == Put::Fifo)
            return ::mkfifo(QFile::encodeName(anchor).constData(), 0644) == 0;
        return what == Put::Link ? QFile::link(caOutside, anchor) : QDir().mkdir(anchor);
    };
    const auto restore = [&](Put what) {
        if (what == Put::LinkedFolder)
            return QFile::remove(folder) && QFile::rename(folderOutside, folder);
        if (what == Put::Folder)
            return QDir().rmdir(anchor) && board.writeFile(QString::fromLatin1(tlsconfig::boardCaFile), ca);
        return what == Put::BundleFifo || (QFile::remove(anchor) && board.writeFile(QString::fromLatin1(tlsconfig::boardCaFile), ca));
    };
    const QString refused = anchor + QStringLiteral(" not opened: ");
    const QStringList soap{QStringLiteral("service")};
    const QStringList json{QStringLiteral("-Merid"), QStringLiteral("service")};
    const struct {
        const char* what;
        Put put;
        QStringList args;
        QString refusal;
        bool trusted;
    } cases[] = {
        {"a FIFO at the anchor", Put::Fifo, soap, refused + QStringLiteral("a FIFO stands there"), false},
        {"a FIFO at the anchor", Put::Fifo, json, refused + QStringLiteral("a FIFO stands there"), false},
        {"a link at the anchor", Put::Link, json, refused + QStringLiteral("a link stands there"), false},
        {"a folder at the anchor", Put::Folder, soap, refused + QStringLiteral("a folder stands there"), false},
        {"a link at its folder", Put::LinkedFolder, json, refused + folder + QStringLiteral(": a link stands there"), false},
        {"a FIFO named by SSL_CERT_FILE", Put::BundleFifo, soap, fifo + QStringLiteral(" not read: a FIFO stands there"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + (" with " + c.args.join(QLatin1Char(' ')).toStdString()));
        const QByteArray refusal = c.refusal.toUtf8();
        const int before = board.readFile(QStringLiteral("/var/log/cloudreq.log")).count(refusal);
        ASSERT_TRUE(put(c.put));
        std::optional<ScopedEnvironmentVariable> bundle;
        if (c.put == Put::BundleFifo)
            bundle.emplace("SSL_CERT_FILE", QFile::encodeName(fifo));
        const Run run = cloudreq(c.args);
        bundle.reset();
        ASSERT_TRUE(restore(c.put));
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.lastLine, c.trusted ? QStringLiteral("finishedGetServiceName 0") : QStringLiteral("finishedGetServiceName -9999"));
        EXPECT_EQ(run.status, c.trusted ? 0 : 1) << run.errors;
        EXPECT_EQ(board.readFile(QStringLiteral("/var/log/cloudreq.log")).count(refusal), before + 1);
    }
}

// The mock services in this process, scripted per case, beside the tool.
class CloudReqSteps : public CloudReqBoard {
protected:
    void SetUp() override
    {
        CloudReqBoard::SetUp();
        if (HasFatalFailure())
            return;
        cloud = std::make_unique<MockCloud>(board);
        cloud->service->setAcceptAnyClient(true);
        cloud->json->setAcceptAnyClient(true);
    }

    std::unique_ptr<MockCloud> cloud;
};

// The status is 1 when any step of the request failed, also when the chain went on past it and
// ended in success (SOAP) or with its empty end text (JSON); the end signals stay as they are.
// Each failed step is named on standard error, by the name its end hands on or else by the
// progress text it showed (a SOAP token step whose exchange failed, as where no mock answers).
TEST_F(CloudReqSteps, TheStatusTellsOfAStepThatFailedOnTheWay)
{
    const QString soapNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString jsonNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    cloud->service->setUsers({{QStringLiteral("1001"), QStringLiteral("山田太郎"), QStringLiteral("1"), QString()}});
    cloud->json->setUsers({{1001, QStringLiteral("山田太郎"), 1, QString(), jsonNow}});
    const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
    // The JSON service's next call of an operation, for a script of that call alone.
    const auto next = [&](const QString& operation) { return cloud->json->callCount(operation) + 1; };
    const struct {
        const char* name;
        QStringList args;
        std::function<void(MockCloud&)> script;
        QString lastLine;
        int status;
        const char* named = nullptr;  // the failed step standard error names, if any
    } cases[] = {
        {"SOAP, the token's exchange failed", {QStringLiteral("1")},
         [&](MockCloud& c) { c.service->scriptFault(QStringLiteral("GetTokenSeed"), MockFault::close()); },
         QStringLiteral("allUpdateFinish 1 failed"), 1, "トークン 取得失敗"},
        {"SOAP, every step well", {QStringLiteral("1")},
         [&](MockCloud& c) { c.service->setUpdateTimes({{1, soapNow, 1}}); },
         QStringLiteral("allUpdateFinish 1 success"), 0},
        // The chain goes on to the stamps and the status after the refused users.
        {"SOAP, users refused", {QStringLiteral("1")},
         [&](MockCloud& c) {
             c.service->setUpdateTimes({{1, soapNow, 1}});
             c.service->scriptResult(QStringLiteral("GetVantroUser"), QStringLiteral("-1"));
         },
         QStringLiteral("allUpdateFinish 1 success"), 1},
        {"JSON, nothing newer", {QStringLiteral("-Merid"), QStringLiteral("1")},
         [](MockCloud& c) { c.json->setUpdateTimes({}); }, QStringLiteral("allUpdateFinish 1 "), 0},
        {"JSON, token refused", {QStringLiteral("-Merid"), QStringLiteral("1")},
         [&](MockCloud& c) { c.json->scriptResult(QStringLiteral("getToken"), -10, next(QStringLiteral("getToken"))); },
         QStringLiteral("allUpdateFinish 1 "), 1, "トークン取得 失敗"},
        {"JSON, update times answered with a server error", {QStringLiteral("-Merid"), QStringLiteral("1")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroDataUpdateTime")),
                                MockFault::answer(500, "{}"), next(QStringLiteral("getVantroDataUpdateTime")));
         },
         QStringLiteral("allUpdateFinish 1 "), 1, "データ更新日時 受信失敗"},
        {"JSON, users refused", {QStringLiteral("-Merid"), QStringLiteral("1")},
         [&](MockCloud& c) {
             c.json->setUpdateTimes({{33, jsonNow}});
             c.json->scriptResult(QStringLiteral("getVantroUser"), -1, next(QStringLiteral("getVantroUser")));
         },
         QStringLiteral("allUpdateFinish 1 "), 1},
        {"JSON stamps, a batch refused", {QStringLiteral("-Merid"), QStringLiteral("2")},
         [&](MockCloud& c) {
             addStamps(102, stamp);
             c.json->scriptResult(QStringLiteral("putStamp"), -5, next(QStringLiteral("putStamp")));
         },
         QStringLiteral("allUpdateFinish 2 "), 1, "打刻データ 送信失敗"},
        // A settings answer cut 40 bytes short cannot be read: the step and the chain fail.
        {"SOAP, settings cut short", {QStringLiteral("1")},
         [&](MockCloud& c) {
             c.service->setUpdateTimes({{5, soapNow, 1}});
             c.service->scriptFault(QStringLiteral("GetVantroSetting"), MockFault::cutShort(40));
         },
         QStringLiteral("allUpdateFinish 1 failed"), 1, "運用設定データ 受信失敗"},
        {"JSON, settings cut short", {QStringLiteral("-Merid"), QStringLiteral("1")},
         [&](MockCloud& c) {
             c.json->setUpdateTimes({{40, jsonNow}});
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroUnyou")), MockFault::cutShort(40),
                                next(QStringLiteral("getVantroUnyou")));
         },
         QStringLiteral("allUpdateFinish 1 "), 1, "運用設定データ 受信失敗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DBSetting::setDataUpdate(1, 0, 0));
        for (int kind : {5, 33, 40})
            ASSERT_TRUE(DBSetting::setDataUpdate(kind, 0, 0));
        cloud->service->clearScripts();
        c.script(*cloud);
        const int reports = cloud->service->callCount(QStringLiteral("PutVantroInfo"));
        const Run run = cloudreq(c.args);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.lastLine, c.lastLine);
        EXPECT_EQ(run.status, c.status) << run.errors;
        if (c.named) {
            EXPECT_NE(run.errors.find("cloudreq: step \"" + std::string(c.named) + "\" failed ("), std::string::npos) << run.errors;
        }
        EXPECT_EQ(run.errors.find("step \"\""), std::string::npos) << run.errors;
        if (c.args.first() == QLatin1String("1")) {
            // A chain that ended in failure ended before its status report.
            const bool reported = c.lastLine.endsWith(QLatin1String("success"));
            EXPECT_EQ(cloud->service->callCount(QStringLiteral("PutVantroInfo")), reports + (reported ? 1 : 0));
        }
    }
}

// A full update on a settings store that cannot be read (no database, or behind a link the
// store rule refuses) fails at its update times in both clients, before anything is downloaded:
// exit 1, with the step's failure line.
TEST_F(CloudReqSteps, AFullUpdateOnASettingStoreThatCannotBeReadFails)
{
    const QString soapNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString jsonNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    cloud->service->setUpdateTimes({{1, soapNow, 1}});
    cloud->json->setUpdateTimes({{33, jsonNow}});
    const QString store = board.path(QStringLiteral("/VnQo/app/DB/setting.db"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString away = outside.filePath(QStringLiteral("setting.db"));
    const struct {
        const char* what;
        QStringList args;
        bool linked;  // else the store is no database
        QString lastLine;
    } cases[] = {
        {"no database", {QStringLiteral("1")}, false, QStringLiteral("allUpdateFinish 1 failed")},
        {"no database", {QStringLiteral("-Merid"), QStringLiteral("1")}, false, QStringLiteral("allUpdateFinish 1 ")},
        {"a link to the store", {QStringLiteral("-Merid"), QStringLiteral("1")}, true, QStringLiteral("allUpdateFinish 1 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + (" with " + c.args.join(QLatin1Char(' ')).toStdString()));
        const int downloads = cloud->service->callCount(QStringLiteral("GetVantroUser"))
                              + cloud->json->callCount(QStringLiteral("getVantroUser"));
        ASSERT_TRUE(QFile::rename(store, away));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(away, store));
        } else {
            ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/setting.db"), QByteArray(8192, 'x')));
        }
        const Run run = cloudreq(c.args);
        ASSERT_TRUE(QFile::remove(store) && QFile::rename(away, store));
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.lastLine, c.lastLine);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_TRUE(run.lines.contains(QStringLiteral("apiInfo 1 データ更新日時 受信失敗")))
            << run.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(cloud->service->callCount(QStringLiteral("GetVantroUser")) + cloud->json->callCount(QStringLiteral("getVantroUser")),
                  downloads);
    }
}

// A manual upload whose stamp answer is cut short or not well formed, or whose stamps cannot be
// read, fails with -1 in both clients: the tool exits 1 and the stamps stay unsent. A chunked
// answer cut before its last chunk fails whichever way the network layer ends it: as a request
// without an answer, or as an answer that is not well formed.
TEST_F(CloudReqSteps, AManualUploadThatCannotBeConfirmedExitsFailed)
{
    const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
    const auto next = [&](const QString& operation) { return cloud->json->callCount(operation) + 1; };
    const QString renamed = QStringLiteral("ALTER TABLE dakoku RENAME TO dakoku_away");
    const auto chunkedCut = [] {
        MockFraming f = framing("", {}, MockFraming::Half);
        f.transferEncoding = "chunked";
        return f;
    };
    const QStringList eitherEnd = {QStringLiteral("finishedDakokuSending -9999 0"),
                                   QStringLiteral("finishedDakokuSending -1 0")};
    const struct {
        const char* name;
        QStringList args;
        std::function<void(MockCloud&)> script;
        QString unreadable;  // a statement that makes the stamps unreadable, undone after the run
        QStringList ends = {QStringLiteral("finishedDakokuSending -1 0")};
    } cases[] = {
        {"SOAP, cut short", {QStringLiteral("4")},
         [](MockCloud& c) { c.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::cutShort(2)); }, QString()},
        {"SOAP, not well formed", {QStringLiteral("4")},
         [](MockCloud& c) {
             c.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::answer(200, "<r><result>0</result></r><x/>"));
         },
         QString()},
        {"SOAP, stamps unreadable", {QStringLiteral("4")}, [](MockCloud&) {}, renamed},
        {"JSON, cut short", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")), MockFault::cutShort(2),
                                next(QStringLiteral("putStamp")));
         },
         QString()},
        {"JSON, not well formed", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")),
                                MockFault::answer(200, R"({"result":0,})"), next(QStringLiteral("putStamp")));
         },
         QString()},
        {"JSON, stamps unreadable", {QStringLiteral("-Merid"), QStringLiteral("4")}, [](MockCloud&) {}, renamed},
        // Answers whose framing cannot prove them whole: the exchange fails, so no usable answer came.
        {"SOAP, gzip with its trailer cut", {QStringLiteral("4")},
         [](MockCloud& c) {
             c.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::framed(framing("gzip", {"%n"}, 4)));
         },
         QString(), {QStringLiteral("finishedDakokuSending -9999 0")}},
        {"SOAP, two lengths, the body's first", {QStringLiteral("4")},
         [](MockCloud& c) {
             c.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::framed(framing("", {"%n", "%n+40"})));
         },
         QString(), {QStringLiteral("finishedDakokuSending -9999 0")}},
        {"JSON, gzip with its trailer cut", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")),
                                MockFault::framed(framing("gzip", {"%n"}, 4)), next(QStringLiteral("putStamp")));
         },
         QString(), {QStringLiteral("finishedDakokuSending -9999 0")}},
        {"JSON, gzip whole, a length 50 bytes longer", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")),
                                MockFault::framed(framing("gzip", {"%n+50"})), next(QStringLiteral("putStamp")));
         },
         QString(), {QStringLiteral("finishedDakokuSending -9999 0")}},
        {"JSON, a length with letters after it", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")),
                                MockFault::framed(framing("", {"1abc"})), next(QStringLiteral("putStamp")));
         },
         QString(), {QStringLiteral("finishedDakokuSending -9999 0")}},
        {"SOAP, chunked, cut in half", {QStringLiteral("4")},
         [&](MockCloud& c) { c.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::framed(chunkedCut())); },
         QString(), eitherEnd},
        {"JSON, chunked, cut in half", {QStringLiteral("-Merid"), QStringLiteral("4")},
         [&](MockCloud& c) {
             c.server->addFault(MockJsonService::pathOf(QStringLiteral("putStamp")), MockFault::framed(chunkedCut()),
                                next(QStringLiteral("putStamp")));
         },
         QString(), eitherEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addStamps(1, stamp);
        cloud->service->clearScripts();
        c.script(*cloud);
        if (!c.unreadable.isEmpty()) {
            ASSERT_TRUE(DBDakoku::execQuery(c.unreadable, nullptr, nullptr, nullptr, nullptr));
        }
        const Run run = cloudreq(c.args);
        if (!c.unreadable.isEmpty()) {
            ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("ALTER TABLE dakoku_away RENAME TO dakoku"), nullptr, nullptr,
                                            nullptr, nullptr));
        }
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(c.ends.contains(run.lastLine)) << run.lastLine.toStdString();
        EXPECT_EQ(run.status, 1) << run.errors;
        uint unsent = 0;
        EXPECT_TRUE(DBDakoku::getDakokuUnsentCount(&unsent));
        EXPECT_EQ(unsent, 2u);
    }
}

// A firmware download is received only when it shows itself whole as the firmware screen checks
// it: the JSON image has the size and MD5 its version answer announced, the SOAP answer holds
// the closing tags the converter needs. Any other fails in both clients, whatever the network
// layer made of the answer (a chunk size it cannot parse or a connection closed before the last
// chunk it may take for the end, an interim answer for the final one): the tool exits 1 and
// keeps no file. A whole answer, plain or chunked, is kept.
TEST_F(CloudReqSteps, AFirmwareDownloadThatCannotBeProvenWholeKeepsNoFile)
{
    QByteArray image;
    for (int line = 0; image.size() < 10240; ++line)
        image += "firmware image line " + QByteArray::number(line) + '\n';
    image.truncate(10240);
    cloud->service->setFirmware(QStringLiteral("QO02-9Z31"), image);
    cloud->json->setFirmware(QStringLiteral("QO02-9Z31"), image);
    const QByteArray jsonPath = QUrl(cloud->json->firmwareUrl()).path(QUrl::FullyEncoded).toLatin1();
    constexpr qint64 half = MockFraming::Half;
    const auto framed = [](const QByteArray& coding, const QList<QByteArray>& lengths, qint64 withheld = 0) {
        return MockFault::framed(framing(coding, lengths, withheld));
    };
    const auto chunked = [](qint64 withheld, const QByteArray& sizeLine = QByteArray()) {
        MockFraming f = framing("", {}, withheld);
        f.transferEncoding = "chunked";
        f.chunkSizeLine = sizeLine;
        return MockFault::framed(f);
    };
    const auto listed = [](const QByteArray& lengths, const QByteArray& after) {
        MockFraming f = framing("", {lengths});
        f.after = after;
        return MockFault::framed(f);
    };
    const auto afterInterim = [](const QByteArray& interim) {
        MockFraming f = framing("", {"%n"});
        f.interim = interim;
        return MockFault::framed(f);
    };
    const QByteArray earlyHints = "HTTP/1.1 103 Early Hints\r\nLink: </fw.css>; rel=preload\r\n\r\n";
    const struct {
        const char* name;
        MockFault fault;
        bool whole;
    } framings[] = {
        {"plain, whole", framed("", {"%n"}), true},
        {"chunked, whole", chunked(0), true},
        {"gzip, cut in half", framed("gzip", {"%n"}, half), false},
        {"gzip, cut in half, no length", framed("gzip", {}, half), false},
        {"deflate, cut in half", framed("deflate", {"%n"}, half), false},
        {"gzip, trailer cut", framed("gzip", {"%n"}, 4), false},
        {"two lengths, the body's first", framed("", {"%n", "%n+100"}), false},
        {"a length of twenty digits", framed("", {QByteArray(20, '9')}), false},
        {"a list of two lengths in one field, 80 bytes after the body", listed("%n, %n", QByteArray(80, 'x')), false},
        {"a list of three lengths in one field, longer than the body", listed("%n+80,%n+80,%n+80", ""), false},
        {"a list of two zero lengths in one field", listed("0, 0", ""), false},
        {"chunked, cut in half", chunked(half), false},
        {"chunked, a chunk size of letters", chunked(0, "zz"), false},
        {"chunked, a negative chunk size", chunked(0, "-1"), false},
        {"103 Early Hints, then the answer", afterInterim(earlyHints), false},
        {"a lone 103 Early Hints", MockFault::raw(earlyHints), false},
        {"204 No Content", MockFault::raw("HTTP/1.1 204 No Content\r\n\r\n"), false},
        {"304 Not Modified", MockFault::raw("HTTP/1.1 304 Not Modified\r\n\r\n"), false},
        {"an error page", MockFault::answer(200, "<html><body>Service Unavailable</body></html>"), false},
        {"cut 300 bytes short, announced so", MockFault::cutShort(300), false},
    };
    const QString kept = QString::fromLatin1(HttpClient::tempFilePath);
    for (const bool merid : {false, true}) {
        for (const auto& f : framings) {
            SCOPED_TRACE(std::string(merid ? "JSON, " : "SOAP, ") + f.name);
            cloud->service->clearScripts();
            if (merid) {
                int served = 0;
                for (const MockRequest& r : cloud->server->requests())
                    served += r.path == jsonPath ? 1 : 0;
                cloud->server->addFault(jsonPath, f.fault, served + 1);
            } else {
                cloud->service->scriptFault(QStringLiteral("GetFirmwareFile"), f.fault);
            }
            const Run run = cloudreq(merid ? QStringList{QStringLiteral("-Merid"), QStringLiteral("firmware")}
                                           : QStringList{QStringLiteral("firmware")});
            EXPECT_TRUE(run.ended);
            EXPECT_EQ(run.lastLine,
                      f.whole ? QStringLiteral("finishedGetFirmware 0") : QStringLiteral("finishedGetFirmware -9999"));
            EXPECT_EQ(run.status, f.whole ? 0 : 1) << run.errors;
            EXPECT_EQ(board.exists(kept), f.whole);
            if (f.whole) {
                EXPECT_TRUE(merid ? board.readFile(kept) == image : board.readFile(kept).contains("<firmware_data>"));
            }
            QFile::remove(board.path(kept));
        }
    }
}

#endif

}  // namespace
}  // namespace vnq::test
