#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vnq::supervise {

// Milliseconds of the monotonic clock.
long long monotonicMs();

// What the supervisor's waits are made of: the time, and a pause in which what comes is taken.
// The loop is the real one; a test gives its own, on a clock it steps.
class Pauser {
public:
    virtual ~Pauser() = default;
    virtual long long nowMs() const = 0;
    virtual void pause(int ms) = 0;
};

// A descriptor whose lines the loop reads as they come (a program's output that no log takes),
// keeping only the last few of them.
struct LastWords {
    int fd = -1;
    std::string kept;   // the last lines read, at most keptBytes
    std::string partial;  // a line not ended yet
    std::size_t keptBytes = 2048;
    // The last line it said, or what it said last without a line break.
    std::string lastLine() const;
};

// The supervisor's one loop. Signals are blocked from its start and read as data from a
// signalfd, beside the ends of its children, which it collects as they come (SIGCHLD through the
// same descriptor). The process is a child subreaper: what its children start and leave behind
// becomes its child as their parent ends, so nothing started under it escapes it, and it collects
// every one of them. A signal that ends a run (SIGINT, SIGTERM, SIGHUP) becomes a note here, in
// one place: the first one is kept, and every wait of the supervisor returns as soon as it is
// noted. Once the supervisor ignores signals (it ends already), one that comes is read and
// dropped.
class SignalLoop : public Pauser {
public:
    SignalLoop();
    ~SignalLoop() override;
    SignalLoop(const SignalLoop&) = delete;
    SignalLoop& operator=(const SignalLoop&) = delete;

    // Whether the loop could be made; the failing call is in failure() otherwise.
    bool isReady() const { return fd >= 0; }
    const std::string& failure() const { return failed; }

    // The first of SIGINT, SIGTERM and SIGHUP that came, 0 while none has.
    int noted() const { return first; }
    // Takes what comes within ms (at once for 0): notes the signals, collects the children that
    // ended, reads the descriptors it follows. Returns as soon as something came.
    void turn(int ms);

    enum class Wait { Done, Signalled, TimedOut };
    // Turns until done() holds, a signal is noted, or ms have passed (never, for ms < 0). done()
    // is asked first, and again after every turn, lookMs apart at most.
    Wait waitUntil(const std::function<bool()>& done, int ms, int lookMs = 100);

    long long nowMs() const override { return monotonicMs(); }
    // Pauses ms whatever comes; children that end meanwhile are collected.
    void pause(int ms) override;

    // From now on a signal is read and dropped: the supervisor ends already.
    void ignoreSignals() { ignoring = true; }

    // Keeps the end of that child, which endOf() then gives; the ends of the others (orphans it
    // adopted) are collected and forgotten.
    void watch(pid_t pid);
    // The wait status of a watched child once it has ended and been collected.
    std::optional<int> endOf(pid_t pid) const;
    bool hasEnded(pid_t pid) const { return endOf(pid).has_value(); }
    // Collects a watched child's end at once where it has ended (a look that needs no turn).
    void collect();

    // Follows the report of a child's start (startChild's report): why it could not run its
    // program, or nothing once its exec closed the pipe. startError() gives it once it came: 0 for
    // a program that runs, or the errno.
    void followStart(pid_t pid, int report);
    std::optional<int> startError(pid_t pid) const;

    // Follows that descriptor (non-blocking), keeping the last keptBytes of what comes, until its
    // writers have closed it (fd is -1 then). The loop closes it.
    LastWords* follow(int descriptor, std::size_t keptBytes = 2048);

    // The signal mask and dispositions a process started from here takes back: nothing blocked,
    // every signal the supervisor takes or ignores at its default action. For the child, after
    // fork and before exec.
    static void giveChildTheDefaults();

    // Ends the supervisor by that signal, as its caller expects of a program the signal ended.
    [[noreturn]] static void endBy(int signal);

private:
    void readSignals();
    void readWords();

    int fd = -1;
    int first = 0;
    bool ignoring = false;
    std::string failed;
    std::map<pid_t, std::optional<int>> watched;
    std::vector<std::unique_ptr<LastWords>> words;
    struct StartReport {
        int fd = -1;
        std::optional<int> error;
    };
    std::map<pid_t, StartReport> starts;
    void readStarts();
};

// The name of a signal as the run says it: "INT", "TERM", "SEGV".
std::string signalName(int signal);

// How a process of that wait status ended, as the run says it: "status 1", or "on SIGKILL, status
// 137" where a signal ended it.
std::string endedHow(int waitStatus);

// The status a shell gives a process of that wait status: its exit status, or 128 + the signal.
int shellStatus(int waitStatus);

}  // namespace vnq::supervise
