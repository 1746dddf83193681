/*
 * Switches the faults that the header describes, on both of the store's write paths. Two atomics
 * hold the chosen fault and the room left, so a change made on the test thread is seen by the
 * worker thread. FullVfs wraps each SQLite file whose path names the reload copy, the settings or
 * the stamps in a FaultyFile, which refuses reads or writes according to the current fault.
 * FullFileCalls remembers the descriptors opened on the reload copy, fails their writes under
 * CopyFull, and fails renames away from the copy under ReplaceFails.
 */
#include "fullstore.h"

#include "filecalls.h"
#include "passthroughvfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace vnq::test::fullstore {

namespace {

std::atomic<Fault> fault{Fault::None};
std::atomic<qint64> room{0};

bool isReloadCopy(const char* path)
{
    // This is a substring match, so the journal "master.temp.db-journal" is hit as well; the same
    // holds for the other two path tests.
    return path && std::strstr(path, "master.temp.db");
}

bool isSettings(const char* path)
{
    return path && std::strstr(path, "/setting.db");
}

bool isStamps(const char* path)
{
    return path && std::strstr(path, "/dakoku.db");
}

// Which fault a file of SQLite's may meet.
enum class Store { Copy, Settings, Stamps };

// ---- SQLite's file layer ----

// A file the fault may hit: the reload copy, the settings or the stamps, or the journal of one.
class FaultyFile : public PassThroughFile {
public:
    FaultyFile(sqlite3_file* real, Store store)
        : PassThroughFile(real)
        , m_store(store)
    {
    }
    int read(void* buffer, int amount, sqlite3_int64 offset) override
    {
        if ((m_store == Store::Stamps && fault == Fault::StampsUnreadable)
            || (m_store == Store::Settings && fault == Fault::SettingsUnreadable))
            return SQLITE_IOERR_READ;
        return PassThroughFile::read(buffer, amount, offset);
    }
    int write(const void* buffer, int amount, sqlite3_int64 offset) override
    {
        if (refused(amount))
            return SQLITE_FULL;
        return PassThroughFile::write(buffer, amount, offset);
    }

private:
    bool refused(int amount) const
    {
        switch (m_store) {
        case Store::Copy:
            // fetch_sub returns the room before this write. With 4096 bytes of room, a 4096-byte
            // write passes and leaves 0. A later 1024-byte write then finds 0 < 1024 and is
            // refused, and the room goes negative, so every later write is refused too. Room is
            // only used up while RowsFull is set.
            return fault == Fault::RowsFull && room.fetch_sub(amount) < amount;
        case Store::Settings:
            return fault == Fault::SettingsFull;
        case Store::Stamps:
            return fault == Fault::StampsFull;
        }
        return false;
    }

    Store m_store;
};

class FullVfs : public PassThroughVfs {
public:
    using PassThroughVfs::PassThroughVfs;

protected:
    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<PassThroughFile>& file) override
    {
        const int rc = PassThroughVfs::open(name, real, flags, outFlags, file);
        if (rc != SQLITE_OK)
            return rc;
        // The wrapper is swapped in only after the real open has succeeded; every other file keeps
        // whatever the base open gave.
        if (isReloadCopy(name))
            file = std::make_unique<FaultyFile>(real, Store::Copy);
        else if (isSettings(name))
            file = std::make_unique<FaultyFile>(real, Store::Settings);
        else if (isStamps(name))
            file = std::make_unique<FaultyFile>(real, Store::Stamps);
        return rc;
    }
};

FullVfs fullVfs("fullstore");

// ---- The store's own file steps ----

class FullFileCalls : public vnq::FileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override
    {
        const int fd = FileCalls::open(path, flags, mode);
        // Only the copy's descriptors are tracked, under the mutex because the store may write
        // from the worker thread.
        if (fd >= 0 && isReloadCopy(path)) {
            const std::lock_guard<std::mutex> lock(mutex);
            copies.insert(fd);
        }
        return fd;
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        if (fault == Fault::CopyFull && isCopy(fd)) {
            errno = ENOSPC;
            return -1;
        }
        return FileCalls::write(fd, buffer, size);
    }
    int close(int fd) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Every descriptor is forgotten on close, so a reused descriptor number is not
            // mistaken for the copy.
            copies.erase(fd);
        }
        return FileCalls::close(fd);
    }
    int rename(const char* from, const char* to) override
    {
        if (fault == Fault::ReplaceFails && isReloadCopy(from)) {
            errno = EIO;
            return -1;
        }
        return FileCalls::rename(from, to);
    }

private:
    bool isCopy(int fd)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return copies.count(fd) > 0;
    }

    std::mutex mutex;
    std::set<int> copies;
};

FullFileCalls fullCalls;

}  // namespace

void install(Fault chosen, qint64 roomBytes)
{
    // The room is stored before the fault, so a writer that sees RowsFull also sees the new room.
    room = roomBytes;
    fault = chosen;
    fullVfs.makeDefault();
    vnq::setFileCalls(&fullCalls);
}

void strike(Fault chosen)
{
    // The room is left as it was, so a later RowsFull draws on whatever room install gave.
    fault = chosen;
}

void uninstall()
{
    // The fault is cleared first, so a write still in flight passes while the real layers are put
    // back.
    fault = Fault::None;
    vnq::setFileCalls(nullptr);
    fullVfs.restoreDefault();
}

}  // namespace vnq::test::fullstore
