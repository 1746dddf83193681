/*
 * Checks the downloads a chain takes when the service lists a data kind as changed: users (kind
 * 33, getVantroUser) into master.db, operating settings (40, getVantroUnyou) and the communication
 * cycle (47, getVantroCommCycle) into setting.db. MeridDownloads zeroes the recorded times of all
 * three, so any listed time is newer. recorded(kind) should reach serverSeconds() only when the
 * answer was taken whole. stored() reads setting.db over a connection of its own, and
 * restartWithAnswer builds a fresh cloud with one operation's answer scripted. fullstore::Scope
 * and refuseSettingWrites make the store fail. The tests then check that old data stays, nothing
 * is recorded and the chain ends as on a failed exchange.
 */
#include "fullstore.h"
#include "meridchain.h"
#include "settingwrites.h"

#include "dbmaster.h"
#include "dbsetting.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace vnq::test {
namespace {

// serverSeconds parses this as yyyyMMddhhmmss in local time; that is what a taken download
// records.
const QString serverTime = QStringLiteral("20240301120000");

// Users, settings and the communication cycle taken from the JSON service during mode-1 chains.
class MeridDownloads : public MeridChainTest {
protected:
    void SetUp() override
    {
        MeridChainTest::SetUp();
        // With 0 recorded, any time the service lists for these kinds counts as newer.
        for (int kind : {33, 40, 47})
            ASSERT_TRUE(DBSetting::setDataUpdate(kind, 0, 0));
    }

    // The service lists these kinds as changed at serverTime, in this order.
    void changed(std::initializer_list<int> kinds)
    {
        // The list replaces whatever the service listed before; each kind gets serverTime.
        QList<MockJsonService::UpdateTime> times;
        for (int kind : kinds)
            times.append({kind, serverTime});
        service().setUpdateTimes(times);
    }
    static qint64 serverSeconds() { return QDateTime::fromString(serverTime, QStringLiteral("yyyyMMddhhmmss")).toSecsSinceEpoch(); }

    // A setting's stored value and update time.
    QPair<int, qint64> stored(const QString& item) const
    {
        // -12345 comes back when the database does not open or has no such item, so a missing row
        // fails any comparison.
        QPair<int, qint64> row{-12345, -12345};
        {
            // The inner block destroys the query and the connection handle before removeDatabase.
            // Qt warns if a connection is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settingcheck"));
            db.setDatabaseName(board.path(QStringLiteral("/VnQo/app/DB/setting.db")));
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT value, update_time FROM setting WHERE item = ?"));
                query.addBindValue(item);
                if (query.exec() && query.next())
                    row = {query.value(0).toInt(), query.value(1).toLongLong()};
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("settingcheck"));
        return row;
    }
    static void storeSetting(const QString& item, int value, qint64 time)
    {
        // ASSERT inside this void helper ends only the helper on failure; the calling test goes
        // on.
        ASSERT_TRUE(DBSetting::setParam(item, &value, &time));
    }

    QByteArray master() const { return board.readFile(QStringLiteral("/VnQo/app/DB/master.db")); }
    // A master.temp.db left behind means a users' download did not clean up its working copy.
    bool copyLeft() const { return board.exists(QStringLiteral("/VnQo/app/DB/master.temp.db")); }
    // A fresh service and worker, as after a restart, with the answer to one operation scripted.
    void restartWithAnswer(const char* operation, const QByteArray& answer)
    {
        cloud = std::make_unique<MockCloud>(board);
        service().addClient(QString::fromLatin1(clientKey));
        service().setNow([this] { return clock.now().toSecsSinceEpoch(); });
        // An empty answer adds no fault, so the service answers that operation itself.
        if (!answer.isEmpty())
            cloud->server->addFault(MockJsonService::pathOf(QString::fromLatin1(operation)), MockFault::answer(200, answer));
        warker.reset();
    }
};

TEST_F(MeridDownloads, UsersBecomeTheNewMasterInBatchesOfAHundred)
{
    QList<MockJsonService::User> users;
    // arg(i, 4, 10, '0') pads the number to four digits: user 1 gets card 0123456789AB0001, user
    // 250 gets 0123456789AB0250.
    for (int i = 1; i <= 250; ++i)
        users.append({1000 + i, QStringLiteral("社員%1").arg(i), 1,
                      QStringLiteral("0123456789AB%1").arg(i, 4, 10, QLatin1Char('0')), serverTime});
    users[0].name = QStringLiteral("山田 \"太郎\" \\ 'x'");
    users[1].idm = QStringLiteral("0");
    users[2].idm = QString();
    users[3].idmUpdateTime = QString();  // the member is left out
    service().setUsers(users);
    changed({33});

    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    // 250 users are stored 100 at a time, so progress shows at 100, 200 and 250.
    EXPECT_EQ(infos.filter(QStringLiteral("登録中")),
              (QStringList{QStringLiteral("Vantroユーザー 登録中(100件)"), QStringLiteral("Vantroユーザー 登録中(200件)"),
                           QStringLiteral("Vantroユーザー 登録中(250件)")}));
    EXPECT_TRUE(infos.contains(QStringLiteral("Vantroユーザー 受信完了")));
    int count = 0;
    ASSERT_TRUE(DBMaster::getUserCount(&count));
    EXPECT_EQ(count, 250);
    int userId = 0, auth = 0;
    QString name, password, cardId;
    ASSERT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789AB0001"), &userId, &name, &auth, &password));
    EXPECT_EQ(userId, 1001);
    EXPECT_EQ(name, QStringLiteral("山田 \"太郎\" \\ 'x'"));
    // An idm of "0" (user 1002) and an empty one (user 1003) are both stored as the card id CLEAR.
    for (int user : {1002, 1003}) {
        ASSERT_TRUE(DBMaster::getCardIDByUserID(user, &cardId));
        EXPECT_EQ(cardId, QStringLiteral("CLEAR")) << user;
    }
    ASSERT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789AB0004"), &userId, &name, &auth, &password));
    EXPECT_EQ(userId, 1004) << "a card without its update time is still stored";
    // A whole download leaves no working copy and records kind 33 at the server's time.
    EXPECT_FALSE(copyLeft());
    EXPECT_EQ(recorded(33), serverSeconds());
}

TEST_F(MeridDownloads, AUserAnswerThatIsNotWholeLeavesTheOldMaster)
{
    const QByteArray user = R"({"id_code":1,"name":"a","group_no":1,"idm_no":"0123456789ABCDEF"})";
    const struct {
        const char* name;
        MockFault fault;
        bool removeTemplate;
        bool unreadable;  // ends the chain, as a transport failure or a failed write does
    } cases[] = {
        {"transport failure", MockFault::close(), false, false},
        {"result -1", MockFault::answer(200, R"({"result":-1,"users":[)" + user + "]}"), false, false},
        {"result 1", MockFault::answer(200, R"({"result":1,"users":[)" + user + "]}"), false, false},
        // An answer that cannot be read ends the chain, as a failed write does.
        {"no result", MockFault::answer(200, R"({"users":[)" + user + "]}"), false, true},
        {"users not an array", MockFault::answer(200, R"({"result":0,"users":)" + user + "}"), false, false},
        {"text id_code", MockFault::answer(200, R"({"result":0,"users":[)" + user + R"(,{"id_code":"2","name":"b","group_no":1,"idm_no":"0"}]})"), false, false},
        {"negative id_code", MockFault::answer(200, R"({"result":0,"users":[{"id_code":-1,"name":"b","group_no":1,"idm_no":"0"}]})"), false, false},
        {"number idm_no", MockFault::answer(200, R"({"result":0,"users":[{"id_code":2,"name":"b","group_no":1,"idm_no":123}]})"), false, false},
        {"entry not an object", MockFault::answer(200, R"({"result":0,"users":[)" + user + ",5]}"), false, false},
        {"cut answer", MockFault::answer(200, R"({"result":0,"users":[)" + user), false, true},
        {"def/master.db missing", MockFault::answer(200, R"({"result":0,"users":[)" + user + "]}"), true, false},
    };
    // The master is compared byte for byte after each case; no bad answer may change it.
    const QByteArray before = master();
    ASSERT_FALSE(before.isEmpty());
    int stampUser = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud = std::make_unique<MockCloud>(board);
        service().addClient(QString::fromLatin1(clientKey));
        service().setNow([this] { return clock.now().toSecsSinceEpoch(); });
        // A new cloud per case, so each case's fault meets that case's getVantroUser request and
        // nothing else.
        cloud->server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroUser")), c.fault);
        warker.reset();
        changed({33});
        // Moving def/master.db away takes the template the download copies; it is moved back at
        // the case's end for the cases after it.
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::rename(board.path(QStringLiteral("/VnQo/app/DB/def/master.db")),
                                      board.path(QStringLiteral("/VnQo/app/DB/def/master.db.away"))));
        }
        // One stamp under a new user per case; the new service's stamp count then shows whether
        // the chain reached the stamps.
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        addStamps(1, stampUser++);
        infos.clear();

        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        EXPECT_EQ(master(), before);
        EXPECT_FALSE(copyLeft());
        EXPECT_EQ(recorded(33), 0);
        EXPECT_TRUE(infos.contains(QStringLiteral("Vantroユーザー 受信失敗")));
        // No copy to fill without the template: the store cannot write the master.
        const bool failed = c.fault.kind == MockFault::Close || c.removeTemplate || c.unreadable;
        EXPECT_EQ(service().stamps().size(), failed ? 0 : 1)
            << "the chain goes on, but after a transport failure, an answer it cannot read or a failed write";
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::rename(board.path(QStringLiteral("/VnQo/app/DB/def/master.db.away")),
                                      board.path(QStringLiteral("/VnQo/app/DB/def/master.db"))));
        }
    }
}

// A store that cannot write the new master (a full or failing disk) makes the users' download a
// failed reception, as a failed exchange does: the chain ends there, without stamps or status
// (and a mode-3 chain without its "success"), and master.db and its update time stay as they were.
TEST_F(MeridDownloads, AMasterTheStoreCannotWriteEndsTheChainAsAFailedExchange)
{
    // 2500 users to download; the last chain must store them all once the store has room again.
    QList<MockJsonService::User> users;
    for (int i = 1; i <= 2500; ++i)
        users.append({1000 + i, QStringLiteral("社員%1").arg(i), 1, QStringLiteral("0123456789AB%1").arg(i, 4, 10, QLatin1Char('0')),
                      serverTime});
    service().setUsers(users);
    changed({33});
    using fullstore::Fault;
    const struct {
        Fault fault;
        int mode;
        const char* end;
    } cases[] = {
        {Fault::CopyFull, 1, "allUpdateFinish 1"},
        {Fault::RowsFull, 1, "allUpdateFinish 1"},
        {Fault::ReplaceFails, 1, "allUpdateFinish 1"},
        {Fault::RowsFull, 3, "allUpdateFinish 3"},
        // The manual upload sends the stamps first: those the chains before left unsent, and
        // the one of this case.
        {Fault::CopyFull, 4, "finishedDakokuSending -1 5"},
    };
    const QByteArray before = master();
    ASSERT_FALSE(before.isEmpty());
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.fault) << " mode " << c.mode);
        addStamps(1, user++);
        infos.clear();
        steps.clear();
        // Counts taken before the chain. Afterwards only mode 4 adds stamps, the ones waiting,
        // since it sends stamps before the downloads. No case adds a status report.
        const int stamps = service().stamps().size();
        const int waiting = unsent();
        const int reports = service().callCount(QStringLiteral("putVantroInfo"));
        {
            // The block bounds the Scope, so the store fails only during chain and is back to
            // normal for the checks.
            const fullstore::Scope full(c.fault, 256 * 1024);
            EXPECT_EQ(chain(c.mode), QString::fromLatin1(c.end));
        }
        EXPECT_TRUE(infos.contains(QStringLiteral("Vantroユーザー 受信失敗")));
        EXPECT_FALSE(infos.contains(QStringLiteral("Vantroユーザー 受信完了")));
        // The step that ends the chain tells of the failure too.
        EXPECT_TRUE(steps.contains(QStringLiteral("-1 Vantroユーザー 受信失敗")));
        EXPECT_FALSE(steps.contains(QStringLiteral("-1 Vantroユーザー 受信完了")));
        EXPECT_EQ(master(), before);
        EXPECT_FALSE(copyLeft());
        EXPECT_EQ(recorded(33), 0);
        // Each case leaves its one stamp unsent. The fifth case's mode 4 therefore sends five, as
        // its end text -1 5 says.
        EXPECT_EQ(service().stamps().size(), stamps + (c.mode == 4 ? waiting : 0));
        EXPECT_EQ(service().callCount(QStringLiteral("putVantroInfo")), reports);
    }
    // Room again: the next full update takes the users.
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    int count = 0;
    ASSERT_TRUE(DBMaster::getUserCount(&count));
    EXPECT_EQ(count, 2500);
    EXPECT_EQ(recorded(33), serverSeconds());
}

// A store that cannot write the settings or the cycle an answer brought (a full or failing disk)
// makes that download a failed reception, as a failed exchange does: its failure text, a step
// with the store's code that ends the chain without stamps or status (a mode-3 chain without its
// "success"). setting.db keeps what it had and the kind is asked for again.
TEST_F(MeridDownloads, SettingsTheStoreCannotWriteEndTheChainAsAFailedExchange)
{
    // The stored times are a minute older than the served ones, so a working store would take the
    // served card_volume and cycle.
    const qint64 older = serverSeconds() - 60;
    storeSetting(QStringLiteral("card_volume"), 2, older);
    storeSetting(QStringLiteral("start_sec"), 0, older);
    storeSetting(QStringLiteral("cycle_sec"), 3600, older);
    service().setSettings({{QStringLiteral("card_volume"), 1, serverTime}});
    service().setCommCycle(120, 600);
    const struct {
        int kind;
        int mode;
        const char* failed;
        const char* done;
    } cases[] = {
        {40, 1, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {47, 1, "通信周期 受信失敗", "通信周期 受信完了"},
        {40, 3, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        // The manual upload sends the stamps first.
        {47, 4, "通信周期 受信失敗", "通信周期 受信完了"},
    };
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        changed({c.kind});
        addStamps(1, user++);
        infos.clear();
        steps.clear();
        const int stamps = service().stamps().size();
        const int waiting = unsent();
        const int reports = service().callCount(QStringLiteral("putVantroInfo"));
        // Mode 4 reports the store's -1 and the stamps it sent first: all those waiting, including
        // those earlier cases left unsent.
        const QString end = c.mode == 4 ? QStringLiteral("finishedDakokuSending -1 %1").arg(waiting)
                                        : QStringLiteral("allUpdateFinish %1").arg(c.mode);
        {
            // The fault covers only the chain; setting.db is readable for the checks after it.
            const fullstore::Scope full(fullstore::Fault::SettingsFull);
            EXPECT_EQ(chain(c.mode), end);
        }
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed)));
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
        EXPECT_TRUE(steps.contains(QStringLiteral("-1 ") + QString::fromUtf8(c.failed)))
            << steps.join(QLatin1Char('|')).toStdString();
        // All three settings keep both value and time, whichever kind failed, and recorded stays 0
        // so the kind is asked for again.
        EXPECT_EQ(stored(QStringLiteral("card_volume")), qMakePair(2, older));
        EXPECT_EQ(stored(QStringLiteral("start_sec")), qMakePair(0, older));
        EXPECT_EQ(stored(QStringLiteral("cycle_sec")), qMakePair(3600, older));
        EXPECT_EQ(recorded(c.kind), 0);
        EXPECT_EQ(service().stamps().size(), stamps + (c.mode == 4 ? waiting : 0));
        EXPECT_EQ(service().callCount(QStringLiteral("putVantroInfo")), reports);
    }
    // Room again: the next full update takes both.
    changed({40, 47});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(stored(QStringLiteral("card_volume")), qMakePair(1, serverSeconds()));
    EXPECT_EQ(stored(QStringLiteral("cycle_sec")).first, 600);
    EXPECT_EQ(recorded(40), serverSeconds());
    EXPECT_EQ(recorded(47), serverSeconds());
}

TEST_F(MeridDownloads, SettingsAreWrittenWhenNewerWellFormedAndWithinBounds)
{
    // Only the settings stored older than serverTime may be overwritten; touch_volume is stored at
    // exactly serverTime.
    const qint64 older = serverSeconds() - 60;
    storeSetting(QStringLiteral("nijuu_dakoku_sec"), 60, older);
    storeSetting(QStringLiteral("touch_volume"), 2, serverSeconds());
    storeSetting(QStringLiteral("card_volume"), 2, older);
    storeSetting(QStringLiteral("cycle_sec"), 3600, older);
    storeSetting(QStringLiteral("backlight_min"), 10, older);
    changed({40});
    service().setSettings({
        {QStringLiteral("nijuu_dakoku_sec"), 120, serverTime},  // older stored: written
        {QStringLiteral("touch_volume"), 3, serverTime},        // same time: left alone
        {QStringLiteral("cycle_sec"), 10, serverTime},          // below its minimum of 60: refused
    });
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(stored(QStringLiteral("nijuu_dakoku_sec")), qMakePair(120, serverSeconds()));
    EXPECT_EQ(stored(QStringLiteral("touch_volume")), qMakePair(2, serverSeconds()));
    EXPECT_EQ(stored(QStringLiteral("cycle_sec")), qMakePair(3600, older));
    EXPECT_EQ(recorded(40), serverSeconds());

    // Malformed entries are skipped, each with an error line; the good one beside them is written.
    const struct {
        QByteArray unyous;
        int result;
        bool recorded;
    } cases[] = {
        {R"([{"key":"","value":1,"update_time":"20240301120000"},)"
         R"({"key":5,"value":1,"update_time":"20240301120000"},)"
         R"({"key":"card_volume","value":"1","update_time":"20240301120000"},)"
         R"({"key":"card_volume","value":1.5,"update_time":"20240301120000"},)"
         R"({"key":"card_volume","value":1,"update_time":"2024030112"},)"
         R"({"key":"card_volume","value":1},)"
         R"(7,)"
         R"({"key":"backlight_min","value":20,"update_time":"20240301120000"}])",
         0, true},
        {R"([{"key":"backlight_min","value":30,"update_time":"20240301120500"}])", 2, false},
        {R"([{"key":"backlight_min","value":40,"update_time":"20240301121000"}])", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The answer is scripted on a fresh cloud, so it replaces the service's own settings list.
        restartWithAnswer("getVantroUnyou",
                          "{\"result\":" + QByteArray::number(c.result) + ",\"unyous\":" + c.unyous + "}");
        // Kind 40's record is zeroed each case, so recorded shows only this answer's effect.
        ASSERT_TRUE(DBSetting::setDataUpdate(40, 0, 0));
        changed({40});
        log.clear();
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        EXPECT_EQ(recorded(40), c.recorded ? serverSeconds() : 0);
        if (c.result == 0) {
            // One error line per malformed entry: seven.
            EXPECT_EQ(log.matching(QStringLiteral("運用設定 不正")).size(), 7);
            EXPECT_EQ(stored(QStringLiteral("card_volume")), qMakePair(2, older));
            EXPECT_EQ(stored(QStringLiteral("backlight_min")), qMakePair(20, serverSeconds()));
        }
    }
    // A positive result still applies its entries (only the record waits); a negative one does not.
    EXPECT_EQ(stored(QStringLiteral("backlight_min")).first, 30);
}

TEST_F(MeridDownloads, TheCycleIsWrittenOnlyFromAWholeAnswerWithResultZero)
{
    // start_sec and cycle_sec begin at 0 and 3600 with time 1000. A value that changes takes the
    // clock's now as its time, and one left alone keeps 1000.
    const struct {
        const char* name;
        QByteArray answer;
        int startSec, cycleSec;
        bool recorded;
    } cases[] = {
        {"both members", R"({"result":0,"comm_mmss":120,"comm_cycle":600})", 120, 600, true},
        {"non-zero result", R"({"result":1,"comm_mmss":130,"comm_cycle":700})", 0, 3600, false},
        {"negative result", R"({"result":-1,"comm_mmss":130,"comm_cycle":700})", 0, 3600, false},
        {"cycle absent", R"({"result":0,"comm_mmss":140})", 140, 3600, true},
        {"start as text", R"({"result":0,"comm_mmss":"150","comm_cycle":900})", 0, 900, true},
        {"cycle out of range", R"({"result":0,"comm_mmss":160,"comm_cycle":10})", 160, 3600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeSetting(QStringLiteral("start_sec"), 0, 1000);
        storeSetting(QStringLiteral("cycle_sec"), 3600, 1000);
        ASSERT_TRUE(DBSetting::setDataUpdate(47, 0, 0));
        restartWithAnswer("getVantroCommCycle", c.answer);
        changed({47});
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        const qint64 now = clock.now().toSecsSinceEpoch();
        EXPECT_EQ(stored(QStringLiteral("start_sec")), qMakePair(c.startSec, c.startSec != 0 ? now : qint64(1000)));
        EXPECT_EQ(stored(QStringLiteral("cycle_sec")), qMakePair(c.cycleSec, c.cycleSec != 3600 ? now : qint64(1000)));
        EXPECT_EQ(recorded(47), c.recorded ? serverSeconds() : 0);
    }
}

TEST_F(MeridDownloads, TheWalkFollowsTheUpdateListAndRecordsWhatItFetched)
{
    service().setUsers({{7, QStringLiteral("七"), 1, QStringLiteral("0123456789ABCD07"), serverTime}});
    // Kinds are fetched in the listed order, 40 before 33.
    changed({40, 33});
    const int before = service().operations().size();
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(service().operations().mid(before),
              (QStringList{QStringLiteral("getToken"), QStringLiteral("getVantroDataUpdateTime"),
                           QStringLiteral("getVantroUnyou"), QStringLiteral("getVantroUser"),
                           QStringLiteral("putVantroInfo"), QStringLiteral("releaseToken")}));
    EXPECT_EQ(recorded(40), serverSeconds());
    EXPECT_EQ(recorded(33), serverSeconds());
    EXPECT_EQ(recorded(47), 0);

    // 33 is listed again at the time already recorded; only 47 is newer.
    changed({33, 47});
    const int second = service().operations().size();
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(service().operations().mid(second),
              (QStringList{QStringLiteral("getToken"), QStringLiteral("getVantroDataUpdateTime"),
                           QStringLiteral("getVantroCommCycle"), QStringLiteral("putVantroInfo"),
                           QStringLiteral("releaseToken")}));
    EXPECT_EQ(recorded(47), serverSeconds());
    EXPECT_EQ(recorded(33), serverSeconds());
}

// However the answer spells it, a password the client takes (it becomes the setting) and a
// token it takes never reach the log; the fixture checks the log.
TEST_F(MeridDownloads, AServedPasswordOrTokenNeverReachesTheLog)
{
    // The fixture checks the log for each string in secrets: the two passwords served and the
    // token below.
    secrets << QStringLiteral("583920") << QStringLiteral("650144") << QStringLiteral("7e57ab1e7e57ab1e");
    changed({40});
    service().setSettings({{QStringLiteral("admin_password"), 583920, serverTime}});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(stored(QStringLiteral("admin_password")).first, 583920);
    // The password is written to the setting and logged only as ****.
    EXPECT_EQ(log.matching(QStringLiteral("### \"\"admin_password\"\" **** \"20240301120000\"")).size(), 1);

    restartWithAnswer("getVantroUnyou",
                      R"({"result":0,"unyous":[{"key":"\u0061dmin_password","x":{"value":1},"value":650144,)"
                      R"("update_time":"20250101000000"}]})");
    service().setUpdateTimes({{40, QStringLiteral("20250101000000")}});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(stored(QStringLiteral("admin_password")).first, 650144);

    restartWithAnswer("getToken", R"({"result":0,"\u0074oken":"7e57ab1e7e57ab1e"})");
    // The chain's end text does not matter here, only the log it leaves.
    chain(1);
    EXPECT_FALSE(log.matching(QStringLiteral("\"token\":\"****\"")).isEmpty());
}

TEST_F(MeridDownloads, TheSettingsOfOneAnswerAreWrittenTogetherOrNotAtAll)
{
    const qint64 older = serverSeconds() - 60;
    storeSetting(QStringLiteral("card_volume"), 2, older);
    storeSetting(QStringLiteral("backlight_min"), 10, older);
    storeSetting(QStringLiteral("start_sec"), 0, older);
    storeSetting(QStringLiteral("cycle_sec"), 3600, older);
    // Writes of backlight_min and cycle_sec are refused. The settings answer and the cycle answer
    // then each fail as a whole.
    ASSERT_TRUE(refuseSettingWrites(board, QStringLiteral("backlight_min")));
    ASSERT_TRUE(refuseSettingWrites(board, QStringLiteral("cycle_sec")));
    changed({40, 47});
    service().setSettings({{QStringLiteral("card_volume"), 1, serverTime}, {QStringLiteral("backlight_min"), 20, serverTime}});
    service().setCommCycle(120, 600);
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    // card_volume could be written alone, but it keeps its old value because backlight_min in the
    // same answer failed. start_sec stays likewise for the cycle.
    EXPECT_EQ(stored(QStringLiteral("card_volume")), qMakePair(2, older));
    EXPECT_EQ(stored(QStringLiteral("start_sec")), qMakePair(0, older));
    EXPECT_EQ(recorded(40), 0);
    EXPECT_EQ(recorded(47), 0);
}

// Update times after January 2038 are taken whole, for the data kinds and for each setting;
// a date that is not whole and well formed is no time at all.
TEST_F(MeridDownloads, UpdateTimesAfter2038CountAndMalformedOnesAreAbsent)
{
    // 2040 lies past January 2038, where seconds since 1970 no longer fit in 32 signed bits; the
    // time must survive whole.
    const qint64 y2040 = QDateTime(QDate(2040, 1, 1), QTime(0, 0, 0)).toSecsSinceEpoch();
    const struct {
        QString time;
        bool taken;
    } cases[] = {
        {QStringLiteral("20400101000000"), true},
        {QStringLiteral("203001"), false},
        {QStringLiteral("2030010100000"), false},
        {QStringLiteral("203001010000000"), false},
        {QStringLiteral("2030-01-01 00:00"), false},
        {QStringLiteral("20300230000000"), false},
        {QStringLiteral("2030010100000x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        ASSERT_TRUE(DBSetting::setDataUpdate(40, 0, 0));
        // backlight_min is put back to 10 at serverSeconds each case, so an untaken time leaves
        // exactly that.
        storeSetting(QStringLiteral("backlight_min"), 10, serverSeconds());
        service().setUpdateTimes({{40, c.time}});
        service().setSettings({{QStringLiteral("backlight_min"), 20, c.time}});
        const int first = service().operations().size();
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        EXPECT_EQ(operationsSince(first).contains(QStringLiteral("getVantroUnyou")), c.taken);
        EXPECT_EQ(recorded(40), c.taken ? y2040 : 0);
        EXPECT_EQ(stored(QStringLiteral("backlight_min")), c.taken ? qMakePair(20, y2040) : qMakePair(10, serverSeconds()));
        if (!c.taken)
            continue;
        // Listed again at the same time: not asked for; an older setting time is not applied.
        const int second = service().operations().size();
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        EXPECT_FALSE(operationsSince(second).contains(QStringLiteral("getVantroUnyou")));
        restartWithAnswer("getVantroUnyou", R"({"result":0,"unyous":[{"key":"backlight_min","value":30,"update_time":"20391231235959"}]})");
        // The list moves to 2041 so the answer is fetched. Its setting time, one second before
        // 2040, is older than the stored one and is not applied.
        service().setUpdateTimes({{40, QStringLiteral("20410101000000")}});
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
        EXPECT_EQ(stored(QStringLiteral("backlight_min")), qMakePair(20, y2040));
    }
}

}  // namespace
}  // namespace vnq::test
