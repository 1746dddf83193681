#pragma once

#include "storeschema.h"

#include <QString>
#include <QStringList>

namespace vnq {

struct StoreSetCopy {
    bool done = false;
    // Why it was not done, one line each: "<store> not written: <why>", and for a store that was
    // written but could not be put back, "<store> not put back: <why>".
    QStringList said;
};

// The stores <names> of the folder from written over those of the folder to, all of them or none,
// through SQLite only, so that neither a running writer nor a journal left beside a store can
// tear or undo them. Every store at both ends is looked at with the store rule first; then each
// store read is copied into memory as one committed state (SQLite's online backup, which waits
// for a writer's commit), and that copy, the bytes the write carries, must be the store the SQL
// schemas gives for its name makes, its header byte for byte but for SQLite's counters
// (headerMismatch(), before all else), pass SQLite's integrity check and be that store whole
// (storeMismatch()); a store of a name without one is checked as a database only. One SQLite
// opens read-only is refused, whatever the reason. Then each store written over is locked for
// writing (a hot journal beside it is rolled back first, as SQLite does at any open, and one in
// WAL mode is set back to the rollback journal, its log written into it), kept in memory as it is
// and written up to its last page; one not there is made, and one SQLite cannot write into (bytes
// of no database, a database cut short, a schema SQLite cannot read, a header SQLite opens
// read-only: a broken store the copy repairs) is kept as its bytes and cut to nothing, to be
// written as a new store. Only once all of them are held is each committed: in place, as one SQLite write
// transaction, so that a program that holds it open goes on with the same file. A lock held by
// another connection is waited for up to waitMs from the copy's start, once for the whole copy
// (LockWait::forStep). A failure before the commits leaves every store
// as it was; one at a commit puts those already committed back as they were kept (a database's
// content, not its bytes: SQLite counts the write in the file's header), gives those it cut their
// bytes again and removes those it made.
StoreSetCopy copyStoreSet(const QString& from, const QString& to, const QStringList& names, const StoreSchemas& schemas,
                          int waitMs);

}  // namespace vnq
