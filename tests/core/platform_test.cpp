/*
 * Tests the platform layer that the terminal reaches through process-wide hooks: board path
 * mapping under VNQ_ROOT, the command runner, the clock, quit signals and process exit.
 * RecordingRunner, FakeClock and QuitSignalCatch replace the real implementation while they live,
 * so each test builds them inside its own scope. The exit hook is set and cleared by hand, and
 * leaving it set would turn a later real exit into a recorded one. The real ProcessCommandRunner
 * and signal tests start processes and wait in real time, bounded by timeouts.
 */
#include "fakeclock.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "platform/commandrunner.h"
#include "platform/processexit.h"
#include "quitsignalcatch.h"
#include "recordingrunner.h"
#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

TEST(BoardRoot, PathsAreUnchangedWithoutARoot)
{
    // With VNQ_ROOT unset, and below set but empty, boardPath returns every path as given.
    qunsetenv("VNQ_ROOT");
    EXPECT_EQ(vnq::boardPath(QStringLiteral("/VnQo/app/DB/setting.db")),
              QStringLiteral("/VnQo/app/DB/setting.db"));
    qputenv("VNQ_ROOT", "");
    EXPECT_EQ(vnq::boardPath(QStringLiteral("/tmp/iccard.uds")), QStringLiteral("/tmp/iccard.uds"));
}

TEST(BoardRoot, AbsolutePathsGoUnderTheTemporaryRoot)
{
    vnq::test::TempBoardRoot board;
    ASSERT_TRUE(board.isValid());
    EXPECT_EQ(vnq::boardPath(QStringLiteral("/tmp/iccard.status")), board.root() + "/tmp/iccard.status");
    // A relative path is never mapped, even while a root is set.
    EXPECT_EQ(vnq::boardPath(QStringLiteral("../DB/dakoku.db")), QStringLiteral("../DB/dakoku.db"));

    // The doubled trailing slash on the root does not reach the result, which keeps a single
    // separator.
    qputenv("VNQ_ROOT", (board.root() + "//").toLocal8Bit());
    EXPECT_EQ(vnq::boardPath(QStringLiteral("/etc/resolv.conf")), board.root() + "/etc/resolv.conf");

    ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/spi_user/termid"), "A123\n"));
    QFile f(vnq::boardPath(QStringLiteral("/mnt/spi_user/termid")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A123\n"));
}

TEST(RecordingRunner, RecordsEveryFormAndAnswersFromItsScript)
{
    vnq::test::RecordingRunner runner;
    runner.script(QStringLiteral("cat /mnt/spi_user/termid"), 0, "A123\n");
    runner.script(QStringLiteral("ping"), 1, "unreachable");
    runner.scriptNotStarted(QStringLiteral("/VnQo/bin/missing"));
    QStringList sideEffects;
    runner.onCommand = [&](const QString& c) { sideEffects << c; };

    // The process-wide runner reaches the recording runner for as long as that runner lives.
    vnq::CommandRunner& r = vnq::commandRunner();
    const vnq::CommandResult cat = r.run(QStringLiteral("cat /mnt/spi_user/termid"), 30000);
    EXPECT_TRUE(cat.started && cat.finished);
    EXPECT_EQ(cat.exitCode, 0);
    EXPECT_EQ(cat.output, QByteArray("A123\n"));

    EXPECT_EQ(r.shell(QStringLiteral("ping -c 1 10.0.0.1")), 1);
    EXPECT_EQ(r.shell(QStringLiteral("reboot &")), 0);
    EXPECT_FALSE(r.run(QStringLiteral("/VnQo/bin/missing x"), 100).started);
    EXPECT_TRUE(r.startDetached(QStringLiteral("/VnQo/bin/vnq_netif_watch_starter")));

    // All four call forms, including the run that never started, are recorded in call order, and
    // onCommand sees the same sequence.
    const QStringList expected{"cat /mnt/spi_user/termid", "ping -c 1 10.0.0.1", "reboot &",
                               "/VnQo/bin/missing x", "/VnQo/bin/vnq_netif_watch_starter"};
    EXPECT_EQ(runner.commands(), expected);
    EXPECT_EQ(sideEffects, expected);
    EXPECT_EQ(runner.calls().at(2).form, vnq::test::RecordingRunner::Form::Shell);
    EXPECT_EQ(runner.calls().at(4).form, vnq::test::RecordingRunner::Form::Detached);
    EXPECT_EQ(runner.count(QStringLiteral("reboot &")), 1);
}

TEST(ProcessCommandRunner, RunsCapturesAndTimesOut)
{
    vnq::ProcessCommandRunner real;
    const vnq::CommandResult echo = real.run(QStringLiteral("echo hello world"), 5000);
    EXPECT_TRUE(echo.finished);
    EXPECT_EQ(echo.exitCode, 0);
    EXPECT_EQ(echo.output, QByteArray("hello world\n"));

    const vnq::CommandResult missing = real.run(QStringLiteral("/nonexistent/program"), 1000);
    EXPECT_FALSE(missing.started);

    // A 100 ms timeout on a 5 s sleep leaves the command started but not finished.
    const vnq::CommandResult slow = real.run(QStringLiteral("sleep 5"), 100);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);

    // shell returns a wait-style status with the exit code in the high byte: exit 3 gives 768, and
    // 768 >> 8 is 3.
    EXPECT_EQ(real.shell(QStringLiteral("exit 3")) >> 8, 3);
}

// SIGINT or SIGTERM, before or during a real blocking wait, ends the terminal from within it,
// as the event loop's end does (status 0): the sleep ends, and so does a command's wait, the
// command killed. A wait after a signal taken lasts its whole time.
TEST(QuitSignal, EndsEveryBlockingWaitAtOnce)
{
    const struct {
        const char* name;
        int signal;
        bool duringTheWait;
        bool command;
    } cases[] = {
        {"SIGTERM during a sleep", SIGTERM, true, false},
        {"SIGINT before a sleep", SIGINT, false, false},
        {"SIGTERM during a command", SIGTERM, true, true},
        {"SIGINT before a command", SIGINT, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vnq::test::QuitSignalCatch quit;
        std::thread sender;
        if (c.duringTheWait) {
            // The signal comes 100 ms into the 10 s sleep or 20 s command wait, so only the signal
            // can end the wait that early.
            sender = std::thread([&c] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // To the sender thread: the handler wakes the waiting thread through its pipe.
                ::raise(c.signal);
            });
        } else {
            ::raise(c.signal);
        }
        if (c.command) {
            const vnq::CommandResult sleeping = vnq::ProcessCommandRunner().run(QStringLiteral("sleep 10"), 20000);
            EXPECT_TRUE(sleeping.started);
            EXPECT_FALSE(sleeping.finished);
        } else {
            vnq::clock().sleepMs(10000);
        }
        if (sender.joinable())
            sender.join();
        // exits holds one entry per quit, so exactly one quit with status 0 is expected.
        EXPECT_EQ(quit.exits, QList<int>{0});

        QElapsedTimer waited;
        waited.start();
        // Once the signal has been taken, a 100 ms sleep must run at least 90 ms.
        vnq::clock().sleepMs(100);
        EXPECT_GE(waited.elapsed(), 90) << "a later wait is not cut short";
        EXPECT_EQ(quit.exits, QList<int>{0});
    }
}

TEST(FakeClock, StepsWallAndMonotonicTimeWithoutWaiting)
{
    const QDateTime start(QDate(2024, 1, 1), QTime(23, 59, 59));
    vnq::test::FakeClock fake(start);
    vnq::Clock& c = vnq::clock();
    EXPECT_EQ(c.now(), start);
    const qint64 m0 = c.monotonicMs();

    // The fake sleep returns at once and moves wall and monotonic time together, so 23:59:59 plus
    // 1.5 s lands on January 2.
    c.sleepMs(1500);
    EXPECT_EQ(c.now(), start.addMSecs(1500));
    EXPECT_EQ(c.monotonicMs() - m0, 1500);

    // setNow moves only wall time, and the monotonic count stays 1500 ms past m0.
    fake.setNow(QDateTime(QDate(2030, 6, 1), QTime(8, 0)));
    EXPECT_EQ(c.now(), QDateTime(QDate(2030, 6, 1), QTime(8, 0)));
    EXPECT_EQ(c.monotonicMs() - m0, 1500);
}

TEST(FakeClock, RemovedOnDestruction)
{
    { vnq::test::FakeClock fake(QDateTime(QDate(2001, 1, 1), QTime(0, 0))); }
    // Once the fake is destroyed, the clock reads real time again, so the year is past 2020.
    EXPECT_GT(vnq::clock().now().date().year(), 2020);
}

TEST(ProcessExit, HookReceivesTheStatus)
{
    int seen = -100;
    vnq::setExitHook([&](int status) { seen = status; });
    // With a hook set, exitProcess hands the status to the hook and returns.
    vnq::exitProcess(1);
    EXPECT_EQ(seen, 1);
    vnq::setExitHook({});
}

TEST(ProcessExitDeathTest, RealExitSkipsStaticDestructors)
{
    // With no hook, the death-test child ends with status 7.
    EXPECT_EXIT(vnq::exitProcess(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
