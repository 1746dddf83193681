/*
 * Holds a board root for one run by an exclusive flock on the root folder at the fixed descriptor
 * kRootLockDescriptor, with a one-line holder record under <root>/sim. hold makes and opens the
 * root and tries the lock; where that fails, refusalOfTheHolder reads the record, waits for a
 * killed run's programs, and asks sim/root-lock.sh through bash which processes hold the lock.
 * record writes the line once the root is held, dropRecord removes it while it names this process,
 * and release closes the descriptor and waits for the lock to come free.
 */
#include "roothold.h"

#include "processtree.h"
#include "rootfolders.h"

#include "vnq_boardfile.h"
#include "vnq_boardread.h"
#include "vnq_boardroot.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vnq::supervise {

namespace {

const char* const kHolderFile = "/sim/vq-run.holder";

// Same device and inode, so two spellings of a path or a link to the file count as one; false
// where either stat fails.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat one {}, two {};
    return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

// The arguments a process was started with.
std::vector<std::string> argumentsOf(pid_t pid)
{
    std::vector<std::string> args;
    // cmdline holds the arguments, each ended by a NUL, read up to 1 MiB: "vq\0run\0" gives {"vq",
    // "run"}, and a last argument with no NUL runs to the end.
    const std::string text = readProcFile("/proc/" + std::to_string(pid) + "/cmdline", 1 << 20);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        args.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return args;
}

// run or cloud, where that process runs the checkout's vq with one of them; empty otherwise.
std::string vqCommandOf(const Context& context, pid_t pid)
{
    const std::vector<std::string> args = argumentsOf(pid);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& word = args[i];
        // With no slash in the word, rfind gives npos, and npos + 1 wraps to 0, so the whole word
        // is the name.
        const std::string name = word.substr(word.rfind('/') + 1);
        if (name != "vq" || (args[i + 1] != "run" && args[i + 1] != "cloud"))
            continue;
        // A relative word is resolved through the process's own working folder in /proc, then
        // compared with context.vq by inode, not by spelling.
        const std::string path = word[0] == '/' ? word : "/proc/" + std::to_string(pid) + "/cwd/" + word;
        if (sameFile(path, context.vq))
            return args[i + 1];
    }
    return {};
}

// The record's line as it stands, and the pid it names where that process holds the root.
struct Holder {
    std::string record;
    pid_t pid = 0;
};

// An unreadable record gives an empty holder; the pid is kept only while that process still holds
// the root, so a record left by a killed run, or a pid reused since, gives pid 0.
Holder readHolder(const Context& context, const std::string& root)
{
    Holder holder;
    std::string text;
    if (vnq::readTextStart((root + kHolderFile).c_str(), VNQ_SMALL_FILE_BOUND, &text) != 0)
        return holder;
    holder.record = text.substr(0, text.find('\n'));
    static const std::regex named(", pid ([0-9]+), ");
    std::smatch found;
    if (std::regex_search(holder.record, found, named)) {
        const pid_t pid = static_cast<pid_t>(std::atol(found[1].str().c_str()));
        if (holdsRoot(context, pid, root))
            holder.pid = pid;
    }
    return holder;
}

std::vector<std::string> lookAtTheLock(Context& context, const char* function, const std::string& folder, int* status)
{
    Launch look;
    // bash sources the script as $0, exiting 3 where it cannot, then calls function $1 on folder
    // $2; status is -1 where the shell did not exit normally.
    look.argv = {"bash", "-c", ". \"$0\" || exit 3; \"$1\" \"$2\"", context.here + "/sim/root-lock.sh", function, folder};
    const Captured said = capture(context, look);
    *status = said.ended && WIFEXITED(said.waitStatus) ? WEXITSTATUS(said.waitStatus) : -1;
    std::vector<std::string> lines;
    std::istringstream text(said.output);
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string localTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

// pid 0 from a record with no pid fails at once; the process's descriptor link in /proc is
// compared with the root by inode.
bool holdsRoot(const Context& context, pid_t pid, const std::string& root)
{
    return pid > 0 && sameFile("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(kRootLockDescriptor), root)
        && !vqCommandOf(context, pid).empty();
}

// Each non-empty line is "pid group name"; a line without the first two fields is skipped, and the
// name is the rest of the line, spaces included.
std::vector<LockHolder> lockHolders(Context& context, const std::string& folder)
{
    int status = 0;
    std::vector<LockHolder> holders;
    for (const std::string& line : lookAtTheLock(context, "lock_holders", folder, &status)) {
        std::istringstream fields(line);
        LockHolder holder;
        if (!(fields >> holder.pid >> holder.group))
            continue;
        std::getline(fields >> std::ws, holder.name);
        holders.push_back(holder);
    }
    return holders;
}

bool lockHeld(Context& context, const std::string& folder)
{
    int status = 0;
    lookAtTheLock(context, "lock_held", folder, &status);
    return status == 0;
}

RootHold::RootHold(Context& context, const vnq_board_root& taken)
    : context(context)
    , taken(taken)
    , root(taken.path)
{
}

bool RootHold::tryLock()
{
    return flock(kRootLockDescriptor, LOCK_EX | LOCK_NB) == 0;
}

Refused RootHold::hold()
{
    // Where the root cannot be made in one step, say /a/b/c with /a missing, /a, /a/b and /a/b/c
    // are made in turn; the first that fails other than by being there refuses the run.
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        // The folders above it too, as mkdir -p makes them.
        std::string made;
        std::istringstream parts(root);
        for (std::string part; std::getline(parts, part, '/');) {
            if (part.empty())
                continue;
            made += "/" + part;
            if (mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) {
                const int error = errno;
                return Refusal{1, "cannot make the board root " + root + ": cannot create directory '" + made + "': " + std::strerror(error)};
            }
        }
    }
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Refusal{1, "cannot open the board root " + root + ": " + std::strerror(error)};
    }
    // Moved to the fixed number, where holdsRoot looks for it in a process; where open already
    // gave that number, closing fd would drop the lock's descriptor.
    if (fd != kRootLockDescriptor) {
        dup2(fd, kRootLockDescriptor);
        close(fd);
    }
    // dup2 leaves the new descriptor without close-on-exec, so it is set again; passOn clears it
    // for an exec meant to carry the lock.
    fcntl(kRootLockDescriptor, F_SETFD, FD_CLOEXEC);
    // An empty line means refusalOfTheHolder's wait did not time out or the lock came free after
    // its look; with no signal noted, the run then holds the root.
    if (!tryLock()) {
        const Refusal refusal = refusalOfTheHolder();
        // A signal that came meanwhile ends the run before it holds the root.
        if (context.loop.noted())
            return std::nullopt;
        if (!refusal.line.empty())
            return refusal;
    }
    held = true;
    return std::nullopt;
}

Refused RootHold::adopt()
{
    struct stat lock {}, folder {};
    // Descriptor 8 must still be open on the folder at root (same device and inode) and lockable;
    // flock belongs to the open file, so the inherited one locks though the supervisor before held
    // it. After an exec the pid is unchanged, so the record written before names this process, and
    // recorded lets dropRecord remove it.
    if (fstat(kRootLockDescriptor, &lock) != 0 || stat(root.c_str(), &folder) != 0 || lock.st_dev != folder.st_dev
        || lock.st_ino != folder.st_ino || !tryLock())
        return Refusal{1, "the board root " + root + " was not held by the run's supervisor before this one"};
    fcntl(kRootLockDescriptor, F_SETFD, FD_CLOEXEC);
    held = true;
    recorded = true;
    return std::nullopt;
}

void RootHold::passOn() const
{
    fcntl(kRootLockDescriptor, F_SETFD, 0);
}

void RootHold::keep() const
{
    fcntl(kRootLockDescriptor, F_SETFD, FD_CLOEXEC);
}

Refusal RootHold::refusalOfTheHolder()
{
    Holder holder = readHolder(context, root);
    std::vector<LockHolder> survivors;
    if (holder.pid == 0) {
        // A run killed outright leaves its programs to end by themselves.
        if (context.loop.waitUntil([&] { return tryLock(); }, 5000) != SignalLoop::Wait::TimedOut)
            return Refusal{0, ""};
        survivors = lockHolders(context, root);
        if (survivors.empty() && tryLock())
            return Refusal{0, ""};
        // The record may have gone with files removed under the root: the run itself is known by
        // its command line.
        for (const LockHolder& survivor : survivors) {
            // A survivor running this checkout's vq run is taken as the holder, with a record made
            // up in the written form so the refusal can name it.
            const pid_t pid = static_cast<pid_t>(std::atol(survivor.pid.c_str()));
            if (vqCommandOf(context, pid) == "run") {
                holder.pid = pid;
                holder.record = "./vq run, pid " + std::to_string(pid);
                break;
            }
        }
    }
    // holdsRoot is checked again for a pid found among the survivors; a record starting with the
    // 10 characters "./vq cloud" is worded as a cloud request, any other as a terminal.
    if (holder.pid != 0 && holdsRoot(context, holder.pid, root)) {
        if (holder.record.compare(0, 10, "./vq cloud") == 0)
            return Refusal{2, "a cloud request runs on board root " + root + " (" + holder.record
                                  + "); start ./vq run once it has ended, or run this one on another root (VNQ_ROOT=<dir> ./vq run)"};
        return Refusal{2, "a terminal already runs on board root " + root + " (" + holder.record + "); end it with Ctrl-C in its shell or kill "
                              + std::to_string(holder.pid) + ", or run this one on another root (VNQ_ROOT=<dir> ./vq run)"};
    }
    std::string list, pids, groups;
    int groupCount = 0;
    for (const LockHolder& survivor : survivors) {
        list += (list.empty() ? "" : ", ") + survivor.pid + " " + survivor.name;
        pids += " " + survivor.pid;
        // Groups are kept space-separated without repeats: with groups "100 200", " 100 200 "
        // already holds " 100 ", so another survivor in group 100 leaves groupCount at 2.
        if ((" " + groups + " ").find(" " + survivor.group + " ") == std::string::npos) {
            groups += (groups.empty() ? "" : " ") + survivor.group;
            ++groupCount;
        }
    }
    std::string how = "kill" + pids;
    // One process group of their own ends with one kill, unless it is this command's own.
    if (groupCount == 1 && groups != std::to_string(getpgrp()))
        how = "kill -- -" + groups + " (their process group)";
    return Refusal{2, "board root " + root + " is held by programs that outlived their ./vq run ("
                          + (holder.record.empty() ? std::string("no record of that run") : holder.record)
                          + "): " + (list.empty() ? std::string("none that vq can see") : list) + "; end them with " + how
                          + ", then start ./vq run again"};
}

Refused RootHold::record(const std::string& what)
{
    if (const Refused refused = rootFolders(taken, {"sim"}, true))
        return refused;
    const std::string line = what + ", pid " + std::to_string(getpid()) + ", since " + localTime() + "\n";
    const std::string file = root + kHolderFile;
    if (vnq_replace_file(file.c_str(), line.data(), line.size()) != 0) {
        const int error = errno;
        char reason[512];
        return Refusal{1, file + " not written: " + vnq_write_failure_reason(file.c_str(), error, reason, sizeof reason)};
    }
    recorded = true;
    // The lock file of earlier versions of vq, which no longer says anything.
    unlink((root + "/sim/vq-run.lock").c_str());
    return std::nullopt;
}

void RootHold::dropRecord()
{
    if (!recorded)
        return;
    std::string text;
    const std::string file = root + kHolderFile;
    // The commas on each side keep pid 12 from matching a record of pid 123; a record rewritten by
    // another run stays, and recorded is cleared either way.
    if (vnq::readTextStart(file.c_str(), VNQ_SMALL_FILE_BOUND, &text) == 0
        && text.substr(0, text.find('\n')).find(", pid " + std::to_string(getpid()) + ", ") != std::string::npos)
        unlink(file.c_str());
    recorded = false;
}

std::string RootHold::release()
{
    close(kRootLockDescriptor);
    held = false;
    // A fresh open file takes a shared lock only once no exclusive lock is held, so the wait ends
    // once every inherited copy is closed; a wait ended by time or signal counts as not free, and
    // the holders are then named.
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const bool free = context.loop.waitUntil([&] { return flock(fd, LOCK_SH | LOCK_NB) == 0; }, 5000) == SignalLoop::Wait::Done;
        close(fd);
        if (free && !lockHeld(context, root))
            return {};
    }
    std::string named;
    for (const LockHolder& holder : lockHolders(context, root))
        named += (named.empty() ? "" : ", ") + holder.pid + " " + holder.name;
    return named.empty() ? "a process vq cannot see" : named;
}

}  // namespace vnq::supervise
