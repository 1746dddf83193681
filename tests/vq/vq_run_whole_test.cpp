// A run ends whole: a signal at any moment ends every process of the run, however deep, before
// vq's last line, which says how it ended.
#include "heldrun.h"
#include "runningboard.h"
#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>

namespace vnq::test {
namespace vq_run_whole_test {

// Whether the line is the last of what ./vq run printed.
bool saidLast(const QString& printed, const QString& line)
{
    return printed == line || printed.endsWith(QLatin1Char('\n') + line);
}

struct HeldStart {
    const char* program;  // the file name of the program whose start the run is held at
    int signal;
    const char* signalName;
    QStringList args;  // the edition
    const char* display;  // "" for the display server
};

void PrintTo(const HeldStart& start, std::ostream* out)
{
    *out << start.program << " " << start.signalName;
}

class ProgramStart : public ::testing::TestWithParam<HeldStart> {};

// A signal that comes as a process of the run has just started, before vq has noted it, ends that
// process with the run: from the moment it is there it is the run's, also before it carries the
// run's mark. The process is held there, before it is given the mark (VNQ_TEST_HOLD_START), and vq
// before its note of it; the signal comes then, and vq notes the process only after it. vq's last
// line comes once nothing of the run is left, and says the root is free. That holds for every
// process the run starts: the guard of its preparation's steps, each program beside the
// terminal, and the terminal itself.
TEST_P(ProgramStart, ASignalAsTheProgramStartsEndsItWithTheRun)
{
    const HeldStart& start = GetParam();
    if (QLatin1String(start.program) == QLatin1String("Vistrel")
        && !QFileInfo(qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/Vistrel/Vistrel")).isExecutable())
        GTEST_SKIP() << "this tree builds no display server";
    TempBoardRoot root(QStringLiteral("/tmp/vnq-start-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    // The hold goes first as the test ends, so that a run still held there ends at once.
    std::unique_ptr<RunningBoard> board;
    QTemporaryDir hold;
    ASSERT_TRUE(hold.isValid());
    {
        const ScopedEnvironmentVariable held("VNQ_TEST_HOLD_START", QFile::encodeName(QLatin1String(start.program) + QLatin1Char(':') + hold.path()));
        board = std::make_unique<RunningBoard>(root.root(), start.args, QLatin1String(start.display));
    }
    ASSERT_TRUE(board->started());
    const QString started = hold.filePath(QStringLiteral("started"));
    ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(started) || board->ended(); }, kRunComesUpWithinMs)) << board->output();
    ASSERT_FALSE(board->ended()) << board->output();

    EXPECT_TRUE(board->signal(start.signal));
    ASSERT_TRUE(QFile(hold.filePath(QStringLiteral("note"))).open(QIODevice::WriteOnly));
    EXPECT_TRUE(endedLeavingNothing(root, *board));
    EXPECT_TRUE(saidLast(board->printed(), QStringLiteral("vq run: ended on %1; board root free\n").arg(QLatin1String(start.signalName))))
        << board->output();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramStart,
    ::testing::Values(HeldStart{"step-guard.sh", SIGINT, "INT", {}, "stand-in"},
                      HeldStart{"Vistrel", SIGHUP, "HUP", {}, ""},
                      HeldStart{"vnq_sim_display", SIGINT, "INT", {}, "stand-in"},
                      HeldStart{"vnq_sim_reader", SIGTERM, "TERM", {}, "stand-in"},
                      HeldStart{"cardpoll", SIGINT, "INT", {}, "stand-in"},
                      HeldStart{"wifi-hotplug.sh", SIGHUP, "HUP", {}, "stand-in"},
                      HeldStart{"vnq_mock_cloud", SIGINT, "INT", {QStringLiteral("-Cloud")}, "stand-in"},
                      HeldStart{"VantroQo", SIGTERM, "TERM", {}, "stand-in"}),
    [](const ::testing::TestParamInfo<HeldStart>& info) {
        std::string name = info.param.program;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// What a program of the run started, however deep, ends with the run too: here the Wi-Fi
// hot-plug's pass of the network watch, which the hot-plug runs in its foreground as GPIO 33
// changes and waits for even as it ends, and the watch's own child. The pass's stand-in never ends
// by itself. vq ends them all within its bounds, and its last line says the root is free.
TEST(VqScript, ARunEndsWhatItsProgramsStartedHoweverDeep)
{
    TempBoardRoot root(QStringLiteral("/tmp/vnq-deep-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root(), {}, QStringLiteral("stand-in"));
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    const QString watch = root.path(QStringLiteral("/VnQo/bin/_netif_watch"));
    ASSERT_TRUE(QFile::remove(watch));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/bin/_netif_watch"), "#!/bin/sh\nsleep 600 &\n: >\"$VNQ_ROOT/netif-pass\"\nwait\n"));
    ASSERT_TRUE(QFile::setPermissions(watch, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "0\n"));
    ASSERT_TRUE(pollUntil([&] { return root.exists(QStringLiteral("/netif-pass")) || board.ended(); }, 60000)) << board.output();

    EXPECT_TRUE(board.signal(SIGINT));
    EXPECT_TRUE(endedLeavingNothing(root, board));
    EXPECT_TRUE(saidLast(board.printed(), QStringLiteral("vq run: ended on INT; board root free\n"))) << board.output();
}

// A program the run has noted but that has not come to its program yet, and so carries no mark
// (here the reader, held in a stand-in of env, which gives the mark), is ended by its note; what
// it starts as it ends carries the mark, and ends with the run too, however late it came: here a
// long sleep the stand-in starts as SIGTERM ends it. vq's last line says the root is free.
TEST(VqScript, ARunEndsWhatAProgramStartsAsItEnds)
{
    const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(env.isEmpty() || sleep.isEmpty());
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString reached = bin.filePath(QStringLiteral("reached"));
    QFile standIn(bin.filePath(QStringLiteral("env")));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\n"
                  "case \"$*\" in\n"
                  "  VNQ_RUN_MARK=*/vnq_sim_reader)\n"
                  "    trap '" + QFile::encodeName(env) + " \"$1\" " + QFile::encodeName(sleep) + " 600 & exit 143' TERM\n"
                  "    : >\"" + QFile::encodeName(reached) + "\"\n"
                  "    while :; do " + QFile::encodeName(sleep) + " 0.05; done ;;\n"
                  "esac\n"
                  "exec " + QFile::encodeName(env) + " \"$@\"\n");
    standIn.close();
    ASSERT_TRUE(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TempBoardRoot root(QStringLiteral("/tmp/vnq-late-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    std::unique_ptr<RunningBoard> board;
    {
        const ScopedEnvironmentVariable path("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
        board = std::make_unique<RunningBoard>(root.root(), QStringList{}, QStringLiteral("stand-in"));
    }
    ASSERT_TRUE(board->started());
    ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(reached) || board->ended(); }, kRunComesUpWithinMs)) << board->output();
    ASSERT_FALSE(board->ended()) << board->output();

    EXPECT_TRUE(board->signal(SIGINT));
    EXPECT_TRUE(endedLeavingNothing(root, *board));
    EXPECT_TRUE(saidLast(board->printed(), QStringLiteral("vq run: ended on INT; board root free\n"))) << board->output();
}

}  // namespace vq_run_whole_test
}  // namespace vnq::test
