/*
 * While a FolderSyncFault lives, a process-wide pass-through VFS is SQLite's default and makes the
 * folder sync after chosen file deletions report SQLITE_IOERR_DIR_FSYNC with a chosen errno. The
 * constructor sets the target and error and resets the count; the destructor restores the previous
 * default.
 */
#include "foldersyncfault.h"

namespace vnq::test {

namespace {

class FaultyFolderDisk : public PassThroughVfs {
public:
    FaultyFolderDisk()
        : PassThroughVfs("vnq-faulty-folder")
    {
    }
    QByteArray file;
    int error = EIO;
    int failed = 0;

protected:
    int deleteFile(const char* name, int syncDir) override
    {
        const bool fails = syncDir != 0 && (file.isEmpty() || file == name);
        // The deletion still runs with its folder sync skipped, so the file is gone when the error
        // is reported; failed counts only deletions that themselves succeeded.
        const int rc = PassThroughVfs::deleteFile(name, fails ? 0 : syncDir);
        if (rc != SQLITE_OK || !fails)
            return rc;
        ++failed;
        errno = error;
        return SQLITE_IOERR_DIR_FSYNC;
    }
};

// It outlives every file opened through it.
FaultyFolderDisk disk;

}  // namespace

FolderSyncFault::FolderSyncFault(const QByteArray& file, int error)
{
    disk.file = file;
    disk.error = error;
    disk.failed = 0;
    disk.makeDefault();
}

FolderSyncFault::~FolderSyncFault()
{
    disk.restoreDefault();
}

int FolderSyncFault::failed() const
{
    return disk.failed;
}

}  // namespace vnq::test
