// How ./vq run ends: a signal to it, or the way docs/run.md gives, ends every program it started
// and frees the board root.
#include "ownprocess.h"
#include "runningboard.h"
#include "scopedenvironment.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cctype>
#include <csignal>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <unistd.h>

namespace vnq::test {
namespace vq_run_ending_test {

// Ctrl-C, SIGTERM or SIGHUP to the pid of ./vq run alone, as from another shell, ends the
// terminal and everything else the run started, removes their sockets and the record of the run
// and frees the board root, and vq says so in its last line; so does SIGKILL, which vq cannot
// catch (nor say): its programs get SIGTERM as it ends, and the record it leaves is not taken for
// a run. SIGINT does so also to a run that a script started in the background, which starts with
// SIGINT ignored; it is sent as docs/run.md says, to the pid ./vq pid says, which after the run has
// ended says none, whatever the record names. Each run has said that its clock screen is up.
struct EndingSignal {
    int signal;
    const char* name;
    RunStart start;
    const char* said;  // vq's last line, nullptr where it cannot say one
};

void PrintTo(const EndingSignal& ending, std::ostream* out)
{
    *out << ending.name;
}

class VqRunEnding : public ::testing::TestWithParam<EndingSignal> {};

// The parent of that process, 0 where it is gone.
qint64 parentOf(qint64 pid)
{
    const QString stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).section(QLatin1Char(' '), 1, 1).toLongLong();
}

// What the descriptors of that process lead to ("pipe:[1234]", a file's path), as the kernel
// names them.
QStringList descriptorsOf(qint64 pid)
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (length > 0)
            targets << QString::fromLocal8Bit(target, int(length));
    }
    return targets;
}

TEST_P(VqRunEnding, EndsEveryProgramOfTheRunAndFreesTheRoot)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-end-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root(), {}, {}, GetParam().start);
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    const QRegularExpression up(QStringLiteral(R"(\nvq run: the clock screen is up \(\d+ s after \./vq run started\)\n)"));
    EXPECT_TRUE(pollUntil([&] { return up.match(board.printed()).hasMatch(); }, 60000)) << board.output();
    const QStringList programs = liveProcessesOf(board.pid());
    for (const char* program : {"VantroQo", "Vistrel", "cardpoll", "vnq_sim_reader"})
        ASSERT_NE(pidNamed(programs, QLatin1String(program)), 0) << program << ": " << programs.join(QStringLiteral(", ")).toStdString();
    ASSERT_FALSE(rootIsFree(root.root()));
    QByteArray said;
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said), 0);
    EXPECT_EQ(said.toStdString(), std::to_string(board.pid()) + "\n");
    // vq's own descriptors, the file it reads a command's output through and the pipe of its
    // naps, are none of its programs', also those of a vq that started itself again. (Those it
    // took from what started it are not its own.)
    QStringList vqsOwn = descriptorsOf(board.pid()).filter(QRegularExpression(QStringLiteral(R"(^pipe:|/vq-output\.)")));
    for (const QString& inherited : descriptorsOf(parentOf(board.pid())))
        vqsOwn.removeAll(inherited);
    for (const char* program : {"VantroQo", "Vistrel", "cardpoll", "vnq_sim_reader"}) {
        for (const QString& held : descriptorsOf(pidNamed(programs, QLatin1String(program))))
            EXPECT_FALSE(vqsOwn.contains(held)) << program << " holds vq's " << held.toStdString();
    }
    // A run that started itself again, with SIGINT's default action, keeps the standard input it
    // was started with (where a step asks, as the package install may).
    EXPECT_FALSE(QFileInfo(QStringLiteral("/proc/%1/fd/0").arg(board.pid())).symLinkTarget().endsWith(QLatin1String("/status")))
        << QFileInfo(QStringLiteral("/proc/%1/fd/0").arg(board.pid())).symLinkTarget().toStdString();

    if (GetParam().signal == SIGINT)
        EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    else
        board.signal(GetParam().signal);
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(board.pid()).isEmpty(); }, kRunEndsWithinMs))
        << "still running:\n" << describedProcessesOf(board.pid()) << "\n"
        << board.output();
    // Its last program gone, vq itself (or the script waiting on it) ends a moment later, once
    // its parent has collected it.
    EXPECT_TRUE(pollUntil([&] { return board.ended(); }, 10000)) << board.output();
    // After SIGKILL, a command the terminal started detached (a stand-in pass of the network
    // watch, in a session of its own) still holds the root until it ends by itself; any other end
    // of the run has ended it with the run.
    EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 10000))
        << "held by: " << rootHolders(root.root()).join(QStringLiteral(", ")).toStdString();
    if (GetParam().said) {
        EXPECT_TRUE(board.printed().endsWith(QLatin1String(GetParam().said))) << board.output();
    }
    const QString record = QStringLiteral("/sim/vq-run.holder");
    if (GetParam().signal != SIGKILL) {
        for (const char* socket : {"/tmp/iccard.uds", "/tmp/vistrel.uds", "/tmp/vnq_sim_reader.ctl"})
            EXPECT_FALSE(root.exists(QLatin1String(socket))) << socket;
        EXPECT_FALSE(root.exists(record)) << fileText(root.path(record)).toStdString();
    }

    // No run holds the root, whatever a record left there names: here a process of this test,
    // as the killed run's pid may name another process by now.
    SignalHoldingProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(root.writeFile(record, QStringLiteral("./vq run, pid %1, since 2024-01-01 00:00:00\n").arg(other.processId()).toUtf8()));
    QByteArray errors;
    said.clear();
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, &errors, &said), 1);
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    EXPECT_EQ(errors.toStdString(), "vq pid: no ./vq run holds board root " + root.root().toStdString() + "\n");
    EXPECT_NE(endTheRunAsReadmeSays(root.root()), 0);
    EXPECT_FALSE(signalPending(other.processId(), SIGINT)) << "README's way to end a run signalled a process that holds no root";
    other.kill();
    other.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(Signals, VqRunEnding,
                         ::testing::Values(EndingSignal{SIGINT, "INT", RunStart::InASession, "\nvq run: ended on INT; board root free\n"},
                                           EndingSignal{SIGTERM, "TERM", RunStart::InASession, "\nvq run: ended on TERM; board root free\n"},
                                           EndingSignal{SIGHUP, "HUP", RunStart::InASession, "\nvq run: ended on HUP; board root free\n"},
                                           EndingSignal{SIGKILL, "KILL", RunStart::InASession, nullptr},
                                           EndingSignal{SIGINT, "INTToARunInTheBackgroundOfAScript", RunStart::InTheBackgroundOfAScript,
                                                        "\nvq run: ended on INT; board root free\n"}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

// A program of the run that ends while the run is up, killed here by a signal, ends the run
// whole: vq says at once which program ended, how and where its log is (the Wi-Fi watch says its
// lines in the run's output), then ends everything else of the run, frees the root, and says
// again in its last line which program ended, and exits with status 1. The board starts none of
// these programs again. That holds from the run's start on: a display server that ends before
// the clock screen is up (here while the terminal's start is held, VNQ_TEST_HOLD_START) ends the
// run so too, rather than leaving it waiting for a screen that never comes.
struct EndedProgram {
    const char* program;  // its file name
    int signal;
    const char* called;  // as vq names it
    const char* log;  // under the root; nullptr where it says its lines in the run's output
    QStringList args;  // the edition
    const char* display;  // "" for the display server
    bool beforeTheClock = false;  // killed as the terminal starts, before the clock screen is up
};

void PrintTo(const EndedProgram& ended, std::ostream* out)
{
    *out << ended.program << " " << strsignal(ended.signal) << (ended.beforeTheClock ? " before the clock" : "");
}

class ProgramOfTheRun : public ::testing::TestWithParam<EndedProgram> {};

TEST_P(ProgramOfTheRun, ThatEndsEndsTheRunSayingSo)
{
    const EndedProgram& ended = GetParam();
    if (QLatin1String(ended.program) == QLatin1String("Vistrel")
        && !QFileInfo(qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/Vistrel/Vistrel")).isExecutable())
        GTEST_SKIP() << "this tree builds no display server";
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-gone-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    // The hold goes first as the test ends, so that a run still held there ends at once.
    std::unique_ptr<RunningBoard> board;
    QTemporaryDir hold;
    ASSERT_TRUE(hold.isValid());
    {
        const ScopedEnvironmentVariable held("VNQ_TEST_HOLD_START", ended.beforeTheClock ? QFile::encodeName(QStringLiteral("VantroQo:") + hold.path()) : QByteArray());
        // The programs of a sanitizer build would take SIGSEGV and SIGBUS to report them, and end
        // with status 1: here they end by the signal, as on the board.
        const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
        const ScopedEnvironmentVariable bySignal("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "handle_segv=0:handle_sigbus=0");
        board = std::make_unique<RunningBoard>(root.root(), ended.args, QLatin1String(ended.display));
    }
    ASSERT_TRUE(board->started());
    if (ended.beforeTheClock) {
        ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(hold.filePath(QStringLiteral("started"))) || board->ended(); }, kRunComesUpWithinMs))
            << board->output();
    } else {
        ASSERT_TRUE(boardIsUp(root.root(), *board));
        ASSERT_TRUE(pollUntil([&] { return board->printed().contains(QStringLiteral("\nvq run: the clock screen is up (")); }, 60000))
            << board->output();
    }
    const pid_t pid = pidRunning(board->pid(), QLatin1String(ended.program));
    ASSERT_NE(pid, 0) << liveProcessesOf(board->pid()).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(OwnProcess::marked(pid).signal(ended.signal));
    ASSERT_TRUE(QFile(hold.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly));

    EXPECT_TRUE(pollUntil([&] { return board->ended() && liveProcessesOf(board->pid()).isEmpty(); }, kRunEndsWithinMs))
        << "still running: " << liveProcessesOf(board->pid()).join(QStringLiteral(", ")).toStdString() << "\n" << board->output();
    EXPECT_EQ(board->exitStatus(), 1);
    EXPECT_TRUE(rootIsFree(root.root())) << "held by: " << rootHolders(root.root()).join(QStringLiteral(", ")).toStdString();
    const QString how = QStringLiteral("%1 ended (on SIG%2, status %3)")
                            .arg(QLatin1String(ended.called), QString::fromLatin1(sigabbrev_np(ended.signal)))
                            .arg(128 + ended.signal);
    const QString where = ended.log ? QStringLiteral("see ") + root.path(QLatin1String(ended.log)) : QStringLiteral("what it said is above");
    const QString printed = board->printed();
    EXPECT_TRUE(printed.contains(QStringLiteral("\nvq run: %1 while the run was up; %2\n").arg(how, where))) << board->output();
    EXPECT_TRUE(printed.endsWith(QStringLiteral("\nvq run: %1; board root free\n").arg(how))) << board->output();
    EXPECT_EQ(printed.contains(QStringLiteral("vq run: the clock screen is up")), !ended.beforeTheClock) << board->output();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramOfTheRun,
    ::testing::Values(EndedProgram{"Vistrel", SIGSEGV, "the display server", "/var/log/Vistrel.log", {}, ""},
                      EndedProgram{"Vistrel", SIGBUS, "the display server", "/var/log/Vistrel.log", {}, "", true},
                      EndedProgram{"vnq_sim_display", SIGSEGV, "the display stand-in", "/var/log/sim-display.log", {}, "stand-in"},
                      EndedProgram{"vnq_sim_reader", SIGKILL, "the simulated reader", "/var/log/sim-reader.log", {}, "stand-in"},
                      EndedProgram{"cardpoll", SIGTERM, "the card service cardpoll", "/var/log/cardpoll.log", {}, "stand-in"},
                      EndedProgram{"wifi-hotplug.sh", SIGHUP, "the Wi-Fi watch", nullptr, {}, "stand-in"},
                      EndedProgram{"vnq_mock_cloud", SIGKILL, "the mock cloud", "/var/log/mock-cloud.out", {QStringLiteral("-Cloud")}, "stand-in"}),
    [](const ::testing::TestParamInfo<EndedProgram>& info) {
        std::string name = info.param.program;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name + (info.param.beforeTheClock ? "_BeforeTheClockScreen" : "");
    });

// A signal that comes just after a program of the run was killed: bash says a line of its own
// for a child that a signal ended ("own-processes.sh: line 275: 1234 Killed  run_marked ...") at
// the first command that collects it, which may be one of the run's end. The run's output holds
// vq's lines alone, whichever of the two ends the run, and its last line says so.
TEST(VqRunEnding, AProgramKilledAsTheRunEndsLeavesNoLineOfBashs)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-killed-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root(), {}, QStringLiteral("stand-in"));
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    ASSERT_TRUE(pollUntil([&] { return board.printed().contains(QStringLiteral("\nvq run: the clock screen is up (")); }, 60000)) << board.output();
    const pid_t display = pidRunning(board.pid(), QStringLiteral("vnq_sim_display"));
    ASSERT_NE(display, 0) << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(OwnProcess::marked(display).signal(SIGKILL));
    // Once vq has collected the program, between two of its looks at its programs.
    ASSERT_TRUE(pollUntil([&] { return pidRunning(board.pid(), QStringLiteral("vnq_sim_display")) == 0; }, 10000));
    board.signal(SIGINT);

    EXPECT_TRUE(pollUntil([&] { return board.ended() && liveProcessesOf(board.pid()).isEmpty(); }, kRunEndsWithinMs)) << board.output();
    const QString printed = board.printed();
    EXPECT_FALSE(printed.contains(QRegularExpression(QStringLiteral(R"(line \d+: +\d+ |Killed|Terminated)")))) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith(QStringLiteral("\nvq run: ended on INT; board root free\n"))
                || printed.endsWith(QStringLiteral("\nvq run: the display stand-in ended (on SIGKILL, status 137); board root free\n")))
        << printed.toStdString();
}

}  // namespace vq_run_ending_test
}  // namespace vnq::test
