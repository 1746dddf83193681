// An answer handler of either cloud client that goes around the step-end rule does not build:
// what ends a step is private to the client's ending piece (CloudApiEnds, MeridApiEnds), and a
// handler returns what only that piece makes. The table writes each way around into a handler
// of its client, as the client's own sources would hold it, and compiles the handlers against
// the clients' headers with the cloud area's flags: once without the ways, which must build,
// and once with all of them, each in a block of its own, where each must draw the error that
// holds it and nothing else may (one compile for all, as a compile takes seconds): a way that
// fails for another reason, say a name that is no longer declared, shows no rule at all. The
// compiler looks for a path that returns nothing only in code without other errors: those ways
// are compiled apart.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace vnq::test {
namespace stepend_compile_test {

// The compiler and the cloud area's flags, one to a line (tests/cloudreq/CMakeLists.txt).
const char* const flagsFile = "tests/cloudreq/stepend_compile.txt";

// A handler of each client whose end is left to a lambda, so that a way around placed before
// the end can leave the handler without it too; the ways go where the marks are.
const char* const handlers = R"src(#include "cloudapi.h"
#include "meridapi.h"

#include <QPair>

CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    const auto end = [&] { return endSingle(verdict, {QStringLiteral("done"), QStringLiteral("failed"), QString()}); };
@CloudAPI@
    return end();
}

MeridAPI::StepEnded MeridAPI::resGetServiceName(int ret, HttpClient* obj)
{
    const stepend::Facts facts = readAnswer(ret, obj);
    const auto end = [&] { return endStep(stepend::decide(facts), obj, {}); };
@MeridAPI@
    return end();
}
)src";

// An error the compiler reported in the handlers' source.
struct Error {
    int line = 0;
    QString message;
};

struct Compiled {
    bool started = false;
    bool built = false;
    QList<Error> errors;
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
    // The compiler's own messages, which the ways are held to.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cc.setProcessEnvironment(environment);
    args << QStringLiteral("-c") << handler << QStringLiteral("-o") << dir.filePath(QStringLiteral("handler.o"));
    cc.start(compiler, args);
    result.started = cc.waitForStarted(60000);
    if (!cc.waitForFinished(300000)) {
        cc.kill();
        cc.waitForFinished();
        return result;
    }
    result.output = QString::fromUtf8(cc.readAll());
    result.built = cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0;
    const QRegularExpression error(QStringLiteral(R"(handler\.cpp:(\d+):\d+: error: ([^\n]*))"));
    for (auto it = error.globalMatch(result.output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.errors.append({m.captured(1).toInt(), m.captured(2)});
    }
    return result;
}

// The errors that hold the ways, as the compiler words them (in the C locale).
namespace held {
// A member of the ending piece is private to it.
const char* const privateMember = "is private within this context";
// An end signal takes the ending piece's private key.
const char* const noMatchingFunction = "no matching function for call to";
// Every path of a handler returns an end,
const char* const returnWithoutValue = "return-statement with no value, in function returning";
// and every path of what returns one for it.
const char* const pathWithoutReturn = "control reaches end of non-void function [-Werror=return-type]";
// An end cannot be copied, nor kept,
const char* const deletedFunction = "use of deleted function";
// nor dropped,
const char* const ignoredEnd = "ignoring returned value of type";
// nor left unused.
const char* const unusedEnd = "unused variable";
}  // namespace held

struct Way {
    const char* name;
    const char* client;
    // Whole lines, each with its end of line.
    const char* code;
    // The error that holds it.
    const char* held;
};

// The six ways the source scan missed, each in both clients, and their neighbours.
const Way ways[] = {
    Way{"SoapModeExchanged", "CloudAPI", "    m_mode.exchange(0);\n", held::privateMember},
    Way{"JsonModeExchanged", "MeridAPI", "    m_mode.exchange(0);\n", held::privateMember},
    Way{"SoapModeStored", "CloudAPI", "    m_mode.store(0);\n", held::privateMember},
    Way{"SoapQEmitOfAnEndSignal", "CloudAPI", "    Q_EMIT finishedGetServiceName(QString::number(verdict.reported));\n",
        held::noMatchingFunction},
    Way{"JsonQEmitOfAnEndSignal", "MeridAPI", "    Q_EMIT finishedGetServiceName(facts.result);\n",
        held::noMatchingFunction},
    Way{"SoapEmitThroughThis", "CloudAPI", "    emit this->finishedGetServiceName(QString::number(verdict.reported));\n",
        held::noMatchingFunction},
    Way{"JsonEmitThroughThis", "MeridAPI", "    emit this->finishedGetServiceName(facts.result);\n",
        held::noMatchingFunction},
    Way{"SoapCascadeSignalThroughThis", "CloudAPI", "    emit this->receiveFinish(verdict.code, QString());\n",
        held::noMatchingFunction},
    Way{"JsonChainEndThroughThis", "MeridAPI", "    emit this->allUpdateFinish(mode(), QStringLiteral(\"failed\"));\n",
        held::noMatchingFunction},
    // The end lies in a lambda that this path leaves uncalled.
    Way{"SoapEndLeftInALambda", "CloudAPI", "    if (verdict.failed())\n        return;\n", held::returnWithoutValue},
    Way{"JsonEndLeftInALambda", "MeridAPI", "    if (!facts.readWhole)\n        return;\n", held::returnWithoutValue},
    Way{"SoapEndDeferredToALambda", "CloudAPI",
        "    QMetaObject::invokeMethod(this, [this] { m_mode = 0; }, Qt::QueuedConnection);\n", held::privateMember},
    Way{"JsonEndDeferredToALambda", "MeridAPI",
        "    QMetaObject::invokeMethod(this, [this] { emit finishedGetServiceName(0); }, Qt::QueuedConnection);\n",
        held::noMatchingFunction},
    Way{"SoapReturnTypeHoldsAComma", "CloudAPI",
        "    const auto codes = [&]() -> QPair<int, int> {\n"
        "        emit finishedGetServiceName(QString::number(verdict.reported));\n"
        "        return {verdict.code, verdict.reported};\n"
        "    };\n",
        held::noMatchingFunction},
    Way{"JsonReturnTypeHoldsAComma", "MeridAPI",
        "    const auto codes = [&]() -> QPair<int, int> {\n"
        "        m_mode.exchange(0);\n"
        "        return {facts.exchange, facts.result};\n"
        "    };\n",
        held::privateMember},
    Way{"SoapReturnUnderACaseLabel", "CloudAPI",
        "    switch (verdict.outcome) {\n"
        "    case stepend::Outcome::Refused:\n"
        "        return;\n"
        "    default:\n"
        "        break;\n"
        "    }\n",
        held::returnWithoutValue},
    Way{"JsonReturnUnderACaseLabel", "MeridAPI",
        "    switch (ret) {\n"
        "    case 0:\n"
        "        return;\n"
        "    default:\n"
        "        break;\n"
        "    }\n",
        held::returnWithoutValue},
    // A path that falls off the end of what returns the step's end.
    Way{"SoapPathFallsOffTheEnd", "CloudAPI",
        "    const auto ended = [&]() -> StepEnded {\n"
        "        if (verdict.done())\n"
        "            return end();\n"
        "    };\n"
        "    return ended();\n",
        held::pathWithoutReturn},
    Way{"JsonPathFallsOffTheEnd", "MeridAPI",
        "    const auto ended = [&]() -> StepEnded {\n"
        "        switch (ret) {\n"
        "        case 0:\n"
        "            return end();\n"
        "        default:\n"
        "            break;\n"
        "        }\n"
        "    };\n"
        "    return ended();\n",
        held::pathWithoutReturn},
    // A handler cannot make the end it returns, nor keep one.
    Way{"SoapMakesItsOwnEnd", "CloudAPI", "    if (verdict.failed())\n        return {};\n", held::privateMember},
    Way{"JsonMakesItsOwnEnd", "MeridAPI", "    if (!facts.readWhole)\n        return StepEnded();\n",
        held::privateMember},
    Way{"JsonKeepsAnEnd", "MeridAPI",
        "    if (!facts.readWhole) {\n"
        "        const StepEnded ended = end();\n"
        "        return ended;\n"
        "    }\n",
        held::deletedFunction},
    // A step ended and then ended again (the cascade would go on twice), or an end dropped.
    Way{"SoapEndsTwice", "CloudAPI", "    if (verdict.failed())\n        end();\n", held::ignoredEnd},
    Way{"JsonEndsTwice", "MeridAPI", "    if (!facts.readWhole)\n        end();\n", held::ignoredEnd},
    Way{"SoapEndFunctionDropped", "CloudAPI", "    endSingle(verdict, {});\n", held::ignoredEnd},
    Way{"JsonEndFunctionDropped", "MeridAPI", "    endStep(stepend::decide(facts), obj, {});\n", held::ignoredEnd},
    Way{"SoapHandOnDropped", "CloudAPI", "    handOn(&CloudAPI::resGetServiceName2, [] {});\n", held::ignoredEnd},
    Way{"JsonHandlerCalledAndDropped", "MeridAPI", "    resGetTokenSeed(ret, obj);\n", held::ignoredEnd},
    Way{"SoapEndKeptUnused", "CloudAPI", "    const StepEnded ended = end();\n", held::unusedEnd},
    Way{"JsonEndKeptUnused", "MeridAPI", "    const auto ended = endStep(stepend::decide(facts), obj, {});\n",
        held::unusedEnd},
    // What the end functions alone set.
    Way{"SoapSetsTheCodeToReport", "CloudAPI", "    m_resultCode = QString::number(verdict.reported);\n",
        held::privateMember},
    Way{"JsonSetsTheCodeToReport", "MeridAPI", "    m_resultCode = facts.result;\n", held::privateMember},
    Way{"SoapHandsItsOwnCodeToTheCascade", "CloudAPI", "    cascadeOrFinish(ret, obj, QString());\n",
        held::privateMember},
    Way{"SoapSetsTheUploadFailureCode", "CloudAPI", "    m_uploadFailCode = QStringLiteral(\"2\");\n",
        held::privateMember},
    Way{"JsonSetsTheUploadFailureCode", "MeridAPI", "    m_uploadFailCode = facts.result;\n", held::privateMember},
    Way{"JsonRefusesBesideTheClaim", "MeridAPI", "    refuse(7);\n", held::privateMember},
};

// The compiler finds a path that returns nothing by its flow analysis.
bool foundByFlow(const Way& way)
{
    return way.held == held::pathWithoutReturn;
}

// The lines a way takes in the handlers.
struct Lines {
    int first = 0;
    int last = 0;
    bool hold(int line) const { return line >= first && line <= last; }
};

enum class Ways { None, FoundAsRead, FoundByFlow };

// The handlers with each client's ways of a kind, each in a block of its own, at the client's
// mark; the lines of the ways, in the table's order.
QString handlerSource(Ways kind, QVector<Lines>* lines = nullptr)
{
    QString source = QString::fromUtf8(handlers);
    if (lines)
        lines->resize(int(std::size(ways)));
    for (const char* client : {"CloudAPI", "MeridAPI"}) {
        const QString mark = QStringLiteral("@%1@\n").arg(QLatin1String(client));
        int at = source.indexOf(mark);
        source.remove(at, mark.size());
        for (int i = 0; kind != Ways::None && i < int(std::size(ways)); ++i) {
            if (QLatin1String(ways[i].client) != QLatin1String(client)
                || foundByFlow(ways[i]) != (kind == Ways::FoundByFlow))
                continue;
            const QString block = QStringLiteral("    {\n") + QString::fromUtf8(ways[i].code) + QStringLiteral("    }\n");
            source.insert(at, block);
            const int first = source.left(at).count(QLatin1Char('\n')) + 1;
            if (lines)
                (*lines)[i] = {first, first + int(block.count(QLatin1Char('\n'))) - 1};
            at += block.size();
        }
    }
    return source;
}

TEST(StepEndCompile, EachWayAroundTheRuleDoesNotBuild)
{
    const Compiled plain = compile(handlerSource(Ways::None));
    ASSERT_TRUE(plain.started) << builtFile(flagsFile).toStdString();
    ASSERT_TRUE(plain.built) << "the handlers do not build as they stand:\n" << plain.output.toStdString();

    for (const Ways kind : {Ways::FoundAsRead, Ways::FoundByFlow}) {
        QVector<Lines> lines;
        const Compiled compiled = compile(handlerSource(kind, &lines));
        EXPECT_FALSE(compiled.built);
        for (int i = 0; i < int(std::size(ways)); ++i) {
            if (foundByFlow(ways[i]) != (kind == Ways::FoundByFlow))
                continue;
            const QString held = QString::fromLatin1(ways[i].held);
            QStringList errors;
            for (const Error& error : compiled.errors) {
                if (lines[i].hold(error.line))
                    errors << error.message;
            }
            EXPECT_FALSE(errors.isEmpty()) << ways[i].name << " builds:\n" << ways[i].code;
            for (const QString& error : errors)
                EXPECT_TRUE(error.contains(held)) << ways[i].name << " fails other than by \"" << held.toStdString()
                                                  << "\": " << error.toStdString() << "\n" << ways[i].code;
        }
        for (const Error& error : compiled.errors) {
            const bool inAWay
                = std::any_of(lines.begin(), lines.end(), [&](const Lines& way) { return way.hold(error.line); });
            EXPECT_TRUE(inAWay) << "an error beside the ways, at line " << error.line << ":\n"
                                << compiled.output.toStdString();
        }
    }
}

}  // namespace stepend_compile_test
}  // namespace vnq::test
