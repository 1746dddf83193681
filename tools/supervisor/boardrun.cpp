#include "boardrun.h"

#include "boardfiles.h"
#include "processtree.h"
#include "roothold.h"
#include "rootfolders.h"
#include "runprograms.h"
#include "sweep.h"
#include "testholds.h"

#include "vnq_boardroot.h"
#include "vnq_socketfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vnq::supervise {

namespace {

// The local sockets a run makes under the board root. A socket's address holds at most 107 bytes
// and a NUL, so the root of a run must leave room for the longest of them.
const std::vector<std::string> kRunSockets = {"/tmp/vistrel.uds", "/tmp/iccard.uds", "/tmp/vnq_sim_reader.ctl", "/tmp/vistrel-stand-in.ctl"};
constexpr std::size_t kLongestSocketPath = 107;

// The folders where the run's own files go: its sockets, links, logs and records, the touch feed
// and the cloud's settings. Each is a real folder of the root; a link there, which would take the
// run's files out of the root, stops the run before anything is written.
const std::vector<std::string> kRunFolders = {"sim", "tmp", "dev", "dev/input", "var/log", "var/tmp", "VnQo/var"};

// The files a run makes afresh on the root: its sockets, the reader's line and the card service's
// start gate. Each run removes what earlier ones left; a folder in the place of one is no leftover
// of a run, and stops it.
std::vector<std::string> runFiles()
{
    std::vector<std::string> files = kRunSockets;
    files.push_back("/dev/ttyS0");
    files.push_back("/var/log/iccard_start");
    return files;
}

// How a run came to its end, short of a signal, which decides it whenever it came first.
struct Ending {
    enum class Kind { Refused, StepFailed, OutputClosed, TerminalEnded, ProgramEnded } kind = Kind::Refused;
    int status = 1;
    // The refusal's line, said as the run ends; the program's name where one ended.
    std::string line;
    int waitStatus = 0;
};

Ending refusedWith(const Refusal& refusal)
{
    return Ending{Ending::Kind::Refused, refusal.status, refusal.line, 0};
}

bool isLinkOrNotSocket(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && (S_ISLNK(status.st_mode) || !S_ISSOCK(status.st_mode));
}

// The whole seconds since this process started (also before a program the process ran in its
// place, as vq runs the supervisor).
long secondsSinceStart()
{
    bool there = false;
    const ProcessEntry self = lookAt(getpid(), &there);
    const double up = std::atof(readProcFile("/proc/uptime", 64).c_str());
    if (!there || up <= 0)
        return 0;
    const double started = static_cast<double>(self.start) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return up > started ? static_cast<long>(up - started) : 0;
}

std::string identityOf(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_mtim.tv_sec) + "."
         + std::to_string(status.st_mtim.tv_nsec);
}

class BoardRun {
public:
    BoardRun(Context& context, const RunRequest& request)
        : context(context)
        , request(request)
    {
    }

    [[noreturn]] void run()
    {
        // The identity of this program's file as it started: a build that makes it anew has the
        // new one hold the rest of the run.
        startedAs = identityOf("/proc/self/exe");
        finish(live());
    }

private:
    std::optional<Ending> live();
    std::optional<Ending> takeTheRoot();
    std::optional<Ending> prepare();
    std::optional<Ending> step(Launch launch, const char* moment);
    void runTheBuiltSupervisor();
    std::optional<Ending> lookAtTheRoot();
    std::optional<Ending> lookAtTheStores();
    std::optional<Ending> needNoMockCloud();
    std::optional<Ending> clearEarlierRun();
    std::optional<Ending> startPrograms();
    std::optional<Ending> awaitReady(const Program& program);
    std::optional<Ending> runTerminal();
    std::optional<Ending> programEnded(const Program& program);
    std::optional<Ending> output(const std::string& line);
    // Takes what came meanwhile: whether a signal is noted, which ends the run as far as it came.
    bool signalled()
    {
        context.loop.turn(0);
        return context.loop.noted() != 0;
    }
    const Program* anyEnded() const;
    std::vector<std::string> stepEnvironment() const;
    [[noreturn]] void finish(std::optional<Ending> ending);
    void endEverything();

    Context& context;
    const RunRequest& request;
    std::string startedAs;
    vnq_board_root taken{};
    std::string root;
    std::optional<RootHold> hold;
    bool programsStarted = false;
    bool cleared = false;
    bool stepUnderWay = false;
    std::vector<Program> programs;
    std::optional<Program> terminal;
    std::vector<std::string> programEnvironment;
};

std::vector<std::string> BoardRun::stepEnvironment() const
{
    return {"VNQ_RUN_MARK=" + context.mark, "VNQ_ROOT=" + root};
}

std::optional<Ending> BoardRun::output(const std::string& line)
{
    if (context.saying.out(line))
        return std::nullopt;
    return Ending{Ending::Kind::OutputClosed, 1, context.saying.closedBecause(), 0};
}

std::optional<Ending> BoardRun::step(Launch launch, const char* moment)
{
    launch.environment = stepEnvironment();
    launch.keepsInput = true;
    stepUnderWay = true;
    const std::optional<int> ended = runStep(context, launch);
    holdForTheTestAt(moment);
    if (!ended)
        return std::nullopt;
    stepUnderWay = false;
    if (*ended == 0)
        return std::nullopt;
    // A step that SIGPIPE ended wrote to an output that closed.
    if (WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGPIPE)
        return Ending{Ending::Kind::OutputClosed, 1, std::strerror(EPIPE), 0};
    if (WIFEXITED(*ended) && WEXITSTATUS(*ended) == 141)
        return Ending{Ending::Kind::OutputClosed, 1, std::strerror(EPIPE), 0};
    return Ending{Ending::Kind::StepFailed, shellStatus(*ended), "", 0};
}

std::optional<Ending> BoardRun::takeTheRoot()
{
    const char* given = std::getenv("VNQ_ROOT");
    const std::string defaultRoot = context.here + "/build/board-root";
    vnq_board_root_take(&taken, given && *given ? given : defaultRoot.c_str(), defaultRoot.c_str(), VNQ_BOARD_ROOT_LAY_OUT,
                        "VNQ_ROOT=<dir>");
    root = taken.path;
    std::string longest;
    for (const std::string& socket : kRunSockets)
        if (socket.size() > longest.size())
            longest = socket;
    if (!root.empty() && root.size() + longest.size() > kLongestSocketPath)
        return refusedWith({2, "board root too long for a local socket: " + root + longest + " is "
                                   + std::to_string(root.size() + longest.size()) + " bytes, at most 107 fit"});
    if (taken.refusal[0] != '\0')
        return refusedWith({1, taken.refusal});
    setenv("VNQ_ROOT", root.c_str(), 1);
    holdForTheTestAt("root-taken");
    return std::nullopt;
}

std::optional<Ending> BoardRun::prepare()
{
    Launch packages;
    packages.argv = {context.here + "/scripts/install-deps.sh"};
    if (auto ending = step(packages, "packages-found"); ending || signalled())
        return ending;
    // Only what runs on the board; ./vq test builds the tests beside it.
    Launch build;
    build.argv = {context.here + "/scripts/build-tree.sh", "--name", context.saying.prefix(), context.build, "vnq_board"};
    build.argv.insert(build.argv.end(), request.treeOptions.begin(), request.treeOptions.end());
    if (auto ending = step(build, "built"); ending || signalled())
        return ending;
    runTheBuiltSupervisor();
    return std::nullopt;
}

void BoardRun::runTheBuiltSupervisor()
{
    const std::string built = context.build + "/tools/supervisor/vnq_supervisor";
    const std::string now = identityOf(built);
    if (now.empty() || now == startedAs)
        return;
    // What this supervisor holds goes on in the one the build made: the process, the root's lock
    // (descriptor 8), its guard and the signals that wait to be read, which an exec keeps blocked
    // and pending.
    std::vector<std::string> entries = {"VNQ_SUPERVISOR_BUILT=1", "VNQ_SUPERVISOR_GUARD=" + context.guard.passOn(),
                                        "VNQ_SUPERVISOR_MARK=" + context.mark};
    hold->passOn();
    const std::vector<std::string> environment = environmentWith(entries);
    std::vector<char*> envp = execWords(environment);
    std::vector<char*> argv = execWords(request.commandLine);
    std::fflush(stdout);
    execve(built.c_str(), argv.data(), envp.data());
    // Where it cannot run, this one holds the run on.
    context.guard.keep();
    hold->keep();
}

std::optional<Ending> BoardRun::lookAtTheStores()
{
    const std::string tool = context.build + "/tools/vnq_store";
    if (access(tool.c_str(), X_OK) != 0)
        return std::nullopt;
    Launch look;
    look.argv = {tool, "look"};
    for (const char* store : {"dakoku.db", "master.db", "setting.db", "def/master.db"})
        look.argv.push_back(root + "/VnQo/app/DB/" + store);
    const Captured said = capture(context, look, 65536, true);
    // The tool's lines are the run's, said in its name.
    std::istringstream complaints(said.errors);
    for (std::string line; std::getline(complaints, line);)
        context.saying.say(line.compare(0, 11, "vnq_store: ") == 0 ? line.substr(11) : line);
    if (!said.ended)
        return context.loop.noted() ? std::nullopt : std::optional<Ending>(refusedWith({1, "the store tool " + tool + " did not run"}));
    if (WIFEXITED(said.waitStatus) && WEXITSTATUS(said.waitStatus) == 0)
        return std::nullopt;
    if (!WIFEXITED(said.waitStatus) || WEXITSTATUS(said.waitStatus) != 3)
        return Ending{Ending::Kind::StepFailed, 1, "", 0};
    // "<path>\t<reason>": what stands where the run puts a store or a file beside it.
    const std::string answer = said.output.substr(0, said.output.find('\n'));
    const std::size_t tab = answer.find('\t');
    const std::string at = answer.substr(0, tab);
    const std::string reason = tab == std::string::npos ? std::string() : answer.substr(tab + 1);
    std::string what;
    const std::string standsThere = " stands there";
    if (reason.size() > standsThere.size() && reason.compare(reason.size() - standsThere.size(), standsThere.size(), standsThere) == 0)
        what = reason.substr(0, reason.size() - standsThere.size());
    else if (reason.compare(0, 23, "names a super-journal, ") == 0)
        what = "a journal that names a super-journal (" + reason.substr(23) + ")";
    else
        what = "what SQLite cannot open (" + reason + ")";
    const std::string stores = "/VnQo/app/DB/";
    const std::size_t in = at.find(stores);
    std::string name = in == std::string::npos ? at : at.substr(in + stores.size());
    const std::string fileName = at.substr(at.rfind('/') + 1);
    if (fileName.find(".db") == std::string::npos)
        name = "own " + at.substr(root.size() + 1) + " folder";
    return refusedWith(inTheWay(at, what, name));
}

std::optional<Ending> BoardRun::lookAtTheRoot()
{
    // What the run finds at rest on the root and its programs open by their path: the folders on
    // the stores' way, the stores themselves as the terminal's store rule finds them, and the USB
    // stick's files, which the stand-in mount links the mount point to.
    if (Refused refused = rootFolders(taken, {"VnQo/app/DB/def"}, false))
        return refusedWith(*refused);
    if (auto ending = lookAtTheStores(); ending || signalled())
        return ending;
    if (isLink(root + "/sim/usb-stick"))
        return refusedWith(inTheWay(root + "/sim/usb-stick", "a link", "own sim/usb-stick folder"));
    if (!mockParameterFile(request.edition).empty())
        if (auto ending = needNoMockCloud(); ending || signalled())
            return ending;
    std::vector<std::string> files = runFiles();
    files.push_back("/dev/input/event0");
    for (const std::string& file : files)
        if (isFolder(root + file))
            return refusedWith(inTheWay(root + file, "a folder", file.substr(file.rfind('/') + 1)));
    if (Refused refused = rootFolders(taken, kRunFolders, false))
        return refusedWith(*refused);
    return std::nullopt;
}

std::optional<Ending> BoardRun::needNoMockCloud()
{
    // A mock cloud holds the folder of its state locked for as long as it serves the root; the run
    // of a cloud edition starts its own, and two would share that folder.
    const std::string state = root + "/var/mock-cloud";
    if (!isFolder(state) || !lockHeld(context, state))
        return std::nullopt;
    std::string mocks, pids;
    for (const LockHolder& holder : lockHolders(context, state)) {
        mocks += (mocks.empty() ? "" : ", ") + holder.name + ", pid " + holder.pid;
        pids += " " + holder.pid;
    }
    return refusedWith({2, "a mock cloud already serves board root " + root + " (" + (mocks.empty() ? std::string("its pid unknown to vq") : mocks)
                               + "); end it (" + (pids.empty() ? std::string() : "kill" + pids + ", or ")
                               + "Ctrl-C or kill %<job> in the shell that started it), then start ./vq run " + request.edition + " again"});
}

std::optional<Ending> BoardRun::clearEarlierRun()
{
    if (Refused refused = rootFolders(taken, kRunFolders, true))
        return refusedWith(*refused);
    cleared = true;
    // A socket file may be held by a socket, and is not the run's to remove then: the layout
    // removed those no socket holds.
    for (const std::string& file : runFiles())
        if (isLinkOrNotSocket(root + file))
            unlink((root + file).c_str());
    holdForTheTestAt("cleared");
    return std::nullopt;
}

const Program* BoardRun::anyEnded() const
{
    for (const Program& program : programs)
        if (context.loop.hasEnded(program.pid))
            return &program;
    if (terminal && context.loop.hasEnded(terminal->pid))
        return &*terminal;
    return nullptr;
}

std::optional<Ending> BoardRun::programEnded(const Program& program)
{
    const int status = *context.loop.endOf(program.pid);
    if (const int failed = context.loop.startError(program.pid).value_or(0))
        return refusedWith({1, program.row.called + " could not start: cannot run " + program.row.argv.front() + ": " + std::strerror(failed)});
    if (terminal && program.pid == terminal->pid)
        return Ending{Ending::Kind::TerminalEnded, shellStatus(status), "the terminal", status};
    // The board starts none of them again: the run would go on without it, silent.
    context.saying.say(program.row.called + " ended (" + endedHow(status) + ") while the run was up; " + program.whereItsLinesAre());
    return Ending{Ending::Kind::ProgramEnded, 1, program.row.called, status};
}

std::optional<Ending> BoardRun::awaitReady(const Program& program)
{
    const auto wait = context.loop.waitUntil([&] { return anyEnded() || isReady(program); }, -1, 100);
    if (wait == SignalLoop::Wait::Signalled)
        return std::nullopt;
    const Program* ended = anyEnded();
    if (!ended)
        return std::nullopt;
    if (ended->pid != program.pid || context.loop.startError(program.pid).value_or(0))
        return programEnded(*ended);
    std::string why = program.lastSaid("cannot listen on ");
    if (why.empty())
        why = "it ended before it " + readinessOf(program.row);
    std::string where = program.whereItsLinesAre();
    return refusedWith({1, program.row.called + " could not start: " + why + "; " + where});
}

std::optional<Ending> BoardRun::startPrograms()
{
    RunPlan plan;
    plan.root = root;
    plan.build = context.build;
    plan.here = context.here;
    plan.edition = request.edition;
    plan.standInDisplay = request.standInDisplay || access((context.build + "/Vistrel/Vistrel").c_str(), X_OK) != 0;
    plan.self = ownProcess(context.self);
    for (const ProgramRow& row : programsOf(plan)) {
        programsStarted = true;
        std::optional<Program> started = startProgram(context, row, programEnvironment);
        if (!started)
            return refusedWith({1, row.called + " could not start"});
        programs.push_back(*started);
        holdForTheTestAt(("started " + row.called).c_str());
        if (auto ending = awaitReady(programs.back()); ending || signalled())
            return ending;
        if (row.ready == ProgramRow::Ready::Writes) {
            const FileRead address = readPast(row.readyAt, 0, VNQ_SMALL_FILE_BOUND);
            if (address.status == FileRead::Status::NotRead)
                return refusedWith({1, address.failure});
            if (auto ending = output("mock cloud " + address.content.substr(0, address.content.find('\n')) + " (state: " + root
                                     + "/var/mock-cloud)"))
                return ending;
        }
    }
    return std::nullopt;
}

std::optional<Ending> BoardRun::runTerminal()
{
    const std::string log = root + "/var/log/VantroQo.log";
    if (auto ending = output("board root " + root + " (log: " + log + "); Ctrl-C ends the terminal"))
        return ending;
    ProgramRow row;
    row.called = "the terminal";
    row.argv = {"./VantroQo", request.edition.empty() ? std::string("-Basic") : request.edition};
    row.folder = root + "/VnQo/app/App";
    const off_t logged = sizeOf(log);
    terminal = startProgram(context, row, programEnvironment);
    if (!terminal)
        return refusedWith({1, "the terminal could not start"});
    holdForTheTestAt("started the terminal");

    // The clock screen is up once the display has answered that it shows it, which the terminal
    // logs ("アクティブ化"); the terminal then takes cards and touches.
    std::string failure;
    const auto clockUp = [&] {
        const FileRead read = readPast(log, logged, kProgramLogWindow);
        if (read.status == FileRead::Status::NotRead)
            failure = read.failure;
        return !failure.empty() || anyEnded() || read.content.find("アクティブ化") != std::string::npos;
    };
    if (context.loop.waitUntil(clockUp, -1, 250) == SignalLoop::Wait::Signalled)
        return std::nullopt;
    if (!failure.empty())
        return refusedWith({1, failure});
    if (const Program* ended = anyEnded())
        return programEnded(*ended);
    if (auto ending = output("the clock screen is up (" + std::to_string(secondsSinceStart()) + " s after ./vq run started)"))
        return ending;

    // The terminal has tried to listen on the card service's socket by then. Where it could not
    // (another server holds it; it tries again every few seconds), no card would reach it.
    const std::string socket = root + "/tmp/iccard.uds";
    const FileRead read = readPast(log, logged, kProgramLogWindow);
    if (read.status == FileRead::Status::NotRead)
        return refusedWith({1, read.failure});
    const std::string notListening = "Not able to start the Server \"" + socket + "\"";
    const std::size_t at = read.content.rfind(notListening);
    if (at != std::string::npos) {
        const std::string line = read.content.substr(at, read.content.find('\n', at) - at);
        static const std::regex said("Not able to start the Server \"[^\"]*\" \"([^\"]*)\"");
        std::smatch why;
        const bool told = std::regex_search(line, why, said);
        return refusedWith({1, "the terminal cannot listen on " + socket + ", where the card service sends the cards"
                                   + (told && why[1].length() ? ": " + why[1].str() : std::string()) + "; see " + log});
    }

    // The run holds until a signal, or one of its programs ends.
    if (context.loop.waitUntil([&] { return anyEnded() != nullptr; }, -1, 1000) == SignalLoop::Wait::Signalled)
        return std::nullopt;
    return programEnded(*anyEnded());
}

std::optional<Ending> BoardRun::live()
{
    if (auto ending = takeTheRoot(); ending || signalled())
        return ending;
    hold.emplace(context, taken);
    if (request.built) {
        // The supervisor before this one held the root, recorded the run and prepared it.
        if (Refused refused = hold->adopt())
            return refusedWith(*refused);
    } else {
        if (Refused refused = hold->hold())
            return refusedWith(*refused);
        if (signalled())
            return std::nullopt;
        holdForTheTestAt("root-held");
        // What stands on the root is looked at before anything is written there.
        if (auto ending = lookAtTheRoot(); ending || signalled())
            return ending;
        // A board root laid out before gets its mark from the layout, once the layout has looked
        // at all it writes in: a root the layout refuses is left as it was (the record goes as the
        // run ends). A new or empty root is marked now, before the record makes a folder there, so
        // that it stays a board root however the run ends.
        vnq_board_root asWritten{};
        if (vnq_board_root_take(&asWritten, root.c_str(), nullptr, VNQ_BOARD_ROOT_WRITE, "VNQ_ROOT=<dir>") != 0
            && vnq_board_root_mark(&taken) != 0) {
            char reason[512];
            const int error = errno;
            return refusedWith({1, "the mark of board root " + root + " not written: " + strerror_r(error, reason, sizeof reason)});
        }
        if (Refused refused = hold->record("./vq run" + (request.edition.empty() ? std::string() : " " + request.edition)))
            return refusedWith(*refused);
        holdForTheTestAt("recorded");
        if (auto ending = prepare(); ending || signalled())
            return ending;
    }
    Launch layout;
    layout.argv = {context.here + "/sim/make-board-root.sh", root, context.build};
    layout.holdsTheRoot = true;
    if (auto ending = step(layout, "laid-out"); ending || signalled())
        return ending;
    if (auto ending = clearEarlierRun(); ending || signalled())
        return ending;

    const char* path = std::getenv("PATH");
    programEnvironment = stepEnvironment();
    programEnvironment.push_back("PATH=" + context.here + "/sim/bin" + (path ? std::string(":") + path : std::string()));
    for (const std::string& entry : runtimeFolderOf(context.build))
        programEnvironment.push_back(entry);
    if (auto ending = startPrograms(); ending || signalled())
        return ending;
    return runTerminal();
}

void BoardRun::endEverything()
{
    SignalLoop& loop = context.loop;
    ProcessTable& table = kernelTable();
    const std::set<pid_t> spared = {context.guard.process()};
    holdForTheTestAt("ending");
    // The step under way and all it started: before the programs start, nothing else is there.
    if (stepUnderWay) {
        const std::vector<std::string> left = endProcesses(table, loop, everyDescendant(context.self, spared));
        if (!left.empty()) {
            std::string named;
            for (const std::string& process : left)
                named += (named.empty() ? "" : ", ") + process;
            context.saying.say("processes of the run's preparation that SIGKILL did not end, left running: " + named);
        }
    }
    // The terminal first, then everything else of the run, however deep.
    if (terminal)
        endProcesses(table, loop, theProcess(terminal->entry));
    holdForTheTestAt("ended the terminal");
    endProcesses(table, loop, everyDescendant(context.self, spared));
    holdForTheTestAt("ended the programs");
    if (cleared)
        for (const std::string& socket : kRunSockets)
            vnq_remove_stale_socket_file((root + socket).c_str());
    if (hold)
        hold->dropRecord();
    holdForTheTestAt("dropped the record");
    context.guard.release();
    loop.waitUntil([&] { return loop.hasEnded(context.guard.process()); }, 5000);
}

void BoardRun::finish(std::optional<Ending> ending)
{
    SignalLoop& loop = context.loop;
    loop.turn(0);
    // A signal noted decides how the run ends, whatever failed after it (a Ctrl-C reaches every
    // process of the foreground, the steps and programs of the run among them).
    const int signal = loop.noted();
    loop.ignoreSignals();
    if (signal == 0 && ending) {
        if (ending->kind == Ending::Kind::Refused && !ending->line.empty())
            context.saying.say(ending->line);
        if (ending->kind == Ending::Kind::OutputClosed)
            context.saying.say("its output closed (" + ending->line + "); the run ends");
    }
    endEverything();
    const auto lastLine = [&](const std::string& how) {
        const std::string held = hold && hold->isHeld() ? hold->release() : std::string("-");
        if (held == "-")
            return;
        context.saying.out(how + (held.empty() ? "; board root free" : "; board root " + root + " still held by " + held));
    };
    if (signal != 0) {
        if (hold && hold->isHeld())
            lastLine("ended on " + signalName(signal));
        else
            context.saying.out("ended on " + signalName(signal) + " before it held a board root");
        SignalLoop::endBy(signal);
    }
    if (!ending) {
        lastLine("ended");
        std::exit(1);
    }
    switch (ending->kind) {
    case Ending::Kind::TerminalEnded:
    case Ending::Kind::ProgramEnded:
        lastLine(ending->line + " ended (" + endedHow(ending->waitStatus) + ")");
        break;
    default:
        if (hold && hold->isHeld())
            hold->release();
        break;
    }
    std::fflush(stdout);
    std::exit(ending->status);
}

}  // namespace

void runBoard(Context& context, const RunRequest& request)
{
    BoardRun run(context, request);
    run.run();
}

}  // namespace vnq::supervise
