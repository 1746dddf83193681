#pragma once

#include "processtree.h"
#include "signalloop.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vnq::supervise {

// How long an end waits: SIGTERM, then SIGKILL to what is still there termMs later, then killMs
// more for SIGKILL to take; the processes are looked at again every lookMs.
struct EndBounds {
    int termMs = 5000;
    int killMs = 3000;
    int lookMs = 100;
};

// The processes an end is about, as a look at the table finds them at each moment.
using Selection = std::function<std::vector<ProcessEntry>(const std::vector<ProcessEntry>&)>;

// Ends the processes the selection finds: SIGTERM to each as it is found, SIGKILL to those still
// there once termMs have passed, until a look finds none. Returns once none is left, or
// killMs after the SIGKILL with "pid name" of those still there: a process SIGKILL has not ended
// by then (one in uninterruptible sleep) is left as it is, rather than waited for without end.
std::vector<std::string> endProcesses(ProcessTable& table, Pauser& pauser, const Selection& select,
                                      const EndBounds& bounds = {});

// The selection of every process that descends from the supervisor (pid self) but those spared.
Selection everyDescendant(pid_t self, const std::set<pid_t>& spared = {});

// The selection of that one process, while it is the one of that start and has not ended.
Selection theProcess(const ProcessEntry& process);

}  // namespace vnq::supervise
