// The supervisor's look at the kernel's table of processes: which descend from it, and a signal
// that reaches only the process noted, never one that took its number since.
#include "processtree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {
namespace {

ProcessEntry process(pid_t pid, pid_t parent, char state = 'S')
{
    ProcessEntry e;
    e.pid = pid;
    e.parent = parent;
    e.state = state;
    e.name = "p" + std::to_string(pid);
    return e;
}

std::vector<pid_t> pids(const std::vector<ProcessEntry>& processes)
{
    std::vector<pid_t> found;
    for (const ProcessEntry& p : processes)
        found.push_back(p.pid);
    return found;
}

TEST(Descendants, AreTheTreeUnderTheAncestorButTheSparedTheEndedAndStrangers)
{
    // 10 is the supervisor; 11 and 12 its children, 13 a grandchild, 14 a child that ended (not
    // collected yet), 15 the spared guard with 16 under it, 20 a stranger with 21 under it, and 30
    // and 31 parents of each other, as a list made of looks at different moments may show them.
    const std::vector<ProcessEntry> table = {process(1, 0),  process(10, 1), process(11, 10), process(12, 10),
                                             process(13, 11), process(14, 10, 'Z'), process(15, 10), process(16, 15),
                                             process(20, 1),  process(21, 20), process(30, 31), process(31, 30)};
    EXPECT_EQ(pids(descendantsOf(table, 10, {15})), (std::vector<pid_t>{11, 12, 13}));
    EXPECT_EQ(pids(descendantsOf(table, 10)), (std::vector<pid_t>{11, 12, 13, 15, 16}));
    EXPECT_TRUE(descendantsOf(table, 99).empty());
}

// A child of the test, known by its number and start; a look at it with another start (the one a
// process that took its number would have) sends it nothing.
TEST(KernelTable, SignalsOnlyTheProcessOfTheNumberAndStartNoted)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    bool there = false;
    ProcessEntry noted = lookAt(child, &there);
    ASSERT_TRUE(there);
    EXPECT_EQ(noted.parent, getpid());

    ProcessEntry other = noted;
    other.start += 1;
    EXPECT_FALSE(kernelTable().signal(other, SIGTERM));
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the child was signalled through another start";

    EXPECT_TRUE(kernelTable().signal(noted, SIGTERM));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Collected, it is no longer there to signal.
    EXPECT_FALSE(kernelTable().signal(noted, SIGTERM));
}

}  // namespace
}  // namespace vnq::supervise
