/*
 * Ends a changing set of processes against one clock. Each look lists the table again through the
 * selection, sends SIGTERM within termMs and SIGKILL after it, then pauses lookMs. It stops once
 * the selection is empty or termMs + killMs have passed.
 */
#include "sweep.h"

#include <csignal>
#include <set>
#include <utility>

namespace vnq::supervise {

std::vector<std::string> endProcesses(ProcessTable& table, Pauser& pauser, const Selection& select, const EndBounds& bounds)
{
    const long long start = pauser.nowMs();
    // Each process gets each signal once: one that takes its time over SIGTERM is not hurried.
    std::set<std::pair<pid_t, unsigned long long>> termed, killed;
    for (;;) {
        const std::vector<ProcessEntry> left = select(table.list());
        if (left.empty())
            return {};
        const long long spent = pauser.nowMs() - start;
        // With the defaults, from 8000 ms on the survivors are returned by name, SIGKILL having
        // had 3000 ms.
        if (spent >= bounds.termMs + bounds.killMs) {
            std::vector<std::string> named;
            for (const ProcessEntry& process : left)
                named.push_back(process.named());
            return named;
        }
        const int signal = spent < bounds.termMs ? SIGTERM : SIGKILL;
        auto& sent = signal == SIGTERM ? termed : killed;
        for (const ProcessEntry& process : left)
            if (sent.insert({process.pid, process.start}).second)
                table.signal(process, signal);
        pauser.pause(bounds.lookMs);
    }
}

Selection everyDescendant(pid_t self, const std::set<pid_t>& spared)
{
    return [self, spared](const std::vector<ProcessEntry>& processes) { return descendantsOf(processes, self, spared); };
}

Selection theProcess(const ProcessEntry& process)
{
    return [process](const std::vector<ProcessEntry>& processes) {
        for (const ProcessEntry& listed : processes)
            if (listed.pid == process.pid && listed.start == process.start && !listed.hasEnded())
                return std::vector<ProcessEntry>{listed};
        return std::vector<ProcessEntry>{};
    };
}

}  // namespace vnq::supervise
