#pragma once

#include "storeschema.h"

#include <QString>
#include <QStringList>

namespace vnq {

struct StoreSetCopy {
    bool done = false;
    // Why it was not done, one line each: "<store> not written: <why>", and for a store that was
    // written but could not be put back, "<store> not put back: <why>". Where it was done, a store
    // whose folder could not be synced once its commit stood: "<store> written, but its folder not
    // synced: <why>".
    QStringList said;
};

// The stores <names> of the folder from written over those of the folder to, all of them or none,
// through SQLite only, so that neither a running writer nor a journal left beside a store can
// tear or undo them. Every store at both ends is looked at with the store rule first; then each
// store read is copied into memory as one committed state (SQLite's online backup, which waits
// for a writer's commit), and that copy, the bytes the write carries, must be the store the SQL
// schemas gives for its name makes, its header byte for byte but for SQLite's counters
// (headerMismatch(), before all else), pass SQLite's integrity check and be that store whole
// (storeMismatch()); a store of a name without one is checked as a database only. A copy SQLite
// opens read-only (a header of a later format than it writes) is refused; what counts is the
// copy, not the source's file, which is read where SQLite may not write it (a write-protected
// stick). Then each store written over is readied. One SQLite writes into is locked for writing
// (a hot journal beside it is rolled back first, as SQLite does at any open, and one in WAL mode
// is set back to the rollback journal, its log written into it), kept in memory as it is and
// written up to its last page. One not there, and one SQLite cannot write into (bytes of no
// database, a database cut short, a schema SQLite cannot read, a header SQLite opens read-only: a
// broken store the copy repairs), is written anew, whole and synced, into a new file beside it
// named as the board's file rule names a replacement's (vnq_replacement_name()), with the owner,
// group and mode of the file it replaces (where they cannot be given, the copy is refused); its
// old file stays whole meanwhile. Only once all of them are ready is each committed: one written
// in place as one SQLite write transaction, so that a program that holds it open goes on with the
// same file; a new store by taking the target's place, the folder synced (the files SQLite opens
// beside a store by its name removed first, so that it meets no journal or log of another): where
// nothing stood, so that nothing that stands there is replaced (durablefile.h: by a link
// where the file system takes no rename's flag, refused in one line that names the file system
// where it takes no link either); over the old file, in a swap (durablefile.h: in two renames
// where the file system takes no swap), the old file then kept whole at a name of its own until
// the whole set is done, and removed then. So a full disk, a failure or the power lost leaves
// each store old or new, whole; an old store a cut-off swap kept is put back by the next copy and
// by the store rule (settleFolderOf()). A commit stands once its journal is gone, or its new store
// stands in place, though the folder's sync then failed: the set goes on, and each such store is
// said as not synced. A lock held by another connection is waited for up to waitMs from the
// copy's start, once for the whole copy (LockWait::forStep). A failure before the commits leaves
// every store as it was; one at a commit puts those already committed back as they were kept (a
// database's content, not its bytes: SQLite counts the write in the file's header; an old file
// in its place again; a store that was not there removed). What an ended copy left beside the
// stores is removed as the rule's leftovers, at the next copy's start.
StoreSetCopy copyStoreSet(const QString& from, const QString& to, const QStringList& names, const StoreSchemas& schemas,
                          int waitMs);

}  // namespace vnq
