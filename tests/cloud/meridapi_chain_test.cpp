/*
 * Drives the request chain against a mock cloud through MeridChainTest, one chain(mode) call per
 * run, and checks the requests the mock saw and their order, the stamps marked sent or left
 * unsent, the token bookkeeping and the end text chain returns. Cases that share one cloud clear
 * the dakoku table and add stamps under fresh user numbers, so each run counts only its own. Cases
 * that script failures build a new MockCloud and reset warker, so a fault from one case never
 * meets the next. Faults added on the mock server and results scripted on service() decide which
 * step fails; the fixture's log, infos and counters are what the tests read back.
 */
#include "meridchain.h"

#include "dbsetting.h"

namespace vnq::test {
namespace {

// pathsSince returns exact paths, so the other operations are expected with a double slash before
// their name, as opPath builds them.
const QString tokenPath = QStringLiteral("/api/communication/getToken");
QString opPath(const char* operation)
{
    return QStringLiteral("/api/communication//") + QLatin1String(operation);
}

// Empty subclass: the tests get their own suite name over MeridChainTest's setup.
class MeridApiChain : public MeridChainTest {};

// The table shows the per-mode order. Modes 1 and 2 ask putStamp only when stamps exist. Mode 3
// never sends stamps, and modes 4 and 5 send them before the update times. Only mode 2 skips the
// update times and the status.
TEST_F(MeridApiChain, EachModeRunsItsRequestsInOrderAndReleasesItsToken)
{
    const QString times = opPath("getVantroDataUpdateTime"), stamp = opPath("putStamp"),
                  info = opPath("putVantroInfo"), release = opPath("releaseToken");
    const struct {
        int mode;
        int stamps;
        QStringList paths;
        QString end;
    } cases[] = {
        {1, 0, {tokenPath, times, info, release}, "allUpdateFinish 1"},
        {1, 3, {tokenPath, times, stamp, info, release}, "allUpdateFinish 1"},
        {2, 0, {tokenPath, release}, "allUpdateFinish 2"},
        {2, 3, {tokenPath, stamp, release}, "allUpdateFinish 2"},
        {3, 3, {tokenPath, times, info, release}, "allUpdateFinish 3 success"},
        {4, 0, {tokenPath, times, info, release}, "finishedDakokuSending 0 0"},
        {4, 3, {tokenPath, stamp, times, info, release}, "finishedDakokuSending 0 3"},
        {5, 3, {tokenPath, stamp, times, info, release}, "finishedDakokuSending 0 3"},
    };
    // The mock sees the release on this thread before it answers: the client must still be busy.
    int busyAtRelease = 0, idleAtRelease = 0;
    // The handler runs on this thread before the mock answers, so worker().busy() is read while
    // the release is still open; each chain should count exactly one busy release.
    QObject::connect(cloud->server.get(), &MockHttpServer::requestReceived, [&](const MockRequest& request) {
        if (request.path.endsWith("/releaseToken"))
            ++(worker().busy() ? busyAtRelease : idleAtRelease);
    });
    // User numbers move on by the number of stamps added, so no case reuses a user an earlier case
    // stamped.
    int user = 1;
    for (const auto& c : cases) {
        // The trace reads mode times 1000 plus stamps, e.g. 4003 for mode 4 with three stamps.
        SCOPED_TRACE(c.mode * 1000 + c.stamps);
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        addStamps(c.stamps, user);
        user += c.stamps;
        // Requests already on the mock are skipped, so pathsSince compares only this chain's
        // requests.
        const int before = cloud->server->requests().size();
        // idleAtEnd is a fixture counter read with load(); it is zeroed so only this chain's end
        // signal counts.
        idleAtEnd = 0;
        busyAtRelease = idleAtRelease = 0;
        EXPECT_EQ(chain(c.mode), c.end);
        EXPECT_EQ(pathsSince(before), c.paths);
        // Mode 3 makes no putStamp request, and mode 5 sends its stamps but marks none, so sent()
        // stays 0 for both.
        EXPECT_EQ(sent(), c.mode == 5 || c.mode == 3 ? 0 : c.stamps);
        EXPECT_EQ(idleAtEnd.load(), 0) << "busy as the end signal is emitted";
        EXPECT_EQ(busyAtRelease, 1) << "busy while the release is unanswered";
        EXPECT_EQ(idleAtRelease, 0);
        // No open token after any mode: every getToken was matched by a releaseToken.
        EXPECT_EQ(service().openTokens(), 0);
    }
}

// Each case fails one operation and expects exactly one end signal. Modes 4 and 5 report -9999 and
// the stamp count reached. releaseToken is called only when getToken itself succeeded.
TEST_F(MeridApiChain, AnExchangeErrorInAnyStepEndsTheChainOnce)
{
    const struct {
        int mode;
        const char* failing;  // operation whose first request is closed unanswered
        QString end;
        bool released;
    } cases[] = {
        {1, "getToken", "allUpdateFinish 1", false},
        {1, "getVantroDataUpdateTime", "allUpdateFinish 1", true},
        {1, "putStamp", "allUpdateFinish 1", true},
        {1, "putVantroInfo", "allUpdateFinish 1", true},
        {2, "getToken", "allUpdateFinish 2", false},
        {2, "putStamp", "allUpdateFinish 2", true},
        {3, "getVantroDataUpdateTime", "allUpdateFinish 3", true},
        {3, "putVantroInfo", "allUpdateFinish 3", true},
        {4, "putStamp", "finishedDakokuSending -9999 0", true},
        {5, "getVantroDataUpdateTime", "finishedDakokuSending -9999 2", true},
    };
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.mode).arg(QLatin1String(c.failing)).toStdString());
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        addStamps(2, user);
        user += 2;
        // Each case builds a new cloud, so the fault of the case before, added for every request
        // of its path, is gone. The client key and the test clock are wired in again.
        cloud = std::make_unique<MockCloud>(board);
        cloud->json->addClient(QString::fromLatin1(clientKey));
        cloud->json->setNow([this] { return clock.now().toSecsSinceEpoch(); });
        // Without an nth argument, every request on the failing operation's path gets the 500
        // answer.
        cloud->server->addFault(MockJsonService::pathOf(QString::fromLatin1(c.failing)), MockFault::answer(500, "no"));
        warker.reset();
        EXPECT_EQ(chain(c.mode), c.end);
        // A failed getToken leaves nothing to release. Any later failure must still release the
        // token once.
        EXPECT_EQ(service().callCount(QStringLiteral("releaseToken")), c.released ? 1 : 0);
        if (c.released) {
            EXPECT_EQ(service().openTokens(), 0);
        }
    }
}

TEST_F(MeridApiChain, StampsGoInBatchesBehindTheDoubleStampWindow)
{
    // 450 stamps outside the window go in batches of at most 200: 200, 200 and the last 50.
    addStamps(450);
    addStamps(5, 1000, false);  // inside the window: they wait
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));
    EXPECT_EQ(batchesSince(0), (QList<int>{200, 200, 50}));
    EXPECT_EQ(sent(), 450);
    EXPECT_EQ(unsent(), 5);
    EXPECT_EQ(service().stamps().size(), 450);
    // The whole run of batches counts as one sync on the runner.
    EXPECT_EQ(runner.count(QStringLiteral("sync")), 1);

    // Mode 5 pages through every stored stamp and marks nothing.
    clock.advanceMs(3600 * 1000);
    const int before = cloud->server->requests().size();
    EXPECT_EQ(chain(5), QStringLiteral("finishedDakokuSending 0 455"));
    EXPECT_EQ(batchesSince(before), (QList<int>{200, 200, 55}));
    EXPECT_EQ(unsent(), 5);
    EXPECT_EQ(service().stamps().size(), 455);
}

TEST_F(MeridApiChain, AnExpiredTokenIsRenewedAndTheBatchSentAgain)
{
    addStamps(450);
    // The scripted -1101 makes the chain fetch a second token and resend that batch. So 450 stamps
    // take four batches, one 200-stamp batch twice, and two getToken calls.
    service().scriptResult(QStringLiteral("putStamp"), -1101, 2);
    EXPECT_EQ(chain(4), QStringLiteral("finishedDakokuSending 0 450"));
    EXPECT_EQ(batchesSince(0), (QList<int>{200, 200, 200, 50}));
    EXPECT_EQ(service().callCount(QStringLiteral("getToken")), 2);
    EXPECT_TRUE(infos.contains(QStringLiteral("打刻データ 送信中 200件")));
    EXPECT_FALSE(log.matching(QStringLiteral("打刻データ 送信再開")).isEmpty());
    EXPECT_EQ(sent(), 450);
    EXPECT_EQ(service().stamps().size(), 450);
}

TEST_F(MeridApiChain, TokenRenewalsStopAfterThreeInARow)
{
    addStamps(10);
    // With no count given, every putStamp gets -1101. The chain renews MeridAPI::MaxTokenRenewals
    // times and then gives up on the batch.
    service().scriptResult(QStringLiteral("putStamp"), -1101);
    // The manual upload reports the batch that failed, not the status after it.
    EXPECT_EQ(chain(4), QStringLiteral("finishedDakokuSending -1101 0"));
    EXPECT_EQ(service().callCount(QStringLiteral("getToken")), 1 + MeridAPI::MaxTokenRenewals);
    EXPECT_EQ(service().callCount(QStringLiteral("putStamp")), 1 + MeridAPI::MaxTokenRenewals);
    EXPECT_EQ(service().callCount(QStringLiteral("putVantroInfo")), 1) << "the chain goes on after the failed batch";
    EXPECT_EQ(unsent(), 10);

    // Mode 2 renews as well and ends.
    const int tokens = service().callCount(QStringLiteral("getToken"));
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));
    EXPECT_EQ(service().callCount(QStringLiteral("getToken")) - tokens, 1 + MeridAPI::MaxTokenRenewals)
        << service().operations().join(QLatin1Char(' ')).toStdString();
    // One release per chain, renewals notwithstanding.
    EXPECT_EQ(service().callCount(QStringLiteral("releaseToken")), 2);
}

// Each malformed or failed putStamp answer must leave all three stamps unsent and still end mode 2
// normally. A final clean chain then sends them, each stored once.
TEST_F(MeridApiChain, AnUntrustedAnswerLeavesTheBatchUnsent)
{
    const struct {
        const char* name;
        MockFault fault;
    } cases[] = {
        {"empty object", MockFault::answer(200, "{}")},
        {"text result", MockFault::answer(200, "{\"result\":\"abc\"}")},
        {"array", MockFault::answer(200, "[]")},
        {"string", MockFault::answer(200, "\"0\"")},
        {"cut", MockFault::answer(200, "{\"result\":0")},
        {"HTTP 500", MockFault::answer(500, "{\"result\":0}")},
        {"stall", MockFault::stall()},
    };
    addStamps(3);
    const QByteArray stampPath = MockJsonService::pathOf(QStringLiteral("putStamp"));
    const auto stampRequests = [&] {
        int n = 0;
        for (const MockRequest& request : cloud->server->requests())
            n += request.path == stampPath;
        return n;
    };
    // Each case's fault is aimed at the next putStamp request on this mock. One request is made
    // per failed chain, so case k's fault meets the k-th request.
    int nth = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->server->addFault(stampPath, c.fault, nth++);
        const int seen = stampRequests();
        std::function<bool()> stalled;
        // For the stall, stalled turns true once a new putStamp request has reached the mock.
        // chain can then end that exchange instead of waiting.
        if (c.fault.kind == MockFault::Stall)
            stalled = [&] { return stampRequests() > seen; };
        EXPECT_EQ(chain(2, stalled), QStringLiteral("allUpdateFinish 2"));
        EXPECT_EQ(unsent(), 3);
        EXPECT_EQ(sent(), 0);
    }
    EXPECT_EQ(chain(2), QStringLiteral("allUpdateFinish 2"));
    EXPECT_EQ(sent(), 3);
    EXPECT_EQ(service().stamps().size(), 3) << "every stamp stored once";
}

TEST_F(MeridApiChain, NewerUpdateTimesAreListedAndRecordedAfterTheWalk)
{
    // QDateTime here and the parsing of the served text are both local time, so kind 3's stored
    // time equals the served one.
    const int stored = int(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)).toSecsSinceEpoch());
    ASSERT_TRUE(DBSetting::setDataUpdate(2, 7, 0));
    ASSERT_TRUE(DBSetting::setDataUpdate(3, 4, stored));
    ASSERT_TRUE(DBSetting::setDataUpdate(4, 5, 0));
    // Kind 2 (stored 0) is older than served, kind 3 is equal, kind 4's time has ten digits, and
    // 999 is a kind with no stored row.
    service().setUpdateTimes({{2, QStringLiteral("20240301120000")},
                              {3, QStringLiteral("20240301120000")},
                              {4, QStringLiteral("2024030112")},
                              {999, QStringLiteral("20240301120000")}});
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_TRUE(infos.contains(QStringLiteral("データ更新日時 受信成功")));
    // Mode 3 downloads nothing. A newer listed time is still recorded, and the stored count of 7
    // stays.
    EXPECT_EQ(recorded(2), stored) << "newer, without a download: recorded";
    EXPECT_EQ(recordedCount(2), 7) << "the stored count stays";
    EXPECT_EQ(recorded(3), stored);
    EXPECT_EQ(recorded(4), 0) << "a malformed time is skipped";

    // A negative result lists nothing; the chain goes on to the status.
    ASSERT_TRUE(DBSetting::setDataUpdate(2, 7, 0));
    // With -5 scripted, no time is recorded even for kind 2, which was reset to 0. The recieveCB
    // log line shows the failure was handled, and the chain goes on to the status and the release.
    service().scriptResult(QStringLiteral("getVantroDataUpdateTime"), -5);
    const int before = service().operations().size();
    log.clear();
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_EQ(recorded(2), 0);
    EXPECT_FALSE(log.matching(QStringLiteral("データ更新日時 受信失敗")).filter(QStringLiteral("recieveCB")).isEmpty())
        << "the step after a negative result\n" << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(operationsSince(before),
              (QStringList{QStringLiteral("getToken"), QStringLiteral("getVantroDataUpdateTime"),
                           QStringLiteral("putVantroInfo"), QStringLiteral("releaseToken")}));
}

TEST_F(MeridApiChain, StatusStartsWithTheVersionThenTheSettings)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/App/VantroQo"), "program"));
    // The program file's modification time becomes the version entry's update_time, 2024-02-03
    // 04:05:06 as 20240203040506.
    const QDateTime programTime(QDate(2024, 2, 3), QTime(4, 5, 6));
    QFile program(board.path(QStringLiteral("/VnQo/app/App/VantroQo")));
    ASSERT_TRUE(program.open(QIODevice::ReadWrite));
    ASSERT_TRUE(program.setFileTime(programTime, QFileDevice::FileModificationTime));
    program.close();
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));

    const QList<MockJsonService::Info> status = service().lastStatus(QString::fromLatin1(clientKey));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status[0].key, QStringLiteral("version"));
    EXPECT_EQ(status[0].value, ZSystem::applicationVersion());
    EXPECT_EQ(status[0].updateTime, QStringLiteral("20240203040506"));
    QString items[DBSetting::ParamListCapacity];
    int values[DBSetting::ParamListCapacity] = {};
    qint64 times[DBSetting::ParamListCapacity] = {};
    ASSERT_EQ(DBSetting::getParamAllForMerid(items, values, times), DBSetting::Stored::Read);
    // The settings run until the first empty item name. The status must hold the version entry
    // plus exactly that many, in the same order.
    int n = 0;
    while (n < DBSetting::ParamListCapacity && !items[n].isEmpty())
        ++n;
    ASSERT_EQ(status.size(), 1 + n);
    EXPECT_EQ(status[1].key, items[0]);
    EXPECT_EQ(status[1].value, QString::number(values[0]));

    // The exact text of the first infos object.
    QByteArray body;
    // The last putVantroInfo body is kept; the check wants its exact spelling, including the space
    // before the closing brace.
    for (const MockRequest& r : cloud->server->requests()) {
        if (r.path.endsWith("/putVantroInfo"))
            body = r.body;
    }
    EXPECT_TRUE(body.contains(QStringLiteral("\"infos\":[{\"key\":\"version\",\"value\":\"%1\",\"update_time\":\"20240203040506\" },")
                                  .arg(ZSystem::applicationVersion())
                                  .toUtf8()))
        << body.left(300).constData();
}

TEST_F(MeridApiChain, NoTokenAndNoAdminPasswordReachTheLog)
{
    addStamps(3);
    // A mode-1 and a mode-4 chain issue at least two tokens, and each is searched for in the whole
    // log.
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    addStamps(3, 100);
    EXPECT_EQ(chain(4), QStringLiteral("finishedDakokuSending 0 3"));
    const QStringList lines = log.messages();
    ASSERT_GE(service().issuedTokens().size(), 2);
    for (const QString& token : service().issuedTokens())
        EXPECT_TRUE(log.matching(token).isEmpty()) << token.toStdString();
    QString items[DBSetting::ParamListCapacity];
    int values[DBSetting::ParamListCapacity] = {};
    qint64 times[DBSetting::ParamListCapacity] = {};
    ASSERT_EQ(DBSetting::getParamAllForMerid(items, values, times), DBSetting::Stored::Read);
    for (const QString& line : lines) {
        // Qt's thread-affinity warnings must not appear among the chain's log lines.
        EXPECT_FALSE(line.contains(QStringLiteral("QObject:"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Cannot create children"))) << line.toStdString();
        // A line may name admin_password, but never in the key/value form that would carry its
        // value.
        if (line.contains(QStringLiteral("admin_password"))) {
            EXPECT_FALSE(line.contains(QStringLiteral("\"admin_password\",\"value\":\""))) << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace vnq::test
