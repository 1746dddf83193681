#pragma once

#include <string>

#include <sys/types.h>

namespace vnq::supervise {

// The guard of a supervisor killed outright (SIGKILL), which can end nothing itself: a child of
// the supervisor that waits on a pipe only the supervisor holds open. Should the supervisor end
// without telling it, the pipe's end comes, and the guard sends SIGTERM to every process that
// carries the run's mark (VNQ_RUN_MARK=<mark> in its environment, which everything the supervisor
// starts inherits), however deep: what the supervisor's children started and left behind has no
// parent-death signal of its own. SIGTERM alone, as a parent-death signal would send: a program
// stopped meanwhile takes it once it goes on. The guard carries no mark, holds no descriptor of
// the supervisor's but its end of the pipe, and takes no signal that ends a run.
class Guard {
public:
    // Starts the guard of the processes with that mark; or takes over the one a supervisor started
    // before it ran this program in its place ("<pid>:<descriptor>", from passOn()).
    static Guard start(const std::string& mark);
    static Guard takeOver(const std::string& passed);

    bool isRunning() const { return pid > 0; }
    pid_t process() const { return pid; }
    // What the next program of the supervisor's, run in its place, takes over: the pipe goes on
    // through the exec. keep() takes that back where the exec failed.
    std::string passOn() const;
    void keep() const;
    // Tells the guard the supervisor has ended every process itself: it ends with nothing to do.
    void release();

private:
    pid_t pid = -1;
    int pipe = -1;
};

// Sends SIGTERM to every process whose environment holds VNQ_RUN_MARK=<mark>, and again to those
// found later (what a process started as it ended), for up to ms. Returns how many it signalled.
int terminateMarked(const std::string& mark, int ms);

}  // namespace vnq::supervise
