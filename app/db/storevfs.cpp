#include "storevfs.h"

#include "platform/boardfile.h"

#include <QFile>

#include <mutex>
#include <utility>

#include <cerrno>

#include <sqlite3.h>

namespace vnq {

namespace {

// Room for the file of the VFS below in SQLite's memory for one file: that of the VFS that was
// the default when this one was registered, and more for a VFS made the default later (a test's,
// over it).
constexpr int roomForLaterVfs = 1024;

sqlite3_vfs storesVfs;
thread_local UnsyncedRemoval unsynced;

// The VFS below: SQLite's default now. This one is never made the default.
sqlite3_vfs* below()
{
    return sqlite3_vfs_find(nullptr);
}

// A file is opened by the VFS below into the memory SQLite gives this one's, and keeps that VFS's
// methods: only the VFS's own calls come here.
int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* vfs = below();
    if (vfs->szOsFile > storesVfs.szOsFile) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    return vfs->xOpen(vfs, name, file, flags, outFlags);
}

int removeFile(sqlite3_vfs*, const char* name, int syncDir)
{
    sqlite3_vfs* vfs = below();
    errno = 0;
    const int rc = vfs->xDelete(vfs, name, syncDir);
    if (rc != SQLITE_IOERR_DIR_FSYNC)
        return rc;
    if (unsynced.file.isEmpty())
        unsynced = {QFile::decodeName(name), errno != 0 ? errno : EIO};
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return below()->xAccess(below(), name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return below()->xFullPathname(below(), name, size, out);
}

void* dlOpen(sqlite3_vfs*, const char* name)
{
    return below()->xDlOpen(below(), name);
}

void dlError(sqlite3_vfs*, int size, char* out)
{
    below()->xDlError(below(), size, out);
}

void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return below()->xDlSym(below(), library, symbol);
}

void dlClose(sqlite3_vfs*, void* library)
{
    below()->xDlClose(below(), library);
}

int randomness(sqlite3_vfs*, int size, char* out)
{
    return below()->xRandomness(below(), size, out);
}

int vfsSleep(sqlite3_vfs*, int microseconds)
{
    return below()->xSleep(below(), microseconds);
}

int currentTime(sqlite3_vfs*, double* now)
{
    return below()->xCurrentTime(below(), now);
}

int lastError(sqlite3_vfs*, int size, char* out)
{
    return below()->xGetLastError ? below()->xGetLastError(below(), size, out) : 0;
}

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    sqlite3_vfs* vfs = below();
    if (vfs->iVersion >= 2 && vfs->xCurrentTimeInt64)
        return vfs->xCurrentTimeInt64(vfs, now);
    double days = 0;
    const int rc = vfs->xCurrentTime(vfs, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

void registerStoresVfs()
{
    sqlite3_initialize();
    const sqlite3_vfs* first = below();
    storesVfs.iVersion = 2;
    storesVfs.szOsFile = first->szOsFile + roomForLaterVfs;
    storesVfs.mxPathname = first->mxPathname;
    storesVfs.zName = "vnq-stores";
    storesVfs.xOpen = openFile;
    storesVfs.xDelete = removeFile;
    storesVfs.xAccess = vfsAccess;
    storesVfs.xFullPathname = fullPathname;
    storesVfs.xDlOpen = dlOpen;
    storesVfs.xDlError = dlError;
    storesVfs.xDlSym = dlSym;
    storesVfs.xDlClose = dlClose;
    storesVfs.xRandomness = randomness;
    storesVfs.xSleep = vfsSleep;
    storesVfs.xCurrentTime = currentTime;
    storesVfs.xGetLastError = lastError;
    storesVfs.xCurrentTimeInt64 = currentTimeInt64;
    sqlite3_vfs_register(&storesVfs, 0);
}

}  // namespace

const char* storeVfsName()
{
    static std::once_flag registered;
    std::call_once(registered, registerStoresVfs);
    return storesVfs.zName;
}

UnsyncedRemoval takeUnsyncedRemoval()
{
    return std::exchange(unsynced, UnsyncedRemoval{});
}

QString unsyncedLine(const QString& store, int error)
{
    return store + QStringLiteral(" written, but its folder not synced: ") + fileFailureReason(store, error);
}

}  // namespace vnq
