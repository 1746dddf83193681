// A set of stores copied through SQLite (storeset.h), all of them or none, where that is hardest:
// a store whose commit fails after the others of the set were committed.
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "filecopy.h"
#include "filesystemname.h"
#include "foldersyncfault.h"
#include "passthroughvfs.h"
#include "qtprinting.h"
#include "refusingfilecalls.h"
#include "storedisguises.h"
#include "storefiles.h"
#include "sqliteconnection.h"
#include "storeset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <cstring>

#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store_set_test {

// The first write to one file fails as on a full disk; the rest pass through.
class FullDisk : public vnq::test::PassThroughVfs {
public:
    FullDisk()
        : PassThroughVfs("vnq-full-disk")
    {
    }
    QByteArray full;  // the file, as SQLite names it; empty once its write failed

protected:
    class FullFile : public vnq::test::PassThroughFile {
    public:
        FullFile(sqlite3_file* real, QByteArray* full)
            : PassThroughFile(real)
            , m_full(full)
        {
        }
        int write(const void* buffer, int amount, sqlite3_int64 offset) override
        {
            if (m_full->isEmpty())
                return PassThroughFile::write(buffer, amount, offset);
            m_full->clear();
            return SQLITE_FULL;
        }

    private:
        QByteArray* m_full;
    };

    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<vnq::test::PassThroughFile>& file) override
    {
        const int rc = PassThroughVfs::open(name, real, flags, outFlags, file);
        if (rc == SQLITE_OK && name && full == name)
            file = std::make_unique<FullFile>(real, &full);
        return rc;
    }
};

// A disk that syncs nothing, its files' syncs and their folder's alike.
class NoSyncDisk : public vnq::test::PassThroughVfs {
public:
    NoSyncDisk()
        : PassThroughVfs("vnq-no-sync")
    {
    }

protected:
    class UnsyncedFile : public vnq::test::PassThroughFile {
    public:
        using PassThroughFile::PassThroughFile;
        int sync(int) override { return SQLITE_OK; }
    };

    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<vnq::test::PassThroughFile>& file) override
    {
        const int rc = PassThroughVfs::open(name, real, flags, outFlags, file);
        if (rc == SQLITE_OK)
            file = std::make_unique<UnsyncedFile>(real);
        return rc;
    }
    int deleteFile(const char* name, int) override { return PassThroughVfs::deleteFile(name, 0); }
};

// A disk SQLite may not write a folder's stores on, as a write-protected stick: each is opened
// read-only, whoever the process is (a file's mode does not stop root).
class ReadOnlyDisk : public vnq::test::PassThroughVfs {
public:
    ReadOnlyDisk()
        : PassThroughVfs("vnq-read-only")
    {
    }
    QByteArray folder;  // as SQLite names its files, with its last "/"

protected:
    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<vnq::test::PassThroughFile>& file) override
    {
        if (name && (flags & SQLITE_OPEN_MAIN_DB) && QByteArray(name).startsWith(folder))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        return PassThroughVfs::open(name, real, flags, outFlags, file);
    }
};

// Each outlives every file opened through it.
FullDisk fullDisk;
NoSyncDisk noSyncDisk;
ReadOnlyDisk readOnlyDisk;

// A disk with room for no file larger than room: a write past it fails, midway through a store's
// write. SQLite's is failed as on a full disk (SQLITE_FULL, "database or disk is full"), and any
// other write past it, a plain write of the process's, by the system (EFBIG): the limit on the
// size of a file, whose signal is ignored meanwhile. SQLite's writes are failed before they meet
// that limit, which SQLite would say as a disk's failure, not as a full disk.
class RoomedDisk : public vnq::test::PassThroughVfs {
public:
    RoomedDisk()
        : PassThroughVfs("vnq-roomed-disk")
    {
    }
    sqlite3_int64 room = 0;

protected:
    class RoomedFile : public vnq::test::PassThroughFile {
    public:
        RoomedFile(sqlite3_file* real, sqlite3_int64 room)
            : PassThroughFile(real)
            , m_room(room)
        {
        }
        int write(const void* buffer, int amount, sqlite3_int64 offset) override
        {
            return offset + amount > m_room ? SQLITE_FULL : PassThroughFile::write(buffer, amount, offset);
        }

    private:
        sqlite3_int64 m_room;
    };

    int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
             std::unique_ptr<vnq::test::PassThroughFile>& file) override
    {
        const int rc = PassThroughVfs::open(name, real, flags, outFlags, file);
        if (rc == SQLITE_OK)
            file = std::make_unique<RoomedFile>(real, room);
        return rc;
    }
};

RoomedDisk roomedDisk;

// The disk full past room bytes a file, from construction to destruction.
class FullAt {
public:
    explicit FullAt(rlim_t room)
        : m_signal(::signal(SIGXFSZ, SIG_IGN))
    {
        roomedDisk.room = sqlite3_int64(room);
        roomedDisk.makeDefault();
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit full{room, m_before.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~FullAt()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_signal);
        roomedDisk.restoreDefault();
    }
    FullAt(const FullAt&) = delete;
    FullAt& operator=(const FullAt&) = delete;
    bool set() const { return m_set; }

private:
    sighandler_t m_signal;
    rlimit m_before{};
    bool m_set = false;
};

class StoreSet : public vnq::test::DbTest {
protected:
    void TearDown() override
    {
        fullDisk.restoreDefault();
        noSyncDisk.restoreDefault();
        readOnlyDisk.restoreDefault();
        roomedDisk.restoreDefault();
        DbTest::TearDown();
    }

    // The shipped stores schemas, for a copy that checks them as the store tool does.
    static vnq::StoreSchemas shipped(const QStringList& stores)
    {
        vnq::StoreSchemas schemas;
        for (const QString& store : stores)
            schemas.insert(store, vnq::test::shippedSchema(store));
        return schemas;
    }

    // The folder of the stores a repair copies from, /sim/factory, with a copy of the board's
    // store there that holds two stamps more.
    bool factoryWithNewStamps(const QString& store)
    {
        const QString copy = board.path(QStringLiteral("/sim/factory/")) + store;
        return board.makeDir(QStringLiteral("/sim/factory")) && vnq::test::copyUnsynced(dbFile(store), copy) && stamp(copy, 8, 2);
    }

    // Stamps of the user, count of them, written into the stamp store at file, unsynced.
    static bool stamp(const QString& file, int user, int count)
    {
        return vnq::test::executeOn(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                                         "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun) "
                                                         "SELECT %1, i, i, i, 1 FROM n")
                                              .arg(user)
                                              .arg(count)
                                              .toUtf8());
    }

    // Sets the header's write version of the store at file to 3: SQLite opens it read-only, and
    // reads it all the same.
    static bool laterWriteVersion(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.seek(18) && f.write("\x03", 1) == 1;
    }

    // What each store of the folder holds.
    static QStringList content(const QString& path, const QStringList& stores)
    {
        QStringList found;
        for (const QString& store : stores)
            found << store + QLatin1Char(':') << vnq::test::storeContent(path + QLatin1Char('/') + store);
        return found;
    }

    static QStringList names(const QString& path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

// The last store's commit fails on a full disk (its first write to the file) once the first is
// committed and the second made: the first is put back as it was (a database as its content, a
// file that is no database or one SQLite opens read-only byte for byte), the second, which was not there, is removed, and the
// last is left as SQLite rolls its write back. Each says nothing but the one store not written.
TEST_F(StoreSet, ACommitThatFailsPutsTheCommittedStoresBack)
{
    QByteArray readOnly = board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db"));
    ASSERT_GT(readOnly.size(), 18);
    readOnly[18] = 3;
    const struct {
        const char* what;
        QByteArray bytes;  // of the first store; empty: a database of its own
    } firsts[] = {
        {"a database", {}},
        {"bytes of no database", QByteArray("no database here\n").repeated(482)},
        {"a database cut to a few bytes", QByteArray("SQLit")},
        {"a database SQLite opens read-only", readOnly},
    };
    const QStringList stores{QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")};
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    for (const auto& first : firsts) {
        SCOPED_TRACE(first.what);
        ASSERT_TRUE(vnq::test::installShippedDatabases(board) && board.makeDir(QStringLiteral("/sim/factory")));
        for (const QString& store : stores) {
            QFile::remove(from + QLatin1Char('/') + store);
            ASSERT_TRUE(vnq::test::copyUnsynced(dbFile(store), from + QLatin1Char('/') + store));
        }
        // The copies differ from the stores they go over, one of which is not there.
        if (first.bytes.isEmpty()) {
            ASSERT_TRUE(raw(QStringLiteral("dakoku.db"), {QStringLiteral("INSERT INTO dakoku (user_id, insert_datetime, date, "
                                                                         "stamptime, kubun) VALUES (7, 1, 1, 1, 1)")}));
        } else {
            ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/dakoku.db"), first.bytes));
        }
        ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("UPDATE setting SET value = 42")}));
        ASSERT_TRUE(QFile::remove(dbFile(QStringLiteral("master.db"))));
        const QStringList namesBefore = names(to);
        const QStringList before = content(to, stores);

        fullDisk.full = QFile::encodeName(dbFile(QStringLiteral("setting.db")));
        fullDisk.makeDefault();
        const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, stores, {}, 1000);
        fullDisk.restoreDefault();

        EXPECT_TRUE(fullDisk.full.isEmpty()) << "the disk was never full";
        EXPECT_FALSE(copied.done);
        EXPECT_EQ(copied.said,
                  QStringList{dbFile(QStringLiteral("setting.db")) + QStringLiteral(" not written: database or disk is full")});
        EXPECT_EQ(names(to), namesBefore);
        EXPECT_EQ(content(to, stores), before);
        if (!first.bytes.isEmpty()) {
            EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), first.bytes);
        }

        // Without the fault the same copy is done.
        const vnq::StoreSetCopy again = vnq::copyStoreSet(from, to, stores, {}, 1000);
        EXPECT_TRUE(again.done) << again.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(content(to, stores), content(from, stores));
    }
}

// A store's commit stands once its journal is gone, though the sync of its folder after the
// journal's removal failed (SQLite's unix layer says SQLITE_IOERR_DIR_FSYNC, and SQLite calls the
// commit failed), and so does a store written anew once it took the target's place, though the
// folder's sync then failed: the copy goes on, the whole set ends new, and the one line says so,
// naming the store not synced. A restore (the fault at the board's setting.db), a backup (at the
// stick's dakoku.db, the first), a factory reset (at master.db), and a repair of a store SQLite
// opens read-only.
TEST_F(StoreSet, AStoreWhoseFolderFailsToSyncAfterItsCommitLeavesTheSetNewAndSaysSo)
{
    const QStringList stores{QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")};
    const QString onBoard = dbFile(QString()).chopped(1);
    const QString factory = board.path(QStringLiteral("/sim/factory"));
    const QString stick = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup"));
    enum class At { JournalRemoval, NewStoresPlace };
    const struct {
        const char* what;
        QString from;
        QString to;
        QString store;  // whose folder's sync fails
        At at;
        int error;
    } cases[] = {
        {"a restore", stick, onBoard, QStringLiteral("setting.db"), At::JournalRemoval, EIO},
        {"a restore, the disk full", stick, onBoard, QStringLiteral("setting.db"), At::JournalRemoval, ENOSPC},
        {"a backup", onBoard, stick, QStringLiteral("dakoku.db"), At::JournalRemoval, EIO},
        {"a factory reset", factory, onBoard, QStringLiteral("master.db"), At::JournalRemoval, ENOSPC},
        {"a repair", factory, onBoard, QStringLiteral("dakoku.db"), At::NewStoresPlace, EIO},
    };
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")) && board.makeDir(QStringLiteral("/sim/usb-stick/VnQo_backup")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vnq::test::installShippedDatabases(board));
        for (const QString& folder : {factory, stick}) {
            for (const QString& store : stores) {
                QFile::remove(folder + QLatin1Char('/') + store);
                ASSERT_TRUE(vnq::test::copyUnsynced(dbFile(store), folder + QLatin1Char('/') + store));
            }
        }
        // Each store read differs from the one it goes over.
        ASSERT_TRUE(stamp(c.from + QStringLiteral("/dakoku.db"), 8, 3));
        ASSERT_TRUE(vnq::test::executeOn(c.from + QStringLiteral("/master.db"), "DELETE FROM master"));
        ASSERT_TRUE(vnq::test::executeOn(c.from + QStringLiteral("/setting.db"), "UPDATE setting SET value = 60"));
        if (c.at == At::NewStoresPlace) {
            ASSERT_TRUE(laterWriteVersion(c.to + QLatin1Char('/') + c.store));
        }
        const QString faulted = c.to + QLatin1Char('/') + c.store;

        vnq::StoreSetCopy copied;
        {
            vnq::test::FolderSyncFault journal(c.at == At::JournalRemoval ? QFile::encodeName(faulted + QStringLiteral("-journal")) : "-",
                                               c.error);
            vnq::test::RefusingFileCalls calls;
            calls.folderSyncError = c.at == At::NewStoresPlace ? c.error : 0;
            copied = vnq::copyStoreSet(c.from, c.to, stores, shipped(stores), 1000);
            EXPECT_TRUE(c.at == At::JournalRemoval ? journal.failed() == 1 : calls.folderSyncError == 0)
                << "the folder's sync did not fail";
        }

        EXPECT_TRUE(copied.done);
        EXPECT_EQ(copied.said, QStringList{faulted + QStringLiteral(" written, but its folder not synced: ")
                                           + QString::fromLocal8Bit(strerror(c.error))});
        EXPECT_EQ(content(c.to, stores), content(c.from, stores));
        EXPECT_EQ(QDir(c.to).entryList(QDir::Files | QDir::Hidden | QDir::System), stores);
    }
}

// On a file system that refuses rename's flags the copy keeps its promises by other steps: the
// Linux NFS client takes none; exFAT, and vfat before Linux 6.0, take no RENAME_EXCHANGE and have
// no hard links. A store made where none stood (the first backup onto an empty stick) replaces
// nothing that stands at its name: where no flag is taken, it is placed by a link. A store SQLite
// opens read-only (a stick's, or the board's dakoku.db, master.db or setting.db, its header's
// byte 18 at 3) is written anew and takes its place in two renames. Where the file system takes
// neither a flag nor a link, a store made where none stood is refused in one line that names the
// file system and what it refused, and nothing is left of it; the stores replaced are replaced.
TEST_F(StoreSet, ACopyKeepsItsPromisesWhereTheFileSystemRefusesRenamesFlags)
{
    const QStringList stores{QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")};
    const QString onBoard = dbFile(QString()).chopped(1);
    const QString stick = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup"));
    const QString factory = board.path(QStringLiteral("/sim/factory"));
    const struct {
        const char* what;
        unsigned flagsRefused;
        bool linksRefused;
    } fileSystems[] = {
        {"NFS", RENAME_NOREPLACE | RENAME_EXCHANGE, false},
        {"exFAT", RENAME_EXCHANGE, true},
        {"a file system of neither", RENAME_NOREPLACE | RENAME_EXCHANGE, true},
    };
    const struct {
        const char* what;
        QString from;
        QString to;
        QString readOnly;  // the store written over whose header's byte 18 is 3; empty: none stands there
    } copies[] = {
        {"the first backup onto an empty stick", onBoard, stick, {}},
        {"a backup over a stick's dakoku.db SQLite opens read-only", onBoard, stick, QStringLiteral("dakoku.db")},
        {"a restore over a dakoku.db SQLite opens read-only", stick, onBoard, QStringLiteral("dakoku.db")},
        {"a factory reset over a master.db SQLite opens read-only", factory, onBoard, QStringLiteral("master.db")},
        {"a restore over a setting.db SQLite opens read-only", stick, onBoard, QStringLiteral("setting.db")},
    };
    for (const auto& fileSystem : fileSystems) {
        for (const auto& c : copies) {
            SCOPED_TRACE(std::string(fileSystem.what) + ": " + c.what);
            ASSERT_TRUE(vnq::test::installShippedDatabases(board));
            for (const QString& folder : {stick, factory}) {
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder));
                for (const QString& store : stores)
                    ASSERT_TRUE(c.readOnly.isEmpty() || vnq::test::copyUnsynced(dbFile(store), folder + QLatin1Char('/') + store));
            }
            ASSERT_TRUE(stamp(c.from + QStringLiteral("/dakoku.db"), 8, 3));
            ASSERT_TRUE(vnq::test::executeOn(c.from + QStringLiteral("/setting.db"), "UPDATE setting SET value = 60"));
            if (!c.readOnly.isEmpty()) {
                ASSERT_TRUE(laterWriteVersion(c.to + QLatin1Char('/') + c.readOnly));
            }
            const bool refused = c.readOnly.isEmpty() && fileSystem.linksRefused && (fileSystem.flagsRefused & RENAME_NOREPLACE);

            vnq::StoreSetCopy copied;
            {
                vnq::test::RefusingFileCalls calls;
                calls.renameFlagsRefused = fileSystem.flagsRefused;
                calls.linksRefused = fileSystem.linksRefused;
                copied = vnq::copyStoreSet(c.from, c.to, stores, shipped(stores), 1000);
            }

            if (refused) {
                EXPECT_FALSE(copied.done);
                EXPECT_EQ(copied.said, QStringList{c.to + QStringLiteral("/dakoku.db not written: its file system, ")
                                                   + vnq::fileSystemName(c.to + QStringLiteral("/dakoku.db"))
                                                   + QStringLiteral(", takes no rename that replaces nothing "
                                                                    "(RENAME_NOREPLACE), nor a link")});
                EXPECT_EQ(names(c.to), QStringList());
                continue;
            }
            EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(content(c.to, stores), content(c.from, stores));
            EXPECT_EQ(QDir(c.to).entryList(QDir::Files | QDir::Hidden | QDir::System), stores);
        }
    }
}

// A store written anew keeps the owner, group and mode of the file it replaces, as a store written
// in place keeps them: a restore run by root over a store SQLite opens read-only (its header's
// byte 18 at 3) owned by the board's user leaves it the board's user's, and one of mode 0444
// stays 0444. Where the owner cannot be given (by a process that is not root) the copy is
// refused, said, and the store is as it was, with nothing left beside it.
TEST_F(StoreSet, AStoreWrittenAnewKeepsTheOwnerAndModeOfTheOneItReplaces)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    const QString target = dbFile(dakoku);
    // Another user's where the test may give a file another owner.
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 1234 : ::geteuid();
    const gid_t group = root ? 1235 : ::getegid();
    const struct {
        const char* what;
        mode_t mode;
        int ownerError;  // of the new file's owner given
        bool done;
    } cases[] = {
        {"the board's user's", 0644, 0, true},
        {"of mode 0444", 0444, 0, true},
        {"of mode 0640", 0640, 0, true},
        {"another user's, its owner not given", 0644, EPERM, false},
    };
    ASSERT_TRUE(factoryWithNewStamps(dakoku));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.done && !root) {
            continue;  // the new file is this user's already
        }
        ASSERT_TRUE(vnq::test::installShippedDatabases(board) && laterWriteVersion(target));
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), user, group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        const QByteArray before = board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db"));

        vnq::StoreSetCopy copied;
        {
            vnq::test::RefusingFileCalls calls;
            calls.ownerError = c.ownerError;
            copied = vnq::copyStoreSet(from, to, {dakoku}, shipped({dakoku}), 1000);
        }

        struct stat info;
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_gid, group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(names(to).filter(dakoku), QStringList{dakoku});
        if (c.done) {
            EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(content(to, {dakoku}), content(from, {dakoku}));
        } else {
            EXPECT_FALSE(copied.done);
            EXPECT_EQ(copied.said, QStringList{target + QStringLiteral(" not written: its new file cannot take its owner: ")
                                               + QString::fromLocal8Bit(strerror(c.ownerError))});
            EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), before);
        }
    }
}

// A store made by the build from db/*.sql has the schema and the header's settings the copy
// wants, whole. Each disguise of one is named where it differs: be it a table, a column, an index,
// a view or a trigger, SQL that SQLite reads otherwise than the shipped SQL, a name that only case
// folding beyond ASCII takes for a shipped one, or a setting of its header.
TEST_F(StoreSet, AStoreHasTheShippedSchemaWholeOrIsNamedWhereItDiffers)
{
    for (const QString& store : {QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")}) {
        SCOPED_TRACE(store.toStdString());
        const std::optional<vnq::SqliteStore> made = vnq::sqliteStore(dbFile(store));
        ASSERT_TRUE(made);
        vnq::SqliteConnection connection(*made, vnq::LockWait::forStep(1000));
        EXPECT_EQ(vnq::storeMismatch(connection, vnq::test::shippedSchema(store)), QString());
    }
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/disguised")));
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        SCOPED_TRACE(disguise.what);
        const QString file = board.path(QStringLiteral("/sim/disguised/") + disguise.store);
        QFile::remove(file);
        ASSERT_TRUE(disguise.inPlace || vnq::test::copyUnsynced(dbFile(disguise.store), file));
        ASSERT_TRUE(vnq::test::disguiseStore(file, disguise));
        const std::optional<vnq::SqliteStore> made = vnq::sqliteStore(file);
        ASSERT_TRUE(made);
        vnq::SqliteConnection copy = vnq::SqliteConnection::toRead(*made, vnq::LockWait::forStep(1000));
        EXPECT_EQ(vnq::storeMismatch(copy, vnq::test::shippedSchema(disguise.store)), disguise.mismatch);
    }
}

// A store written over ends as the one copied, the shipped one here, whatever it was before: a
// store in WAL mode (as a copy before the check of the header's settings could leave one) is set
// back to the rollback journal, with nothing left beside it, as is one disguised otherwise.
TEST_F(StoreSet, AStoreWrittenOverEndsAsTheOneCopiedWhateverItWas)
{
    const QString from = dbFile(QString()).chopped(1);
    const QString to = board.path(QStringLiteral("/sim/written"));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/written")));
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        SCOPED_TRACE(disguise.what);
        const QString file = to + QLatin1Char('/') + disguise.store;
        QFile::remove(file);
        ASSERT_TRUE(disguise.inPlace || vnq::test::copyUnsynced(dbFile(disguise.store), file));
        ASSERT_TRUE(vnq::test::disguiseStore(file, disguise));
        const QString schema = vnq::test::shippedSchema(disguise.store);
        const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, {disguise.store}, {{disguise.store, schema}}, 1000);
        EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(names(to).filter(disguise.store), QStringList{disguise.store});
        const std::optional<vnq::SqliteStore> written = vnq::sqliteStore(file);
        ASSERT_TRUE(written);
        vnq::SqliteConnection connection(*written, vnq::LockWait::forStep(1000));
        EXPECT_EQ(vnq::storeMismatch(connection, schema), QString());
        EXPECT_EQ(vnq::test::storeContent(file), vnq::test::storeContent(dbFile(disguise.store)));
    }
}

// A source is copied by what SQLite makes of its copy, the bytes written, never by its file: one
// SQLite may not write (its mode 0444, its folder not writable, a write-protected stick, which
// root meets too) is copied all the same. One whose header SQLite opens read-only (a write version
// later than it writes) would be one on the target too: it is refused, named, even where the copy
// checks it as a database only (no schema given for its name), and the target is as it was.
TEST_F(StoreSet, ASourceIsCopiedByItsContentNotByItsFilesMode)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    const QString source = from + QLatin1Char('/') + dakoku;
    enum class ReadOnly { FileMode, FolderMode, Stick, Header };
    const QString refused = dbFile(dakoku) + QStringLiteral(" not written: ") + source + QStringLiteral(": ");
    const struct {
        const char* what;
        QList<ReadOnly> ways;
        bool schemas;  // the shipped one given for its name
        QString said;  // empty: copied
    } cases[] = {
        {"its file's mode 0444", {ReadOnly::FileMode}, true, {}},
        {"its folder not writable", {ReadOnly::FolderMode}, true, {}},
        {"on a write-protected stick", {ReadOnly::Stick}, true, {}},
        {"its file's mode 0444, its folder not writable, on a write-protected stick",
         {ReadOnly::FileMode, ReadOnly::FolderMode, ReadOnly::Stick}, false, {}},
        {"its header's write version 3", {ReadOnly::Header}, false, refused + QStringLiteral("SQLite opens it read-only")},
        {"its header's write version 3, on a write-protected stick", {ReadOnly::Header, ReadOnly::Stick}, false,
         refused + QStringLiteral("SQLite opens it read-only")},
        {"its header's write version 3, checked as the shipped store", {ReadOnly::Header}, true,
         refused + QStringLiteral("no dakoku.db of the terminal's stands there (its write version is 3, not 1)")},
    };
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(source);
        ASSERT_TRUE(vnq::test::copyUnsynced(vnq::test::shippedDatabase(dakoku), source) && stamp(source, 7, 3));
        ASSERT_TRUE(raw(dakoku, {QStringLiteral("DELETE FROM dakoku")}));
        if (c.ways.contains(ReadOnly::Header)) {
            ASSERT_TRUE(laterWriteVersion(source));
        }
        if (c.ways.contains(ReadOnly::FileMode)) {
            ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        if (c.ways.contains(ReadOnly::FolderMode)) {
            ASSERT_TRUE(QFile::setPermissions(from, QFile::ReadOwner | QFile::ExeOwner));
        }
        readOnlyDisk.folder = QFile::encodeName(from) + '/';
        if (c.ways.contains(ReadOnly::Stick))
            readOnlyDisk.makeDefault();
        const QByteArray before = board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db"));
        const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, {dakoku}, c.schemas ? shipped({dakoku}) : vnq::StoreSchemas(), 1000);
        readOnlyDisk.restoreDefault();
        QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(content(to, {dakoku}), content(from, {dakoku}));
            EXPECT_EQ(value(dakoku, QStringLiteral("SELECT count(*) FROM dakoku WHERE user_id = 7")), QStringLiteral("3"));
        } else {
            EXPECT_FALSE(copied.done);
            EXPECT_EQ(copied.said, QStringList{c.said});
            EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), before);
        }
    }
}

// A store of the terminal's that SQLite opens read-only, whose stamps still read, is repaired by a
// copy where the disk fills midway through a write: the new store's own, or a later store's once
// the new store took its place. The old store stays whole on disk meanwhile: it still reads its
// stamps, byte for byte as it was, the set is as it was, with nothing left beside the stores, and
// what is said names the store and the full disk. With room, the same copy is done.
TEST_F(StoreSet, AFullDiskLeavesTheStoreACopyRepairsAsItWas)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString setting = QStringLiteral("setting.db");
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    // Each file may reach 128 KiB: the shipped setting.db, 64 KiB, is written in place within it.
    constexpr rlim_t room = 128 * 1024;
    const struct {
        const char* what;
        QStringList stores;  // in the copy's order
        int newStamps;       // in the new dakoku.db
        int newInfoRows;     // more in the new setting.db
        QString full;        // the store whose write meets the full disk
    } cases[] = {
        {"the new store's write", {setting, dakoku}, 6000, 0, dakoku},
        {"a later store's write", {dakoku, setting}, 10, 3000, setting},
    };
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vnq::test::installShippedDatabases(board));
        for (const QString& store : {dakoku, setting}) {
            QFile::remove(from + QLatin1Char('/') + store);
            ASSERT_TRUE(vnq::test::copyUnsynced(dbFile(store), from + QLatin1Char('/') + store));
        }
        ASSERT_TRUE(stamp(from + QLatin1Char('/') + dakoku, 8, c.newStamps));
        ASSERT_TRUE(vnq::test::executeOn(from + QLatin1Char('/') + setting,
                                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                                        "INSERT INTO info (unique_key) SELECT hex(randomblob(50)) FROM n")
                                             .arg(c.newInfoRows)
                                             .toUtf8()));
        // The old stamps fill more than the room a file has.
        ASSERT_TRUE(stamp(dbFile(dakoku), 5, 6000) && laterWriteVersion(dbFile(dakoku)));
        ASSERT_GT(QFileInfo(dbFile(dakoku)).size(), qint64(room));
        ASSERT_TRUE(raw(setting, {QStringLiteral("UPDATE setting SET value = 42")}));
        const QByteArray before = board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db"));
        const QStringList namesBefore = names(to);
        const QStringList settingBefore = content(to, {setting});

        vnq::StoreSetCopy copied;
        {
            const FullAt full(room);
            ASSERT_TRUE(full.set());
            copied = vnq::copyStoreSet(from, to, c.stores, shipped(c.stores), 1000);
        }

        EXPECT_FALSE(copied.done);
        EXPECT_EQ(copied.said, QStringList{to + QLatin1Char('/') + c.full + QStringLiteral(" not written: database or disk is full")});
        EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), before);
        EXPECT_EQ(value(dakoku, QStringLiteral("SELECT count(*) FROM dakoku WHERE user_id = 5")), QStringLiteral("6000"));
        EXPECT_EQ(names(to), namesBefore);
        EXPECT_EQ(content(to, {setting}), settingBefore);

        const vnq::StoreSetCopy again = vnq::copyStoreSet(from, to, c.stores, shipped(c.stores), 1000);
        EXPECT_TRUE(again.done) << again.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(content(to, c.stores), content(from, c.stores));
    }
}

// A store SQLite opens read-only is written anew while a reader holds it open in WAL mode, its
// log and the log's index beside it (the reader keeps them: the copy's own look at the store
// cannot end the log). The new store takes its place without them, so that it does not meet the
// log of the old one: it holds the copy whole, with nothing beside it. The reader goes on with
// the old store, whole.
TEST_F(StoreSet, AStoreWrittenAnewMeetsNoLogOfTheOldOne)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    ASSERT_TRUE(factoryWithNewStamps(dakoku));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dbFile(dakoku)).constData(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(reader, sqlite3_close);
    // A stamp that fits the pages there: the log holds them, never the header's page.
    ASSERT_EQ(sqlite3_exec(reader, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                   "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun) VALUES (6, 1, 1, 1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(laterWriteVersion(dbFile(dakoku)));
    ASSERT_TRUE(QFile::exists(dbFile(dakoku) + QStringLiteral("-wal")) && QFile::exists(dbFile(dakoku) + QStringLiteral("-shm")));

    const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, {dakoku}, shipped({dakoku}), 1000);

    EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(names(to).filter(dakoku), QStringList{dakoku});
    EXPECT_EQ(content(to, {dakoku}), content(from, {dakoku}));
    sqlite3_stmt* stamps = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM dakoku WHERE user_id = 6", -1, &stamps, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stamps), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stamps, 0), 1) << "the reader lost the old store";
    sqlite3_finalize(stamps);
}

// A store made where none stands meets no journal left at its name by one removed: a hot journal
// of another store's pages, which SQLite would play into the new one at its next open. The new
// store holds the copy whole, with nothing beside it.
TEST_F(StoreSet, AStoreMadeWhereNoneWasMeetsNoJournalLeftAtItsName)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    ASSERT_TRUE(factoryWithNewStamps(dakoku));
    ASSERT_TRUE(stamp(dbFile(dakoku), 5, 500));
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/dakoku.db-journal"),
                                vnq::test::journalRestoring(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")))));
    ASSERT_TRUE(QFile::remove(dbFile(dakoku)));

    const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, {dakoku}, shipped({dakoku}), 1000);

    EXPECT_TRUE(copied.done) << copied.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(names(to).filter(dakoku), QStringList{dakoku});
    EXPECT_EQ(content(to, {dakoku}), content(from, {dakoku}));
}

// A store of the set that another connection holds locked (at either end) is waited for once, up
// to the copy's wait on the clock, and that wait is all the copy's, however many statements and
// connections it takes: a holder that lets go within it lets the copy be done, one that lets go
// later (though sooner than a second wait would end) finds the copy refused, the set as it was.
TEST_F(StoreSet, ALockedStoreIsWaitedForOnceForTheWholeCopy)
{
    const QStringList stores{QStringLiteral("dakoku.db"), QStringLiteral("setting.db")};
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
    for (const QString& store : stores)
        ASSERT_TRUE(vnq::test::copyUnsynced(dbFile(store), from + QLatin1Char('/') + store));
    ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("UPDATE setting SET value = 42")}));
    constexpr int waitMs = 10000;
    const struct {
        const char* what;
        bool atTarget;
        int letGoMs;  // after the copy began
        bool done;
    } cases[] = {
        {"a store read, let go within the wait", false, waitMs / 2, true},
        {"a store read, let go after the wait", false, waitMs * 3 / 2, false},
        {"a store written, let go within the wait", true, waitMs / 2, true},
        {"a store written, let go after the wait", true, waitMs * 3 / 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("UPDATE setting SET value = 42")}));
        const QStringList before = content(to, stores);
        vnq::test::FakeClock clock;
        vnq::test::HeldLock lock((c.atTarget ? to : from) + QStringLiteral("/setting.db"));
        ASSERT_TRUE(lock.held());
        const qint64 start = clock.monotonicMs();
        clock.onSleep = [&](qint64) {
            if (clock.monotonicMs() - start >= c.letGoMs)
                lock.release();
        };
        const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, stores, {}, waitMs);
        clock.onSleep = nullptr;
        lock.release();
        EXPECT_EQ(copied.done, c.done) << copied.said.join(QLatin1Char('\n')).toStdString();
        if (c.done) {
            EXPECT_EQ(content(to, stores), content(from, stores));
            continue;
        }
        EXPECT_EQ(clock.monotonicMs() - start, waitMs) << "not one wait as long as the copy's";
        EXPECT_EQ(copied.said, QStringList{to + QStringLiteral("/setting.db not written: ")
                                           + (c.atTarget ? QString() : from + QStringLiteral("/setting.db: "))
                                           + QStringLiteral("database is locked")});
        EXPECT_EQ(content(to, stores), before);
    }
}

// A writer commits in a loop to the stamp store (vnq::test::PairWriter) while the set is copied
// to the stick's folder and back, round after round: every copy, and every store written back,
// holds a committed state, whole, and the writer's commits only wait for the copies. On a disk
// that syncs nothing: what a sync makes durable is no part of what is looked at here, and on a
// busy disk the copies' syncs took most of the test's time.
TEST_F(StoreSet, CopiesBesideAWriterHoldCommittedStates)
{
    noSyncDisk.makeDefault();
    const QStringList stores{QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")};
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/usb-stick/VnQo_backup")));
    const QString stick = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup"));
    const QString to = dbFile(QString()).chopped(1);
    vnq::test::PairWriter writer(dbFile(QStringLiteral("dakoku.db")));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const vnq::StoreSetCopy backedUp = vnq::copyStoreSet(to, stick, stores, {}, 20000);
        ASSERT_TRUE(backedUp.done) << backedUp.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vnq::test::holdsWholePairs(stick + QStringLiteral("/dakoku.db")));
        const vnq::StoreSetCopy restored = vnq::copyStoreSet(stick, to, stores, {}, 20000);
        ASSERT_TRUE(restored.done) << restored.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vnq::test::holdsWholePairs(dbFile(QStringLiteral("dakoku.db"))));
    }
    writer.stop();
    EXPECT_GT(writer.commits(), 0);
    EXPECT_EQ(writer.failures(), 0);
}

}  // namespace store_set_test
