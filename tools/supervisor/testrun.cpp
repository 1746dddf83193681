#include "testrun.h"

#include "processtree.h"
#include "sweep.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {

namespace {

const std::vector<std::string> kSanitizerBuild = {"-DCMAKE_BUILD_TYPE=Debug", "-DVNQ_SANITIZE=ON"};

class TestRun {
public:
    explicit TestRun(Context& context)
        : context(context)
    {
    }

    [[noreturn]] void run();

private:
    // A step's wait status, or nothing where a signal came first.
    std::optional<int> step(std::vector<std::string> argv);
    [[noreturn]] void end(int status);
    void startBackgroundBuild();
    // build-tree.sh's words for the tree, its lines in its own log where one is named.
    std::vector<std::string> buildTree(const std::string& tree, const std::vector<std::string>& options, const char* log = nullptr) const;

    Context& context;
    std::vector<std::string> environment;
    pid_t background = 0;
    std::vector<std::string> treeOptions;
};

std::vector<std::string> TestRun::buildTree(const std::string& tree, const std::vector<std::string>& options, const char* log) const
{
    std::vector<std::string> argv = {context.here + "/scripts/build-tree.sh", "--name", context.saying.prefix()};
    if (log)
        argv.insert(argv.end(), {"--log", log});
    argv.insert(argv.end(), {tree, "all"});
    argv.insert(argv.end(), treeOptions.begin(), treeOptions.end());
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

std::optional<int> TestRun::step(std::vector<std::string> argv)
{
    Launch launch;
    launch.argv = std::move(argv);
    launch.environment = environment;
    launch.keepsInput = true;
    return runStep(context, launch);
}

void TestRun::startBackgroundBuild()
{
    // The sanitizer build runs while the normal build and its tests do, on what time they leave
    // the cores, its lines unshown (in the tree's own log). It stays in vq's session: the kernel
    // shares the cores fairly between sessions first, and a session of its own would take half of
    // them from the tests whatever its class.
    Launch launch;
    launch.argv = buildTree(context.here + "/build-asan", kSanitizerBuild, "vq-background.log");
    launch.environment = environment;
    launch.ownGroup = true;
    launch.idle = true;
    const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
    launch.logTo(none);
    int error = 0;
    background = startUnder(context, launch, &error);
    if (none >= 0)
        close(none);
}

void TestRun::end(int status)
{
    SignalLoop& loop = context.loop;
    loop.turn(0);
    const int signal = loop.noted();
    loop.ignoreSignals();
    // Every process of every step, the background build's among them, however deep.
    endProcesses(kernelTable(), loop, everyDescendant(context.self, {context.guard.process()}));
    context.guard.release();
    loop.waitUntil([&] { return loop.hasEnded(context.guard.process()); }, 5000);
    if (signal != 0) {
        context.saying.say("ended on " + signalName(signal));
        SignalLoop::endBy(signal);
    }
    std::exit(status);
}

void TestRun::run()
{
    // Each test program runs the programs of its own build.
    environment = {"VNQ_BUILD_DIR", "VNQ_RUN_MARK=" + context.mark};
    const char* ovg = std::getenv("VNQ_VISTREL_OVG");
    treeOptions = {std::string("-DVNQ_VISTREL_OVG=") + (ovg && *ovg ? ovg : "ON")};
    const auto failed = [&](const std::optional<int>& ended) {
        context.loop.turn(0);
        if (!ended || context.loop.noted())
            end(1);
        if (*ended != 0)
            end(shellStatus(*ended));
    };
    failed(step({context.here + "/scripts/install-deps.sh"}));
    startBackgroundBuild();
    // The test build holds the benchmark programs too: each lists its cases as one of its tests.
    failed(step(buildTree(context.here + "/build", {"-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVNQ_BUILD_BENCH=ON"})));
    for (const std::string& entry : runtimeFolderOf(context.here + "/build"))
        environment.push_back(entry);
    failed(step({context.here + "/scripts/test-tree.sh", context.here + "/build", "per-test"}));
    // What comes next, and how far the sanitizer build has come: it may take minutes more.
    if (!context.saying.out("next, the sanitizer build in build-asan/, building in the background since the tests began; then each of its "
                            "test programs runs once, with all its tests in one process"))
        end(1);
    if (background > 0) {
        step({context.here + "/scripts/test-tree.sh", context.here + "/build-asan", "progress", ownProcess(background), "vq-background.log"});
        if (context.loop.waitUntil([&] { return context.loop.hasEnded(background); }, -1) == SignalLoop::Wait::Signalled)
            end(1);
    }
    // Once the tests passed, the build again in the foreground finds it done, or shows what failed.
    failed(step(buildTree(context.here + "/build-asan", kSanitizerBuild)));
    failed(step({context.here + "/scripts/test-tree.sh", context.here + "/build-asan", "one-process"}));
    end(0);
}

}  // namespace

void runTests(Context& context)
{
    TestRun run(context);
    run.run();
}

}  // namespace vnq::supervise
