#include "cloudchain.h"
#include "fullstore.h"
#include "settingwrites.h"

#include "dbsetting.h"

#include <QCryptographicHash>

namespace vnq::test {
namespace {

// Settings and the communication cycle downloaded in a full update.
class CloudApiSettings : public CloudChainTest {
protected:
    void SetUp() override
    {
        CloudChainTest::SetUp();
        cloud->service->setUpdateTimes({{5, QStringLiteral("2024-03-01 12:00:00"), 2},
                                        {6, QStringLiteral("2024-03-01 12:00:00"), 1}});
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        ASSERT_TRUE(DBSetting::setDataUpdate(6, 0, 0));
    }

    // A setting's value by its English key.
    static int item(const char* key)
    {
        static const QHash<QString, QString> jnames = {
            {QStringLiteral("nijuu_dakoku_sec"), QStringLiteral("二重打刻の有効秒数")},
            {QStringLiteral("start_sec"), QStringLiteral("通信開始秒")},
            {QStringLiteral("cycle_sec"), QStringLiteral("通信周期")},
            {QStringLiteral("touch_volume"), QStringLiteral("タッチ音量")},
            {QStringLiteral("card_volume"), QStringLiteral("カード読取音量")},
            {QStringLiteral("admin_password"), QStringLiteral("管理者パスワード")},
        };
        int value = -12345;
        DBSetting::getSetting(jnames.value(QString::fromLatin1(key)), &value);
        return value;
    }

    const int received = int(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)).toSecsSinceEpoch());
};

TEST_F(CloudApiSettings, PendingKindsAreDownloadedInOrderThenRecorded)
{
    cloud->service->setSettings({{QStringLiteral("nijuu_dakoku_sec"), 30}, {QStringLiteral("start_sec"), 120}});
    cloud->service->setCommCycle(300, -1, 5, 6);
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_EQ(operations(), (QStringList{QStringLiteral("GetVantroDataUpdateTime"), QStringLiteral("GetVantroSetting"),
                                         QStringLiteral("GetCommCycle"), QStringLiteral("PutVantroInfo")}));
    EXPECT_EQ(item("nijuu_dakoku_sec"), 30);
    // The cycle's start comes after the settings' and wins; a negative cycle_sec is not written.
    EXPECT_EQ(item("start_sec"), 300);
    EXPECT_EQ(item("cycle_sec"), 3600);
    EXPECT_EQ(recorded(5), received);
    EXPECT_EQ(recorded(6), received);
    EXPECT_TRUE(infos.contains(QStringLiteral("運用設定データ 受信完了")));
    EXPECT_TRUE(infos.contains(QStringLiteral("通信周期 受信完了")));
}

TEST_F(CloudApiSettings, OnlyValuesThatPairAndFitAreWritten)
{
    const QByteArray answer =
        "<e><result>0</result>"
        "<Setting><name>nijuu_dakoku_sec</name><value>-99</value></Setting>"
        "<Setting><value>45</value><name>nijuu_dakoku_sec</name></Setting>"
        "<Setting><name>touch_volume</name><name>card_volume</name><value>3</value></Setting>"
        "<Setting><name>cycle_sec</name><value>1</value></Setting>"
        "</e>";
    cloud->service->scriptFault(QStringLiteral("GetVantroSetting"), MockFault::answer(200, answer), 1);
    cloud->service->setCommCycle(100000, 7200, 1, 2);
    const int touchVolume = item("touch_volume");
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_EQ(item("nijuu_dakoku_sec"), 45);
    EXPECT_EQ(item("touch_volume"), touchVolume);
    EXPECT_EQ(item("card_volume"), 3);
    EXPECT_EQ(item("cycle_sec"), 7200);
    EXPECT_NE(item("start_sec"), 100000);
    EXPECT_EQ(log.matching(QStringLiteral("設定値 範囲外")).size(), 2);
}

// The service's refusal goes on to the rest of the update; an answer without a result, or cut
// short, cannot be read and fails it.
TEST_F(CloudApiSettings, AnIncompleteAnswerIsNotRecorded)
{
    const struct {
        const char* name;
        QByteArray answer;
        const char* end;
    } cases[] = {
        {"result -1", "<e><result>-1</result><Setting><name>card_volume</name><value>3</value></Setting></e>",
         "allUpdateFinish 1 success"},
        {"no result", "<e><Setting><name>card_volume</name><value>3</value></Setting></e>", "allUpdateFinish 1 failed"},
        {"cut", "<e><result>0</result><Setting><name>card_volume</name><value>3</value></Setting>",
         "allUpdateFinish 1 failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        cloud->service->clearScripts();
        cloud->service->scriptFault(QStringLiteral("GetVantroSetting"), MockFault::answer(200, c.answer));
        EXPECT_EQ(chain(1), QString::fromLatin1(c.end));
        EXPECT_EQ(recorded(5), 0);
        EXPECT_EQ(recorded(6), received);
    }
}

// However the answer spells it, a password the client takes (it becomes the setting) and a
// seed it takes (it makes its token of it) never reach the log; the fixture checks the log.
TEST_F(CloudApiSettings, AServedPasswordOrSeedNeverReachesTheLog)
{
    const struct {
        int password;
        QByteArray settings;
    } cases[] = {
        {583920, "<e><result>0</result><S><value>583920</value></S><S><name>admin_password</name></S></e>"},
        {650144, "<e><result>0</result><S><name>admin_password</name><!-- v --><value><![CDATA[650144]]></value></S></e>"},
        {771203, "<e><result>0</result><S><name>admin&#95;password</name><value>771203</value></S></e>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        secrets << QString::number(c.password);
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        cloud->service->clearScripts();
        cloud->service->scriptFault(QStringLiteral("GetVantroSetting"), MockFault::answer(200, c.settings));
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
        EXPECT_EQ(item("admin_password"), c.password);
    }

    const QString seed = QStringLiteral("5eed0f7e57ab1e");
    secrets << seed
            << QString::fromLatin1(QCryptographicHash::hash((QString::fromLatin1(CloudAPI::defaultCloudKey) + seed).toUtf8(),
                                                            QCryptographicHash::Md5)
                                       .toHex());
    cloud->service->clearScripts();
    cloud->service->scriptFault(QStringLiteral("GetTokenSeed"),
                                MockFault::answer(200, "<e><result>0</result><seed><![CDATA[" + seed.toLatin1() + "]]></seed></e>"));
    chain(1);
    cloud->service->clearScripts();
    EXPECT_TRUE(log.matching(QStringLiteral("<seed>****</seed>")).size() > 0);
}

TEST_F(CloudApiSettings, AnAnswerCutShortOrWithANegativeResultChangesNoSetting)
{
    // A cut answer cannot be read, which fails the update; a refusal does not.
    const struct {
        const char* name;
        const char* operation;
        QByteArray answer;
        const char* end;
    } cases[] = {
        {"settings cut", "GetVantroSetting",
         "<e><result>0</result><Setting><name>nijuu_dakoku_sec</name><value>120</value></Setting><Setting><name>card",
         "allUpdateFinish 1 failed"},
        {"settings before result -1", "GetVantroSetting",
         "<e><Setting><name>nijuu_dakoku_sec</name><value>120</value></Setting><result>-1</result></e>",
         "allUpdateFinish 1 success"},
        {"cycle cut", "GetCommCycle", "<e><result>0</result><start_sec>120</start_sec><cycle_sec>72",
         "allUpdateFinish 1 failed"},
        {"cycle before result -2", "GetCommCycle", "<e><start_sec>120</start_sec><result>-2</result></e>",
         "allUpdateFinish 1 success"},
    };
    cloud->service->setCommCycle(-1, -1, -1, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        ASSERT_TRUE(DBSetting::setDataUpdate(6, 0, 0));
        const int window = item("nijuu_dakoku_sec"), start = item("start_sec");
        cloud->service->clearScripts();
        cloud->service->scriptFault(QString::fromLatin1(c.operation), MockFault::answer(200, c.answer));
        EXPECT_EQ(chain(1), QString::fromLatin1(c.end));
        EXPECT_EQ(item("nijuu_dakoku_sec"), window);
        EXPECT_EQ(item("start_sec"), start);
        EXPECT_EQ(recorded(QByteArray(c.operation) == "GetCommCycle" ? 6 : 5), 0);
    }
}

// A refusal whose result is not negative still writes the settings or the cycle it carries;
// only the kind waits for the next full update.
TEST_F(CloudApiSettings, ARefusalWithAPositiveResultStillWritesWhatItCarries)
{
    const struct {
        const char* operation;
        QByteArray answer;
        const char* key;
        int kind;
    } cases[] = {
        {"GetVantroSetting", "<e><result>2</result><Setting><name>nijuu_dakoku_sec</name><value>120</value></Setting></e>",
         "nijuu_dakoku_sec", 5},
        {"GetCommCycle", "<e><result>3</result><start_sec>120</start_sec></e>", "start_sec", 6},
    };
    cloud->service->setCommCycle(-1, -1, -1, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        ASSERT_TRUE(DBSetting::setDataUpdate(6, 0, 0));
        ASSERT_NE(item(c.key), 120);
        cloud->service->clearScripts();
        cloud->service->scriptFault(QString::fromLatin1(c.operation), MockFault::answer(200, c.answer));
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
        EXPECT_EQ(item(c.key), 120);
        EXPECT_EQ(recorded(c.kind), 0);
    }
}

// A setting the store refuses fails the whole download, and with it the update.
TEST_F(CloudApiSettings, TheSettingsOfOneAnswerAreWrittenTogetherOrNotAtAll)
{
    cloud->service->setSettings({{QStringLiteral("nijuu_dakoku_sec"), 30}, {QStringLiteral("card_volume"), 3}});
    cloud->service->setCommCycle(300, 7200, -1, -1);
    ASSERT_TRUE(refuseSettingWrites(board, QStringLiteral("card_volume")));
    ASSERT_TRUE(refuseSettingWrites(board, QStringLiteral("cycle_sec")));
    const int window = item("nijuu_dakoku_sec"), start = item("start_sec");
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 failed"));
    EXPECT_EQ(item("nijuu_dakoku_sec"), window);
    EXPECT_EQ(item("start_sec"), start);
    EXPECT_EQ(recorded(5), 0);
    EXPECT_EQ(recorded(6), 0);
}

// A store that cannot write the settings an answer brought (a full or failing disk) makes that
// download a failed reception, as a failed exchange does: its failure text, and the chain ends
// there, failed, before the stamps of a full update and without the status report. setting.db
// keeps what it had and the kind is not recorded, so the next full update asks again.
TEST_F(CloudApiSettings, SettingsTheStoreCannotWriteFailTheUpdate)
{
    cloud->service->setSettings({{QStringLiteral("nijuu_dakoku_sec"), 30}});
    cloud->service->setCommCycle(300, 7200, -1, -1);
    const struct {
        int kind;
        int mode;
        const char* failed;
        const char* done;
    } cases[] = {
        {5, 1, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {6, 1, "通信周期 受信失敗", "通信周期 受信完了"},
        // The update check and the manual upload send the stamps first.
        {5, 3, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {6, 4, "通信周期 受信失敗", "通信周期 受信完了"},
    };
    const int window = item("nijuu_dakoku_sec"), start = item("start_sec"), cycle = item("cycle_sec");
    int user = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        cloud->service->setUpdateTimes({{c.kind, QStringLiteral("2024-03-01 12:00:00"), 1}});
        ASSERT_TRUE(DBSetting::setDataUpdate(c.kind, 0, 0));
        addStamps(1, user++);
        infos.clear();
        const int stamps = cloud->service->stamps().size();
        const int waiting = unsent();
        const int reports = cloud->service->callCount(QStringLiteral("PutVantroInfo"));
        const QString end = c.mode == 4 ? QStringLiteral("finishedDakokuSending -1 %1").arg(waiting)
                                        : QStringLiteral("allUpdateFinish %1 failed").arg(c.mode);
        {
            const fullstore::Scope full(fullstore::Fault::SettingsFull);
            EXPECT_EQ(chain(c.mode), end);
        }
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed)));
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
        EXPECT_EQ(item("nijuu_dakoku_sec"), window);
        EXPECT_EQ(item("start_sec"), start);
        EXPECT_EQ(item("cycle_sec"), cycle);
        EXPECT_EQ(recorded(c.kind), 0);
        EXPECT_EQ(cloud->service->stamps().size(), stamps + (c.mode == 1 ? 0 : waiting));
        EXPECT_EQ(cloud->service->callCount(QStringLiteral("PutVantroInfo")), reports);
    }
    // Room again: the next full update takes both.
    cloud->service->setUpdateTimes(
        {{5, QStringLiteral("2024-03-01 12:00:00"), 2}, {6, QStringLiteral("2024-03-01 12:00:00"), 1}});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_EQ(item("nijuu_dakoku_sec"), 30);
    EXPECT_EQ(item("start_sec"), 300);
    EXPECT_EQ(item("cycle_sec"), 7200);
    EXPECT_EQ(recorded(5), received);
    EXPECT_EQ(recorded(6), received);
}

// An update time after January 2038 is taken whole and recorded, so the kind is not asked for
// again; a date that is not whole and well formed is no time at all.
TEST_F(CloudApiSettings, UpdateTimesAfter2038CountAndMalformedOnesAreAbsent)
{
    const qint64 y2040 = QDateTime(QDate(2040, 1, 1), QTime(0, 0, 0)).toSecsSinceEpoch();
    const struct {
        QString time;
        bool taken;
    } cases[] = {
        {QStringLiteral("2040-01-01 00:00:00"), true},
        {QStringLiteral("2030-01"), false},
        {QStringLiteral("2030-01-01 ::"), false},
        {QStringLiteral("2030-01-01 0x:00:00"), false},
        {QStringLiteral("2030-01-01 00:00"), false},
        {QStringLiteral("2030-02-30 00:00:00"), false},
        {QStringLiteral("2030-01-01 00:00:00 "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        ASSERT_TRUE(DBSetting::setDataUpdate(5, 0, 0));
        cloud->service->setUpdateTimes({{5, c.time, 2}});
        const int first = cloud->service->operations().size();
        EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
        EXPECT_EQ(operationsSince(first).contains(QStringLiteral("GetVantroSetting")), c.taken);
        EXPECT_EQ(recorded(5), c.taken ? y2040 : 0);
        if (c.taken) {
            const int second = cloud->service->operations().size();
            EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
            EXPECT_FALSE(operationsSince(second).contains(QStringLiteral("GetVantroSetting")));
        }
    }
}

}  // namespace
}  // namespace vnq::test
