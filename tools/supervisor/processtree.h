#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vnq::supervise {

// A process as the kernel lists it: its number, its parent, its state (R, S, Z for one that has
// ended and is not collected yet, ...), the moment it started (clock ticks since boot), which
// with its number tells it from any process that takes the number later, and its name.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
    unsigned long long start = 0;
    std::string name;

    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    // "1234 cardpoll", as the run names a process.
    std::string named() const { return std::to_string(pid) + " " + name; }
};

// What the supervisor sees of the machine's processes, and how it signals one: the kernel's
// (kernelTable()), or a test's.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Every process there is at the moment of the look.
    virtual std::vector<ProcessEntry> list() const = 0;
    // Sends the signal to that process while it is that process (its number and start), and to
    // no other that took its number since. Whether it was sent.
    virtual bool signal(const ProcessEntry& process, int signal) = 0;
};

ProcessTable& kernelTable();

// The entry of that process in the kernel's table, with ok false where it is not there.
ProcessEntry lookAt(pid_t pid, bool* ok);

// What a file of /proc holds (a process's cmdline, environ), up to bound bytes; empty where it
// cannot be read.
std::string readProcFile(const std::string& path, std::size_t bound);

// The processes of the list that descend from ancestor (its children, theirs, and so on), but
// those in spared and what descends from them, and those that have ended.
std::vector<ProcessEntry> descendantsOf(const std::vector<ProcessEntry>& processes, pid_t ancestor,
                                        const std::set<pid_t>& spared = {});

}  // namespace vnq::supervise
