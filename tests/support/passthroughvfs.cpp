/*
 * Puts a SQLite VFS over the one that was the default. Each file SQLite opens through it gets one
 * block: a WrappedFile, then the file of the VFS below. vfsOpen has the owner's open fill that
 * lower file, then stores a PassThroughFile in the wrapper. Reads, writes, truncates and syncs go
 * through that object, so a subclass can watch them; size, locks, file controls and device queries
 * go straight to the lower file. Closing closes the lower file, then deletes the PassThroughFile.
 */
#include "passthroughvfs.h"

namespace vnq::test {

namespace {

// The memory SQLite gives a file of the VFS: this, then the file of the VFS below.
struct WrappedFile {
    sqlite3_file base;
    PassThroughFile* file;
    // The lower file starts right after the wrapper in the same block; the szOsFile set in
    // makeDefault reserves room for both.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

WrappedFile* wrapped(sqlite3_file* file)
{
    return reinterpret_cast<WrappedFile*>(file);
}

sqlite3_file* below(sqlite3_file* file)
{
    return wrapped(file)->real();
}

int fileClose(sqlite3_file* file)
{
    WrappedFile* w = wrapped(file);
    const int rc = w->real()->pMethods->xClose(w->real());
    delete w->file;
    w->file = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return wrapped(file)->file->read(buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return wrapped(file)->file->write(buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return wrapped(file)->file->truncate(size);
}

int fileSync(sqlite3_file* file, int flags)
{
    return wrapped(file)->file->sync(flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return below(file)->pMethods->xFileSize(below(file), size);
}

int fileLock(sqlite3_file* file, int lock)
{
    return below(file)->pMethods->xLock(below(file), lock);
}

int fileUnlock(sqlite3_file* file, int lock)
{
    return below(file)->pMethods->xUnlock(below(file), lock);
}

int fileCheckReservedLock(sqlite3_file* file, int* out)
{
    return below(file)->pMethods->xCheckReservedLock(below(file), out);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    return below(file)->pMethods->xFileControl(below(file), op, arg);
}

int fileSectorSize(sqlite3_file* file)
{
    return below(file)->pMethods->xSectorSize(below(file));
}

int fileDeviceCharacteristics(sqlite3_file* file)
{
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}

// A version-1 method table: SQLite calls none of the null slots after the first thirteen entries
// for a file of this VFS.
const sqlite3_io_methods passThroughMethods = {
    1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock, fileCheckReservedLock,
    fileControl, fileSectorSize, fileDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

int PassThroughFile::read(void* buffer, int amount, sqlite3_int64 offset)
{
    return m_real->pMethods->xRead(m_real, buffer, amount, offset);
}

int PassThroughFile::write(const void* buffer, int amount, sqlite3_int64 offset)
{
    return m_real->pMethods->xWrite(m_real, buffer, amount, offset);
}

int PassThroughFile::truncate(sqlite3_int64 size)
{
    return m_real->pMethods->xTruncate(m_real, size);
}

int PassThroughFile::sync(int flags)
{
    return m_real->pMethods->xSync(m_real, flags);
}

PassThroughVfs::PassThroughVfs(const char* name)
    : m_name(name)
{
}

void PassThroughVfs::makeDefault()
{
    if (!m_below) {
        // The VFS below is found only on the first call, so a later makeDefault, while this VFS is
        // already the default, does not take itself as the one below.
        m_below = sqlite3_vfs_find(nullptr);
        // Everything but opening and deleting is the VFS below's own, called with this copy.
        m_registration.vfs = *m_below;
        // At version 1, SQLite uses none of the copied version-2 or version-3 entries of the VFS
        // below.
        m_registration.vfs.iVersion = 1;
        // For example, if the VFS below needs 120 bytes and WrappedFile takes 16 on a 64-bit build
        // (two pointers), SQLite allocates 136 bytes per file.
        m_registration.vfs.szOsFile = int(sizeof(WrappedFile)) + m_below->szOsFile;
        m_registration.vfs.zName = m_name;
        m_registration.vfs.xOpen = vfsOpen;
        m_registration.vfs.xDelete = vfsDelete;
        m_registration.owner = this;
    }
    // The second argument 1 makes this the default; registering again only makes it the default
    // once more.
    sqlite3_vfs_register(&m_registration.vfs, 1);
}

void PassThroughVfs::restoreDefault()
{
    // Before the first makeDefault there is no VFS below, so there is nothing to restore.
    if (m_below)
        sqlite3_vfs_register(m_below, 1);
}

int PassThroughVfs::open(const char* name, sqlite3_file* real, int flags, int* outFlags, std::unique_ptr<PassThroughFile>&)
{
    return m_below->xOpen(m_below, name, real, flags, outFlags);
}

int PassThroughVfs::deleteFile(const char* name, int syncDir)
{
    return m_below->xDelete(m_below, name, syncDir);
}

int PassThroughVfs::vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    WrappedFile* w = wrapped(file);
    // A null pMethods on return tells SQLite that no file was opened, so it calls no xClose for
    // this one.
    w->base.pMethods = nullptr;
    w->file = nullptr;
    std::unique_ptr<PassThroughFile> watched;
    // The cast holds because vfs is the first member of Registration.
    const int rc = reinterpret_cast<Registration*>(vfs)->owner->open(name, w->real(), flags, outFlags, watched);
    if (rc != SQLITE_OK)
        return rc;
    // When the override supplies no watcher, every call passes straight through.
    w->file = watched ? watched.release() : new PassThroughFile(w->real());
    w->base.pMethods = &passThroughMethods;
    return rc;
}

int PassThroughVfs::vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return reinterpret_cast<Registration*>(vfs)->owner->deleteFile(name, syncDir);
}

}  // namespace vnq::test
