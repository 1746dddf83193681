// The supervisor's one loop, each case in a process of its own (the loop blocks the signals that
// end a run and makes its process a child subreaper): what came first is noted first, a signal
// decides over the ends that come with it, the orphans of its children are collected, and a
// program's last words are kept within their bound.
#include "signalloop.h"

#include "alone.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {
namespace {


pid_t childThatExits(int status, int afterMs = 0)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (afterMs)
            usleep(afterMs * 1000);
        _exit(status);
    }
    return pid;
}

TEST(SignalLoop, ASignalThatCameWithAChildsEndDecidesTheWait)
{
    runAlone([] {
        SignalLoop loop;
        CHECK(1, loop.isReady());
        const pid_t child = childThatExits(3);
        loop.watch(child);
        // The child has ended, and the signal came, before the loop looks.
        while (waitid(P_PID, child, nullptr, WEXITED | WNOWAIT) != 0) {
        }
        raise(SIGTERM);
        const auto wait = loop.waitUntil([&] { return loop.hasEnded(child); }, 10000);
        CHECK(2, wait == SignalLoop::Wait::Signalled);
        CHECK(3, loop.noted() == SIGTERM);
        CHECK(4, loop.hasEnded(child) && WEXITSTATUS(*loop.endOf(child)) == 3);
        // The first signal noted stays the one that decides.
        raise(SIGINT);
        loop.turn(0);
        CHECK(7, loop.noted() == SIGTERM);
        // Ignored from now on: the wait goes on to what it waits for.
        loop.ignoreSignals();
        raise(SIGHUP);
        CHECK(5, loop.waitUntil([&] { return loop.hasEnded(child); }, 10000) == SignalLoop::Wait::Done);
        CHECK(6, loop.noted() == SIGTERM);
    });
}

TEST(SignalLoop, AWaitEndsAtItsBoundAndASignalThatComesLaterEndsTheNext)
{
    runAlone([] {
        SignalLoop loop;
        CHECK(1, loop.waitUntil([] { return false; }, 50, 10) == SignalLoop::Wait::TimedOut);
        CHECK(2, loop.noted() == 0);
        // SIGHUP from the kernel 100 ms on, as from another process: the loop waits meanwhile.
        sigevent later{};
        later.sigev_notify = SIGEV_SIGNAL;
        later.sigev_signo = SIGHUP;
        timer_t timer{};
        CHECK(5, timer_create(CLOCK_MONOTONIC, &later, &timer) == 0);
        itimerspec in{};
        in.it_value.tv_nsec = 100 * 1000 * 1000;
        CHECK(6, timer_settime(timer, 0, &in, nullptr) == 0);
        CHECK(3, loop.waitUntil([] { return false; }, -1, 20) == SignalLoop::Wait::Signalled);
        CHECK(4, loop.noted() == SIGHUP);
    });
}

// A child that starts a process and ends leaves it to the supervisor, which collects it as it ends:
// no process of a run stays a zombie under the supervisor.
TEST(SignalLoop, CollectsTheOrphansItsChildrenLeaveBehind)
{
    runAlone([] {
        SignalLoop loop;
        int ends[2];
        CHECK(1, pipe(ends) == 0);
        const pid_t child = fork();
        if (child == 0) {
            const pid_t orphan = childThatExits(0, 200);
            ssize_t written = write(ends[1], &orphan, sizeof orphan);
            (void)written;
            _exit(0);
        }
        pid_t orphan = 0;
        CHECK(2, read(ends[0], &orphan, sizeof orphan) == static_cast<ssize_t>(sizeof orphan));
        loop.watch(orphan);
        CHECK(3, loop.waitUntil([&] { return loop.hasEnded(orphan); }, 10000) == SignalLoop::Wait::Done);
        CHECK(4, waitpid(-1, nullptr, WNOHANG) < 0);
    });
}

TEST(SignalLoop, KeepsAProgramsLastWordsWithinTheirBound)
{
    runAlone([] {
        SignalLoop loop;
        int ends[2];
        CHECK(1, pipe(ends) == 0);
        LastWords* words = loop.follow(ends[0], 64);
        const std::string said = std::string(200, 'x') + "\nCannot initialize the device\nFailure in the reset";
        CHECK(2, write(ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()));
        close(ends[1]);
        CHECK(3, loop.waitUntil([&] { return words->fd < 0; }, 10000) == SignalLoop::Wait::Done);
        CHECK(4, words->lastLine() == "Failure in the reset");
        CHECK(5, words->kept == "Cannot initialize the device\n");
        CHECK(6, words->kept.size() + words->partial.size() <= 128);
    });
}

TEST(SignalLoop, EndsBySignalAsItsCallerExpects)
{
    EXPECT_EXIT(
        {
            SignalLoop loop;
            raise(SIGTERM);
            loop.turn(0);
            SignalLoop::endBy(loop.noted());
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(SignalLoop, SaysHowAProcessEnded)
{
    EXPECT_EQ(endedHow(0x0100), "status 1");
    EXPECT_EQ(endedHow(SIGKILL), "on SIGKILL, status 137");
    EXPECT_EQ(shellStatus(SIGSEGV), 139);
    EXPECT_EQ(signalName(SIGHUP), "HUP");
}

}  // namespace
}  // namespace vnq::supervise
