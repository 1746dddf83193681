#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace vnq::supervise {

// A program the supervisor starts, and how.
struct Launch {
    // The program and its arguments: a path, or a name looked for in the PATH of its environment.
    std::vector<std::string> argv;
    // NAME=value entries set in its environment over the supervisor's own; "NAME" alone removes
    // that entry.
    std::vector<std::string> environment;
    // Its working folder; the supervisor's where empty.
    std::string folder;
    // Its standard input: the supervisor's own where true, /dev/null otherwise.
    bool keepsInput = false;
    // Its standard output, and its standard error: these descriptors, or the supervisor's own
    // for -1.
    int output = -1;
    int errors = -1;
    // Both to that descriptor (its log).
    void logTo(int fd)
    {
        output = fd;
        errors = fd;
    }
    // Whether it inherits the board root's lock (descriptor 8): the programs of a run hold the root
    // for as long as any of them lives.
    bool holdsTheRoot = false;
    // A process group of its own, which a Ctrl-C on the terminal does not reach.
    bool ownGroup = false;
    // The idle scheduling class (nice 19 where that cannot be had): it takes only the time the
    // others leave the cores.
    bool idle = false;
};

// The descriptor of the board root's lock, which the programs of a run inherit.
constexpr int kRootLockDescriptor = 8;

// Starts the program as a child of the supervisor, with the signals at their default actions and
// nothing blocked, SIGTERM as its parent-death signal (the supervisor killed outright leaves no
// program of its own running), and no descriptor of the supervisor's but those asked for. Returns
// its pid, the moment it exists; or -1 with *error the errno of the fork that failed. Why the
// child could not run its program (its folder, the exec) comes through a pipe the exec closes:
// with report, its read end is given there for the loop to follow (SignalLoop::followStart), and
// the start returns at once; without, the start waits for the exec, and *error is that errno.
//
// A test holds a program between its start and its exec: with VNQ_TEST_HOLD_START=<the program's
// file name>:<folder> in the supervisor's environment, the child of that program writes
// <folder>/started and waits until <folder>/go is there before it runs its program, or ends once
// the folder is gone.
pid_t startChild(const Launch& launch, int* error, int* report = nullptr);

// The environment of the supervisor with those entries set or removed, as startChild gives it.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries);

// The words as the null-ended list of C strings an exec takes; the words must outlive it.
std::vector<char*> execWords(const std::vector<std::string>& words);

// Where the supervisor's environment names no runtime folder (XDG_RUNTIME_DIR), one Qt program
// looks for and warns without, as in a shell of no login session: the build tree's own, made
// readable by its user alone, as the entry that names it. Nothing where one is named.
std::vector<std::string> runtimeFolderOf(const std::string& tree);

}  // namespace vnq::supervise
