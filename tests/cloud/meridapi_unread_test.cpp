#include "meridchain.h"

#include "dbmaster.h"
#include "dbsetting.h"

namespace vnq::test {
namespace {

const QString serverTime = QStringLiteral("20240301120000");

// Answers that came whole over HTTP but cannot be read: cut 40 bytes short of their end, so
// the JSON stops before it closes. No step may report them received or sent.
class MeridUnread : public MeridChainTest {
protected:
    void SetUp() override
    {
        MeridChainTest::SetUp();
        for (int kind : {33, 40, 47})
            ASSERT_TRUE(DBSetting::setDataUpdate(kind, 0, 0));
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
    QByteArray master() const { return board.readFile(QStringLiteral("/VnQo/app/DB/master.db")); }
    // The next call of an operation, counted as the server counts its path.
    int nextCall(const QString& operation) const
    {
        const QByteArray path = MockJsonService::pathOf(operation);
        int calls = 0;
        for (const MockRequest& r : cloud->server->requests())
            calls += r.path == path ? 1 : 0;
        return calls + 1;
    }
    void cutNext(const QString& operation)
    {
        cloud->server->addFault(MockJsonService::pathOf(operation), MockFault::cutShort(40), nextCall(operation));
    }
};

// A step whose answer cannot be read ends as a failed store does: its failure text, a step
// with code -1 that ends the chain (a mode-3 chain without its "success", the manual upload
// with code -1). Nothing of the answer is taken and no kind is recorded.
TEST_F(MeridUnread, AChainStepWhoseAnswerIsCutShortEndsTheChainFailed)
{
    service().setUsers({{7, QStringLiteral("七"), 1, QStringLiteral("0123456789ABCD07"), serverTime}});
    service().setSettings({{QStringLiteral("nijuu_dakoku_sec"), 45, serverTime}});
    // The operation whose answer is cut, and the kind the service lists as changed (0: none).
    const struct {
        const char* operation;
        int kind;
        int mode;
        const char* failed;
        const char* done;
    } cases[] = {
        {"getVantroDataUpdateTime", 40, 1, "データ更新日時 受信失敗", "データ更新日時 受信成功"},
        {"getVantroUser", 33, 1, "Vantroユーザー 受信失敗", "Vantroユーザー 受信完了"},
        {"getVantroUnyou", 40, 1, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {"getVantroCommCycle", 47, 1, "通信周期 受信失敗", "通信周期 受信完了"},
        {"putVantroInfo", 0, 1, "Vantro状態 送信失敗", "Vantro状態 送信完了"},
        {"getVantroUnyou", 40, 3, "運用設定データ 受信失敗", "運用設定データ 受信完了"},
        {"getVantroCommCycle", 47, 4, "通信周期 受信失敗", "通信周期 受信完了"},
    };
    const QByteArray users = master();
    const int before = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " mode " << c.mode);
        cutNext(QString::fromLatin1(c.operation));
        QList<MockJsonService::UpdateTime> times;
        if (c.kind != 0)
            times.append({c.kind, serverTime});
        service().setUpdateTimes(times);
        infos.clear();
        steps.clear();
        const int reports = service().callCount(QStringLiteral("putVantroInfo"));
        const QString end = c.mode == 4 ? QStringLiteral("finishedDakokuSending -1 0")
                                        : QStringLiteral("allUpdateFinish %1").arg(c.mode);
        EXPECT_EQ(chain(c.mode), end);
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed))) << infos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
        EXPECT_TRUE(steps.contains(QStringLiteral("-1 ") + QString::fromUtf8(c.failed)))
            << steps.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(master(), users);
        EXPECT_EQ(window(), before);
        for (int kind : {33, 40, 47})
            EXPECT_EQ(recorded(kind), 0) << kind;
        const bool report = QByteArray(c.operation) == "putVantroInfo";
        EXPECT_EQ(service().callCount(QStringLiteral("putVantroInfo")), reports + (report ? 1 : 0));
    }
    // Read whole again: the next full update takes all of it.
    service().setUpdateTimes({{33, serverTime}, {40, serverTime}, {47, serverTime}});
    EXPECT_EQ(chain(1), QStringLiteral("allUpdateFinish 1"));
    EXPECT_EQ(window(), 45);
    for (int kind : {33, 40, 47})
        EXPECT_GT(recorded(kind), 0) << kind;
}

// The service's own refusal, a whole answer with a negative result, stays what it was: the
// step is received, nothing recorded, and the chain goes on to its success.
TEST_F(MeridUnread, AWholeAnswerWithANegativeResultIsStillReceived)
{
    service().setUpdateTimes({{40, serverTime}});
    service().scriptResult(QStringLiteral("getVantroUnyou"), -1);
    EXPECT_EQ(chain(3), QStringLiteral("allUpdateFinish 3 success"));
    EXPECT_TRUE(infos.contains(QStringLiteral("運用設定データ 受信完了")));
    EXPECT_EQ(recorded(40), 0);
}

// The card, service and firmware operations report an answer they cannot read as one without
// a usable result, -9999, with their failure text.
TEST_F(MeridUnread, ASingleOperationWhoseAnswerIsCutShortFails)
{
    const struct {
        const char* operation;
        std::function<void(MeridWarker&)> start;
        const char* end;
        const char* failed;
        const char* done;
    } cases[] = {
        {"putUserIDm", [](MeridWarker& w) { w.putUserIDm(7, QStringLiteral("0123456789ABCDEF"), QStringLiteral("20240101090000")); },
         "finishedPutUserIDm -9999", "非接触IDm・UID更新データ 送信失敗", "非接触IDm・UID更新データ 送信完了"},
        {"getServiceName", [](MeridWarker& w) { w.getServiceName(); }, "finishedGetServiceName -9999",
         "バージョン情報取得 受信失敗", "バージョン情報取得 受信完了"},
        {"getVantroFirmwareInfo", [](MeridWarker& w) { w.getFirmwareVersion(); }, "finishedFirmwareVersion -9999  0",
         "最新ファームウェアバージョン 受信失敗", "最新ファームウェアバージョン 受信完了"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        cutNext(QString::fromLatin1(c.operation));
        infos.clear();
        EXPECT_EQ(request(c.start), QString::fromUtf8(c.end));
        // The worker's thread may say the operation's text just after its end signal.
        waitUntil([&] { return infos.contains(QString::fromUtf8(c.failed)) || infos.contains(QString::fromUtf8(c.done)); },
                  10000);
        EXPECT_TRUE(infos.contains(QString::fromUtf8(c.failed))) << infos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(infos.contains(QString::fromUtf8(c.done)));
    }
}

}  // namespace
}  // namespace vnq::test
