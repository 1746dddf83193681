#include "guard.h"

#include "signalloop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "processtree.h"

namespace vnq::supervise {

namespace {

// Whether the process's environment holds that entry. A process's environment is its own user's
// (and root's) to read; one of another user's is none of the run's.
bool carries(pid_t pid, const std::string& entry)
{
    // An environment is at most some hundreds of kilobytes (the kernel's bound on a program's
    // arguments and environment together).
    const std::string environment = readProcFile("/proc/" + std::to_string(pid) + "/environ", 4u << 20);
    std::size_t at = 0;
    while (at < environment.size()) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(at, end - at, entry) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

[[noreturn]] void guardFor(const std::string& mark, int readEnd)
{
    prctl(PR_SET_NAME, "vnq_run_guard");
    char word = 0;
    ssize_t n;
    while ((n = read(readEnd, &word, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1)
        _exit(0);
    terminateMarked(mark, 3000);
    _exit(0);
}

}  // namespace

int terminateMarked(const std::string& mark, int ms)
{
    const std::string entry = "VNQ_RUN_MARK=" + mark;
    const long long until = monotonicMs() + ms;
    std::set<std::pair<pid_t, unsigned long long>> signalled;
    int found = 0;
    do {
        for (const ProcessEntry& process : kernelTable().list()) {
            if (process.hasEnded() || process.pid == getpid() || signalled.count({process.pid, process.start}))
                continue;
            if (carries(process.pid, entry) && kernelTable().signal(process, SIGTERM)) {
                signalled.insert({process.pid, process.start});
                ++found;
            }
        }
        usleep(100 * 1000);
    } while (monotonicMs() < until);
    return found;
}

Guard Guard::start(const std::string& mark)
{
    Guard guard;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return guard;
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return guard;
    }
    if (pid == 0) {
        // The signals that end a run stay blocked in the guard: a Ctrl-C that reaches the whole
        // foreground ends the supervisor, which tells the guard, or kills it outright, which the
        // pipe tells.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ends[0])
                close(fd);
        guardFor(mark, ends[0]);
    }
    close(ends[0]);
    guard.pid = pid;
    guard.pipe = ends[1];
    return guard;
}

Guard Guard::takeOver(const std::string& passed)
{
    Guard guard;
    const std::size_t colon = passed.find(':');
    if (colon == std::string::npos)
        return guard;
    guard.pid = static_cast<pid_t>(std::atol(passed.substr(0, colon).c_str()));
    guard.pipe = std::atoi(passed.substr(colon + 1).c_str());
    if (guard.pid <= 0 || guard.pipe < 0 || fcntl(guard.pipe, F_SETFD, FD_CLOEXEC) != 0)
        return Guard();
    return guard;
}

std::string Guard::passOn() const
{
    // The pipe goes on through the exec, and only there.
    if (pipe >= 0)
        fcntl(pipe, F_SETFD, 0);
    return std::to_string(pid) + ":" + std::to_string(pipe);
}

void Guard::keep() const
{
    if (pipe >= 0)
        fcntl(pipe, F_SETFD, FD_CLOEXEC);
}

void Guard::release()
{
    if (pipe < 0)
        return;
    const char word = 'q';
    ssize_t written;
    while ((written = write(pipe, &word, 1)) < 0 && errno == EINTR) {
    }
    close(pipe);
    pipe = -1;
}

}  // namespace vnq::supervise
