// A signal to ./vq run while it prepares the board and starts ends the run at once, at every
// moment, leaving nothing on the root; the sweep of the preparation's steps is bounded.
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
#include <memory>

namespace vnq::test {
namespace vq_preparation_test {

// A signal to ./vq run while it installs packages, builds or lays out the board root ends that
// step and the run at once, not once the step has ended, and vq ends only once the step and all
// it started are gone: also a process the step started whose parent has ended, in a session of
// its own. SIGKILL, which vq cannot catch, ends them too. Each step here is held up by a
// stand-in of a program it runs, which never ends by itself; the step is reached when the
// stand-in has started. The guard of the steps (sim/step-guard.sh) is ready before any step
// starts, however long a busy machine takes to start it (here the shell that runs it is held up
// 3 s); and vq itself makes sure none of them is left as it ends, so a guard killed before the
// signal changes nothing.
TEST(VqScript, ASignalDuringAStepOfThePreparationEndsTheRunAtOnce)
{
    enum class Guard { AsItComes, SlowToStart, KilledFirst };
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
        {"the package install, vq killed, its guard slow to start", "dpkg", SIGKILL, Guard::SlowToStart},
        {"the package install, its guard killed first", "dpkg", SIGINT, Guard::KilledFirst},
    };
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("bash"));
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
        if (c.guard == Guard::SlowToStart) {
            // The guard's script runs in the bash that PATH gives: it comes 3 s late.
            ASSERT_FALSE(shell.isEmpty());
            QFile slow(bin.filePath(QStringLiteral("bash")));
            ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
            slow.write("#!/bin/sh\ncase \"$1\" in */sim/step-guard.sh) sleep 3 ;; esac\nexec " + QFile::encodeName(shell) +
                       " \"$@\"\n");
            slow.close();
            ASSERT_TRUE(slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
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
            // A bash running sim/step-guard.sh (its arguments apart by NULs).
            pid_t guard = 0;
            for (const QString& process : liveProcessesOf(board.pid())) {
                QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(process.section(QLatin1Char(' '), 0, 0)));
                if (arguments.open(QIODevice::ReadOnly) && arguments.readAll().contains("/sim/step-guard.sh"))
                    guard = pid_t(process.section(QLatin1Char(' '), 0, 0).toInt());
            }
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

// A signal to ./vq run ends it at every moment of a new root's preparation, before it holds the
// root too, from the first command vq runs on, also a SIGINT that comes while bash waits for a
// command it runs (bash would drop it there if the run had not taken it): the run ends, leaves
// nothing on the root, and the root is free. Each moment is held by a stand-in of the command vq
// runs then (HeldCommand).
// The signal goes to vq's pid alone, as from another shell, or as docs/run.md says to the pid that
// ./vq pid says, which it says from the moment the record of the run is written; then once the
// run has resolved its root, before it holds it, with none named (VNQ_ROOT unset); last, as a
// user would, with no moment held, as soon as ./vq pid first answers (a busy machine, as in the
// soak, spreads that moment wide).
TEST(VqScript, ASignalAtAnyMomentOfTheRunsStartEndsIt)
{
    struct Case {
        const char* moment;
        const char* command;
        const char* pattern;  // %1 is the root
        int signal;
        bool asReadmeSays = false;
        bool laidOut = false;  // the moment comes once the board is laid out
        HeldCommand::Hold hold = HeldCommand::BeforeItRuns;
    };
    const Case cases[] = {
        {"the first command, the build tree's path", "realpath", "-m -- *", SIGTERM},
        {"the root made", "mkdir", "-p -- %1", SIGINT},
        {"the root's lock taken", "flock", "-n 8", SIGINT},
        {"the record of the run written", "date", "+%Y*", SIGINT},
        {"the record written, as docs/run.md says", "rm", "-f %1/sim/vq-run.lock", SIGINT, true},
        {"the record written, TERM", "rm", "-f %1/sim/vq-run.lock", SIGTERM},
        {"an earlier run's files cleared", "rm", "-f %1/tmp/iccard.uds", SIGINT, false, true},
        {"the parent-death signal looked for", "setpriv", "--pdeathsig TERM -- true", SIGINT},
        {"the guard of the steps started", "bash", "*/sim/step-guard.sh *", SIGINT},
        // Held once the command has said what vq reads of it: vq waits for its end then, the
        // wait in which bash drops a SIGINT for a command substitution's process.
        {"the build tree's path read", "realpath", "-m -- *", SIGINT, false, false, HeldCommand::AfterItsOutput},
        {"the time of the record read", "date", "+%Y*", SIGINT, false, false, HeldCommand::AfterItsOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-moment-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const HeldCommand held(QLatin1String(c.command), QString::fromLatin1(c.pattern).replace(QStringLiteral("%1"), root.root()), c.hold);
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runBeside(held, root.root());
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
        if (c.asReadmeSays)
            EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
        else
            EXPECT_TRUE(board->signal(c.signal));
        held.release();
        EXPECT_TRUE(endedLeavingNothing(root, *board));
        EXPECT_EQ(root.exists(QStringLiteral("/VnQo/app")), c.laidOut) << "the board laid out or not";
        // Its last line says whether it held the root: before it had taken the root's lock, the
        // root was not its own to call free.
        const QLatin1String command(c.command);
        const bool heldTheRoot = command != QLatin1String("realpath") && command != QLatin1String("mkdir") && command != QLatin1String("flock");
        const QString signalName = c.signal == SIGTERM ? QStringLiteral("TERM") : QStringLiteral("INT");
        EXPECT_TRUE(board->printed().endsWith(heldTheRoot ? QStringLiteral("vq run: ended on %1; board root free\n").arg(signalName)
                                                           : QStringLiteral("vq run: ended on %1 before it held a board root\n").arg(signalName)))
            << board->printed().toStdString();
    }

    // Once the default root is resolved (by the build's board root tool), as it is made, before
    // it is held, with VNQ_ROOT unset: there is no root to free.
    {
        SCOPED_TRACE("the default root resolved");
        const HeldCommand held(QStringLiteral("mkdir"), QStringLiteral("-p -- *"));
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runBeside(held, QString());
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

// A build tree made before the board's read tool was gets the tool as ./vq run starts, before the
// run holds the root: as a step of the run, which a signal ends with the run at once, not once the
// build has ended. Here the tree holds the build's board root tool and no read tool, and its build
// is held by a stand-in of ninja that never ends by itself.
TEST(VqScript, ASignalWhileTheReadToolIsBuiltEndsTheRunAtOnce)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("tools")));
    for (const char* file : {"CMakeCache.txt", "build.ninja"})
        ASSERT_TRUE(QFile(tree.filePath(QLatin1String(file))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/tools/vnq_boardroot"),
                            tree.filePath(QStringLiteral("tools/vnq_boardroot"))));
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-tool-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const HeldCommand held(QStringLiteral("ninja"), QStringLiteral("-j * vnq_board_read"));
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
    EXPECT_TRUE(board->printed().endsWith(QStringLiteral("vq run: ended on TERM before it held a board root\n"))) << board->output();
    EXPECT_TRUE(rootIsFree(root.root()));
}

// The sweep of a run's steps is bounded: a marked process that SIGKILL does not end (here the
// first process of a PID namespace, which no signal from inside it ends; on a machine one in
// uninterruptible sleep) is named as left running, and the guard of the steps ends, 5 s of
// SIGTERM and 3 s of SIGKILL after it began, instead of holding ./vq run for good. The guard
// sweeps here as it does once the run it guards has gone.
TEST(VqScript, TheSweepOfARunsStepsEndsNamingWhatSigkillDidNotEnd)
{
    const QStringList namespaced{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
    if (QProcess::execute(QStringLiteral("unshare"), namespaced + QStringList{QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no PID namespace can be made here (unshare --pid)";
    const QString mark = QStringLiteral("VNQ_RUN_MARK=sweep-test");
    QProcess guarded;
    guarded.setProcessChannelMode(QProcess::MergedChannels);
    guarded.start(QStringLiteral("unshare"),
                  namespaced + QStringList{QStringLiteral("env"), mark, QStringLiteral("bash"), QStringLiteral("-c"),
                                           QStringLiteral(R"(sleep 1 & env -u VNQ_RUN_MARK bash "$0" "$1" $!; echo "guard status $?")"),
                                           sourceTree() + QStringLiteral("/sim/step-guard.sh"), mark.section(QLatin1Char('='), 1)});
    ASSERT_TRUE(guarded.waitForFinished(60000)) << guarded.readAll().toStdString();
    const QString said = QString::fromUtf8(guarded.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("ready\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("vq run: processes of the run's preparation that SIGKILL did not end, left running: 1 bash\n")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("guard status 3"))) << said.toStdString();
}

// The guard of the steps ends them on SIGTERM however long its looks for them take: on a busy
// machine one look takes longer than what is left of the nap the signal came in. The guard takes
// the signal within its nap between its looks at ./vq run (here the script that started it); its
// looks here take 1.5 s each, longer than a whole nap (xargs, which they run, is held up so).
// The guard ends the marked process and itself, rather than dropping its sweep as the nap's time
// is up and ignoring every signal after.
TEST(VqScript, TheGuardOfTheStepsEndsThemHoweverLongItsLooksTake)
{
    const QString xargs = QStandardPaths::findExecutable(QStringLiteral("xargs"));
    ASSERT_FALSE(xargs.isEmpty());
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile slow(bin.filePath(QStringLiteral("xargs")));
    ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
    slow.write("#!/bin/sh\nsleep 1.5\nexec " + QFile::encodeName(xargs) + " \"$@\"\n");
    slow.close();
    ASSERT_TRUE(slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SessionProcess guarded;
    guarded.setProcessChannelMode(QProcess::MergedChannels);
    guarded.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(
. "$VNQ_SOURCE_DIR/sim/own-processes.sh"
own_self me
env VNQ_RUN_MARK="$0" sleep 600 &
own_note marked $!
coproc guard { PATH="$1:$PATH" exec bash "$VNQ_SOURCE_DIR/sim/step-guard.sh" "$0" "$me"; }
own_note g "$guard_PID"
read -r -u "${guard[0]}" said
echo "the guard says $said"
# It naps, blocked in its read, between its looks at this shell.
until own_look "$g" && [ "$own_state" = S ]; do own_nap 0.01; done
own_signal TERM "$g"
if own_await 30 "$g"; then echo "the guard ended"; else echo "the guard runs on"; own_signal KILL "$g"; fi
own_wait "$g"
echo "the guard's status $?"
if own_running "$marked"; then echo "the marked process runs on"; own_signal KILL "$marked"; else echo "the marked process ended"; fi
)sh"),
                                          QStringLiteral("guard-test-%1").arg(QCoreApplication::applicationPid()), bin.path()});
    ASSERT_TRUE(guarded.waitForFinished(90000)) << guarded.readAll().toStdString();
    const QString said = QString::fromUtf8(guarded.readAll());
    for (const char* line : {"the guard says ready\n", "the guard ended\n", "the guard's status 0\n", "the marked process ended\n"})
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << " is not in:\n" << said.toStdString();
}

}  // namespace vq_preparation_test
}  // namespace vnq::test
