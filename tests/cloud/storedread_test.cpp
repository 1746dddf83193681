#include "cloudchain.h"
#include "fullstore.h"
#include "meridchain.h"

#include <QRegularExpression>

namespace vnq::test {
namespace {

// What the steps after the update times read of the store: the stored times of the settings an
// answer brings (JSON), and the settings and stamp statistics the status reports (the JSON
// status also the settings' times). A store that cannot be read by then fails the step with -1
// and its failure text, as one that cannot be written does: no setting is written, no kind is
// recorded, and no status goes out without what the store could not give.

struct LateFault {
    const char* name;
    int mode;
    int kind;                // the kind the service lists as changed (0: none)
    const char* operation;   // the fault strikes as the service receives its next request
    fullstore::Fault fault;
    const char* failed;      // the text the failed step shows
    const char* done;        // the text it shows when done
    const char* end;
};

// Strikes the fault as the service receives a request of the operation: after the steps before
// read the store, before the step that sends or takes that request reads it.
QMetaObject::Connection strikeAt(MockHttpServer& server, const QByteArray& operation, fullstore::Fault fault)
{
    return QObject::connect(&server, &MockHttpServer::requestReceived, &server, [operation, fault](const MockRequest& r) {
        if (r.path.endsWith('/' + operation) || r.body.contains('<' + operation + ' '))
            fullstore::strike(fault);
    });
}

int nijuuDakoku()
{
    int value = -1;
    DBSetting::getSetting(QStringLiteral("二重打刻の有効秒数"), &value);
    return value;
}

// A client fixture that runs a case's chain with the fault striking on the way and checks what
// the test sees of its end.
template <class ChainTest>
class LateStore : public ChainTest {
protected:
    void runWithLateFault(const LateFault& c, const std::function<int()>& statusCalls)
    {
        SCOPED_TRACE(c.name);
        const int setting = nijuuDakoku();
        const int reports = statusCalls();
        this->infos.clear();
        this->steps.clear();
        QString end;
        {
            const fullstore::Scope store(fullstore::Fault::None);
            const QMetaObject::Connection strike = strikeAt(*this->cloud->server, c.operation, c.fault);
            end = this->chain(c.mode);
            QObject::disconnect(strike);
        }
        EXPECT_EQ(end, QString::fromUtf8(c.end));
        EXPECT_TRUE(waitUntil([&] { return this->infos.contains(QString::fromUtf8(c.failed)); }, 10000))
            << this->infos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(this->infos.contains(QString::fromUtf8(c.done)));
        EXPECT_TRUE(waitUntil([&] { return !this->steps.filter(QRegularExpression(QStringLiteral("^-1 "))).isEmpty(); }, 10000))
            << this->steps.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(statusCalls(), reports) << "a status went out";
        EXPECT_EQ(nijuuDakoku(), setting);
        if (c.kind != 0) {
            EXPECT_EQ(recorded(c.kind), 0);
        }
    }
};

class SoapLateStore : public LateStore<CloudChainTest> {};

TEST_F(SoapLateStore, AStoreUnreadableByTheStepFailsIt)
{
    const LateFault cases[] = {
        {"status, settings", 3, 0, "GetVantroDataUpdateTime", fullstore::Fault::SettingsUnreadable, "Vantro状態 送信失敗",
         "Vantro状態 送信完了", "allUpdateFinish 3 failed"},
        {"status, stamp statistics", 3, 0, "GetVantroDataUpdateTime", fullstore::Fault::StampsUnreadable,
         "Vantro状態 送信失敗", "Vantro状態 送信完了", "allUpdateFinish 3 failed"},
    };
    cloud->service->setUpdateTimes({});
    for (const LateFault& c : cases)
        runWithLateFault(c, [this] { return cloud->service->callCount(QStringLiteral("PutVantroInfo")); });
}

class JsonLateStore : public LateStore<MeridChainTest> {};

TEST_F(JsonLateStore, AStoreUnreadableByTheStepFailsIt)
{
    const QString serverTime = QStringLiteral("20240301120000");
    service().setSettings({{QStringLiteral("nijuu_dakoku_sec"), 45, serverTime}});
    const LateFault cases[] = {
        {"settings, their stored times", 3, 40, "getVantroUnyou", fullstore::Fault::SettingsUnreadable,
         "運用設定データ 受信失敗", "運用設定データ 受信完了", "allUpdateFinish 3"},
        {"status, settings", 3, 0, "getVantroDataUpdateTime", fullstore::Fault::SettingsUnreadable, "Vantro状態 送信失敗",
         "Vantro状態 送信完了", "allUpdateFinish 3"},
    };
    for (const LateFault& c : cases) {
        ASSERT_TRUE(DBSetting::setDataUpdate(40, 0, 0));
        QList<MockJsonService::UpdateTime> times;
        if (c.kind != 0)
            times.append({c.kind, serverTime});
        service().setUpdateTimes(times);
        runWithLateFault(c, [this] { return service().callCount(QStringLiteral("putVantroInfo")); });
    }
}

}  // namespace
}  // namespace vnq::test
