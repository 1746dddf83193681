/*
 * Ties child starts to the supervisor's signal loop. startUnder registers each child with the loop
 * and hands it the start-report pipe, so nothing blocks on the exec. capture and runStep then wait
 * inside the loop and read the outcome from the loop's records: startError for a failed exec,
 * endOf for the wait status. ownProcess formats a pid with its kernel start time.
 */
#include "context.h"

#include "processtree.h"
#include "sweep.h"

#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {

pid_t startUnder(Context& context, const Launch& launch, int* error)
{
    int report = -1;
    // Passing report makes startChild return without waiting for the exec; the loop reads any
    // failure from that pipe later.
    const pid_t pid = startChild(launch, error, &report);
    if (pid < 0)
        return pid;
    context.loop.watch(pid);
    context.loop.followStart(pid, report);
    return pid;
}

Captured capture(Context& context, Launch launch, std::size_t bound, bool takeErrors)
{
    Captured captured;
    int output[2] = {-1, -1}, errors[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0 || (takeErrors && pipe2(errors, O_CLOEXEC) != 0)) {
        for (int fd : {output[0], output[1]})
            if (fd >= 0)
                close(fd);
        return captured;
    }
    launch.output = output[1];
    // Without takeErrors the errors pair stays {-1, -1}, so the child keeps the supervisor's
    // standard error.
    launch.errors = errors[1];
    int error = 0;
    const pid_t pid = startUnder(context, launch, &error);
    // The parent's write ends are closed so the read ends can reach end-of-file once the child and
    // whatever it started close theirs.
    close(output[1]);
    if (errors[1] >= 0)
        close(errors[1]);
    if (pid < 0) {
        close(output[0]);
        if (errors[0] >= 0)
            close(errors[0]);
        return captured;
    }
    LastWords* said = context.loop.follow(output[0], bound);
    LastWords* complained = errors[0] >= 0 ? context.loop.follow(errors[0], bound) : nullptr;
    const auto wait = context.loop.waitUntil(
        [&] { return context.loop.hasEnded(pid) && said->fd < 0 && (!complained || complained->fd < 0); }, -1);
    // The wait was cut short by a signal: the child is ended if it is still listed, and captured
    // returns with ended false.
    if (wait != SignalLoop::Wait::Done) {
        bool there = false;
        const ProcessEntry process = lookAt(pid, &there);
        if (there)
            endProcesses(kernelTable(), context.loop, theProcess(process));
        return captured;
    }
    // ended is true unless the exec failed; a nonzero exit still counts as ended, and its status
    // is in waitStatus.
    captured.ended = context.loop.startError(pid).value_or(0) == 0;
    captured.waitStatus = *context.loop.endOf(pid);
    captured.output = said->kept + said->partial;
    if (complained)
        captured.errors = complained->kept + complained->partial;
    return captured;
}

namespace {

// The wait status of a step that could not start: as if it had exited with status 1.
constexpr int kCouldNotStart = 1 << 8;

}  // namespace

std::optional<int> runStep(Context& context, const Launch& launch, pid_t* started)
{
    int error = 0;
    const pid_t pid = startUnder(context, launch, &error);
    if (pid < 0) {
        context.saying.say("cannot start " + launch.argv.front() + ": " + std::strerror(error));
        return kCouldNotStart;
    }
    if (started)
        *started = pid;
    if (context.loop.waitUntil([&] { return context.loop.hasEnded(pid); }, -1) != SignalLoop::Wait::Done)
        return std::nullopt;
    // An exec failure is known only once the child has ended, through the loop's record of the
    // start pipe.
    if (const int failed = context.loop.startError(pid).value_or(0)) {
        context.saying.say("cannot start " + launch.argv.front() + ": " + std::strerror(failed));
        return kCouldNotStart;
    }
    return *context.loop.endOf(pid);
}

std::string ownProcess(pid_t pid)
{
    bool there = false;
    const ProcessEntry process = lookAt(pid, &there);
    // Where the process cannot be read, the form is "<pid>:" with an empty start.
    return std::to_string(pid) + ":" + (there ? std::to_string(process.start) : std::string());
}

}  // namespace vnq::supervise
