#include "boardroottool.h"
#include "edition.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "vnq_boardfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <vector>

#include <limits.h>

namespace {

struct EditionCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    ZSystem::_zmode expected;
};

void PrintTo(const EditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Edition : public ::testing::TestWithParam<EditionCase> {};

TEST_P(Edition, FirstArgumentSelectsItOverSixCharacters)
{
    const EditionCase& c = GetParam();
    std::vector<const char*> argv{"VantroQo"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(editionFromCommandLine(int(argv.size()), argv.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Edition,
    ::testing::Values(EditionCase{"Basic", {"-Basic"}, ZSystem::Basic},
                      EditionCase{"Cloud", {"-Cloud"}, ZSystem::Cloud},
                      EditionCase{"CloudPrefix", {"-Cloudy"}, ZSystem::Cloud},
                      EditionCase{"Merid", {"-Merid"}, ZSystem::Merid},
                      EditionCase{"CaseMatters", {"-basic"}, ZSystem::Basic},
                      EditionCase{"MeridCaseMatters", {"-merid"}, ZSystem::Basic},
                      EditionCase{"ShortWord", {"-Clo"}, ZSystem::Basic},
                      EditionCase{"OnlyTheFirstCounts", {"-x", "-Cloud"}, ZSystem::Basic},
                      EditionCase{"None", {}, ZSystem::Basic}),
    [](const ::testing::TestParamInfo<EditionCase>& info) { return std::string(info.param.name); });

// The real program on a temporary board: its outside commands are the stub board scripts
// and, first on PATH, the stub system commands. Its start removes what ended replacements left,
// and puts back a store a cut-off copy kept at another name.
TEST(VantroQoStartUp, WritesTheVersionWithoutEditionSuffixAndLogsIt)
{
    vnq::test::TempBoardRoot board;
    ASSERT_TRUE(board.makeDir(QStringLiteral("/var/tmp")));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/var/log")));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/bin")));
    const QString source = qEnvironmentVariable("VNQ_SOURCE_DIR");
    for (const char* script : {"vnq_gpio", "vnq_gpio_value", "_boardfile.sh"}) {
        ASSERT_TRUE(QFile::copy(source + "/sim/board/VnQo/bin/" + script,
                                board.path(QStringLiteral("/VnQo/bin/") + script)));
    }
    // The board root tool the GPIO stand-ins make their folders with, where the layout installs it.
    ASSERT_TRUE(vnq::test::installBoardRootTool(board));

    // New files that replacements of an earlier run left when it was killed before their
    // rename (their process is gone), and one of a replacement under way.
    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QString gone = QString::fromLatin1(ended.readAllStandardOutput()).trimmed();
    const QStringList leftovers{QStringLiteral("/var/log/iccard_start.vnqtmp.%1.ixF6ZT").arg(gone),
                                QStringLiteral("/var/tmp/vantroqo.status.vnqtmp.%1.AbC123").arg(gone)};
    const QString underWay = QStringLiteral("/var/tmp/network.status.vnqtmp.%1.AbC123").arg(QCoreApplication::applicationPid());
    for (const QString& file : leftovers + QStringList{underWay})
        ASSERT_TRUE(board.writeFile(file, "part"));
    // In the stores' folder, what a copy left when the board lost its power between the two renames
    // of a swap: the old stamp store kept, none at its name, and the new one beside it. Their pid
    // is one that runs now, as after a reboot, which hands pids out again.
    char named[PATH_MAX];
    ASSERT_EQ(vnq_replacement_name("/f", named, sizeof named), 0);
    QString earlier = QString::fromLatin1(named).section(QLatin1Char('.'), 2, 2);
    earlier[0] = earlier.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString kept = QStringLiteral("/VnQo/app/DB/dakoku.db.vnqkept.%1.%2.AbC123").arg(earlier, pid);
    const QString fresh = QStringLiteral("/VnQo/app/DB/dakoku.db.vnqtmp.%1.%2.AbC123").arg(earlier, pid);
    ASSERT_TRUE(board.writeFile(kept, "the old stamps") && board.writeFile(fresh, "the new stamps"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), board.root());
    env.insert(QStringLiteral("PATH"), source + "/sim/bin:" + env.value(QStringLiteral("PATH")));
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setReadChannel(QProcess::StandardError);
    terminal.start(vnq::test::builtFile(VNQ_VANTROQO), {QStringLiteral("-Cloud")});
    ASSERT_TRUE(terminal.waitForStarted(10000));

    QByteArray err;
    while (!err.contains("アプリ:") && terminal.waitForReadyRead(20000))
        err += terminal.readAllStandardError();
    // SIGTERM in the cloud edition's start-up (its network waits) ends the terminal as the
    // event loop's end does.
    terminal.terminate();
    ASSERT_TRUE(terminal.waitForFinished(30000));
    err += terminal.readAllStandardError();
    EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(terminal.exitCode(), 0);

    const QByteArray status = board.readFile(QStringLiteral("/var/tmp/vantroqo.status"));
    EXPECT_TRUE(status.startsWith("Qo02-")) << status.toStdString();
    EXPECT_FALSE(status.endsWith("-C"));
    EXPECT_TRUE(err.contains("<IFO> int main(int, char**) [")) << err.toStdString();
    EXPECT_TRUE(err.contains("]: アプリ: \"" + status + "\" , シリアル: \"未設定\"")) << err.toStdString();
    EXPECT_TRUE(board.exists(QStringLiteral("/sys/class/gpio/gpio136/value")));
    for (const QString& file : leftovers)
        EXPECT_FALSE(board.exists(file)) << file.toStdString() << " was kept";
    EXPECT_TRUE(board.exists(underWay));
    EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), QByteArray("the old stamps"));
    EXPECT_FALSE(board.exists(kept));
    EXPECT_FALSE(board.exists(fresh));
}

}  // namespace
