#include "storeset.h"

#include "durablefile.h"
#include "filesystemname.h"
#include "platform/boardfile.h"
#include "sqliteconnection.h"
#include "storefolder.h"
#include "storerule.h"
#include "storevfs.h"

#include <QFile>

#include <optional>
#include <vector>

#include <cerrno>

#include <sqlite3.h>
#include <sys/stat.h>

namespace vnq {

namespace {

// Attempts at holding a store that another writer changed between its kept copy and the lock.
constexpr int holdAttempts = 3;

// One store of the set: where it is read and where it is written, and how far its copy came.
struct SetMember {
    QString name;
    QString source;
    QString target;
    std::optional<SqliteConnection> copy;     // the source's content, in memory
    std::optional<SqliteConnection> written;  // the target, written in place
    std::optional<SqliteConnection> kept;     // the target's content before, in memory
    sqlite3_backup* writing = nullptr;        // the copy's write over the target, until committed
    // A target written anew, as a new store in a file of its own beside it that then takes its
    // place: one that was not there, or one SQLite cannot write into.
    bool anew = false;
    bool replacing = false;  // written anew over a file that stood there
    // The new store's file until it takes the target's place; then, where it replaced one, the
    // old store's, kept whole until the set is done.
    QString beside;
    bool committed = false;
    // The errno of the folder's sync that failed once the commit stood, 0 when it did not.
    int unsynced = 0;
};

// Whether SQLite found no database in a file at all: bytes of none, or a header it cannot take
// (a database cut short).
bool noDatabase(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Whether SQLite can make nothing of a file as a database it writes into: no database at all,
// or a schema it cannot read (a schema format later than it knows, which it says as an error).
bool unusable(int rc)
{
    return noDatabase(rc) || (rc & 0xff) == SQLITE_ERROR;
}

// Why a store cannot be read as a database: SQLite's words, but for a file that is none, or no
// whole one, which the copy says as the board's scripts said it.
QString unreadable(int rc)
{
    return noDatabase(rc) ? QStringLiteral("no whole database stands there") : QString::fromUtf8(sqlite3_errstr(rc));
}

// "<path at fault>: <reason>", the fault of a store read, which names where it is read.
QString sourceFault(const StoreFault& fault)
{
    return fault.at + QStringLiteral(": ") + (fault.error == ENOENT ? QStringLiteral("no file stands there") : fault.reason);
}

// The fault of a store written: its reason alone where it is at the store itself.
QString targetFault(const QString& file, const StoreFault& fault)
{
    return fault.at == file ? fault.reason : fault.at + QStringLiteral(": ") + fault.reason;
}

bool nothingAt(const QString& file)
{
    struct stat info;
    return ::lstat(QFile::encodeName(file).constData(), &info) != 0 && errno == ENOENT;
}

// The whole database of from copied over that of to, in one step (one read transaction of from,
// one write transaction of to). SQLite's code: SQLITE_OK when done.
int copyWhole(SqliteConnection& from, SqliteConnection& to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        return sqlite3_extended_errcode(to.handle());
    const int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

// SQLite's count of the changes to the connection's database, its own and other connections'
// commits alike, as of its last lock.
unsigned dataVersion(SqliteConnection& connection)
{
    unsigned version = 0;
    sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// The pages of the database on connection.
int pageCount(SqliteConnection& connection)
{
    return connection.value(QStringLiteral("PRAGMA page_count")).toInt();
}

// Whether SQLite writes nothing into the database of connection, as it finds once it has read its
// header.
bool sqliteWritesNothingInto(SqliteConnection& connection)
{
    connection.query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return connection.readOnly();
}

// Reads the member's source into memory and checks it; reason says why not. The copy is made
// in one read transaction of the source (SQLite's backup's own), so it is one committed state;
// what is checked is the copy, the very bytes its write carries onto the target (page 1 too,
// whose header SQLite reads as it opens a store: but for its counters it is the source's).
bool readSource(SetMember& member, const StoreSchemas& schemas, const LockWait& wait, QString* reason)
{
    StoreFault fault;
    const std::optional<SqliteStore> store = sqliteStore(member.source, &fault);
    if (!store) {
        *reason = sourceFault(fault);
        return false;
    }
    const QString prefix = member.source + QStringLiteral(": ");
    SqliteConnection source = SqliteConnection::toRead(*store, wait);
    member.copy.emplace(SqliteConnection::inMemory());
    const int rc = source.isOpen() ? copyWhole(source, *member.copy) : source.errorCode();
    if (rc != SQLITE_OK) {
        *reason = prefix + unreadable(rc);
        return false;
    }
    const auto notTheTerminals = [&](const QString& mismatch) {
        *reason = prefix + QStringLiteral("no %1 of the terminal's stands there (%2)").arg(member.name, mismatch);
        return false;
    };
    const bool checked = schemas.contains(member.name);
    const QString header = checked ? headerMismatch(*member.copy, schemas.value(member.name)) : QString();
    if (!header.isEmpty())
        return notTheTerminals(header);
    // A store whose header SQLite writes into nothing (a later format than it writes) would be
    // one on the target too. What counts is the copy as SQLite reads it, once it read its header:
    // a source on a stick that is write-protected, or a file it may not write, is read all the same.
    if (sqliteWritesNothingInto(*member.copy)) {
        *reason = prefix + QStringLiteral("SQLite opens it read-only");
        return false;
    }
    QList<QStringList> found;
    if (!member.copy->query(QStringLiteral("PRAGMA integrity_check"), {}, &found) || found != QList<QStringList>{{QStringLiteral("ok")}}) {
        *reason = prefix + QStringLiteral("no whole database stands there");
        return false;
    }
    const QString mismatch = checked ? storeMismatch(*member.copy, schemas.value(member.name)) : QString();
    return mismatch.isEmpty() || notTheTerminals(mismatch);
}

// Writes the member's copy as a new store into a file of its own beside the target, named as the
// board's file rule names a replacement's, whole and synced, with the owner, group and mode of the
// target it replaces; it takes the target's place at the commit. It is written without a
// journal: a write that fails leaves only that file, which is removed, or a leftover of this
// process once it ended. reason says why not.
bool writeAnew(SetMember& member, const LockWait& wait, QString* reason)
{
    member.anew = true;
    int descriptor = -1;
    if (const int error = makeReplacementFile(member.target, &member.beside, &descriptor)) {
        *reason = fileFailureReason(member.target, error);
        return false;
    }
    int rc = SQLITE_OK;
    StoreFault fault;
    if (const std::optional<SqliteStore> store = sqliteStore(member.beside, &fault)) {
        SqliteConnection fresh(*store, wait);
        if (!fresh.isOpen() || fresh.value(QStringLiteral("PRAGMA journal_mode=OFF")) != QLatin1String("off"))
            rc = fresh.errorCode() != SQLITE_OK ? fresh.errorCode() : SQLITE_ERROR;
        else
            rc = copyWhole(*member.copy, fresh);
    }
    // The file it replaces keeps its owner, group and mode.
    QString step;
    const bool written = fault.error == 0 && rc == SQLITE_OK;
    const int taken = written && member.replacing ? takeOwnerAndMode(descriptor, member.target, &step) : 0;
    // Closed only once SQLite's connection is: a close of any descriptor of a file gives up the
    // process's locks on it, SQLite's too.
    const int error = closeSynced(descriptor);
    if (fault.error != 0)
        *reason = targetFault(member.beside, fault);
    else if (rc != SQLITE_OK)
        *reason = unreadable(rc);
    else if (taken != 0)
        *reason = QStringLiteral("its new file cannot take its %1: %2").arg(step, fileFailureReason(member.target, taken));
    else if (error != 0)
        *reason = fileFailureReason(member.beside, error);
    return written && taken == 0 && error == 0;
}

// Opens the member's target for the copy's write in place; reason says why not. One SQLite
// cannot write into (read once a hot journal beside it was rolled back, as at any open, and by
// the open itself) is written anew: one it finds no database in or whose schema it cannot read,
// and one it opens read-only (a header of a later format than it writes, a file it may not
// write).
bool openTarget(SetMember& member, const SqliteStore& store, const LockWait& wait, QString* reason)
{
    member.written.emplace(store, wait);
    const bool read = member.written->isOpen() && member.written->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!read && !unusable(member.written->errorCode())) {
        *reason = unreadable(member.written->errorCode());
        return false;
    }
    if (!read || member.written->readOnly()) {
        member.written.reset();
        member.replacing = true;
        return writeAnew(member, wait, reason);
    }
    // The copy's pages stay in memory until its commit: the file is written then or never.
    if (!member.written->exec(QStringLiteral("PRAGMA cache_spill=OFF"))) {
        *reason = unreadable(member.written->errorCode());
        return false;
    }
    // A store in WAL mode would keep it whatever the copy's header says: it is set back to the
    // rollback journal of the shipped stores first, its log written into it and removed. What it
    // holds stays as it was.
    if (member.written->value(QStringLiteral("PRAGMA journal_mode")) == QLatin1String("wal")
        && member.written->value(QStringLiteral("PRAGMA journal_mode=DELETE")) != QLatin1String("delete")) {
        *reason = member.written->errorCode() != 0 ? unreadable(member.written->errorCode())
                                                   : QStringLiteral("its write-ahead log cannot be left");
        return false;
    }
    return true;
}

// Readies the member's target for its commit: a target not there, or one SQLite cannot write
// into, is written anew beside it; any other is locked for the copy's write, what it holds kept
// and all of the copy but its last page written (the journal of the target's pages is then
// written), the commit left for its last page. reason says why not.
bool holdTarget(SetMember& member, const LockWait& wait, QString* reason)
{
    if (nothingAt(member.target))
        return writeAnew(member, wait, reason);
    StoreFault fault;
    const std::optional<SqliteStore> store = sqliteStore(member.target, &fault);
    if (!store) {
        *reason = targetFault(member.target, fault);
        return false;
    }
    if (!openTarget(member, *store, wait, reason))
        return false;
    if (member.anew)
        return true;
    const int pages = pageCount(*member.copy);
    for (int attempt = 0; attempt < holdAttempts; ++attempt) {
        // Another writer is held off while the target is kept: a second connection holds its
        // write lock meanwhile (the copy's own connection cannot: SQLite's backup takes none that
        // is in a transaction), and gives it up just before the copy's write takes it.
        SqliteConnection guard(*store, wait);
        if (!guard.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *reason = unreadable(guard.errorCode());
            return false;
        }
        member.kept.emplace(SqliteConnection::inMemory());
        int rc = copyWhole(*member.written, *member.kept);
        if (rc != SQLITE_OK) {
            *reason = unreadable(rc);
            return false;
        }
        const unsigned keptVersion = dataVersion(*member.written);
        if (!guard.exec(QStringLiteral("ROLLBACK"))) {
            *reason = unreadable(guard.errorCode());
            return false;
        }
        member.writing = sqlite3_backup_init(member.written->handle(), "main", member.copy->handle(), "main");
        if (!member.writing) {
            *reason = QString::fromUtf8(sqlite3_errmsg(member.written->handle()));
            return false;
        }
        rc = sqlite3_backup_step(member.writing, pages > 0 ? pages - 1 : 0);
        if (rc != SQLITE_OK) {
            sqlite3_backup_finish(member.writing);
            member.writing = nullptr;
            *reason = unreadable(rc);
            return false;
        }
        // Another writer's commit between the guard and the lock would be lost to a put back.
        if (dataVersion(*member.written) == keptVersion)
            return true;
        sqlite3_backup_finish(member.writing);
        member.writing = nullptr;
    }
    *reason = QStringLiteral("another writer changed it while it was read");
    return false;
}

// Gives the new store of a member written anew the target's place, and syncs the folder: where
// nothing stood there, by a rename that replaces nothing (renameOverNothing()); else by a swap with
// the old store (swapIntoPlace()), which then stands at a name of its own, whole, until the set is
// done. The files SQLite opens beside a store by its name go first: they are an old store's, no
// journal or log of the new one's, which SQLite would play into it. The member is committed once
// its new store stands in the target's place, though the folder's sync fails then: that is noted,
// not failed.
int placeAnew(SetMember& member)
{
    for (const char* beside : besideAStore) {
        if (const int error = removeFileIfPresent(member.target + QLatin1String(beside)))
            return error;
    }
    QString old;
    if (const int error = member.replacing ? swapIntoPlace(member.beside, member.target, &old)
                                           : renameOverNothing(member.beside, member.target))
        return error;
    member.committed = true;
    member.beside = old;
    member.unsynced = syncDirectoryOf(member.target);
    return 0;
}

// Commits the member's copy: the last page of one written in place, or the new store of one
// written anew put in its place. A commit whose journal is gone stands, though its folder's sync
// failed then (the stores' VFS takes it so, storevfs.h); that is noted in the member.
bool commitTarget(SetMember& member, QString* reason)
{
    if (member.anew) {
        const int error = placeAnew(member);
        if (error == stepRefused)
            *reason = QStringLiteral("its file system, %1, takes no rename that replaces nothing (RENAME_NOREPLACE), nor a link")
                          .arg(fileSystemName(member.target));
        else if (error != 0)
            *reason = fileFailureReason(member.target, error);
        return error == 0;
    }
    takeUnsyncedRemoval();
    const int rc = sqlite3_backup_step(member.writing, -1);
    const int finished = sqlite3_backup_finish(member.writing);
    member.writing = nullptr;
    if (rc == SQLITE_DONE && finished == SQLITE_OK) {
        member.committed = true;
        member.unsynced = takeUnsyncedRemoval().error;
        return true;
    }
    *reason = unreadable(rc == SQLITE_DONE ? finished : rc);
    return false;
}

// Leaves a member that was not committed as it was: its write in place rolled back, a new store
// written beside it removed.
void release(SetMember& member)
{
    if (member.writing)
        sqlite3_backup_finish(member.writing);
    member.writing = nullptr;
    member.written.reset();
    if (!member.beside.isEmpty())
        removeFileIfPresent(member.beside);
    member.beside.clear();
}

// Puts a committed member's target back as it was kept: a database written in place as its
// content, through SQLite; one written anew by its old store put back in its place, or removed
// where none stood there. What fails is said.
void putBack(SetMember& member, QStringList* said)
{
    QString failure;
    if (!member.anew) {
        const int rc = copyWhole(*member.kept, *member.written);
        member.written.reset();
        if (rc != SQLITE_OK)
            failure = unreadable(rc);
    } else {
        const int error = member.replacing ? renameFile(member.beside, member.target) : removeFileIfPresent(member.target);
        // Put back, though the folder's sync may fail: what stands is the old store.
        if (error == 0)
            syncDirectoryOf(member.target);
        if (error != 0)
            failure = fileFailureReason(member.target, error);
        else
            member.beside.clear();
    }
    if (!failure.isEmpty())
        *said << member.target + QStringLiteral(" not put back: ") + failure;
}

// Ends a copy that was done: the old stores that the new ones replaced are removed. One that
// cannot be is left to the leftovers' removal, as its name says.
void finish(std::vector<SetMember>& set)
{
    QString folder;
    for (SetMember& member : set) {
        if (member.beside.isEmpty())
            continue;
        removeFileIfPresent(member.beside);
        folder = member.beside;
    }
    if (!folder.isEmpty())
        syncDirectoryOf(folder);
}

}  // namespace

StoreSetCopy copyStoreSet(const QString& from, const QString& to, const QStringList& names, const StoreSchemas& schemas,
                          int waitMs)
{
    StoreSetCopy result;
    const LockWait wait = LockWait::forStep(waitMs);
    std::vector<SetMember> set;
    for (const QString& name : names) {
        set.emplace_back();
        set.back().name = name;
        set.back().source = from + QLatin1Char('/') + name;
        set.back().target = to + QLatin1Char('/') + name;
    }
    const auto refuse = [&](const SetMember& member, const QString& reason) {
        result.said << member.target + QStringLiteral(" not written: ") + reason;
        for (SetMember& held : set)
            release(held);
        return result;
    };
    // Every store at both ends as the rule finds it, before any is read: one not there is no
    // fault where it is written, where it is made.
    for (const SetMember& member : set) {
        const StoreFault source = storeFault(member.source, StoreUse::Sqlite);
        if (source.error != 0)
            return refuse(member, sourceFault(source));
        const StoreFault target = storeFault(member.target, StoreUse::Sqlite);
        if (target.error != 0 && !(target.error == ENOENT && target.at == member.target))
            return refuse(member, targetFault(member.target, target));
    }
    // The new stores and old ones that an earlier copy left when it was ended: an old store kept
    // where a cut-off copy left none is put back.
    if (!set.empty())
        settleFolderOf(set.front().target);
    QString reason;
    for (SetMember& member : set) {
        if (!readSource(member, schemas, wait, &reason))
            return refuse(member, reason);
    }
    for (SetMember& member : set) {
        if (!holdTarget(member, wait, &reason))
            return refuse(member, reason);
    }
    for (SetMember& member : set) {
        if (commitTarget(member, &reason))
            continue;
        result.said << member.target + QStringLiteral(" not written: ") + reason;
        for (SetMember& other : set) {
            if (other.committed)
                putBack(other, &result.said);
            else
                release(other);
        }
        return result;
    }
    finish(set);
    for (const SetMember& member : set) {
        if (member.unsynced != 0)
            result.said << unsyncedLine(member.target, member.unsynced);
    }
    result.done = true;
    return result;
}

}  // namespace vnq
