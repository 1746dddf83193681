// vnq_supervisor <vq> run [-Basic | -Cloud | -Merid]
// vnq_supervisor <vq> test
// The one program that holds a ./vq run, or a ./vq test, once vq has checked its words: vq runs it
// in its own place (exec), so that its pid is vq's. It takes signals from its first instruction,
// as data in its one loop beside the ends of its children; it is a child subreaper, so nothing the
// run started escapes it; a guard of its own ends what it started should it be killed outright.
// <vq> is the checkout's vq, which the run's record and ./vq pid know it by.
#include "boardrun.h"
#include "context.h"
#include "guard.h"
#include "saying.h"
#include "signalloop.h"
#include "testrun.h"

#include "vnq_usage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vnq::supervise;

namespace {

const char usage[] = "vnq_supervisor <vq> run [-Basic | -Cloud | -Merid]\n"
                     "       vnq_supervisor <vq> test";

// The folder every link on the path's way leads to: the checkout, or a build tree, named the same
// however it was reached.
std::string resolved(const std::string& path)
{
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

// An entry of the environment the supervisor takes over from the one before it, and removes.
std::string takenOver(const char* name)
{
    const char* value = std::getenv(name);
    const std::string taken = value ? value : "";
    unsetenv(name);
    return taken;
}

}  // namespace

int main(int argc, char** argv)
{
    // First of all: from here on a signal waits in the loop to be read.
    SignalLoop loop;
    if (vnq_help_asked(argc, argv, usage))
        return 0;
    const std::string command = argc >= 3 ? argv[2] : "";
    if ((command != "run" || argc > 4) && (command != "test" || argc != 3))
        return vnq_usage_refused(usage);
    Saying saying("vq " + command);
    if (!loop.isReady()) {
        saying.say("cannot take signals: " + loop.failure());
        return 1;
    }
    const std::string vq = argv[1];
    const std::string here = resolved(vq.find('/') == std::string::npos ? std::string(".") : vq.substr(0, vq.rfind('/')));
    const char* buildDir = std::getenv("VNQ_BUILD_DIR");
    const bool namedTree = command == "run" && buildDir && *buildDir;
    Context context{loop, saying, here, here + "/vq", resolved(namedTree ? buildDir : here + "/build"), "", Guard(), getpid()};

    context.mark = takenOver("VNQ_SUPERVISOR_MARK");
    const std::string guard = takenOver("VNQ_SUPERVISOR_GUARD");
    const bool built = takenOver("VNQ_SUPERVISOR_BUILT") == "1";
    if (context.mark.empty()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char micros[24];
        std::snprintf(micros, sizeof micros, "%06ld", now.tv_nsec / 1000);
        context.mark = std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) + micros;
    }
    context.guard = guard.empty() ? Guard::start(context.mark) : Guard::takeOver(guard);
    if (context.guard.isRunning())
        loop.watch(context.guard.process());

    if (command == "test")
        runTests(context);

    RunRequest request;
    request.edition = argc == 4 ? argv[3] : "";
    const char* display = std::getenv("VNQ_DISPLAY");
    request.standInDisplay = display && std::strcmp(display, "stand-in") == 0;
    if (!namedTree) {
        const char* ovg = std::getenv("VNQ_VISTREL_OVG");
        request.treeOptions = {std::string("-DVNQ_VISTREL_OVG=") + (ovg && *ovg ? ovg : "ON"), "-DCMAKE_BUILD_TYPE=RelWithDebInfo"};
    }
    request.built = built;
    request.commandLine.assign(argv, argv + argc);
    runBoard(context, request);
}
