#include "cloudchain.h"

#include "dbmaster.h"
#include "dbsetting.h"

namespace vnq::test {
namespace {

// Answers that came whole over HTTP but cannot be read: cut 40 bytes short of their end, so
// the XML stops before its closing elements. No step may report them received or sent.
class CloudApiUnread : public CloudChainTest {
protected:
    void SetUp() override
    {
        CloudChainTest::SetUp();
        for (int kind : {1, 5, 6})
            ASSERT_TRUE(DBSetting::setDataUpdate(kind, 0, 0));
        recordSingleOperationEnds();
    }

    static qint64 recorded(int kind)
    {
        int count = 0;
        qint64 time = -1;
        DBSetting::getDataUpdate(kind, &count, &time);
        return time;
    }
    static int window()
    {
        int value = -1;
        DBSetting::getSetting(QStringLiteral("二重打刻の有効秒数"), &value);
        return value;
    }
    QString single(const std::function<bool(CloudWarker&)>& start)
    {
        const int before = ends.size();
        start(*warker);
        if (!waitForEnd(before, {}))
            return QString();
        waitUntil([&] { return !warker->busy(); }, 10000);
        return ends.last();
    }
    QByteArray master() const { return board.readFile(QStringLiteral("/VnQo/app/DB/master.db")); }
};

// A step whose answer cannot be read ends as a failed store does: its failure text, and the
// chain ends there, failed (the manual upload with code -1). Nothing of the answer is taken
// and no kind is recorded. The status report, the last step, fails the chain the same way.
TEST_F(CloudApiUnread, AChainStepWhoseAnswerIsCutShortFailsTheChain)
{
    cloud->service->setUsers({{QStringLiteral("7"), QStringLiteral("七"), QStringLiteral("1"), QString()}});
    cloud->service->setSettings({{QStringLiteral("nijuu_dakoku_sec"), 45}});
    // The operation whose answer is cut, and the kind the service lists as changed (0: none).
    const struct {
        const char* operation;
        int kind;
        int mode;
        const char* failed;
        const char* done;
    } cases[] = {
        {"GetVantroDataUpdateTime", 5, 1, "データ更新日時 受信失敗", "データ更新日時 受信完了"},
        {"GetVantroUser", 1, 1, "氏名マスタ 受信失敗", "氏名マスタ 受信完了"},
        {"GetVantroSetting", 5, 1, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {"GetCommCycle", 6, 1, "通信周期 受信失敗", "通信周期 受信完了"},
        {"PutVantroInfo", 0, 1, "Vantro状態 送信失敗", "Vantro状態 送信完了"},
        {"GetVantroSetting", 5, 3, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {"GetCommCycle", 6, 4, "通信周期 受信失敗", "通信周期 受信完了"},
    };
    const QByteArray users = master();
    const int before = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " mode " << c.mode);
        cloud->service->clearScripts();
        cloud->service->scriptFault(QString::fromLatin1(c.operation), MockFault::cutShort(40));
        QList<MockSoapService::UpdateTime> times;
        if (c.kind != 0)
            times.append({c.kind, QStringLiteral("2024-03-01 12:00:00"), 1});
        cloud->service->setUpdateTimes(times);
        infos.clear();
        const int reports = cloud->service->callCount(QStringLiteral("PutVantroInfo"));
        const QString end = c.mode == 4 ? QStringLiteral("finishedDakokuSending -1 0")
                                        : QStringLiteral("allUpdateFinish %1 failed").arg(c.mode);
        EXPECT_EQ(chain(c.mode), end);
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed))) << infos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
        EXPECT_EQ(master(), users);
        EXPECT_EQ(window(), before);
        for (int kind : {1, 5, 6})
            EXPECT_EQ(recorded(kind), 0) << kind;
        // A download that cannot be read ends the chain before the status report.
        const bool report = QByteArray(c.operation) == "PutVantroInfo";
        EXPECT_EQ(cloud->service->callCount(QStringLiteral("PutVantroInfo")), reports + (report ? 1 : 0));
    }
    // Read whole again: the next full update takes all of it.
    cloud->service->clearScripts();
    const QString changed = QStringLiteral("2024-03-01 12:00:00");
    cloud->service->setUpdateTimes({{1, changed, 1}, {5, changed, 1}, {6, changed, 1}});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_EQ(window(), 45);
    for (int kind : {1, 5, 6})
        EXPECT_GT(recorded(kind), 0) << kind;
}

// The service's own refusal, a whole answer with a negative result, stays what it was: the
// step is received, nothing taken or recorded, and the chain goes on to its success.
TEST_F(CloudApiUnread, AWholeAnswerWithANegativeResultIsStillReceived)
{
    cloud->service->setUpdateTimes({{5, QStringLiteral("2024-03-01 12:00:00"), 1}});
    cloud->service->scriptResult(QStringLiteral("GetVantroSetting"), QStringLiteral("-1"));
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1 success"));
    EXPECT_TRUE(infos.contains(QStringLiteral("運用設定データ 受信完了")));
    EXPECT_EQ(recorded(5), 0);
}

// The card, service and firmware operations report an answer they cannot read as one without
// a usable result, "-9999", with their failure text.
TEST_F(CloudApiUnread, ASingleOperationWhoseAnswerIsCutShortFails)
{
    const struct {
        const char* operation;
        std::function<bool(CloudWarker&)> start;
        const char* end;
        const char* failed;
        const char* done;
    } cases[] = {
        {"PutUserIDm", [](CloudWarker& w) { return w.putUserIDm(7, QStringLiteral("0123456789ABCDEF"), QStringLiteral("20240101090000")); },
         "PutUserIDm -9999", "非接触IDm・UID更新データ 送信失敗", "非接触IDm・UID更新データ 送信完了"},
        {"GetServiceName", [](CloudWarker& w) { return w.getServiceName(); }, "GetServiceName -9999",
         "クラウドサーババージョン 受信失敗", "クラウドサーババージョン 受信完了"},
        {"GetFirmwareVersion", [](CloudWarker& w) { return w.getFirmwareVersion(); }, "FirmwareVersion -9999  0 ",
         "最新ファームウェアバージョン 受信失敗", "最新ファームウェアバージョン 受信完了"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        cloud->service->clearScripts();
        cloud->service->scriptFault(QString::fromLatin1(c.operation), MockFault::cutShort(40));
        infos.clear();
        EXPECT_EQ(single(c.start), QString::fromUtf8(c.end));
        // The worker's thread may say the operation's text just after its end signal.
        waitUntil([&] { return infos.contains(QString::fromUtf8(c.failed)) || infos.contains(QString::fromUtf8(c.done)); },
                  10000);
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed))) << infos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
    }
}

}  // namespace
}  // namespace vnq::test
