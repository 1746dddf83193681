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

// Collects the member functions of one client from every regular file in app/cloud whose name
// matches filePattern, appending each file's definitions after those of the files before it.
// memberFunctions receives the whole text of each file with the class name, so it keeps only
// bodies defined as className::name at the file's level, and skips the declarations and the free
// functions in the same file.
QList<stependscan::Function> clientFunctions(const QString& className, const QString& filePattern)
{
    // The list is never deduplicated, so a name defined in more than one file, or as an overload,
    // appears once per definition.
    QList<stependscan::Function> functions;
    // The directory comes from inSourceTree in treepaths.h, turned from a std::string into a
    // QString for QDir.
    const QDir dir(QString::fromStdString(inSourceTree("app/cloud")));
    // QDir::Files keeps only files, so a directory that happens to match the pattern is never
    // opened; the pattern is a shell glob, so "cloudapi*.cpp" matches cloudapi.cpp as well as any
    // file whose name extends it.
    for (const QString& name : dir.entryList({filePattern}, QDir::Files)) {
        QFile file(dir.filePath(name));
        // EXPECT rather than ASSERT: a file that cannot be opened is reported by name as a
        // failure, and the loop still goes on to read the rest of the files.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // The bytes are decoded as UTF-8 because the end texts the scan looks for (失敗, 完了, 成功) are
        // not Latin-1; a wrong decoding would leave the shows-an-end-text guard with nothing to
        // match.
        functions += stependscan::memberFunctions(className, QString::fromUtf8(file.readAll()));
    }
    // The functions of all matching files are returned together, so one scan covers a client split
    // over several sources.
    return functions;
}

// Checks the real sources in two passes. First, each client's functions are tested against that
// client's guards. Then every .cpp and .h file of the area is tested for end signals named in
// strings. Any finding fails the test.
TEST(StepEndSource, NoStepOfEitherClientEndsBesideTheRule)
{
    // Each client pairs the class name, which picks its guards in stependscan, with the glob of
    // the files that define its members.
    const struct {
        const char* className;
        const char* files;
    } clients[] = {{"CloudAPI", "cloudapi*.cpp"}, {"MeridAPI", "meridapi*.cpp"}};
    // The clients are checked one after the other in the same test. Because the size check below
    // is an ASSERT, a client with too few functions ends the whole test, so neither the other
    // client nor the named-signal pass is run.
    for (const auto& client : clients) {
        // SCOPED_TRACE adds the class name to every failure raised in this iteration, so a finding
        // shows which client it belongs to.
        SCOPED_TRACE(client.className);
        const QString className = QString::fromLatin1(client.className);
        // The file globs are Latin-1 literals, like the class names, so fromLatin1 converts them
        // without loss.
        const auto functions = clientFunctions(className, QString::fromLatin1(client.files));
        // The scan reaches the clients' functions, the ones its rules allow what they guard
        // among them.
        ASSERT_GE(functions.size(), 30);
        // The names of all functions found, duplicates included, against which each allowed name
        // is looked up.
        QStringList names;
        for (const stependscan::Function& f : functions)
            names << f.name;
        // For CloudAPI this walks postOperation, recieveCB, runDataRequest and sendStampBatch.
        // recieveCB appears in three guards but once here, since allowedFunctions removes
        // duplicates. For MeridAPI it walks ten names, from finishChain to getFirmwareFile, with
        // finishChain, finishSingle and endChain listed only once.
        for (const QString& allowed : stependscan::allowedFunctions(className))
            EXPECT_TRUE(names.contains(allowed)) << allowed.toStdString() << " is no function of the client";
        // Each finding becomes "function: what" through describe. One function can give several
        // lines: one for each guard it breaks, plus "decides again" and "drops a conditional's
        // ends".
        QStringList found;
        for (const Finding& finding : stependscan::scan(className, functions))
            found << stependscan::describe(finding);
        // All findings of a client are printed at once, one per line, so one run shows every way
        // around the rule instead of only the first.
        EXPECT_TRUE(found.isEmpty()) << "ends a step beside the rule:\n" << found.join(QLatin1Char('\n')).toStdString();
    }
    // A signal named in a string is emitted by whatever holds it: no source of the cloud area
    // names one, the clients' ending pieces and the workers that hold the clients among them.
    QStringList named;
    // The second pass reads every source and header of the area, not only the client files,
    // because namedEndSignals reads the whole text and not only member functions.
    const QDir dir(QString::fromStdString(inSourceTree("app/cloud")));
    // The list holds two globs, so a file is read if its name matches either one.
    for (const QString& name : dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (const Finding& finding : stependscan::namedEndSignals(QString::fromUtf8(file.readAll())))
            named << name + QLatin1Char(' ') + stependscan::describe(finding);
    }
    // One expectation covers every file, so all named signals are listed together.
    EXPECT_TRUE(named.isEmpty()) << "names an end signal:\n" << named.join(QLatin1Char('\n')).toStdString();
}

// One case of the parameterised scan: a source snippet, the client whose guards it is checked
// against, and the exact findings expected.
struct Source {
    // name becomes the test's suffix through the name generator at the end of the instantiation,
    // so it must be unique and hold only letters, digits and underscores, as gtest requires.
    const char* name;
    // "CloudAPI" selects the SOAP client's guards. Any other name, here always "MeridAPI", selects
    // the JSON client's guards.
    const char* className;
    // The text is a UTF-8 raw string, decoded with fromUtf8 in the test, so the Japanese end texts
    // reach the scan intact.
    const char* text;
    // What the scan finds, in its order, joined by '|'; empty for none.
    const char* found;
};

// gtest finds this overload by argument-dependent lookup, because Source is in the same namespace.
// It prints only the case's name, so a failure does not dump the whole snippet as the parameter.
void PrintTo(const Source& s, std::ostream* os)
{
    *os << s.name;
}

// The fixture adds nothing of its own; it only binds the test to Source parameters.
class StepEndScan : public ::testing::TestWithParam<Source> {};

// Runs both halves of the scan on one snippet and compares the kinds of findings, in order,
// against the case's found string.
TEST_P(StepEndScan, FindsEachWayAroundTheRule)
{
    // GetParam returns the case by reference, and it lives for the whole test, so s.text and
    // s.found stay valid.
    const Source& s = GetParam();
    const QString className = QString::fromLatin1(s.className);
    const QString text = QString::fromUtf8(s.text);
    // Only definitions named className:: at the file's level are returned. In
    // SoapStepsThroughTheRule that is all seven, counts() const and the StepEnded return type of
    // postOperation included, while the leading comment is blanked and so yields nothing.
    const auto functions = stependscan::memberFunctions(className, text);
    // Without this check, a snippet whose definitions were not recognised would find nothing, and
    // the cases expecting "" would pass without having scanned anything.
    ASSERT_FALSE(functions.isEmpty());
    QStringList found;
    // The scan's findings come first, then namedEndSignals over the whole text. For
    // SignalConnectedToAnEndSignalByMacro this gives "emits an end signal" (allUpdateFinish( seen
    // in code, since a macro argument is not a literal) and then "names an end signal" (the SIGNAL
    // macro).
    for (const Finding& finding : stependscan::scan(className, functions) + stependscan::namedEndSignals(text))
        found << finding.what;
    // Joining an empty list gives "", which is what the two cases that go through the rule expect.
    // Any extra, missing or reordered finding changes the joined string.
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), s.found);
}

// Ways around the rule that build, each on its own, as they were or would be written in the
// clients, and neighbours that go through it. What no longer builds is in
// tests/cloudreq/stepend_compile_test.cpp.
INSTANTIATE_TEST_SUITE_P(
    Handlers, StepEndScan,
    ::testing::Values(
        Source{"ManualTokenEndsTheUploadWithAKeyOfItsOwn", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutStampRawByManual(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed()) {
        DBDakoku::resetDakokuCloudSendStatus();
        emit finishedDakokuSending(QString::number(token.code), -1, {});
        return stopReceivedForGetTokenFailed(token, obj, QString(), false);
    }
    return postOperation(QStringLiteral("PutStampRaw"), m_stampBody, &CloudAPI::resPutStampRaw2ByManual);
}
)src",
               "emits an end signal"},
        Source{"QEmitOfAnEndSignal", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    Q_EMIT finishedGetServiceName(QString::number(verdict.reported), {});
    return endSingle(verdict, {});
}
)src",
               "emits an end signal"},
        Source{"EmitThroughThis", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        emit this->receiveFinish(verdict.code, QString(), {});
    return endStep(verdict, obj, {});
}
)src",
               "emits an end signal"},
        Source{"EndTextInALambda", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetFirmwareFile(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    const auto failed = [this] { Q_EMIT apiInfo(mode(), QStringLiteral("トークン 取得失敗")); };
    if (token.failed()) {
        failed();
        return endSingle(token, {}, stepend::ExchangeReport::ExchangeCode);
    }
    return postOperation(QStringLiteral("GetFirmwareFile"), QString(), &CloudAPI::resGetFirmwareFile2, 33);
}
)src",
               "shows an end text"},
        Source{"EndTextThroughThis", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resGetFirmwareFile(int ret, HttpClient*)
{
    const stepend::Verdict verdict = stepend::decide(stepend::Facts{ret, true});
    emit this->apiInfo(mode(), verdict.done() ? QStringLiteral("ファームウェア更新データ 受信完了")
                                              : QStringLiteral("ファームウェア更新データ 受信失敗"));
    return endFirmwareFile(verdict);
}
)src",
               "shows an end text|picks its own shown text"},
        Source{"ReturnTypeHoldsAComma", "MeridAPI", R"src(
QPair<int, int> MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        finishChain(QString());
    return {verdict.code, verdict.reported};
}
)src",
               "calls finishChain"},
        Source{"TrailingReturnTypeHoldsAComma", "CloudAPI", R"src(
auto CloudAPI::resGetCommCycle2(int ret, HttpClient* obj) -> std::map<int, QString>
{
    emit apiInfo(mode(), QStringLiteral("通信周期 受信失敗"));
    return {};
}
)src",
               "shows an end text"},
        Source{"HandlerCallsEndChain", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        endChain(verdict.code, QStringLiteral("PutInfoEnd"), m_stampCount);
    return endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "calls endChain"},
        Source{"HandlerCallsRecieveCB", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.done())
        recieveCB(0, QStringLiteral("PutInfoEnd"));
    return endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "calls recieveCB"},
        Source{"TokenStepHandsOnWithoutAnExchange", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return handOn(&CloudAPI::resGetServiceName2, [] {});
    return postOperation(QStringLiteral("GetServiceName"), QString(), &CloudAPI::resGetServiceName2);
}
)src",
               "hands its step on beside an exchange"},
        Source{"BatchClearsTheUploadFailure", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutStampRaw2(int ret, HttpClient* obj)
{
    clearUploadFailure();
    return finishStampBatch(ret, obj, QStringLiteral("PutStampEnd"));
}
)src",
               "clears the upload's failure"},
        Source{"SingleOperationPicksItsShownText", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    emit apiInfo(mode(), verdict.done() ? m_doneText : m_failedText);
    return endSingle(verdict, {});
}
)src",
               "picks its own shown text"},
        Source{"DecideStoreDecideAgain", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resGetCommCycle(int ret, HttpClient* obj)
{
    QVariantMap answer;
    stepend::Facts facts = readAnswer(ret, obj, &answer);
    if (stepend::decide(facts).done()) {
        DownloadedSettings settings;
        facts.stored = settings.apply();
    }
    const stepend::Verdict verdict = stepend::decide(facts);
    settleDownload(47, verdict.done());
    return endStep(verdict, obj, {});
}
)src",
               "decides again"},
        Source{"JsonBatchClearsTheUploadFailure", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutStamp(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decideAndKeep(readAnswer(ret, obj), [] { return true; });
    if (verdict.done())
        clearUploadFailure();
    return endBatch(verdict, obj, {});
}
)src",
               "clears the upload's failure"},
        Source{"HandlerSignalsTheChainsEnd", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        signalChainEnd(QString(), m_stampCount);
    return endStep(verdict, obj, {});
}
)src",
               "signals an end"},
        Source{"HandlerCallsFinishChain", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        finishChain(QString());
    return endStep(verdict, obj, {});
}
)src",
               "calls finishChain"},
        Source{"JsonHandlerCallsEndChain", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resGetVantroUser(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed()) {
        endChain();
        return endStep(verdict, nullptr, {});
    }
    return endStep(verdict, obj, {});
}
)src",
               "calls endChain"},
        Source{"HandlerGoesIdleBesideTheChain", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    if (ret != 0)
        return becomeIdle();
    return endStep(stepend::decide(readAnswer(ret, obj)), obj, {});
}
)src",
               "calls becomeIdle"},
        Source{"InvokesAnEndSignalByName", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        QMetaObject::invokeMethod(this, "finishedGetServiceName", Q_ARG(QString, QStringLiteral("-1")));
    return endSingle(verdict, {});
}
)src",
               "names an end signal"},
        Source{"QueuesAnEndSignalByName", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    if (verdict.failed())
        QMetaObject::invokeMethod(this, QStringLiteral("receiveFinish").toLatin1(), Qt::QueuedConnection,
                                  Q_ARG(int, verdict.code), Q_ARG(QString, QString()));
    return endStep(verdict, obj, {});
}
)src",
               "names an end signal"},
        Source{"EndSignalNameInARawString", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    const char* const name = R"(finishedPutUserIDm)";
    QMetaObject::invokeMethod(this, name, Q_ARG(int, ret));
    return endStep(stepend::decide(readAnswer(ret, obj)), obj, {});
}
)src",
               "names an end signal"},
        Source{"SignalConnectedToAnEndSignalByMacro", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    connect(this, SIGNAL(apiInfo(int, QString)), this, SIGNAL(allUpdateFinish(int, QString)));
    return endStep(stepend::decide(readResult(ret, obj)), obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "emits an end signal|names an end signal"},
        Source{"SignalConnectedToAnEndSignalByItsCodedName", "MeridAPI", R"src(
void MeridAPI::runDataRequest(int mode)
{
    connect(this, "2apiInfo(int,QString)", this, "2allStampSend(int,QString)");
}
)src",
               "names an end signal"},
        // An end the compiler would refuse to drop, dropped all the same.
        Source{"EndCastToVoid", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        (void)endSingle(verdict, {});
    return endSingle(verdict, {});
}
)src",
               "drops a step's end"},
        Source{"EndCastToVoidByName", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutUserIDm2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    static_cast<void>(endSingle(verdict, {}));
    return endSingle(verdict, {});
}
)src",
               "drops a step's end"},
        Source{"EndKeptUnusedOnPurpose", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    [[maybe_unused]] const StepEnded first = endStep(verdict, obj, {});
    return endStep(verdict, obj, {});
}
)src",
               "drops a step's end"},
        Source{"HandlerEndsWithoutAnAnswer", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        stepend::endWithoutAnswer(endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd")));
    return endStep(verdict, obj, {}, QStringLiteral("PutInfoEnd"));
}
)src",
               "ends a step without an answer"},
        Source{"JsonHandlerEndsWithoutAnAnswer", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resGetVantroUser(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    stepend::endWithoutAnswer(endStep(verdict, obj, {}));
    return endStep(verdict, obj, {});
}
)src",
               "ends a step without an answer"},
        Source{"EndAssignedToIgnore", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    std::ignore = endStep(verdict, obj, {});
    return endStep(verdict, obj, {});
}
)src",
               "drops a step's end"},
        // A conditional whose value is dropped drops the ends on both its branches, which the
        // compiler does not see.
        Source{"EndsOnAConditionAsAStatement", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    verdict.done() ? endStep(verdict, obj, {}) : endBatch(verdict, obj, {});
    return endStep(verdict, obj, {});
}
)src",
               "drops a conditional's ends"},
        Source{"EndsOnAConditionUnderAnIf", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        verdict.code < 0 ? endSingle(verdict, {}) : endSingle(verdict, {}, stepend::ExchangeReport::ExchangeCode);
    return endSingle(verdict, {});
}
)src",
               "drops a conditional's ends"},
        Source{"EndsOnAConditionInALambda", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resGetServiceName(int ret, HttpClient* obj)
{
    const stepend::Facts facts = readAnswer(ret, obj);
    const auto end = [&] { return endStep(stepend::decide(facts), obj, {}); };
    QMetaObject::invokeMethod(this, [&] { facts.readWhole ? end() : end(); }, Qt::QueuedConnection);
    return end();
}
)src",
               "drops a conditional's ends"},
        // The compiler joins literals written next to each other into one.
        Source{"EndSignalNameInAdjacentLiterals", "CloudAPI", R"src(
CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    if (verdict.failed())
        QMetaObject::invokeMethod(this, "finished" "GetServiceName", Q_ARG(QString, QStringLiteral("-1")));
    return endSingle(verdict, {});
}
)src",
               "names an end signal"},
        Source{"CodedEndSignalNameInAdjacentLiteralsOverLines", "MeridAPI", R"src(
void MeridAPI::runDataRequest(int mode)
{
    connect(this, SIGNAL(apiInfo(int, QString)), this, "2" u8"all"  // moc's code of a signal
                                                       R"(StampSend)" "(int,QString)");
}
)src",
               "names an end signal"},
        // Whatever holds a client can emit its signals by name, so the whole source is read.
        Source{"EndSignalNamedBesideTheClientsFunctions", "CloudAPI", R"src(
namespace {
void failServiceName(QObject* api)
{
    QMetaObject::invokeMethod(api, "finishedGetServiceName", Q_ARG(QString, QStringLiteral("-1")));
}
}  // namespace

CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    return endSingle(stepend::decide(readResult(ret, obj)), {});
}
)src",
               "names an end signal"},
        Source{"SoapStepsThroughTheRule", "CloudAPI", R"src(
// endChain(0, x, 0); recieveCB(0, x); emit finishedGetFirmware(x, {}); emit apiInfo(1, "受信完了");
CloudAPI::StepEnded CloudAPI::resGetVantroSetting(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("GetVantroSetting; endChain(0)"), QString(), &CloudAPI::resGetVantroSetting2);
}

QPair<int, int> CloudAPI::counts() const
{
    return {m_stampCount, 0};
}

CloudAPI::StepEnded CloudAPI::resGetVantroSetting2(int ret, HttpClient* obj)
{
    const bool complete = readAnswer(obj, [&](QXmlStreamReader& r) {
        if (r.name() == QLatin1String("x"))
            return false;
        return true;
    });
    emit apiInfo(mode(), QStringLiteral("運用設定データ 受信中"));
    switch (ret) {
    case 0:
        return endStep(stepend::decide(answerFacts(ret, complete)), obj, {QStringLiteral("完了"), QString(), QString()});
    default:
        return finishSettingsDownload(5, answerFacts(ret, false), DownloadedSettings(), obj, QString(), QString());
    }
}

StepEnded CloudAPI::postOperation(const QString& operation, const QString& children, Handler handler, int method)
{
    return handOn(handler, [&] { httpClient()->httpRequest(HttpClient::MethodNum(method), m_serviceUrl, {}, children); });
}

bool CloudAPI::startDataRequest(quint8 mode)
{
    if (!claimChain(mode))
        return false;
    QMetaObject::invokeMethod(this, [this, mode] { runDataRequest(mode); }, Qt::QueuedConnection);
    return true;
}

void CloudAPI::runDataRequest(quint8 mode)
{
    clearUploadFailure();
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "cascade or finished!!" << mode;
    connect(this, &CloudAPI::receiveFinish, this, &CloudAPI::recieveCB);
}

void CloudAPI::recieveCB(int ret, QString option)
{
    if (ret != 0)
        return endChain(ret, option, m_stampCount);
    emit apiInfo(mode(), QStringLiteral("打刻データ 送信完了"));
}
)src",
               ""},
        Source{"JsonStepsThroughTheRule", "MeridAPI", R"src(
MeridAPI::StepEnded MeridAPI::resPutStamp(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decideAndKeep(readAnswer(ret, obj), [&] { return mark(); });
    if (verdict.done()) {
        m_batchSize = 0;
    } else if (m_renewals < MaxTokenRenewals) {
        ++m_renewals;
        return endStep(verdict, obj, {QString(), QString(), QString(), QStringLiteral("}")});
    }
    const char brace = '}';
    const bool whole = verdict.done() ? m_batchSize == 0 : m_renewals >= MaxTokenRenewals;
    m_batchSize = whole ? 0 : m_batchSize;
    for (int i = whole ? 0 : 1; i < 1; ++i)
        logFailedAnswer(i == 0 ? verdict.reported : ret, ret, obj);
    if (m_renewals != 0 ? whole : !whole)
        return verdict.failed() ? endStep(verdict, obj, {}) : endBatch(verdict, obj, {});
    return endBatch(verdict, obj, {QString(), QString(1, QLatin1Char(brace)), QString(), QString()});
}

MeridAPI::StepEnded MeridAPI::resDeleteTokenSeed(int ret, HttpClient* obj)
{
    logFailedAnswer(stepend::decide(readAnswer(ret, obj)).reported, ret, obj);
    return becomeIdle();
}

void MeridAPI::finishChain(const QString& option)
{
    signalChainEnd(option, m_stampCount);
    endChain();
}

void MeridAPI::endChain()
{
    if (!m_token.isEmpty())
        return deleteTokenSeed();
    becomeIdle();
}
)src",
               ""}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace stependscan_test
}  // namespace vnq::test
