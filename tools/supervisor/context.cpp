#include "context.h"

#include "processtree.h"
#include "sweep.h"

#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {

Captured capture(Context& context, Launch launch, std::size_t bound)
{
    Captured captured;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return captured;
    // Its standard output goes to the pipe; its standard error stays the supervisor's.
    launch.output = ends[1];
    int error = 0;
    const pid_t pid = startChild(launch, &error);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return captured;
    }
    context.loop.watch(pid);
    LastWords* said = context.loop.follow(ends[0], bound);
    const auto wait = context.loop.waitUntil([&] { return context.loop.hasEnded(pid) && said->fd < 0; }, -1);
    if (wait != SignalLoop::Wait::Done) {
        bool there = false;
        const ProcessEntry process = lookAt(pid, &there);
        if (there)
            endProcesses(kernelTable(), context.loop, theProcess(process));
        return captured;
    }
    captured.ended = error == 0;
    captured.waitStatus = *context.loop.endOf(pid);
    captured.output = said->kept + said->partial;
    return captured;
}

std::optional<int> runStep(Context& context, const Launch& launch, pid_t* started)
{
    int error = 0;
    const pid_t pid = startChild(launch, &error);
    if (pid < 0) {
        context.saying.say("cannot start " + launch.argv.front() + ": " + std::strerror(error));
        return 1;
    }
    context.loop.watch(pid);
    if (started)
        *started = pid;
    if (error != 0) {
        context.saying.say("cannot start " + launch.argv.front() + ": " + std::strerror(error));
        context.loop.waitUntil([&] { return context.loop.hasEnded(pid); }, 5000);
        return 1;
    }
    if (context.loop.waitUntil([&] { return context.loop.hasEnded(pid); }, -1) != SignalLoop::Wait::Done)
        return std::nullopt;
    return *context.loop.endOf(pid);
}

std::string ownProcess(pid_t pid)
{
    bool there = false;
    const ProcessEntry process = lookAt(pid, &there);
    return std::to_string(pid) + ":" + (there ? std::to_string(process.start) : std::string());
}

}  // namespace vnq::supervise
