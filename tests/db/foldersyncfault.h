#pragma once

#include "passthroughvfs.h"

#include <QByteArray>

#include <cerrno>

namespace vnq::test {

// A disk whose folder fails to sync after a file's removal, as SQLite's unix layer says it at a
// commit's end (synchronous=EXTRA): the journal is removed, and SQLITE_IOERR_DIR_FSYNC comes back,
// errno set to error. Made SQLite's default VFS while it lives.
class FolderSyncFault {
public:
    // Fails so the removal of file (as SQLite names it), or of every file when it is empty.
    explicit FolderSyncFault(const QByteArray& file = {}, int error = EIO);
    ~FolderSyncFault();
    FolderSyncFault(const FolderSyncFault&) = delete;
    FolderSyncFault& operator=(const FolderSyncFault&) = delete;

    // The removals whose folder sync failed.
    int failed() const;
};

}  // namespace vnq::test
