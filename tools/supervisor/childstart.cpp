/*
 * Starts the supervisor's child processes. startChild builds the environment, the argument lists
 * and the exec candidates before the fork, so the child only adjusts itself and tries each
 * candidate with execve. The child resets its signals, sets its parent-death signal and applies
 * the Launch settings: group, scheduling, folder, standard streams, descriptors and the test hold.
 * Any failure in the child travels as a raw errno over a close-on-exec pipe, so end-of-file on
 * that pipe means the exec succeeded. The caller can take the read end, return at once for a held
 * child, or block on it here.
 */
#include "childstart.h"

#include "signalloop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace vnq::supervise {

namespace {

std::string nameOf(const std::string& entry)
{
    // With no '=' find gives npos and the whole entry is the name, so a bare "NAME" in the given
    // entries matches and removes that variable.
    return entry.substr(0, entry.find('='));
}

// The file names a program name is looked for at: itself where it holds a slash, else in each
// folder of PATH.
std::vector<std::string> candidatesFor(const std::string& program, const std::vector<std::string>& environment)
{
    if (program.find('/') != std::string::npos)
        return {program};
    // This search path is used when the environment has no PATH entry; where several PATH entries
    // exist, the last one wins.
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& entry : environment)
        if (entry.compare(0, 5, "PATH=") == 0)
            path = entry.substr(5);
    std::vector<std::string> found;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(':', start);
        const std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty folder is read as the current one: a PATH of "a::b" with program "x" gives a/x,
        // ./x and b/x.
        found.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (end == std::string::npos)
            return found;
        start = end + 1;
    }
}

void napMs(long ms)
{
    // Splits milliseconds into seconds and nanoseconds: 1250 gives {1, 250000000}.
    timespec time{ms / 1000, (ms % 1000) * 1000000};
    // nanosleep writes the time left back into time, so a sleep cut short by a signal resumes with
    // what remains instead of starting over.
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

// The test's hold of a program between its start and its exec (startChild): in the child.
void holdForTheTest(const char* folder)
{
    const std::string dir = folder;
    // Only the file's existence tells the test the child is waiting; nothing is written into it.
    const int started = open((dir + "/started").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (started >= 0)
        close(started);
    struct stat there {};
    while (stat((dir + "/go").c_str(), &there) != 0) {
        // If the hold folder itself is gone, the test has let go, so the child ends instead of
        // waiting forever.
        if (stat(dir.c_str(), &there) != 0)
            _exit(1);
        napMs(50);
    }
}

// The folder of the test's hold where it names this program, empty otherwise.
std::string heldFolderFor(const std::string& program)
{
    const char* hold = std::getenv("VNQ_TEST_HOLD_START");
    if (!hold || !*hold)
        return {};
    const std::string held = hold;
    const std::size_t colon = held.find(':');
    if (colon == std::string::npos)
        return {};
    // Where the program has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name
    // is used.
    const std::string fileName = program.substr(program.rfind('/') + 1);
    // The part before the colon must equal the file name exactly: "vq:/tmp/h" holds "vq" but not
    // "vqx".
    return held.compare(0, colon, fileName) == 0 && colon == fileName.size() ? held.substr(colon + 1) : std::string();
}

void closeFrom(int first, int last)
{
    if (first > last)
        return;
    // close_range closes the span in one call; where it fails, each descriptor is closed in turn,
    // capped at 65536 so the INT_MAX upper bound does not loop for billions of numbers.
    if (syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0U) == 0)
        return;
    for (int fd = first; fd <= last && fd < 65536; ++fd)
        close(fd);
}

}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& entries)
{
    std::vector<std::string> environment;
    // Each inherited entry is kept unless a given entry names the same variable; given entries
    // with a value are appended after, so they replace it.
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = nameOf(*entry);
        bool replaced = false;
        for (const std::string& given : entries)
            replaced = replaced || nameOf(given) == name;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    for (const std::string& given : entries)
        if (given.find('=') != std::string::npos)
            environment.push_back(given);
    return environment;
}

std::vector<char*> execWords(const std::vector<std::string>& words)
{
    std::vector<char*> list;
    for (const std::string& word : words)
        list.push_back(const_cast<char*>(word.c_str()));
    list.push_back(nullptr);
    return list;
}

std::vector<std::string> runtimeFolderOf(const std::string& tree)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return {};
    const std::string folder = tree + "/runtime";
    // mkdir fails quietly where the folder exists; the chmod then forces 0700 on an existing
    // folder too.
    mkdir(folder.c_str(), 0700);
    chmod(folder.c_str(), 0700);
    return {"XDG_RUNTIME_DIR=" + folder};
}

pid_t startChild(const Launch& launch, int* error, int* report)
{
    *error = 0;
    if (launch.argv.empty()) {
        *error = EINVAL;
        return -1;
    }
    // Everything the child needs is made before the fork.
    const std::vector<std::string> environment = environmentWith(launch.environment);
    std::vector<char*> envp = execWords(environment);
    std::vector<char*> argv = execWords(launch.argv);
    const std::vector<std::string> candidates = candidatesFor(launch.argv.front(), environment);
    const std::string held = heldFolderFor(launch.argv.front());
    // The parent's pid is taken before the fork so the child can notice a parent that died before
    // the death signal was set.
    const pid_t parent = getpid();

    // The child tells why it could not run its program through a pipe that its exec closes.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        *error = errno;
        close(told[0]);
        close(told[1]);
        return -1;
    }
    if (pid == 0) {
        SignalLoop::giveChildTheDefaults();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent exited between the fork and the prctl, no death signal would ever come, so
        // the child ends at once.
        if (getppid() != parent)
            _exit(1);
        // Sends the errno as a raw int, which the parent reads as exactly sizeof(int) bytes, then
        // exits with 127.
        const auto fail = [&](int number) {
            ssize_t written = write(told[1], &number, sizeof number);
            (void)written;
            _exit(127);
        };
        if (launch.ownGroup && setpgid(0, 0) != 0)
            fail(errno);
        if (launch.idle) {
            sched_param none{};
            if (sched_setscheduler(0, SCHED_IDLE, &none) != 0)
                setpriority(PRIO_PROCESS, 0, 19);
        }
        if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0)
            fail(errno);
        if (!launch.keepsInput) {
            const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (none < 0 || dup2(none, STDIN_FILENO) < 0)
                fail(errno);
        }
        if ((launch.output >= 0 && dup2(launch.output, STDOUT_FILENO) < 0) || (launch.errors >= 0 && dup2(launch.errors, STDERR_FILENO) < 0))
            fail(errno);
        // Only the standard descriptors, the root's lock where asked, and the pipe (closed by the
        // exec) go on.
        const int keep[] = {launch.holdsTheRoot ? kRootLockDescriptor : -1, told[1]};
        int from = 3;
        // The two kept descriptors are sorted so the closes move upward: with the lock at 8 and
        // the pipe at 5, it closes 3–4, then 6–7, then 9 and up; -1 entries are skipped.
        for (int fd : {keep[0] < keep[1] ? keep[0] : keep[1], keep[0] < keep[1] ? keep[1] : keep[0]}) {
            if (fd < 0)
                continue;
            closeFrom(from, fd - 1);
            from = fd + 1;
        }
        closeFrom(from, ~0U >> 1);
        if (launch.holdsTheRoot)
            fcntl(kRootLockDescriptor, F_SETFD, 0);
        if (!held.empty())
            holdForTheTest(held.c_str());
        // ENOENT and ENOTDIR only mean "not in this folder", so they do not overwrite a more
        // telling error such as EACCES; if every candidate is missing, ENOENT is sent.
        int lastError = ENOENT;
        for (const std::string& candidate : candidates) {
            execve(candidate.c_str(), argv.data(), envp.data());
            if (errno != ENOENT && errno != ENOTDIR)
                lastError = errno;
        }
        fail(lastError);
    }
    // The parent closes its write end so that its read sees end-of-file once the child's exec
    // closes the last copy.
    close(told[1]);
    if (report) {
        *report = told[0];
        return pid;
    }
    // A child held for a test runs its program only once the test lets it: the start does not wait
    // for its exec.
    if (!held.empty()) {
        close(told[0]);
        return pid;
    }
    int number = 0;
    ssize_t got;
    while ((got = read(told[0], &number, sizeof number)) < 0 && errno == EINTR) {
    }
    close(told[0]);
    // A read of 0 bytes means the exec succeeded and *error stays 0; a full int is the child's
    // errno.
    if (got == static_cast<ssize_t>(sizeof number))
        *error = number;
    return pid;
}

}  // namespace vnq::supervise
