#pragma once

#include "context.h"

#include <string>
#include <vector>

namespace vnq::supervise {

// What ./vq run asks of the supervisor.
struct RunRequest {
    // The edition as given (-Basic, -Cloud, -Merid), empty for the basic edition by default.
    std::string edition;
    // The display stand-in in place of the display server.
    bool standInDisplay = false;
    // The cmake options ./vq run builds the board's programs with (none for a tree the caller
    // configured, which is built as it was).
    std::vector<std::string> treeOptions;
    // Set once the build is done, by a supervisor that ran the one the build made in its place.
    bool built = false;
    // The command line the supervisor was started with, for that.
    std::vector<std::string> commandLine;
};

// The life of a ./vq run on its board root, from taking the root to the end of every process it
// started: the packages and the build as steps, the root's lock and record, the layout (a step),
// the start of each program of the run's table in order and the wait until each is ready, the
// terminal and its clock screen, the watch over them all, and the end, with the run's last line.
// Ends the supervisor: by the signal that ended the run, or with the run's exit status.
[[noreturn]] void runBoard(Context& context, const RunRequest& request);

}  // namespace vnq::supervise
