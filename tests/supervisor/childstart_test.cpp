// The start of a child of the supervisor: the signals it takes back, the descriptors it keeps,
// and why it could not run its program, told before the start returns.
#include "childstart.h"
#include "context.h"
#include "signalloop.h"

#include "alone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {
namespace {


// What a child started with that launch says on its standard output.
std::string outputOf(Launch launch, SignalLoop& loop)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    launch.output = ends[1];
    int error = 0;
    const pid_t pid = startChild(launch, &error);
    close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    loop.watch(pid);
    loop.waitUntil([&] { return loop.hasEnded(pid); }, 10000);
    return said;
}

// The supervisor blocks the signals that end a run and ignores SIGPIPE: its child has them at
// their default actions and nothing blocked; it keeps descriptor 8, the board root's lock, only
// where asked, and none of the supervisor's other descriptors.
TEST(StartChild, TheChildHasTheDefaultsBackAndOnlyTheDescriptorsAskedFor)
{
    runAlone([] {
        SignalLoop loop;
        CHECK(1, dup2(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), kRootLockDescriptor) == kRootLockDescriptor);
        fcntl(kRootLockDescriptor, F_SETFD, FD_CLOEXEC);
        const int own = open("/dev/null", O_RDONLY);
        CHECK(2, own > kRootLockDescriptor || own == 3);
        Launch launch;
        launch.argv = {"sh", "-c", "grep -E '^Sig(Blk|Ign):' /proc/self/status; ls /proc/self/fd | sort -n | tr '\\n' ' '"};
        const std::string plain = outputOf(launch, loop);
        CHECK(3, plain.find("SigBlk:\t0000000000000000") != std::string::npos);
        CHECK(4, plain.find("SigIgn:\t0000000000000000") != std::string::npos);
        CHECK(5, plain.find(" 8 ") == std::string::npos);
        CHECK(6, plain.find(" " + std::to_string(own) + " ") == std::string::npos || own < 3);
        launch.holdsTheRoot = true;
        const std::string holding = outputOf(launch, loop);
        CHECK(7, holding.find(" 8 ") != std::string::npos);
    });
}

TEST(StartChild, AProgramThatCannotRunIsToldBeforeTheStartReturns)
{
    runAlone([] {
        SignalLoop loop;
        Launch launch;
        launch.argv = {"/nonexistent/program"};
        int error = 0;
        const pid_t pid = startChild(launch, &error);
        CHECK(1, pid > 0 && error == ENOENT);
        launch.argv = {"true"};
        launch.folder = "/nonexistent";
        CHECK(2, startChild(launch, &error) > 0 && error == ENOENT);
        launch.folder = "";
        CHECK(3, startChild(launch, &error) > 0 && error == 0);
    });
}

// The supervisor's own starts do not wait for the child's exec: the loop follows its report, and
// goes on taking signals meanwhile.
TEST(StartChild, WhyAChildCouldNotRunItsProgramReachesTheLoop)
{
    runAlone([] {
        SignalLoop loop;
        const auto started = [&](const char* program) {
            Launch launch;
            launch.argv = {program};
            int error = 0;
            int report = -1;
            const pid_t pid = startChild(launch, &error, &report);
            CHECK(1, pid > 0 && report >= 0);
            loop.watch(pid);
            loop.followStart(pid, report);
            CHECK(2, loop.waitUntil([&] { return loop.startError(pid).has_value() && loop.hasEnded(pid); }, 10000) == SignalLoop::Wait::Done);
            return *loop.startError(pid);
        };
        CHECK(3, started("/nonexistent/program") == ENOENT);
        CHECK(4, started("true") == 0);
    });
}

// A step that never ran its program fails as a step that exited with status 1 does, whether its
// program could not be run or no child could be started at all (here, no descriptor left for the
// pipe that tells why).
TEST(StartChild, AStepThatCouldNotStartEndsAsAnExitWithStatusOne)
{
    runAlone([] {
        SignalLoop loop;
        Saying saying("test");
        Context context{loop, saying, "/", "/vq", "/", "mark", Guard(), getpid()};
        Launch missing;
        missing.argv = {"/nonexistent/program"};
        const std::optional<int> unrun = runStep(context, missing);
        CHECK(1, unrun && WIFEXITED(*unrun) && WEXITSTATUS(*unrun) == 1);
        Launch plain;
        plain.argv = {"true"};
        // The limit goes back at once: the sanitizers' checks need descriptors of their own.
        rlimit before{};
        CHECK(2, getrlimit(RLIMIT_NOFILE, &before) == 0);
        const rlimit none{0, before.rlim_max};
        CHECK(3, setrlimit(RLIMIT_NOFILE, &none) == 0);
        const std::optional<int> unstarted = runStep(context, plain);
        CHECK(4, setrlimit(RLIMIT_NOFILE, &before) == 0);
        CHECK(5, unstarted && WIFEXITED(*unstarted) && WEXITSTATUS(*unstarted) == 1);
    });
}

TEST(StartChild, TheEnvironmentTakesTheEntriesGivenAndLosesThoseRemoved)
{
    runAlone([] {
        setenv("VNQ_KEPT", "1", 1);
        setenv("VNQ_REMOVED", "1", 1);
        setenv("VNQ_REPLACED", "old", 1);
        const std::vector<std::string> environment = environmentWith({"VNQ_REMOVED", "VNQ_REPLACED=new", "VNQ_ADDED=2"});
        std::string joined;
        for (const std::string& entry : environment)
            joined += entry + "\n";
        CHECK(1, joined.find("VNQ_KEPT=1\n") != std::string::npos);
        CHECK(2, joined.find("VNQ_REMOVED") == std::string::npos);
        CHECK(3, joined.find("VNQ_REPLACED=new\n") != std::string::npos && joined.find("VNQ_REPLACED=old") == std::string::npos);
        CHECK(4, joined.find("VNQ_ADDED=2\n") != std::string::npos);
    });
}

}  // namespace
}  // namespace vnq::supervise
