// An answer handler of either cloud client that goes around the step-end rule does not build:
// what ends a step is private to the client's ending piece (CloudApiEnds, MeridApiEnds), and a
// handler returns what only that piece makes. The table writes each way around into a handler
// of its client, as the client's own sources would hold it, and compiles the handlers against
// the clients' headers with the cloud area's flags: once without the ways, which must build,
// and once with all of them, each in a block of its own, where each must draw an error and
// nothing else may (one compile for all, as a compile takes seconds). The compiler looks for a
// path that returns nothing only in code without other errors: those ways are compiled apart.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace vnq::test {
namespace stepend_compile_test {

// The compiler and the cloud area's flags, one to a line (tests/cloud/CMakeLists.txt).
const char* const flagsFile = "tests/cloud/stepend_compile.txt";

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

struct Compiled {
    bool started = false;
    bool built = false;
    // The lines of the handlers' source that the compiler reported an error at.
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
    const QRegularExpression error(QStringLiteral(R"(handler\.cpp:(\d+):\d+: error:)"));
    for (auto it = error.globalMatch(result.output); it.hasNext();)
        result.errorLines << it.next().captured(1).toInt();
    return result;
}

struct Way {
    const char* name;
    const char* client;
    // Whole lines, each with its end of line.
    const char* code;
    // A path that returns nothing, which the compiler's flow analysis finds.
    bool flow = false;
};

// The six ways the source scan missed, each in both clients, and their neighbours.
const Way ways[] = {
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
    // A path that falls off the end of what returns the step's end.
    Way{"SoapPathFallsOffTheEnd", "CloudAPI",
        "    const auto ended = [&]() -> StepEnded {\n"
        "        if (verdict.done())\n"
        "            return end();\n"
        "    };\n"
        "    ended();\n",
        true},
    Way{"JsonPathFallsOffTheEnd", "MeridAPI",
        "    const auto ended = [&]() -> StepEnded {\n"
        "        switch (ret) {\n"
        "        case 0:\n"
        "            return end();\n"
        "        default:\n"
        "            break;\n"
        "        }\n"
        "    };\n"
        "    ended();\n",
        true},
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
    Way{"JsonRefusesBesideTheClaim", "MeridAPI", "    refuse(7);\n"},
};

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
            if (QLatin1String(ways[i].client) != QLatin1String(client) || ways[i].flow != (kind == Ways::FoundByFlow))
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
            if (ways[i].flow != (kind == Ways::FoundByFlow))
                continue;
            const bool fails = std::any_of(compiled.errorLines.begin(), compiled.errorLines.end(),
                                           [&](int line) { return lines[i].hold(line); });
            EXPECT_TRUE(fails) << ways[i].name << " builds:\n" << ways[i].code;
        }
        for (int line : compiled.errorLines) {
            const bool inAWay
                = std::any_of(lines.begin(), lines.end(), [&](const Lines& way) { return way.hold(line); });
            EXPECT_TRUE(inAWay) << "an error beside the ways, at line " << line << ":\n" << compiled.output.toStdString();
        }
    }
}

}  // namespace stepend_compile_test
}  // namespace vnq::test
