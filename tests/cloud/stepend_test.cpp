#include "cloudchain.h"
#include "fullstore.h"
#include "meridchain.h"

#include "dbmaster.h"
#include "dbsetting.h"

namespace vnq::test {
namespace stepend_test {

// How every step of both clients ends. An answer cut short, not well formed or without an
// integer result, and a store that cannot take what the step keeps (or give what it sends),
// end the request failed with -1 and the step's failure text, whatever the step; nothing of
// the answer is taken. An answer that is not well formed after its negative result is one that
// cannot be read, not a refusal. A whole answer with a negative result is the service's
// refusal: nothing taken, and the request goes on (a refused token ends it with the service's
// code).

enum class Client { Soap, Json };

enum class Fault { CutShort, Malformed, MalformedAfterRefusal, NoIntegerResult, Refused, StoreFails };

void PrintTo(Fault fault, std::ostream* out)
{
    const char* names[] = {"CutShort", "Malformed", "MalformedAfterRefusal", "NoIntegerResult", "Refused", "StoreFails"};
    *out << names[int(fault)];
}

// The code the service refuses with in the table.
constexpr int refusal = -5;

struct Step {
    Client client;
    // The operation whose answer is spoilt; empty for a step that reads or writes the store only.
    const char* operation;
    // The request's mode; 0 for the operations outside the chains, started by their own call.
    int mode;
    // The data kind the service lists as changed (0: none), so that the chain downloads it.
    int kind;
    // Unsent stamps waiting.
    int stamps;
    // The texts the step shows when it fails and when it is done (nullptr: none).
    const char* failed;
    const char* done;
    // How the request ends when the step fails, and when the service refuses it (nullptr: the
    // step has no refusal to try).
    const char* failedEnd;
    const char* refusedEnd;
    // The store failure the step can meet (None: it stores nothing).
    fullstore::Fault store;
};

using F = fullstore::Fault;
constexpr Client S = Client::Soap;
constexpr Client J = Client::Json;

// Every step of both clients. A store step without an operation is the read of the stamps to
// upload, the read of the stored update times of the kinds listed, or the record of the update
// times once the downloads are over.
const Step steps[] = {
    // SOAP: chains of modes 1, 3, 4 and 5; users are kind 1, settings 5, the cycle 6.
    {S, "GetTokenSeed", 1, 0, 0, "トークン 取得失敗", nullptr, "allUpdateFinish 1 failed", "allUpdateFinish 1 failed", F::None},
    {S, "GetTokenSeed", 4, 0, 3, nullptr, nullptr, "finishedDakokuSending -1 -1", "finishedDakokuSending -5 -1", F::None},
    {S, "GetVantroDataUpdateTime", 1, 5, 0, "データ更新日時 受信失敗", "データ更新日時 受信完了", "allUpdateFinish 1 failed",
     "allUpdateFinish 1 success", F::None},
    {S, "GetVantroUser", 1, 1, 0, "氏名マスタ 受信失敗", "氏名マスタ 受信完了", "allUpdateFinish 1 failed",
     "allUpdateFinish 1 success", F::CopyFull},
    {S, "GetVantroSetting", 3, 5, 0, "運用設定データ 受信失敗", "運用設定データ 受信完了", "allUpdateFinish 3 failed",
     "allUpdateFinish 3 success", F::SettingsFull},
    {S, "GetCommCycle", 4, 6, 0, "通信周期 受信失敗", "通信周期 受信完了", "finishedDakokuSending -1 0",
     "finishedDakokuSending 0 0", F::SettingsFull},
    {S, "PutStampRaw", 1, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "allUpdateFinish 1 failed",
     "allUpdateFinish 1 failed", F::StampsFull},
    {S, "PutStampRaw", 3, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "allUpdateFinish 3 failed",
     "allUpdateFinish 3 failed", F::StampsFull},
    {S, "PutStampRaw", 4, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "finishedDakokuSending -1 0",
     "finishedDakokuSending -5 0", F::StampsFull},
    {S, "", 1, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "allUpdateFinish 1 failed", nullptr, F::StampsUnreadable},
    {S, "", 3, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "allUpdateFinish 3 failed", nullptr, F::StampsUnreadable},
    {S, "", 4, 0, 3, "打刻データ 送信失敗", "打刻データ 送信完了", "finishedDakokuSending -1 0", nullptr, F::StampsUnreadable},
    {S, "", 1, 2, 0, nullptr, nullptr, "allUpdateFinish 1 failed", nullptr, F::SettingsFull},
    // The stored time of a listed kind cannot be read: nothing is downloaded.
    {S, "", 1, 1, 0, "データ更新日時 受信失敗", "データ更新日時 受信完了", "allUpdateFinish 1 failed", nullptr,
     F::SettingsUnreadable},
    {S, "PutVantroInfo", 1, 0, 0, "Vantro状態 送信失敗", "Vantro状態 送信完了", "allUpdateFinish 1 failed",
     "allUpdateFinish 1 success", F::None},
    {S, "PutVantroInfo", 4, 0, 0, "Vantro状態 送信失敗", "Vantro状態 送信完了", "finishedDakokuSending -1 0",
     "finishedDakokuSending -5 0", F::None},
    {S, "PutUserIDm", 0, 0, 0, "非接触IDm・UID更新データ 送信失敗", "非接触IDm・UID更新データ 送信完了", "PutUserIDm -9999",
     "PutUserIDm -5", F::None},
    {S, "GetServiceName", 0, 0, 0, "クラウドサーババージョン 受信失敗", "クラウドサーババージョン 受信完了",
     "GetServiceName -9999", "GetServiceName -5", F::None},
    {S, "GetFirmwareVersion", 0, 0, 0, "最新ファームウェアバージョン 受信失敗", "最新ファームウェアバージョン 受信完了",
     "FirmwareVersion -9999  0 ", "FirmwareVersion -5  0 ", F::None},

    // JSON: chains of modes 1 to 5; users are kind 33, settings 40, the cycle 47. Modes 1 and 2
    // end with no text either way: their steps' codes tell.
    {J, "getToken", 1, 0, 0, nullptr, nullptr, "allUpdateFinish 1", "allUpdateFinish 1", F::None},
    {J, "getToken", 4, 0, 3, nullptr, nullptr, "finishedDakokuSending -1 0", "finishedDakokuSending -5 0", F::None},
    {J, "getVantroDataUpdateTime", 1, 40, 0, "データ更新日時 受信失敗", "データ更新日時 受信成功", "allUpdateFinish 1",
     "allUpdateFinish 1",
     F::None},
    {J, "getVantroUser", 1, 33, 0, "Vantroユーザー 受信失敗", "Vantroユーザー 受信完了", "allUpdateFinish 1",
     "allUpdateFinish 1", F::CopyFull},
    {J, "getVantroUnyou", 3, 40, 0, "運用設定データ 受信失敗", "運用設定データ 受信完了", "allUpdateFinish 3",
     "allUpdateFinish 3 success", F::SettingsFull},
    {J, "getVantroCommCycle", 4, 47, 0, "通信周期 受信失敗", "通信周期 受信完了", "finishedDakokuSending -1 0",
     "finishedDakokuSending 0 0", F::SettingsFull},
    {J, "putStamp", 1, 0, 3, "打刻データ 送信失敗", nullptr, "allUpdateFinish 1", "allUpdateFinish 1", F::StampsFull},
    {J, "putStamp", 2, 0, 3, "打刻データ 送信失敗", nullptr, "allUpdateFinish 2", "allUpdateFinish 2", F::StampsFull},
    {J, "putStamp", 4, 0, 3, "打刻データ 送信失敗", nullptr, "finishedDakokuSending -1 0", "finishedDakokuSending -5 0",
     F::StampsFull},
    {J, "", 1, 0, 3, "打刻データ 送信失敗", nullptr, "allUpdateFinish 1", nullptr, F::StampsUnreadable},
    {J, "", 2, 0, 3, "打刻データ 送信失敗", nullptr, "allUpdateFinish 2", nullptr, F::StampsUnreadable},
    {J, "", 4, 0, 3, "打刻データ 送信失敗", nullptr, "finishedDakokuSending -1 0", nullptr, F::StampsUnreadable},
    {J, "", 3, 2, 0, nullptr, nullptr, "allUpdateFinish 3", nullptr, F::SettingsFull},
    {J, "", 1, 33, 0, "データ更新日時 受信失敗", "データ更新日時 受信成功", "allUpdateFinish 1", nullptr,
     F::SettingsUnreadable},
    {J, "putVantroInfo", 3, 0, 0, "Vantro状態 送信失敗", "Vantro状態 送信完了", "allUpdateFinish 3",
     "allUpdateFinish 3 success", F::None},
    {J, "putVantroInfo", 4, 0, 0, "Vantro状態 送信失敗", "Vantro状態 送信完了", "finishedDakokuSending -1 0",
     "finishedDakokuSending -5 0", F::None},
    {J, "putUserIDm", 0, 0, 0, "非接触IDm・UID更新データ 送信失敗", "非接触IDm・UID更新データ 送信完了",
     "finishedPutUserIDm -9999", "finishedPutUserIDm -5", F::None},
    {J, "getServiceName", 0, 0, 0, "バージョン情報取得 受信失敗", "バージョン情報取得 受信完了", "finishedGetServiceName -9999",
     "finishedGetServiceName -5", F::None},
    {J, "getVantroFirmwareInfo", 0, 0, 0, "最新ファームウェアバージョン 受信失敗", "最新ファームウェアバージョン 受信完了",
     "finishedFirmwareVersion -9999  0", "finishedFirmwareVersion -5  0", F::None},
};

bool isToken(const Step& step)
{
    const QByteArray operation(step.operation);
    return operation == "GetTokenSeed" || operation == "getToken";
}

bool isStatus(const Step& step)
{
    const QByteArray operation(step.operation);
    return operation == "PutVantroInfo" || operation == "putVantroInfo";
}

// Whether the table tries the fault on the step.
bool applies(const Step& step, Fault fault)
{
    if (fault == Fault::StoreFails)
        return step.store != F::None;
    if (QByteArray(step.operation).isEmpty())
        return false;
    return fault != Fault::Refused || step.refusedEnd;
}

// What the terminal holds that a step may change.
struct Held {
    QByteArray master;
    int window = 0;
    int cycle = 0;

    bool operator==(const Held& other) const
    {
        return master == other.master && window == other.window && cycle == other.cycle;
    }
};

int setting(const char* item)
{
    int value = -1;
    DBSetting::getSetting(QString::fromUtf8(item), &value);
    return value;
}

// What one client offers the table: a client fixture fills it in.
struct Driver {
    Client client;
    // Spoils the answer to the next call of the operation.
    std::function<void(const QString& operation, Fault fault)> spoilNext;
    // The service lists this kind (0: none) as changed.
    std::function<void(int kind)> listChanged;
    // Runs the step's request to its end signal.
    std::function<QString(const Step& step)> run;
    std::function<int(const QString& operation)> calls;
    std::function<int()> unsent;
    std::function<void(int stamps)> addStamps;
    std::function<Held()> held;
    QString status;
    QStringList* infos;
    QStringList* stepEnds;
};

// Runs every step of the driver's client that the fault applies to.
void tryEveryStep(Driver& d, Fault fault)
{
    const bool fails = fault != Fault::Refused;
    for (const Step& step : steps) {
        if (step.client != d.client || !applies(step, fault))
            continue;
        SCOPED_TRACE(testing::Message() << step.operation << " mode " << step.mode << " store " << testing::PrintToString(step.store));
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        d.addStamps(step.stamps);
        for (int kind : {1, 2, 5, 6, 33, 40, 47})
            ASSERT_TRUE(DBSetting::setDataUpdate(kind, 0, 0));
        d.listChanged(step.kind);
        if (fault != Fault::StoreFails)
            d.spoilNext(QString::fromLatin1(step.operation), fault);
        d.infos->clear();
        d.stepEnds->clear();
        const int reports = d.calls(d.status);
        const Held before = d.held();
        QString end;
        {
            const fullstore::Scope store(fault == Fault::StoreFails ? step.store : F::None);
            end = d.run(step);
        }
        EXPECT_EQ(end, QString::fromUtf8(fails ? step.failedEnd : step.refusedEnd));

        // Nothing of the answer is taken, and no stamp counts as sent.
        EXPECT_TRUE(d.held() == before);
        if (step.kind != 0) {
            EXPECT_EQ(recorded(step.kind), 0);
        }
        EXPECT_EQ(d.unsent(), step.stamps);

        if (fails && step.failed) {
            EXPECT_TRUE(waitUntil([&] { return d.infos->contains(QString::fromUtf8(step.failed)); }, 10000))
                << d.infos->join(QLatin1Char('|')).toStdString();
        }
        if (fails && step.done) {
            EXPECT_FALSE(d.infos->contains(QString::fromUtf8(step.done)));
        }
        // An operation outside the chains shows its done text on a refusal.
        if (!fails && step.mode == 0) {
            EXPECT_TRUE(waitUntil([&] { return d.infos->contains(QString::fromUtf8(step.done)); }, 10000))
                << d.infos->join(QLatin1Char('|')).toStdString();
        }
        // The step that failed ends with -1, unless its end signal says so itself. The cascade
        // may end the chain before the step's end reaches the test.
        if (fails && step.mode != 0 && !end.startsWith(QStringLiteral("finishedDakokuSending -1"))) {
            EXPECT_TRUE(waitUntil([&] { return !d.stepEnds->filter(QRegularExpression(QStringLiteral("^-1 "))).isEmpty(); },
                                  10000))
                << d.stepEnds->join(QLatin1Char('|')).toStdString();
        }
        // A failed step ends the chain before its status report; a refused one does not, but
        // for the token.
        int reported = 0;
        if (step.mode != 0 && step.mode != 2)
            reported = isStatus(step) || (!fails && !isToken(step)) ? 1 : 0;
        EXPECT_EQ(d.calls(d.status) - reports, reported);
    }
}

// The next call of the operation, as the service counts them.
int nextCall(const std::function<int(const QString&)>& calls, const QString& operation)
{
    return calls(operation) + 1;
}

// A client fixture that drives the table: the parts of the driver both clients fill alike.
template <class ChainTest>
class StepTable : public ChainTest, public ::testing::WithParamInterface<Fault> {
protected:
    // The driver with the store's side and the status step's name filled in.
    Driver storeDriver(Client client, const QString& status)
    {
        Driver d;
        d.client = client;
        d.unsent = [] { return ChainTest::unsent(); };
        d.addStamps = [this](int n) {
            this->addStamps(n, nextUser);
            nextUser += n;
        };
        d.held = [this] {
            return Held{this->board.readFile(QStringLiteral("/VnQo/app/DB/master.db")), setting("二重打刻の有効秒数"),
                        setting("通信周期")};
        };
        d.status = status;
        d.infos = &this->infos;
        d.stepEnds = &this->steps;
        return d;
    }

    int nextUser = 1;
};

class SoapSteps : public StepTable<CloudChainTest> {
protected:
    void SetUp() override
    {
        CloudChainTest::SetUp();
        cloud->service->setUsers({{QStringLiteral("7"), QStringLiteral("七"), QStringLiteral("1"), QString()}});
        cloud->service->setSettings({{QStringLiteral("nijuu_dakoku_sec"), 45}});
        cloud->service->setCommCycle(300, 1800, -1, -1);
        recordSingleOperationEnds();
    }

    Driver driver()
    {
        Driver d = storeDriver(Client::Soap, QStringLiteral("PutVantroInfo"));
        d.calls = [this](const QString& operation) { return cloud->service->callCount(operation); };
        d.spoilNext = [this, calls = d.calls](const QString& operation, Fault fault) {
            cloud->service->clearScripts();
            const int nth = nextCall(calls, operation);
            switch (fault) {
            case Fault::CutShort:
                return cloud->service->scriptFault(operation, MockFault::cutShort(2), nth);
            case Fault::Malformed:
                return cloud->service->scriptFault(
                    operation, MockFault::answer(200, "<r><result>0</result><seed>5</seed></r><x/>"), nth);
            case Fault::MalformedAfterRefusal:
                return cloud->service->scriptFault(operation, MockFault::answer(200, "<r><result>-5</result><x>"), nth);
            case Fault::NoIntegerResult:
                return cloud->service->scriptFault(
                    operation, MockFault::answer(200, "<r><result>zero</result><seed>5</seed></r>"), nth);
            case Fault::Refused:
                return cloud->service->scriptResult(operation, QString::number(refusal), nth);
            case Fault::StoreFails:
                break;
            }
        };
        d.listChanged = [this](int kind) {
            QList<MockSoapService::UpdateTime> times;
            if (kind != 0)
                times.append({kind, QStringLiteral("2024-03-01 12:00:00"), 1});
            cloud->service->setUpdateTimes(times);
        };
        d.run = [this](const Step& step) {
            if (step.mode != 0)
                return chain(step.mode);
            const QByteArray operation(step.operation);
            const int before = ends.size();
            if (operation == "PutUserIDm")
                worker().putUserIDm(7, QStringLiteral("0123456789ABCDEF"), QStringLiteral("20240101090000"));
            else if (operation == "GetServiceName")
                worker().getServiceName();
            else
                worker().getFirmwareVersion();
            if (!waitForEnd(before, {}))
                return QString();
            waitUntil([&] { return !warker->busy(); }, 10000);
            return ends.last();
        };
        return d;
    }
};

TEST_P(SoapSteps, EveryStepEndsByTheOneRule)
{
    Driver d = driver();
    tryEveryStep(d, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, SoapSteps,
                         ::testing::Values(Fault::CutShort, Fault::Malformed, Fault::MalformedAfterRefusal,
                                           Fault::NoIntegerResult, Fault::Refused, Fault::StoreFails),
                         [](const ::testing::TestParamInfo<Fault>& info) { return testing::PrintToString(info.param); });

// A manual batch whose token step fails ends the upload with the code the rule gives (-9999 when
// no answer came, -1 for one that cannot be read, the service's code for its refusal) and the
// count -1, at a later batch as at the first; the rows not confirmed stay unsent.
TEST_F(SoapSteps, AManualBatchWhoseTokenFailsEndsTheUploadWithTheRulesCode)
{
    const struct {
        const char* name;
        MockFault fault;
        const char* end;
    } cases[] = {
        {"closed", MockFault::close(), "finishedDakokuSending -9999 -1"},
        {"hung up", MockFault::hangUp(), "finishedDakokuSending -9999 -1"},
        {"cut short", MockFault::cutShort(2), "finishedDakokuSending -1 -1"},
        {"refused", MockFault::answer(200, "<r><result>-5</result></r>"), "finishedDakokuSending -5 -1"},
    };
    for (const auto& c : cases) {
        for (int batch : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << " at batch " << batch);
            ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
            addStamps(250, nextUser);
            nextUser += 250;
            cloud->service->clearScripts();
            // Also a repeat of the request by the network layer fails.
            const int token = cloud->service->callCount(QStringLiteral("GetTokenSeed")) + batch;
            cloud->service->scriptFault(QStringLiteral("GetTokenSeed"), c.fault, token);
            cloud->service->scriptFault(QStringLiteral("GetTokenSeed"), c.fault, token + 1);
            EXPECT_EQ(chain(4), QString::fromLatin1(c.end));
            EXPECT_EQ(unsent(), batch == 1 ? 250 : 50);
            EXPECT_EQ(beingSent(), 0);
        }
    }
    cloud->service->clearScripts();
}

// JSON answers that are not one well-formed value, as templates: %1 stands for the members a
// step needs besides its result (the token's "token").
const char* const malformedJson[] = {
    R"({,"result":0%1})",
    R"({"result":0%1,})",
    R"({"result":0 "x":1%1})",
    R"({"result":0%1}})",
    R"({"result":0%1}{"result":-1})",
    R"({"result":0%1} and more)",
    R"({"result":00%1})",
    R"({"result":0,"x":"a\qb"%1})",
    "{\"result\":0,\"x\":\"a\x01" "b\"%1}",
    R"({"result":"0"%1})",
    "{\"result\":0,\"x\":\"\xff\"%1}",
};

QByteArray malformedAnswer(int n, const QByteArray& members)
{
    return QByteArray(malformedJson[n]).replace("%1", members);
}

class JsonSteps : public StepTable<MeridChainTest> {
protected:
    void SetUp() override
    {
        MeridChainTest::SetUp();
        service().setUsers({{7, QStringLiteral("七"), 1, QStringLiteral("0123456789ABCD07"), serverTime}});
        service().setSettings({{QStringLiteral("nijuu_dakoku_sec"), 45, serverTime}});
        service().setCommCycle(300, 1800);
    }

    // Every request of a path counts, as the server counts them for its faults.
    int requests(const QString& operation) const
    {
        const QByteArray path = MockJsonService::pathOf(operation);
        int calls = 0;
        for (const MockRequest& r : cloud->server->requests())
            calls += r.path == path ? 1 : 0;
        return calls;
    }

    // A whole answer, as its step would take it, but for the fault.
    void answerNext(const QString& operation, const QByteArray& body)
    {
        cloud->server->addFault(MockJsonService::pathOf(operation), MockFault::answer(200, body), requests(operation) + 1);
    }

    Driver driver()
    {
        Driver d = storeDriver(Client::Json, QStringLiteral("putVantroInfo"));
        d.calls = [this](const QString& operation) { return service().callCount(operation); };
        d.spoilNext = [this](const QString& operation, Fault fault) {
            switch (fault) {
            case Fault::CutShort:
                return cloud->server->addFault(MockJsonService::pathOf(operation), MockFault::cutShort(2),
                                               requests(operation) + 1);
            case Fault::Malformed:
                // Each step gets the next of the malformed answers.
                return answerNext(operation, malformedAnswer(malformed++ % int(std::size(malformedJson)),
                                                             R"(,"token":"t")"));
            case Fault::MalformedAfterRefusal:
                return answerNext(operation, R"({"result":-5,"token":"t")");
            case Fault::NoIntegerResult:
                return answerNext(operation, R"({"result":"0","token":"t"})");
            case Fault::Refused:
                return service().scriptResult(operation, refusal, service().callCount(operation) + 1);
            case Fault::StoreFails:
                break;
            }
        };
        d.listChanged = [this](int kind) {
            QList<MockJsonService::UpdateTime> times;
            if (kind != 0)
                times.append({kind, serverTime});
            service().setUpdateTimes(times);
        };
        d.run = [this](const Step& step) {
            if (step.mode != 0)
                return chain(step.mode);
            const QByteArray operation(step.operation);
            return request([&](MeridWarker& w) {
                if (operation == "putUserIDm")
                    w.putUserIDm(7, QStringLiteral("0123456789ABCDEF"), QStringLiteral("20240101090000"));
                else if (operation == "getServiceName")
                    w.getServiceName();
                else
                    w.getFirmwareVersion();
            });
        };
        return d;
    }

    const QString serverTime = QStringLiteral("20240301120000");
    int malformed = 0;
};

TEST_P(JsonSteps, EveryStepEndsByTheOneRule)
{
    Driver d = driver();
    tryEveryStep(d, GetParam());
}

// Each answer that is not one well-formed JSON value ends the manual upload as unreadable: -1,
// the failure text, and the stamps stay unsent.
TEST_F(JsonSteps, AStampAnswerThatIsNotOneWellFormedValueEndsTheUploadFailed)
{
    for (int n = 0; n < int(std::size(malformedJson)); ++n) {
        const QByteArray answer = malformedAnswer(n, QByteArray());
        SCOPED_TRACE(answer.toStdString());
        ASSERT_TRUE(DBDakoku::execQuery(QStringLiteral("DELETE FROM dakoku"), nullptr, nullptr, nullptr, nullptr));
        addStamps(3, nextUser);
        nextUser += 3;
        answerNext(QStringLiteral("putStamp"), answer);
        steps.clear();
        infos.clear();
        EXPECT_EQ(chain(4), QStringLiteral("finishedDakokuSending -1 0"));
        EXPECT_EQ(unsent(), 3);
        EXPECT_TRUE(steps.contains(QStringLiteral("-1 打刻データ 送信失敗"))) << steps.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(infos.contains(QStringLiteral("打刻データ 送信失敗")));
    }
    EXPECT_TRUE(service().stamps().size() == int(std::size(malformedJson)) * 3) << "each batch reached the service";
}

INSTANTIATE_TEST_SUITE_P(Faults, JsonSteps,
                         ::testing::Values(Fault::CutShort, Fault::Malformed, Fault::MalformedAfterRefusal,
                                           Fault::NoIntegerResult, Fault::Refused, Fault::StoreFails),
                         [](const ::testing::TestParamInfo<Fault>& info) { return testing::PrintToString(info.param); });

}  // namespace stepend_test
}  // namespace vnq::test
