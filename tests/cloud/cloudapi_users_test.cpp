/*
 * Checks that a full update (mode 1) rebuilds the user master from the service's GetVantroUser
 * answer. SetUp gives the service an update time for data 1 and resets the board's own record of
 * it, so the chain downloads the users. The tests then check four things: the progress texts
 * written as each 100-row batch goes in, the rows and card ids that result, and the update time
 * recorded on success. For answers the chain cannot use and for store faults, they check that
 * master.db stays byte for byte as before, no master.temp.db is left behind, and the stamps are
 * sent only when the chain reports success.
 */
#include "cloudchain.h"
#include "fullstore.h"

#include "dbmaster.h"
#include "dbsetting.h"

namespace vnq::test {
namespace {

// The user master rebuilt from a full update's download.
class CloudApiUsers : public CloudChainTest {
protected:
    void SetUp() override
    {
        CloudChainTest::SetUp();
        // The tests expect recorded(1) to rise above 0 only when a download actually replaced the
        // master.
        cloud->service->setUpdateTimes({{1, QStringLiteral("2024-03-01 12:00:00"), 3}});
        ASSERT_TRUE(DBSetting::setDataUpdate(1, 0, 0));
    }

    // The progress texts of filling the new master, and the texts expected for these counts.
    QStringList progress() const { return infos.filter(QStringLiteral("登録中")); }
    // For example, {100, 200, 249} gives three texts, one for each batch, each carrying the
    // running count of registered users.
    static QStringList registered(std::initializer_list<int> counts)
    {
        QStringList texts;
        for (int count : counts)
            texts << QStringLiteral("氏名マスタ 登録中(%1件)").arg(count);
        return texts;
    }
    // Read as raw bytes, so that a failed case can prove the old master was left untouched and not
    // merely rebuilt with the same rows.
    QByteArray master() const { return board.readFile(QStringLiteral("/VnQo/app/DB/master.db")); }
    // The reload copy that is filled before it replaces master.db; after every run it must be
    // gone, whether the run succeeded or failed.
    bool copyLeft() const { return board.exists(QStringLiteral("/VnQo/app/DB/master.temp.db")); }
};

TEST_F(CloudApiUsers, TheAnswerBecomesTheNewMasterInBatchesOfAHundred)
{
    QList<MockSoapService::User> users;
    // Ids run from 1001 to 1250, and each card id has a four-digit zero-padded suffix. For i = 1
    // that gives "0123456789AB0001", the id looked up further down.
    for (int i = 1; i <= 250; ++i)
        users.append({QString::number(1000 + i), QStringLiteral("社員%1").arg(i), QStringLiteral("1"),
                      QStringLiteral("0123456789AB%1").arg(i, 4, 10, QLatin1Char('0'))});
    // XML special characters in the name must come back unchanged from the stored row.
    users[0].name = QStringLiteral("山田 & <太郎> 'x'");
    // Both an idm of "0" and an empty idm are expected to be stored as the card id "CLEAR".
    users[1].idm = QStringLiteral("0");
    users[2].idm = QString();
    // User 1004, with group "-1", is expected to be kept. User 1005, with group "-2", is expected
    // to be left out, which brings the count to 249 of 250.
    users[3].groupCode = QStringLiteral("-1");
    users[4].groupCode = QStringLiteral("-2");
    cloud->service->setUsers(users);

    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    // The last progress text counts the rows actually registered (249), not the users in the
    // answer.
    EXPECT_EQ(progress(), registered({100, 200, 249}));
    int count = 0;
    ASSERT_TRUE(DBMaster::getUserCount(&count));
    EXPECT_EQ(count, 249);
    int userId = 0, auth = 0;
    QString name, password, cardId;
    ASSERT_TRUE(DBMaster::getUserByCardID(QStringLiteral("0123456789AB0001"), &userId, &name, &auth, &password));
    EXPECT_EQ(userId, 1001);
    EXPECT_EQ(name, QStringLiteral("山田 & <太郎> 'x'"));
    ASSERT_TRUE(DBMaster::getCardIDByUserID(1002, &cardId));
    EXPECT_EQ(cardId, QStringLiteral("CLEAR"));
    ASSERT_TRUE(DBMaster::getCardIDByUserID(1003, &cardId));
    EXPECT_EQ(cardId, QStringLiteral("CLEAR"));
    EXPECT_TRUE(DBMaster::getCardIDByUserID(1004, &cardId));
    EXPECT_FALSE(DBMaster::getCardIDByUserID(1005, &cardId));
    EXPECT_FALSE(copyLeft());
    // After a replaced master, an update time is recorded for data 1.
    EXPECT_GT(recorded(1), 0);
}

TEST_F(CloudApiUsers, TheProgressCountsEveryBatchUpToTheLastUser)
{
    QList<MockSoapService::User> users;
    for (int i = 1; i <= 250; ++i)
        users.append({QString::number(i), QStringLiteral("u%1").arg(i), QStringLiteral("1"), QString()});
    cloud->service->setUsers(users);

    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    // With no user skipped, the last batch reports 250. The count never rises past the total to
    // 300.
    EXPECT_EQ(progress(), registered({100, 200, 250}));
    int count = 0;
    ASSERT_TRUE(DBMaster::getUserCount(&count));
    EXPECT_EQ(count, 250);
}

TEST_F(CloudApiUsers, AMasterThatDidNotComeWholeLeavesTheOldOne)
{
    const struct {
        const char* name;
        MockFault fault;
        bool removeTemplate;
        QString end;
    } cases[] = {
        {"result -1", MockFault::answer(200, "<e><result>-1</result></e>"), false, "allUpdateFinish 1 success"},
        // An answer that cannot be read fails the update.
        {"no result", MockFault::answer(200, "<e><User><id_code>1</id_code><name>a</name><group_code>1</group_code><idm>0</idm></User></e>"), false, "allUpdateFinish 1 failed"},
        {"cut", MockFault::answer(200, "<e><result>0</result><User><id_code>1</id_code><name>a</name><group_code>1</group_code><idm>0</idm></User>"), false, "allUpdateFinish 1 failed"},
        {"id not a number", MockFault::answer(200, "<e><result>0</result><User><id_code>abc</id_code><name>a</name><group_code>1</group_code><idm>0</idm></User>"
                                                   "<User><id_code>2</id_code><name>b</name><group_code>1</group_code><idm>0</idm></User></e>"), false, "allUpdateFinish 1 success"},
        {"id beyond int", MockFault::answer(200, "<e><result>0</result><User><id_code>99999999999</id_code><name>a</name><group_code>1</group_code><idm>0</idm></User></e>"), false, "allUpdateFinish 1 success"},
        {"HTML page", MockFault::answer(200, "<html><body>proxy error</body></html>"), false, "allUpdateFinish 1 failed"},
        // No copy to fill: the store cannot write the master.
        {"template missing", MockFault::answer(200, "<e><result>0</result></e>"), true, "allUpdateFinish 1 failed"},
        {"transport", MockFault::close(), false, "allUpdateFinish 1 failed"},
    };
    // This snapshot is compared after every case; each case must leave the master exactly as it
    // was.
    const QByteArray before = master();
    ASSERT_FALSE(before.isEmpty());
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->service->clearScripts();
        cloud->service->scriptFault(QStringLiteral("GetVantroUser"), c.fault);
        // Moving the shipped empty master aside leaves the store nothing to copy from. It is moved
        // back after the case so that later cases find it again.
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::rename(board.path(QStringLiteral("/VnQo/app/DB/def/master.db")),
                                      board.path(QStringLiteral("/VnQo/app/DB/def/master.db.away"))));
        }
        // Each case adds one unsent stamp for a new user, so the number of stamps the service
        // receives shows whether the chain went on past the users.
        addStamps(1, user++);
        const int stored = cloud->service->stamps().size();
        const int waiting = unsent();
        EXPECT_EQ(chain(1), c.end);
        // The cases "result -1", "id not a number" and "id beyond int" end in success, yet the
        // master stays unchanged; one bad id keeps even the valid second user out.
        EXPECT_EQ(master(), before);
        EXPECT_FALSE(copyLeft());
        EXPECT_EQ(recorded(1), 0);
        // The chain went on to the stamps, except after a transport failure, an answer it could
        // not read or a failed write.
        EXPECT_EQ(cloud->service->stamps().size(), stored + (c.end.endsWith(QLatin1String("success")) ? waiting : 0));
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::rename(board.path(QStringLiteral("/VnQo/app/DB/def/master.db.away")),
                                      board.path(QStringLiteral("/VnQo/app/DB/def/master.db"))));
        }
    }
}

// A store that cannot write the new master (a full or failing disk) makes the users' download a
// failed reception, as a failed exchange does: the chain ends failed, before the stamps of a
// full update and without the status report, and master.db and its update time stay as they were.
TEST_F(CloudApiUsers, AMasterTheStoreCannotWriteFailsTheUpdate)
{
    // Enough users that the writes to the copy need more than the 256 KiB of room given to
    // RowsFull below.
    QList<MockSoapService::User> users;
    for (int i = 1; i <= 2500; ++i)
        users.append({QString::number(1000 + i), QStringLiteral("社員%1").arg(i), QStringLiteral("1"),
                      QStringLiteral("0123456789AB%1").arg(i, 4, 10, QLatin1Char('0'))});
    cloud->service->setUsers(users);
    using fullstore::Fault;
    const struct {
        Fault fault;
        int mode;
        const char* end;
        bool stampsFirst;
    } cases[] = {
        {Fault::CopyFull, 1, "allUpdateFinish 1 failed", false},
        {Fault::RowsFull, 1, "allUpdateFinish 1 failed", false},
        {Fault::ReplaceFails, 1, "allUpdateFinish 1 failed", false},
        // The update check and the manual upload send the stamps first: those the full
        // updates left unsent, then the one of this case.
        {Fault::RowsFull, 3, "allUpdateFinish 3 failed", true},
        {Fault::CopyFull, 4, "finishedDakokuSending -1 1", true},
    };
    const QByteArray before = master();
    ASSERT_FALSE(before.isEmpty());
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.fault) << " mode " << c.mode);
        addStamps(1, user++);
        // Cleared so the checks on the failure text see only this case's messages.
        infos.clear();
        const int stamps = cloud->service->stamps().size();
        const int waiting = unsent();
        const int reports = cloud->service->callCount(QStringLiteral("PutVantroInfo"));
        {
            // The fault lives only for this chain. Leaving the block uninstalls it, so the checks
            // after it and the final full update run on a working store.
            const fullstore::Scope full(c.fault, 256 * 1024);
            EXPECT_EQ(chain(c.mode), QString::fromLatin1(c.end));
        }
        EXPECT_TRUE(infos.contains(QStringLiteral("氏名マスタ 受信失敗")));
        EXPECT_FALSE(infos.contains(QStringLiteral("氏名マスタ 受信完了")));
        EXPECT_EQ(master(), before);
        EXPECT_FALSE(copyLeft());
        EXPECT_EQ(recorded(1), 0);
        // Only modes 3 and 4 send the waiting stamps before the download. The mode-1 chains fail
        // before they reach the stamps.
        EXPECT_EQ(cloud->service->stamps().size(), stamps + (c.stampsFirst ? waiting : 0));
        // A failed reception sends no status report.
        EXPECT_EQ(cloud->service->callCount(QStringLiteral("PutVantroInfo")), reports);
    }
    // Room again: the next full update takes the users.
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    int count = 0;
    ASSERT_TRUE(DBMaster::getUserCount(&count));
    // All 2500 users are present, so the earlier failures left no state behind that blocks a later
    // full update.
    EXPECT_EQ(count, 2500);
}

}  // namespace
}  // namespace vnq::test
