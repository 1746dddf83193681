// A signal to ./vq run while it prepares the board and starts ends the run at once, at every
// moment of its start and of its end, leaving nothing on the root.
#include "heldrun.h"
#include "ownprocess.h"
#include "runningboard.h"
#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace vnq::test {
namespace vq_preparation_test {

// A signal to ./vq run while it installs packages, builds or lays out the board root ends that
// step and the run at once, not once the step has ended, and vq ends only once the step and all
// it started are gone: also a process the step started whose parent has ended, in a session of
// its own. SIGKILL, which vq cannot catch, ends them too: the supervisor's guard sends SIGTERM to
// every process with the run's mark as the supervisor goes. Each step here is held up by a
// stand-in of a program it runs, which never ends by itself; the step is reached when the
// stand-in has started. A guard killed before the signal changes nothing: the supervisor ends
// every process it started itself.
TEST(VqScript, ASignalDuringAStepOfThePreparationEndsTheRunAtOnce)
{
    enum class Guard { AsItComes, KilledFirst };
    struct Case {
        const char* step;
        const char* program;  // what the step runs and the stand-in plays
        int signal;
        Guard guard = Guard::AsItComes;
    };
    const Case cases[] = {
        {"the package install", "dpkg", SIGINT},
        {"the build", "ninja", SIGTERM},
        {"the board root's layout", "mkfifo", SIGHUP},
        {"the build, vq killed", "ninja", SIGKILL},
        {"the package install, vq killed", "dpkg", SIGKILL},
        {"the package install, its guard killed first", "dpkg", SIGINT, Guard::KilledFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString program = bin.filePath(QLatin1String(c.program));
        const QString started = program + QStringLiteral(".started");
        const QString child = program + QStringLiteral(".child");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "(setsid sleep 600 & echo $! >\"$0.child\")\n"
                     ": > \"$0.started\"\n"
                     "exec sleep 600\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-step-XXXXXX"));
        RunningBoard board(root.root());
        qputenv("PATH", path);
        ASSERT_TRUE(board.started());
        ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(started) || board.ended(); }, kRunComesUpWithinMs))
            << "the step did not start " << c.program << "\n" << board.output();
        ASSERT_FALSE(board.ended()) << board.output();
        const pid_t left = pid_t(fileText(child).trimmed().toInt());
        ASSERT_GT(left, 0);
        // Its environment does not show while it starts a program (setsid starts sleep).
        vnq::test::OwnProcess leftProcess;
        ASSERT_TRUE(pollUntil(
            [&] {
                if (!leftProcess.isValid())
                    leftProcess = vnq::test::OwnProcess::marked(left, vnq::test::OwnProcess::Quietly);
                return leftProcess.isValid();
            },
            10000));
        if (c.guard == Guard::KilledFirst) {
            const pid_t guard = pidNamed(liveProcessesOf(board.pid()), QStringLiteral("vnq_run_guard"));
            ASSERT_GT(guard, 0) << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString();
            vnq::test::OwnProcess::marked(guard).signal(SIGKILL);
        }

        board.signal(c.signal);
        // The stand-in would hold the step for 600 s.
        EXPECT_TRUE(pollUntil([&] { return board.ended() && liveProcessesOf(board.pid()).isEmpty(); }, kRunEndsWithinMs))
            << "./vq run or its step still running:\n" << describedProcessesOf(board.pid());
        if (c.signal != SIGKILL) {
            EXPECT_TRUE(liveProcessesOf(left).isEmpty()) << "the step's process in a session of its own still runs";
        } else {
            EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(left).isEmpty(); }, 10000))
                << "the step's process in a session of its own still runs";
        }
        leftProcess.signal(SIGKILL);
        EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 10000));
        EXPECT_FALSE(root.exists(QStringLiteral("/var/log/VantroQo.log"))) << "the terminal started";
    }
}

// A moment of the run's start or end, held on purpose (HeldMoment), and the signal that comes
// there.
struct Moment {
    const char* moment;
    int signal;
    bool asReadmeSays = false;  // the signal as docs/run.md says: SIGINT to the pid ./vq pid says
    bool heldTheRoot = true;
    bool laidOut = false;  // the moment comes once the board is laid out
    int secondSignal = 0;  // at a moment of the end, once the first began it
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.moment << " " << sigabbrev_np(moment.signal);
}

class RunMoment : public ::testing::TestWithParam<Moment> {};

// A signal to ./vq run ends it at every moment of its start, from before it holds the root to the
// terminal's start, and a second signal at a moment of its end changes nothing of the end the
// first began: the run ends, leaves nothing on the root, the root is free, and vq says so last and
// ends by the first signal. The signal waits at the moment held as one that comes then on a busy
// machine does; it goes to vq's pid alone, as from another shell, or as docs/run.md says, to the
// pid that ./vq pid says once the record of the run is written. (A signal as each program and step
// starts is ProgramStart's.)
TEST_P(RunMoment, ASignalThereEndsTheRunWhole)
{
    const Moment& c = GetParam();
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-moment-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const HeldMoment held(QLatin1String(c.moment));
    ASSERT_TRUE(held.isReady());
    const std::unique_ptr<RunningBoard> board = runHeldAt(held, root.root());
    if (c.secondSignal) {
        // The run is up; the first signal begins its end, which comes to the moment held.
        ASSERT_TRUE(boardIsUp(root.root(), *board));
        EXPECT_TRUE(board->signal(c.signal));
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
        EXPECT_TRUE(board->signal(c.secondSignal));
    } else {
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
        if (c.asReadmeSays)
            EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
        else
            EXPECT_TRUE(board->signal(c.signal));
    }
    held.release();
    EXPECT_TRUE(endedLeavingNothing(root, *board));
    EXPECT_EQ(root.exists(QStringLiteral("/VnQo/app")), c.laidOut) << "the board laid out or not";
    const QString signalName = QString::fromLatin1(sigabbrev_np(c.signal));
    EXPECT_TRUE(board->printed().endsWith(c.heldTheRoot ? QStringLiteral("vq run: ended on %1; board root free\n").arg(signalName)
                                                        : QStringLiteral("vq run: ended on %1 before it held a board root\n").arg(signalName)))
        << board->printed().toStdString();
    EXPECT_EQ(board->exitStatus(), -1) << "vq did not end by the signal";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RunMoment,
    ::testing::Values(Moment{"root-taken", SIGTERM, false, false}, Moment{"root-held", SIGINT}, Moment{"recorded", SIGINT, true},
                      Moment{"packages-found", SIGHUP}, Moment{"built", SIGTERM}, Moment{"laid-out", SIGINT, false, true, true},
                      Moment{"cleared", SIGHUP, false, true, true}, Moment{"started the terminal", SIGTERM, false, true, true},
                      Moment{"ending", SIGINT, false, true, true, SIGTERM},
                      Moment{"dropped the record", SIGHUP, false, true, true, SIGINT}),
    [](const ::testing::TestParamInfo<Moment>& info) {
        std::string name = info.param.moment;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name + (info.param.asReadmeSays ? "_AsReadmeSays" : "");
    });

// With no root named, the default root is taken: there is none to free before it is held. And as a
// user would end a run, as soon as ./vq pid first answers.
TEST(VqScript, ASignalBeforeTheDefaultRootIsHeldOrAsSoonAsPidAnswersEndsTheRun)
{
    {
        SCOPED_TRACE("the default root taken");
        const HeldMoment held(QStringLiteral("root-taken"));
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runHeldAt(held, QString());
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
        EXPECT_TRUE(board->signal(SIGINT));
        held.release();
        EXPECT_TRUE(pollUntil([&] { return board->ended() && liveProcessesOf(board->pid()).isEmpty(); }, kRunEndsWithinMs)) << board->output();
        EXPECT_EQ(board->printed().toStdString(), "vq run: ended on INT before it held a board root\n");
    }

    SCOPED_TRACE("as soon as ./vq pid answers");
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-moment-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root());
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(pollUntil([&] { return runVq(root.root(), {QStringLiteral("pid")}) == 0 || board.ended(); }, kRunComesUpWithinMs)) << board.output();
    EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0) << board.output();
    EXPECT_TRUE(endedLeavingNothing(root, board));
}

// A build tree without the supervisor (a fresh clone's; here a tree configured and nothing more)
// gets it first, in the bash that vq is until it runs the supervisor in its place: the packages,
// then the supervisor's own build, each in a process group of its own. A signal there ends the
// step whole and vq by the signal at once, not once the build has ended, saying that the run held
// no root. Here the build is held by a stand-in of ninja that never ends by itself.
TEST(VqScript, ASignalWhileTheSupervisorIsBuiltEndsTheRunAtOnce)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    for (const char* file : {"CMakeCache.txt", "build.ninja"})
        ASSERT_TRUE(QFile(tree.filePath(QLatin1String(file))).open(QIODevice::WriteOnly));
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-tool-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString before = treeOf(root.root());
    const HeldCommand held(QStringLiteral("ninja"), QStringLiteral("-j * vnq_supervisor"));
    ASSERT_TRUE(held.isReady());
    std::unique_ptr<RunningBoard> board;
    {
        const ScopedEnvironmentVariable build("VNQ_BUILD_DIR", QFile::encodeName(tree.path()));
        board = runBeside(held, root.root());
    }
    ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
    EXPECT_TRUE(board->signal(SIGTERM));
    EXPECT_TRUE(pollUntil([&] { return board->ended() && liveProcessesOf(board->pid()).isEmpty(); }, kRunEndsWithinMs))
        << "./vq run or its build still running:\n" << describedProcessesOf(board->pid());
    EXPECT_EQ(board->exitStatus(), -1) << "vq did not end by the signal";
    EXPECT_TRUE(board->printed().endsWith(QStringLiteral("vq run: ended on TERM before it held a board root\n"))) << board->output();
    EXPECT_TRUE(rootIsFree(root.root()));
    EXPECT_EQ(treeOf(root.root()), before) << "the run wrote on the root";
}

}  // namespace vq_preparation_test
}  // namespace vnq::test
