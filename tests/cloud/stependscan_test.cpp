// The codes and texts a step of either cloud client ends with come from the step-end rule
// alone: the checkout holds no other way to end a step (stependscan.h says what the scan finds).
#include "stependscan.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>

namespace vnq::test {
namespace stependscan_test {

using stependscan::Finding;

QList<stependscan::Function> clientFunctions(const QString& className, const QString& filePattern)
{
    QList<stependscan::Function> functions;
    const QDir dir(QString::fromStdString(inSourceTree("app/cloud")));
    for (const QString& name : dir.entryList({filePattern}, QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        functions += stependscan::memberFunctions(className, QString::fromUtf8(file.readAll()));
    }
    return functions;
}

TEST(StepEndSource, NoStepOfEitherClientEndsBesideTheRule)
{
    const struct {
        const char* className;
        const char* files;
        QStringList knownHandlers;
    } clients[] = {
        {"CloudAPI", "cloudapi*.cpp",
         {"resPutStampRawByManual", "resPutStampRaw2ByManual", "resGetVantroUser2", "resGetFirmwareFile",
          "resGetFirmwareFile2", "finishStampBatch", "finishSettingsDownload", "endBatch"}},
        {"MeridAPI", "meridapi*.cpp",
         {"resGetTokenSeed", "resDeleteTokenSeed", "resPutStamp", "resGetVantroUser", "resGetCommCycle",
          "resGetFirmwareFile", "endBatch", "endFirmwareFile"}},
    };
    for (const auto& client : clients) {
        SCOPED_TRACE(client.className);
        const QString className = QString::fromLatin1(client.className);
        const auto functions = clientFunctions(className, QString::fromLatin1(client.files));
        // The scan reaches the clients' functions and their handlers.
        ASSERT_GE(functions.size(), 40);
        const QStringList handlers = stependscan::handlers(className, functions);
        for (const QString& known : client.knownHandlers)
            EXPECT_TRUE(handlers.contains(known)) << known.toStdString() << " is not held to end its step";
        QStringList found;
        for (const Finding& finding : stependscan::scan(className, functions))
            found << stependscan::describe(finding);
        EXPECT_TRUE(found.isEmpty()) << "ends a step beside the rule:\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}

struct Source {
    const char* name;
    const char* className;
    const char* text;
    // What the scan finds, in its order, joined by '|'; empty for none.
    const char* found;
};

void PrintTo(const Source& s, std::ostream* os)
{
    *os << s.name;
}

class StepEndScan : public ::testing::TestWithParam<Source> {};

TEST_P(StepEndScan, FindsEachWayAroundTheRule)
{
    const Source& s = GetParam();
    const QString className = QString::fromLatin1(s.className);
    const auto functions = stependscan::memberFunctions(className, QString::fromUtf8(s.text));
    ASSERT_FALSE(functions.isEmpty());
    QStringList found;
    for (const Finding& finding : stependscan::scan(className, functions))
        found << finding.what;
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), s.found);
}

// The steps that went around the rule, as they were, each way on its own, and neighbours that
// go through it.
INSTANTIATE_TEST_SUITE_P(
    Handlers, StepEndScan,
    ::testing::Values(
        Source{"ManualTokenEndsTheUploadItself", "CloudAPI", R"src(
void CloudAPI::resPutStampRawByManual(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed()) {
        DBDakoku::resetDakokuCloudSendStatus();
        disconnect(obj, nullptr, this, nullptr);
        m_mode = 0;
        emit finishedDakokuSending(QString::number(token.code), -1);
        return;
    }
    postOperation(QStringLiteral("PutStampRaw"), m_stampBody, &CloudAPI::resPutStampRaw2ByManual);
}
)src",
               "emits an end signal|ends the mode|leaves a path without ending its step"},
        Source{"HandlerCallsEndChain", "CloudAPI", R"src(
void CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        endChain(verdict.code, QStringLiteral("PutInfoEnd"));
    endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "calls endChain"},
        Source{"HandlerCallsRecieveCB", "CloudAPI", R"src(
void CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.done())
        return recieveCB(0, QStringLiteral("PutInfoEnd"));
    endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "calls recieveCB|leaves a path without ending its step"},
        Source{"HandlerEmitsAllUpdateFinish", "CloudAPI", R"src(
void CloudAPI::resGetCommCycle2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        emit allUpdateFinish(mode(), QStringLiteral("failed"));
    endStep(verdict, obj, {});
}
)src",
               "emits allUpdateFinish"},
        Source{"HandlerSetsTheUploadFailureCode", "CloudAPI", R"src(
void CloudAPI::resPutStampRaw2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    m_uploadFailCode = QStringLiteral("2");
    endBatch(verdict, obj, QStringLiteral("PutStampEnd"));
}
)src",
               "sets the upload's failure code"},
        Source{"HandlerEndsTheMode", "CloudAPI", R"src(
void CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    m_mode.store(0);
    emit finishedGetServiceName(endSingle(stepend::decide(readResult(ret, obj)), {}));
}
)src",
               "ends the mode"},
        Source{"HandlerHandsItsOwnCodeToTheCascade", "CloudAPI", R"src(
void CloudAPI::resGetVantroSetting2(int ret, HttpClient* obj)
{
    emit receiveFinish(ret, QString());
    m_resultCode = QString::number(ret);
    cascadeOrFinish(ret, obj);
}
)src",
               "emits receiveFinish|hands a code to the cascade|sets the code to report|leaves a path without ending its "
               "step"},
        Source{"SingleOperationPicksItsShownText", "CloudAPI", R"src(
QString CloudAPI::endSingle(const stepend::Verdict& verdict, const QString& doneText, const QString& failedText,
                            stepend::ExchangeReport report)
{
    disconnect(m_http, nullptr, this, nullptr);
    m_resultCode = QString::number(stepend::singleCode(verdict, report));
    m_mode = 0;
    if (!doneText.isNull())
        emit apiInfo(mode(), verdict.done() || verdict.outcome == stepend::Outcome::Refused ? doneText : failedText);
    return m_resultCode;
}
)src",
               "picks its own shown text"},
        Source{"FirmwareTokenShowsItsOwnText", "CloudAPI", R"src(
void CloudAPI::resGetFirmwareFile(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed()) {
        emit apiInfo(mode(), QStringLiteral("トークン 取得失敗"));
        emit finishedGetFirmware(endSingle(token, {}, stepend::ExchangeReport::ExchangeCode));
        return;
    }
    postOperation(QStringLiteral("GetFirmwareFile"), QString(), &CloudAPI::resGetFirmwareFile2, 33);
}
)src",
               "shows an end text"},
        Source{"EndStepInOneBranchOnly", "CloudAPI", R"src(
void CloudAPI::resPutUserIDm2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.done()) {
        emit finishedPutUserIDm(endSingle(verdict, {}));
    } else {
        MyDebug() << "<ERR>" << "endSingle(" << verdict.code;  // endSingle(verdict)
    }
}
)src",
               "leaves a path without ending its step"},
        Source{"ABranchReturnsBeforeTheEnd", "MeridAPI", R"src(
void MeridAPI::resGetServiceName(int ret, HttpClient* obj)
{
    const stepend::Facts facts = readAnswer(ret, obj);
    if (!facts.readWhole)
        return;
    endStep(stepend::decide(facts), obj, {});
}
)src",
               "leaves a path without ending its step"},
        Source{"DecideStoreDecideAgain", "MeridAPI", R"src(
void MeridAPI::resGetCommCycle(int ret, HttpClient* obj)
{
    QVariantMap answer;
    stepend::Facts facts = readAnswer(ret, obj, &answer);
    if (stepend::decide(facts).done()) {
        DownloadedSettings settings;
        facts.stored = settings.apply();
    }
    const stepend::Verdict verdict = stepend::decide(facts);
    settleDownload(47, verdict.done());
    endStep(verdict, obj, {});
}
)src",
               "decides again"},
        Source{"JsonBatchSetsTheUploadFailureCode", "MeridAPI", R"src(
void MeridAPI::resPutStamp(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decideAndKeep(readAnswer(ret, obj), [] { return true; });
    if (!verdict.done() && m_uploadFailCode == 0 && !verdict.failed())
        m_uploadFailCode = verdict.reported;
    endStep(verdict, obj, {});
}
)src",
               "sets the upload's failure code"},
        Source{"HandlerCallsFinishChain", "MeridAPI", R"src(
void MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        finishChain(QString());
    endStep(verdict, obj, {});
}
)src",
               "calls finishChain"},
        Source{"JsonHandlerCallsEndChain", "MeridAPI", R"src(
void MeridAPI::resGetVantroUser(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed()) {
        endChain();
        return endStep(verdict, nullptr, {});
    }
    endStep(verdict, obj, {});
}
)src",
               "calls endChain"},
        Source{"FirmwareDownloadEndsItself", "MeridAPI", R"src(
void MeridAPI::resGetFirmwareFile(int ret, HttpClient*)
{
    disconnect(m_http, nullptr, this, nullptr);
    const stepend::Verdict verdict = stepend::decide(stepend::Facts{ret, true});
    emit apiInfo(mode(), verdict.done() ? QStringLiteral("ファームウェア更新データ 受信完了")
                                        : QStringLiteral("ファームウェア更新データ 受信失敗"));
    m_resultCode = stepend::singleCode(verdict);
    emit finishedGetFirmware(m_resultCode);
    m_mode = 0;
}
)src",
               "sets the code to report|emits an end signal|ends the mode|shows an end text|picks its own shown "
               "text|leaves a path without ending its step"},
        Source{"ReleaseGoesIdleBesideTheChain", "MeridAPI", R"src(
void MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    endStep(stepend::decide(readAnswer(ret, obj)), obj, {});
    becomeIdle();
}
)src",
               "calls becomeIdle"},
        Source{"SoapStepsThroughTheRule", "CloudAPI", R"src(
// endChain(0, x); m_mode = 0; emit allUpdateFinish(1, "");
void CloudAPI::resGetVantroSetting(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    postOperation(QStringLiteral("GetVantroSetting; m_mode = 0"), QString(), &CloudAPI::resGetVantroSetting2);
}

void CloudAPI::resGetVantroSetting2(int ret, HttpClient* obj)
{
    const bool complete = readAnswer(obj, [&](QXmlStreamReader& r) {
        if (r.name() == QLatin1String("x"))
            return false;
        return true;
    });
    if (complete) {
        endStep(stepend::decide(answerFacts(ret, complete)), obj, {QStringLiteral("完了"), QString(), QString()});
    } else if (ret != 0) {
        return finishSettingsDownload(5, answerFacts(ret, false), DownloadedSettings(), obj, QString(), QString());
    } else {
        endStep(stepend::storeStep(false), obj, {});
    }
}
)src",
               ""},
        Source{"JsonStepsThroughTheRule", "MeridAPI", R"src(
void MeridAPI::resPutStamp(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decideAndKeep(readAnswer(ret, obj), [&] { return mark(); });
    if (verdict.done()) {
        m_batchSize = 0;
    } else if (m_renewals < MaxTokenRenewals) {
        ++m_renewals;
        return endStep(verdict, obj, {QString(), QString(), QString(), QStringLiteral("}")});
    }
    const char brace = '}';
    endBatch(verdict, obj, {QString(), QString(1, QLatin1Char(brace)), QString(), QString()});
}

void MeridAPI::resDeleteTokenSeed(int ret, HttpClient* obj)
{
    logFailedAnswer(stepend::decide(readAnswer(ret, obj)).reported, ret, obj);
    becomeIdle();
}
)src",
               ""}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace stependscan_test
}  // namespace vnq::test
