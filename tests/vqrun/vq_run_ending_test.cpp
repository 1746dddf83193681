// How ./vq run ends: a signal to it, or the way docs/run.md gives, ends every program it started
// and frees the board root.
#include "runningboard.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <ostream>
#include <string>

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

    if (GetParam().signal == SIGINT)
        EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    else
        board.signal(GetParam().signal);
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(board.pid()).isEmpty(); }, 15000))
        << "still running: " << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString() << "\n"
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

}  // namespace vq_run_ending_test
}  // namespace vnq::test
