#include "fullstore.h"

#include "filecalls.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace vnq::test::fullstore {

namespace {

std::atomic<Fault> fault{Fault::None};
std::atomic<qint64> room{0};

bool isReloadCopy(const char* path)
{
    return path && std::strstr(path, "master.temp.db");
}

// ---- SQLite's file layer ----

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs fullVfs;

struct FullFile {
    sqlite3_file base;
    bool copy;  // master.temp.db or its journal
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FullFile* full(sqlite3_file* file)
{
    return reinterpret_cast<FullFile*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    return full(file)->real();
}

int fClose(sqlite3_file* file)
{
    return real(file)->pMethods->xClose(real(file));
}

int fRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int fWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (full(file)->copy && fault == Fault::RowsFull && room.fetch_sub(amount) < amount)
        return SQLITE_FULL;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int fTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int fSync(sqlite3_file* file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int fFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int fLock(sqlite3_file* file, int lock)
{
    return real(file)->pMethods->xLock(real(file), lock);
}

int fUnlock(sqlite3_file* file, int lock)
{
    return real(file)->pMethods->xUnlock(real(file), lock);
}

int fCheckReservedLock(sqlite3_file* file, int* out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int fFileControl(sqlite3_file* file, int op, void* arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int fSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int fDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

const sqlite3_io_methods fullMethods = {
    1, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReservedLock, fFileControl,
    fSectorSize, fDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int fOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    FullFile* f = full(file);
    f->base.pMethods = nullptr;
    f->copy = isReloadCopy(name);
    const int rc = realVfs->xOpen(realVfs, name, f->real(), flags, outFlags);
    if (rc == SQLITE_OK)
        f->base.pMethods = &fullMethods;
    return rc;
}

// ---- The store's own file steps ----

class FullFileCalls : public vnq::FileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override
    {
        const int fd = FileCalls::open(path, flags, mode);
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
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        fullVfs = *realVfs;
        fullVfs.iVersion = 1;
        fullVfs.szOsFile = int(sizeof(FullFile)) + realVfs->szOsFile;
        fullVfs.zName = "fullstore";
        fullVfs.xOpen = fOpen;
    }
    room = roomBytes;
    fault = chosen;
    sqlite3_vfs_register(&fullVfs, 1);
    vnq::setFileCalls(&fullCalls);
}

void uninstall()
{
    fault = Fault::None;
    vnq::setFileCalls(nullptr);
    if (realVfs)
        sqlite3_vfs_register(realVfs, 1);
}

}  // namespace vnq::test::fullstore
