#pragma once

#include "childstart.h"
#include "guard.h"
#include "saying.h"
#include "signalloop.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace vnq::supervise {

// What every part of a supervised run shares: the loop, its lines, the checkout and the build
// tree whose programs run, the run's mark and its guard.
struct Context {
    SignalLoop& loop;
    Saying& saying;
    // The checkout, every link on its way followed, and its vq as the run's record names it.
    std::string here;
    std::string vq;
    // The build tree whose programs run, every link on its way followed.
    std::string build;
    // VNQ_RUN_MARK=<mark>: in the environment of everything the supervisor starts.
    std::string mark;
    Guard guard;
    pid_t self = 0;
};

// What a command printed on its standard output, and how it ended.
struct Captured {
    // False where it did not run to its end: it could not start, or a signal ended the wait.
    bool ended = false;
    int waitStatus = 0;
    std::string output;
    // What it said on its standard error, where asked to take it too.
    std::string errors;
};

// Starts the program as a child (startChild) that the loop watches and whose start it follows:
// its pid, or -1 with *error the errno of the fork that failed. Why it could not run its program
// comes later, as the loop's startError().
pid_t startUnder(Context& context, const Launch& launch, int* error);

// Runs the command as a child and takes its standard output (up to bound bytes), and its standard
// error where takeErrors (else it goes to the supervisor's); a signal noted meanwhile ends the
// wait, and the command.
Captured capture(Context& context, Launch launch, std::size_t bound = 65536, bool takeErrors = false);

// Runs a step as a child and waits for its end: its wait status (an exit with status 1 where it
// could not start, said), or nothing where a signal was noted first (the step runs on, for the end
// of the run to end it).
std::optional<int> runStep(Context& context, const Launch& launch, pid_t* started = nullptr);

// The supervisor's own pid and start, "<pid>:<start>", as the scripts know a process
// (sim/own-processes.sh).
std::string ownProcess(pid_t pid);

}  // namespace vnq::supervise
