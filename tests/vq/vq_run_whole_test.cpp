// A run ends whole: a signal at any moment ends every process of the run, however deep, before
// vq's last line, which says how it ended.
#include "heldrun.h"
#include "ownprocess.h"
#include "runningboard.h"
#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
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

// A signal that comes as a process of the run has just started, before it runs its program (and
// so before it carries the run's mark), ends that process with the run: from the moment it is
// there it is the run's. The process is held there (VNQ_TEST_HOLD_START) while the signal comes.
// vq's last line comes once nothing of the run is left, and says the root is free. That holds for
// every process the run starts: each step of its preparation (the package install, the build, the
// layout), each program beside the terminal, and the terminal itself.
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
    EXPECT_TRUE(endedLeavingNothing(root, *board));
    EXPECT_TRUE(saidLast(board->printed(), QStringLiteral("vq run: ended on %1; board root free\n").arg(QLatin1String(start.signalName))))
        << board->output();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramStart,
    ::testing::Values(HeldStart{"install-deps.sh", SIGINT, "INT", {}, "stand-in"},
                      HeldStart{"build-tree.sh", SIGTERM, "TERM", {}, "stand-in"},
                      HeldStart{"make-board-root.sh", SIGHUP, "HUP", {}, "stand-in"},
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

// What a program of the run started, however deep, ends with the run too, and so does what a
// process starts as it ends, in a session of its own, however late it comes. Here the program is
// the Wi-Fi hot-plug's pass of the network watch, which the hot-plug runs in its foreground as
// GPIO 33 changes and waits for even as it ends; the pass's stand-in never ends by itself. It
// starts a child of its own, or, as SIGTERM ends it, a long sleep in a session of its own, whose
// parent has gone by then: the sleep is the supervisor's to end (its child subreaper). vq ends them
// all within its bounds, and its last line says the root is free.
TEST(VqScript, ARunEndsWhatItsProgramsStartedHoweverDeepAndLate)
{
    struct Case {
        const char* what;
        const char* pass;  // the network watch's stand-in
        bool startsAsItEnds;  // it notes the pid of what it starts as it ends in late.pid
    };
    const Case cases[] = {
        {"a child of the pass", "#!/bin/sh\nsleep 600 &\n: >\"$VNQ_ROOT/netif-pass\"\nwait\n", false},
        {"what the pass starts as it ends",
         "#!/bin/sh\ntrap 'setsid sleep 600 & echo $! >\"$VNQ_ROOT/late.pid\"; exit 143' TERM\n"
         ": >\"$VNQ_ROOT/netif-pass\"\nwhile :; do sleep 0.05; done\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempBoardRoot root(QStringLiteral("/tmp/vnq-deep-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        RunningBoard board(root.root(), {}, QStringLiteral("stand-in"));
        ASSERT_TRUE(board.started());
        ASSERT_TRUE(boardIsUp(root.root(), board));
        const QString watch = root.path(QStringLiteral("/VnQo/bin/_netif_watch"));
        ASSERT_TRUE(QFile::remove(watch));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/bin/_netif_watch"), c.pass));
        ASSERT_TRUE(QFile::setPermissions(watch, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "0\n"));
        ASSERT_TRUE(pollUntil([&] { return root.exists(QStringLiteral("/netif-pass")) || board.ended(); }, 60000)) << board.output();

        EXPECT_TRUE(board.signal(SIGINT));
        EXPECT_TRUE(endedLeavingNothing(root, board));
        EXPECT_TRUE(saidLast(board.printed(), QStringLiteral("vq run: ended on INT; board root free\n"))) << board.output();
        if (!c.startsAsItEnds)
            continue;
        const qint64 late = fileText(root.path(QStringLiteral("/late.pid"))).trimmed().toLongLong();
        ASSERT_GT(late, 0) << "the pass started nothing as it ended";
        OwnProcess left = OwnProcess::marked(late, OwnProcess::Quietly);
        EXPECT_FALSE(left.isValid()) << "what the pass started as it ended outlived the run";
        left.signal(SIGKILL);
    }
}

}  // namespace vq_run_whole_test
}  // namespace vnq::test
