/*
 * Runs the supervisor's single wait loop on Linux. The constructor blocks the run-ending signals
 * and SIGCHLD, makes the process a child subreaper and opens a signalfd for them. Each turn() then
 * polls that descriptor with the followed output pipes and start-report pipes, and afterwards
 * reads all three. Ended children are reaped with waitpid, but only pids passed to watch() keep
 * their status. A failing constructor step leaves fd at -1, so isReady() is false and failed holds
 * the call and its error.
 */
#include "signalloop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {

namespace {

// The signals the loop reads: those that end a run, and a child's end.
sigset_t loopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&set, signal);
    return set;
}

bool endsARun(int signal)
{
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
}

}  // namespace

long long monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For 3 s and 250000000 ns this gives 3000 + 250 = 3250 ms; integer division drops the part
    // below a millisecond.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string LastWords::lastLine() const
{
    // An unfinished line is what was said last, so it comes before the kept complete lines.
    if (!partial.empty())
        return partial;
    std::string lines = kept;
    // Trailing newlines are dropped so that rfind finds the break before the last line: kept
    // "a\nb\n" becomes "a\nb", and the result is "b".
    while (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    const std::size_t start = lines.rfind('\n');
    return start == std::string::npos ? lines : lines.substr(start + 1);
}

SignalLoop::SignalLoop()
{
    // Blocked first: from here on a signal waits to be read, whatever the loop does meanwhile. A
    // blocked signal is kept even where it was ignored when the program started (a script's
    // background job starts with SIGINT ignored); its default action is given back while it is
    // blocked, for what the supervisor starts.
    const sigset_t set = loopSignals();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        const int error = errno;
        failed = std::string("sigprocmask: ") + std::strerror(error);
        return;
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        std::signal(signal, SIG_DFL);
    // A write to an output whose reader has gone fails with EPIPE, which the run says.
    std::signal(SIGPIPE, SIG_IGN);
    // As subreaper, orphaned descendants are reparented to this process, so collect() reaps them
    // too.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        const int error = errno;
        failed = std::string("prctl(PR_SET_CHILD_SUBREAPER): ") + std::strerror(error);
        return;
    }
    // Non-blocking lets readSignals drain until read fails instead of waiting, and close-on-exec
    // keeps the descriptor out of started programs.
    fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        failed = std::string("signalfd: ") + std::strerror(error);
    }
}

SignalLoop::~SignalLoop()
{
    if (fd >= 0)
        close(fd);
    // The loop owns every followed descriptor and start report still open, and closes them here.
    for (const auto& followed : words)
        if (followed->fd >= 0)
            close(followed->fd);
    for (const auto& [pid, start] : starts)
        if (start.fd >= 0)
            close(start.fd);
}

void SignalLoop::giveChildTheDefaults()
{
    // SIGPIPE is included because the constructor ignores it, and an ignored disposition would
    // survive exec.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE, SIGQUIT})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    // The mask is inherited across fork and exec, so without clearing it the child would start
    // with the loop's signals blocked.
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void SignalLoop::endBy(int signal)
{
    // Flushed by hand because a signal's default termination skips the flushing that exit does.
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // Unblocking only after SIG_DFL is back delivers the signal with its default action; _exit is
    // reached only if raise returned, with the shell's number for it, e.g. 130 for SIGINT (2).
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void SignalLoop::watch(pid_t pid)
{
    // emplace keeps an existing entry, so watching a pid again does not erase a status already
    // collected.
    watched.emplace(pid, std::nullopt);
}

std::optional<int> SignalLoop::endOf(pid_t pid) const
{
    const auto found = watched.find(pid);
    return found == watched.end() ? std::nullopt : found->second;
}

void SignalLoop::followStart(pid_t pid, int report)
{
    // Non-blocking so readStarts can look at every report without waiting; it is read at once in
    // case the child has already written or closed.
    fcntl(report, F_SETFL, fcntl(report, F_GETFL) | O_NONBLOCK);
    starts[pid].fd = report;
    readStarts();
}

std::optional<int> SignalLoop::startError(pid_t pid) const
{
    const auto found = starts.find(pid);
    return found == starts.end() ? std::nullopt : found->second.error;
}

void SignalLoop::readStarts()
{
    for (auto& [pid, start] : starts) {
        if (start.fd < 0)
            continue;
        int number = 0;
        const ssize_t n = read(start.fd, &number, sizeof number);
        // Nothing yet: the pipe stays open and is looked at again next turn.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A full int is the child's errno; end of file (exec closed the pipe), a short read or a
        // failed read counts as 0. Either way the report is closed once.
        start.error = n == static_cast<ssize_t>(sizeof number) ? number : 0;
        close(start.fd);
        start.fd = -1;
    }
}

LastWords* SignalLoop::follow(int descriptor, std::size_t keptBytes)
{
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    words.push_back(std::make_unique<LastWords>());
    words.back()->fd = descriptor;
    words.back()->keptBytes = keptBytes;
    return words.back().get();
}

void SignalLoop::collect()
{
    for (;;) {
        int status = 0;
        // Reaps every child that has already ended, stopping at 0 (none ready) or -1 (no children
        // left); statuses of unwatched pids are dropped.
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended <= 0)
            return;
        const auto found = watched.find(ended);
        if (found != watched.end())
            found->second = status;
    }
}

void SignalLoop::readSignals()
{
    signalfd_siginfo info{};
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int signal = static_cast<int>(info.ssi_signo);
        // Only the first run-ending signal is kept, none after ignoreSignals(); SIGCHLD only wakes
        // the poll, since collect() runs after every drain anyway.
        if (endsARun(signal) && !ignoring && first == 0)
            first = signal;
    }
    collect();
}

void SignalLoop::readWords()
{
    char buffer[4096];
    for (const auto& followed : words) {
        while (followed->fd >= 0) {
            const ssize_t n = read(followed->fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or a real error closes and forgets the descriptor; EAGAIN means all that
            // was there has been read.
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                close(followed->fd);
                followed->fd = -1;
                break;
            }
            if (n < 0)
                break;
            followed->partial.append(buffer, static_cast<std::size_t>(n));
            // Complete lines move to kept and only the text after the last newline stays partial:
            // partial "ab\ncd" gives kept += "ab\n", partial "cd".
            const std::size_t end = followed->partial.rfind('\n');
            if (end != std::string::npos) {
                followed->kept += followed->partial.substr(0, end + 1);
                followed->partial.erase(0, end + 1);
            }
            if (followed->partial.size() > followed->keptBytes)
                followed->partial.erase(0, followed->partial.size() - followed->keptBytes);
            if (followed->kept.size() > followed->keptBytes) {
                // Cut at the first line break inside the last keptBytes, so only whole lines
                // remain: keptBytes 4 and kept "abc\nde\n" (7 bytes) search from index 3, find the
                // break there and leave "de\n"; with no break in that span all of kept goes.
                const std::size_t cut = followed->kept.find('\n', followed->kept.size() - followed->keptBytes);
                followed->kept.erase(0, cut == std::string::npos ? followed->kept.size() : cut + 1);
            }
        }
    }
}

void SignalLoop::turn(int ms)
{
    std::vector<pollfd> looks{{fd, POLLIN, 0}};
    for (const auto& followed : words)
        if (followed->fd >= 0)
            looks.push_back({followed->fd, POLLIN, 0});
    for (const auto& [pid, start] : starts)
        if (start.fd >= 0)
            looks.push_back({start.fd, POLLIN, 0});
    // A negative ms becomes 0, a poll that returns at once.
    const int ready = poll(looks.data(), looks.size(), ms < 0 ? 0 : ms);
    // A poll failure other than an interruption skips all reading this turn.
    if (ready < 0 && errno != EINTR)
        return;
    readSignals();
    readWords();
    readStarts();
}

SignalLoop::Wait SignalLoop::waitUntil(const std::function<bool()>& done, int ms, int lookMs)
{
    const long long until = ms < 0 ? -1 : nowMs() + ms;
    for (;;) {
        // The signal is checked before done(), so it wins even where the condition also holds.
        if (first != 0 && !ignoring)
            return Wait::Signalled;
        if (done())
            return Wait::Done;
        // With no deadline (ms < 0) every turn lasts up to lookMs.
        const long long left = until < 0 ? lookMs : until - nowMs();
        if (left <= 0)
            return Wait::TimedOut;
        // Each turn is capped at lookMs so done() is asked again that often: with ms 250 and
        // lookMs 100 the turns last 100, 100, then about 50 ms.
        turn(static_cast<int>(left < lookMs ? left : lookMs));
    }
}

void SignalLoop::pause(int ms)
{
    const long long until = nowMs() + ms;
    // turn() returns as soon as anything comes, so the pause loops on the time left; signals are
    // noted but never cut it short.
    for (long long left = ms; left > 0; left = until - nowMs())
        turn(static_cast<int>(left));
}

std::string signalName(int signal)
{
    const char* name = sigabbrev_np(signal);
    // A name without "SIG", or null for an unknown number, which is then said as its number.
    return name ? name : std::to_string(signal);
}

std::string endedHow(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return "on SIG" + signalName(WTERMSIG(waitStatus)) + ", status " + std::to_string(128 + WTERMSIG(waitStatus));
    return "status " + std::to_string(WEXITSTATUS(waitStatus));
}

int shellStatus(int waitStatus)
{
    // Example: exit(3) gives 3; death by SIGTERM (15) gives 143.
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}

}  // namespace vnq::supervise
