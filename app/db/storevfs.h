#pragma once

#include <QString>

namespace vnq {

// The SQLite VFS every store is opened with: SqliteStore::uri() names it. It is the VFS that is
// SQLite's default at each call, but for one result. At a commit's end SQLite removes the rollback
// journal and then, at synchronous=EXTRA, syncs its folder. The unix layer says a failure of that
// sync as SQLITE_IOERR_DIR_FSYNC, and SQLite calls the commit failed, though the journal is gone
// and the store holds the commit: nothing rolls it back but a power loss before the folder
// reaches storage. Here such a commit stands. The removal is taken as done, and the file whose
// folder was not synced is noted for the thread, for its program to say
// (takeUnsyncedRemoval()).
const char* storeVfsName();

// A file the stores' VFS removed while its folder could not be synced: the file, and the errno
// of the sync.
struct UnsyncedRemoval {
    QString file;
    int error = 0;
};

// The first removal of this thread whose folder could not be synced since the last call; an
// empty file when there was none.
UnsyncedRemoval takeUnsyncedRemoval();

// What a program says of the store whose commit stands with its folder not synced:
// "<store> written, but its folder not synced: <reason>".
QString unsyncedLine(const QString& store, int error);

}  // namespace vnq
