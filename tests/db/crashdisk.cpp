#include "crashdisk.h"

#include "filecalls.h"
#include "passthroughvfs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace vnq::test::crashdisk {

namespace {

enum ExitCode { AcknowledgedCode = 71, RefusedCode = 72, TooManyPointsCode = 73, UnrecordedCode = 74 };

// One file's storage: its content as of its last sync.
struct Node {
    std::string synced;
};
using NodePtr = std::shared_ptr<Node>;
using Entries = std::map<std::string, NodePtr>;

// What the child knows about the watched directory.
struct Disk {
    bool armed = false;
    Mode mode = Mode::Kill;
    int seen = 0;
    int failAt = 0;  // under Fail, the point whose call fails
    std::string dir;  // real path, no trailing slash
    Entries current;  // the directory as it is
    Entries durable;  // the directory as of its last sync
    std::map<int, std::string> openFiles;  // fds of the file calls -> name ("" for dir)
    StateWriter* recording = nullptr;  // notes the files a stop at each point leaves; none under Fail
    int* counted = nullptr;  // the points so far, shared with the parent
} disk;

Refusals refused;

std::string realDir(const std::string& dir)
{
    char resolved[PATH_MAX];
    return ::realpath(dir.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The name of path inside the watched directory, or "" when it is elsewhere.
std::string watchedName(const char* path)
{
    if (!disk.armed || !path)
        return {};
    const std::string full(path);
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (realDir(full.substr(0, slash)) != disk.dir)
        return {};
    return full.substr(slash + 1);
}

bool isWatchedDir(const char* path)
{
    return disk.armed && realDir(path) == disk.dir;
}

std::string fullPath(const std::string& name)
{
    return disk.dir + '/' + name;
}

Files durableFiles()
{
    Files files;
    for (const auto& [name, node] : disk.durable)
        files[name] = std::make_shared<const std::string>(node->synced);
    return files;
}

// Leaves on disk what a power cut would: the durable entries with their synced contents.
void cutPower()
{
    putFiles(disk.dir, durableFiles());
}

[[noreturn]] void endChild(int code)
{
    disk.armed = false;
    if (disk.mode == Mode::PowerLoss)
        cutPower();
    ::_exit(code);
}

// Every counted call passes here before it is made. True when the call is to fail.
bool point()
{
    if (!disk.armed)
        return false;
    if (++disk.seen > MostPoints)
        endChild(TooManyPointsCode);
    *disk.counted = disk.seen;
    if (disk.recording && !disk.recording->write(disk.mode == Mode::PowerLoss ? durableFiles() : readFiles(disk.dir)))
        endChild(UnrecordedCode);
    return disk.seen == disk.failAt;
}

// A call of the file calls that fails: -1, errno EIO.
int failed()
{
    errno = EIO;
    return -1;
}

// A call the file system refuses: -1, errno error. It changes nothing, and is no point.
int refusedWith(int error)
{
    errno = error;
    return -1;
}

void created(const std::string& name)
{
    disk.current[name] = std::make_shared<Node>();
}

void synced(const std::string& name)
{
    const auto it = disk.current.find(name);
    if (it != disk.current.end())
        it->second->synced = readWhole(fullPath(name));
}

void dirSynced()
{
    disk.durable = disk.current;
}

// ---- SQLite's file layer ----

// A file under the watched directory: its writes, truncates and syncs are points.
class WatchedFile : public PassThroughFile {
public:
    WatchedFile(sqlite3_file* real, const std::string& name, bool dirSyncPending)
        : PassThroughFile(real)
        , m_name(name)
        , m_dirSyncPending(dirSyncPending)
    {
    }
    int write(const void* buffer, int amount, sqlite3_int64 offset) override
    {
        if (point())
            return SQLITE_IOERR_WRITE;
        return PassThroughFile::write(buffer, amount, offset);
    }
    int truncate(sqlite3_int64 size) override
    {
        if (point())
            return SQLITE_IOERR_TRUNCATE;
        return PassThroughFile::truncate(size);
    }
    int sync(int) override
    {
        if (point())
            return SQLITE_IOERR_FSYNC;
        // The model is the storage that counts; the real sync would only cost time.
        if (disk.armed) {
            synced(m_name);
            if (m_dirSyncPending)
                dirSynced();
            m_dirSyncPending = false;
        }
        return SQLITE_OK;
    }

private:
    std::string m_name;
    bool m_dirSyncPending;  // created journal: its first sync also syncs the directory
};

// Any other file: only its syncs are skipped.
class UnwatchedFile : public PassThroughFile {
public:
    using PassThroughFile::PassThroughFile;
    int sync(int) override { return SQLITE_OK; }
};

class WatchingVfs : public PassThroughVfs {
public:
    using PassThroughVfs::PassThroughVfs;

protected:
    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<PassThroughFile>& file) override
    {
        const std::string watched = watchedName(name);
        const bool existed = !watched.empty() && ::access(name, F_OK) == 0;
        const int rc = PassThroughVfs::open(name, real, flags, outFlags, file);
        if (rc != SQLITE_OK)
            return rc;
        if (watched.empty()) {
            file = std::make_unique<UnwatchedFile>(real);
            return rc;
        }
        if (!existed)
            created(watched);
        // The unix VFS syncs the directory on the first sync of a journal it created.
        const bool journal = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
        file = std::make_unique<WatchedFile>(real, watched, !existed && journal);
        return rc;
    }
    // The removal, then the folder's sync where syncDir asks for it: a point each.
    int deleteFile(const char* name, int syncDir) override
    {
        const std::string watched = watchedName(name);
        if (!watched.empty() && point())
            return SQLITE_IOERR_DELETE;
        const int rc = PassThroughVfs::deleteFile(name, 0);
        if (rc != SQLITE_OK || watched.empty() || !disk.armed)
            return rc;
        disk.current.erase(watched);
        if (!syncDir)
            return rc;
        if (point()) {
            errno = EIO;
            return SQLITE_IOERR_DIR_FSYNC;
        }
        dirSynced();
        return rc;
    }
};

WatchingVfs watchingVfs("crashpoints");

// The point of a call on two paths, either of them watched, with their names inside the watched
// directory; true when the call is to fail.
bool pointOfTwo(const char* from, const char* to, std::string* source, std::string* target)
{
    *source = watchedName(from);
    *target = watchedName(to);
    return (!source->empty() || !target->empty()) && point();
}

// ---- The wrapping file-call table ----

class WatchedFileCalls : public vnq::FileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override
    {
        const std::string watched = watchedName(path);
        const bool dir = isWatchedDir(path);
        const bool existed = ::access(path, F_OK) == 0;
        const int fd = FileCalls::open(path, flags, mode);
        if (fd >= 0 && disk.armed && (dir || !watched.empty())) {
            disk.openFiles[fd] = dir ? std::string() : watched;
            if (!dir && !existed)
                created(watched);
        }
        return fd;
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        if (disk.openFiles.count(fd) && point())
            return failed();
        return FileCalls::write(fd, buffer, size);
    }
    int fsync(int fd) override
    {
        const auto it = disk.openFiles.find(fd);
        if (it != disk.openFiles.end() && point())
            return failed();
        const int rc = 0;
        if (disk.armed && it != disk.openFiles.end()) {
            if (it->second.empty())
                dirSynced();
            else
                synced(it->second);
        }
        return rc;
    }
    int close(int fd) override
    {
        disk.openFiles.erase(fd);
        return FileCalls::close(fd);
    }
    int unlink(const char* path) override
    {
        const std::string watched = watchedName(path);
        if (!watched.empty() && point())
            return failed();
        const int rc = FileCalls::unlink(path);
        if (rc == 0 && !watched.empty() && disk.armed)
            disk.current.erase(watched);
        return rc;
    }
    int rename(const char* from, const char* to) override
    {
        std::string source;
        std::string target;
        if (pointOfTwo(from, to, &source, &target))
            return failed();
        const int rc = FileCalls::rename(from, to);
        if (rc == 0 && disk.armed && !source.empty() && !target.empty() && disk.current.count(source)) {
            disk.current[target] = disk.current[source];
            disk.current.erase(source);
        }
        return rc;
    }
    // Flags the file system refuses change nothing: no point.
    int renameat2(const char* from, const char* to, unsigned flags) override
    {
        if (flags & refused.renameFlags)
            return refusedWith(EINVAL);
        std::string source;
        std::string target;
        if (pointOfTwo(from, to, &source, &target))
            return failed();
        const int rc = FileCalls::renameat2(from, to, flags);
        if (rc != 0 || !disk.armed || source.empty() || target.empty() || !disk.current.count(source))
            return rc;
        if (flags & RENAME_EXCHANGE) {
            if (disk.current.count(target))
                std::swap(disk.current[source], disk.current[target]);
        } else {
            disk.current[target] = disk.current[source];
            disk.current.erase(source);
        }
        return rc;
    }
    int link(const char* from, const char* to) override
    {
        if (refused.links)
            return refusedWith(EPERM);
        std::string source;
        std::string target;
        if (pointOfTwo(from, to, &source, &target))
            return failed();
        const int rc = FileCalls::link(from, to);
        if (rc == 0 && disk.armed && !source.empty() && !target.empty() && disk.current.count(source))
            disk.current[target] = disk.current[source];
        return rc;
    }
};

WatchedFileCalls watchedCalls;

void arm(const QString& dir, Mode mode, int failAt, StateWriter* recording, int* counted)
{
    disk.dir = realDir(QFile::encodeName(dir).toStdString());
    disk.mode = mode;
    disk.seen = 0;
    disk.failAt = failAt;
    disk.current.clear();
    for (const auto& [name, content] : readFiles(disk.dir))
        disk.current[name] = std::make_shared<Node>(Node{*content});
    disk.durable = disk.current;
    disk.recording = recording;
    disk.counted = counted;
    disk.armed = true;
}

Outcome outcomeOf(int status)
{
    if (!WIFEXITED(status))
        return Outcome::Broken;
    switch (WEXITSTATUS(status)) {
    case AcknowledgedCode:
        return Outcome::Acknowledged;
    case RefusedCode:
        return Outcome::Refused;
    default:
        return Outcome::Broken;
    }
}

// One run of op in a forked child with the call at point failAt failing (none for 0): how op
// ended and the points it came to, or why the run did not end as op did.
struct FailingRun {
    Outcome outcome = Outcome::Broken;
    int points = 0;
    std::string failure;
};

FailingRun runFailingAt(const QString& dir, const std::function<bool()>& op, int failAt)
{
    FailingRun run;
    void* const shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        run.failure = std::string("no run: ") + ::strerror(errno);
        return run;
    }
    int* const counted = static_cast<int*>(shared);
    *counted = 0;
    const pid_t child = ::fork();
    if (child == 0) {
        arm(dir, Mode::Fail, failAt, nullptr, counted);
        endChild(op() ? AcknowledgedCode : RefusedCode);
    }
    int status = 0;
    if (child < 0)
        run.failure = std::string("no run: ") + ::strerror(errno);
    else if (::waitpid(child, &status, 0) != child)
        run.failure = std::string("the run's child was lost: ") + ::strerror(errno);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == TooManyPointsCode)
        run.failure = "the operation came to more than " + std::to_string(MostPoints) + " points: taken for one that does not end";
    run.outcome = outcomeOf(status);
    run.points = *counted;
    ::munmap(shared, sizeof(int));
    return run;
}

// Under Fail: op's points counted once, then op run once for each with its call failing.
void sweepFailures(const QString& dir, const std::function<void()>& restore, const std::function<bool()>& op,
                   const std::function<void(Outcome, int)>& check)
{
    restore();
    const FailingRun counting = runFailingAt(dir, op, 0);
    if (!counting.failure.empty()) {
        ADD_FAILURE() << "the points of " << dir.toStdString() << " are not counted: " << counting.failure;
        return;
    }
    for (int point = 1; point <= counting.points; ++point) {
        restore();
        const FailingRun run = runFailingAt(dir, op, point);
        if (!run.failure.empty()) {
            ADD_FAILURE() << "failing at point " << point << ": " << run.failure;
            return;
        }
        check(run.outcome, point);
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace

void install()
{
    watchingVfs.makeDefault();
    vnq::setFileCalls(&watchedCalls);
}

void refuse(const Refusals& refusals)
{
    refused = refusals;
}

Recording::Recording(const QString& dir, Mode mode, const std::function<bool()>& op)
    : m_dir(QFile::encodeName(dir).toStdString())
{
    // The child counts its points where the parent reads them however the child ends.
    void* const shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int* const counted = shared == MAP_FAILED ? nullptr : static_cast<int*>(shared);
    const int log = counted ? ::memfd_create("crashpoints", MFD_CLOEXEC) : -1;
    const pid_t child = log < 0 ? -1 : ::fork();
    if (child == 0) {
        StateWriter writer(log);
        arm(dir, mode, 0, &writer, counted);
        endChild(op() ? AcknowledgedCode : RefusedCode);
    }
    const int noRecording = errno;
    int status = 0;
    if (child < 0)
        m_failure = std::string("no recording: ") + ::strerror(noRecording);
    else if (::waitpid(child, &status, 0) != child)
        m_failure = std::string("the recording's child was lost: ") + ::strerror(errno);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == TooManyPointsCode)
        m_failure = "the operation came to more than " + std::to_string(MostPoints)
                    + " points, the most a recording takes: taken for one that does not end";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == UnrecordedCode)
        m_failure = "the state at point " + std::to_string(*counted) + " could not be written whole";
    if (m_failure.empty()) {
        m_outcome = outcomeOf(status);
        m_states = readStates(log);
        if (m_states.size() != size_t(*counted))
            m_failure = std::to_string(m_states.size()) + " states read back of the " + std::to_string(*counted)
                        + " points the operation came to";
    }
    if (log >= 0)
        ::close(log);
    if (counted)
        ::munmap(counted, sizeof(int));
    if (!m_failure.empty()) {
        ADD_FAILURE() << "the crash points of " << m_dir << " are not all recorded: " << m_failure;
        m_states.clear();
        m_outcome = Outcome::Broken;
    }
    m_states.push_back(readFiles(m_dir));
}

int Recording::points() const
{
    return int(m_states.size()) - 1;
}

Outcome Recording::outcome() const
{
    return m_outcome;
}

void Recording::put(int point) const
{
    putFiles(m_dir, m_states.at(size_t(point - 1)));
}

void sweep(const QString& dir, Mode mode, const std::function<void()>& restore, const std::function<bool()>& op,
           const std::function<void(Outcome, int)>& check)
{
    if (mode == Mode::Fail)
        return sweepFailures(dir, restore, op, check);
    restore();
    const Recording recording(dir, mode, op);
    if (!recording.whole())
        return;
    for (int point = 1; point <= recording.points() + 1; ++point) {
        recording.put(point);
        check(point <= recording.points() ? Outcome::Stopped : recording.outcome(), point);
        if (::testing::Test::HasFailure())
            return;
    }
}

Snapshot::Snapshot(const QString& dir)
    : m_dir(QFile::encodeName(dir).toStdString())
    , m_files(readFiles(m_dir))
{
}

void Snapshot::restore() const
{
    putFiles(m_dir, m_files);
}

}  // namespace vnq::test::crashdisk
