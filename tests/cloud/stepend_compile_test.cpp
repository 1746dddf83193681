// An answer handler of either cloud client that goes around the step-end rule does not build:
// what ends a step is private to the client's ending piece (CloudApiEnds, MeridApiEnds), and a
// handler returns what only that piece makes. Each row writes a way around into a handler of
// the client, as the client's own sources would hold it, and compiles it against the client's
// headers with the cloud area's flags.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

namespace vnq::test {
namespace stepend_compile_test {

// The compiler and the cloud area's flags, one to a line (tests/cloud/CMakeLists.txt).
const char* const flagsFile = "tests/cloud/stepend_compile.txt";
// Where a way around goes in a handler.
const char* const wayMark = "@WAY@\n";

// A handler of each client whose end is left to a lambda, so that a way around placed before
// the end can leave the handler without it too.
const char* const soapHandler = R"src(#include "cloudapi.h"

#include <QPair>

CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    const auto end = [&] { return endSingle(verdict, {QStringLiteral("done"), QStringLiteral("failed"), QString()}); };
@WAY@
    return end();
}
)src";

const char* const jsonHandler = R"src(#include "meridapi.h"

#include <QPair>

MeridAPI::StepEnded MeridAPI::resGetServiceName(int ret, HttpClient* obj)
{
    const stepend::Facts facts = readAnswer(ret, obj);
    const auto end = [&] { return endStep(stepend::decide(facts), obj, {}); };
@WAY@
    return end();
}
)src";

struct Compiled {
    bool started = false;
    bool built = false;
    // The lines of the handler's source that the compiler reported an error at.
    QList<int> errorLines;
    QString output;
};

Compiled compile(const QString& source)
{
    Compiled result;
    QTemporaryDir dir;
    QFile flags(builtFile(flagsFile));
    if (!dir.isValid() || !flags.open(QIODevice::ReadOnly))
        return result;
    QStringList args = QString::fromUtf8(flags.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString compiler = args.takeFirst();
    const QString handler = dir.filePath(QStringLiteral("handler.cpp"));
    QFile file(handler);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0)
        return result;
    file.close();
    QProcess cc;
    cc.setProcessChannelMode(QProcess::MergedChannels);
    cc.start(compiler, args << QStringLiteral("-fsyntax-only") << handler);
    result.started = cc.waitForStarted(60000);
    if (!cc.waitForFinished(300000)) {
        cc.kill();
        cc.waitForFinished();
        return result;
    }
    result.output = QString::fromUtf8(cc.readAll());
    result.built = cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0;
    const QRegularExpression error(QStringLiteral(R"(handler\.cpp:(\d+):\d+: error:)"));
    for (auto it = error.globalMatch(result.output); it.hasNext();)
        result.errorLines << it.next().captured(1).toInt();
    return result;
}

QString handlerOf(const char* client)
{
    return QString::fromUtf8(QLatin1String(client) == QLatin1String("CloudAPI") ? soapHandler : jsonHandler);
}

// The line the way around begins at in the handler.
int wayLine(const QString& handler)
{
    return handler.left(handler.indexOf(QLatin1String(wayMark))).count(QLatin1Char('\n')) + 1;
}

TEST(StepEndCompile, TheHandlersBuildWithoutAWayAround)
{
    for (const char* client : {"CloudAPI", "MeridAPI"}) {
        SCOPED_TRACE(client);
        const Compiled compiled = compile(handlerOf(client).remove(QLatin1String(wayMark)));
        ASSERT_TRUE(compiled.started) << builtFile(flagsFile).toStdString();
        EXPECT_TRUE(compiled.built) << compiled.output.toStdString();
    }
}

struct Way {
    const char* name;
    const char* client;
    // Whole lines, each with its end of line.
    const char* code;
};

void PrintTo(const Way& way, std::ostream* os)
{
    *os << way.name;
}

class StepEndCompile : public ::testing::TestWithParam<Way> {};

// The handler does not build, for the way around: the handler builds without it
// (TheHandlersBuildWithoutAWayAround), and no error comes before it.
TEST_P(StepEndCompile, EachWayAroundTheRuleDoesNotBuild)
{
    const Way& way = GetParam();
    const QString handler = handlerOf(way.client);
    const Compiled compiled
        = compile(QString(handler).replace(QLatin1String(wayMark), QString::fromUtf8(way.code)));
    ASSERT_TRUE(compiled.started) << builtFile(flagsFile).toStdString();
    EXPECT_FALSE(compiled.built) << "builds:\n" << way.code;
    ASSERT_FALSE(compiled.errorLines.isEmpty()) << compiled.output.toStdString();
    EXPECT_GE(compiled.errorLines.first(), wayLine(handler)) << compiled.output.toStdString();
}

// The six ways the source scan missed, each in both clients, and their neighbours.
INSTANTIATE_TEST_SUITE_P(
    Ways, StepEndCompile,
    ::testing::Values(
        Way{"SoapModeExchanged", "CloudAPI", "    m_mode.exchange(0);\n"},
        Way{"JsonModeExchanged", "MeridAPI", "    m_mode.exchange(0);\n"},
        Way{"SoapModeStored", "CloudAPI", "    m_mode.store(0);\n"},
        Way{"SoapQEmitOfAnEndSignal", "CloudAPI", "    Q_EMIT finishedGetServiceName(QString::number(verdict.reported));\n"},
        Way{"JsonQEmitOfAnEndSignal", "MeridAPI", "    Q_EMIT finishedGetServiceName(facts.result);\n"},
        Way{"SoapEmitThroughThis", "CloudAPI", "    emit this->finishedGetServiceName(QString::number(verdict.reported));\n"},
        Way{"JsonEmitThroughThis", "MeridAPI", "    emit this->finishedGetServiceName(facts.result);\n"},
        Way{"SoapCascadeSignalThroughThis", "CloudAPI", "    emit this->receiveFinish(verdict.code, QString());\n"},
        Way{"JsonChainEndThroughThis", "MeridAPI", "    emit this->allUpdateFinish(mode(), QStringLiteral(\"failed\"));\n"},
        // The end lies in a lambda that this path leaves uncalled.
        Way{"SoapEndLeftInALambda", "CloudAPI", "    if (verdict.failed())\n        return;\n"},
        Way{"JsonEndLeftInALambda", "MeridAPI", "    if (!facts.readWhole)\n        return;\n"},
        Way{"SoapEndDeferredToALambda", "CloudAPI",
            "    QMetaObject::invokeMethod(this, [this] { m_mode = 0; }, Qt::QueuedConnection);\n"},
        Way{"JsonEndDeferredToALambda", "MeridAPI",
            "    QMetaObject::invokeMethod(this, [this] { emit finishedGetServiceName(0); }, Qt::QueuedConnection);\n"},
        Way{"SoapReturnTypeHoldsAComma", "CloudAPI",
            "    const auto codes = [&]() -> QPair<int, int> {\n"
            "        emit finishedGetServiceName(QString::number(verdict.reported));\n"
            "        return {verdict.code, verdict.reported};\n"
            "    };\n"},
        Way{"JsonReturnTypeHoldsAComma", "MeridAPI",
            "    const auto codes = [&]() -> QPair<int, int> {\n"
            "        m_mode.exchange(0);\n"
            "        return {facts.exchange, facts.result};\n"
            "    };\n"},
        Way{"SoapReturnUnderACaseLabel", "CloudAPI",
            "    switch (verdict.outcome) {\n"
            "    case stepend::Outcome::Refused:\n"
            "        return;\n"
            "    default:\n"
            "        break;\n"
            "    }\n"},
        Way{"JsonReturnUnderACaseLabel", "MeridAPI",
            "    switch (ret) {\n"
            "    case 0:\n"
            "        return;\n"
            "    default:\n"
            "        break;\n"
            "    }\n"},
        // A handler cannot make the end it returns, nor keep one.
        Way{"SoapMakesItsOwnEnd", "CloudAPI", "    if (verdict.failed())\n        return {};\n"},
        Way{"JsonMakesItsOwnEnd", "MeridAPI", "    if (!facts.readWhole)\n        return StepEnded();\n"},
        Way{"JsonKeepsAnEnd", "MeridAPI",
            "    if (!facts.readWhole) {\n"
            "        const StepEnded ended = end();\n"
            "        return ended;\n"
            "    }\n"},
        // What the end functions alone set.
        Way{"SoapSetsTheCodeToReport", "CloudAPI", "    m_resultCode = QString::number(verdict.reported);\n"},
        Way{"JsonSetsTheCodeToReport", "MeridAPI", "    m_resultCode = facts.result;\n"},
        Way{"SoapHandsItsOwnCodeToTheCascade", "CloudAPI", "    cascadeOrFinish(ret, obj, QString());\n"},
        Way{"SoapSetsTheUploadFailureCode", "CloudAPI", "    m_uploadFailCode = QStringLiteral(\"2\");\n"},
        Way{"JsonSetsTheUploadFailureCode", "MeridAPI", "    m_uploadFailCode = facts.result;\n"},
        Way{"JsonRefusesBesideTheClaim", "MeridAPI", "    refuse(7);\n"}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace stepend_compile_test
}  // namespace vnq::test
