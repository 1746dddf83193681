// A set of stores copied through SQLite (storeset.h), all of them or none, where that is hardest:
// a store whose commit fails after the others of the set were committed.
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "filecopy.h"
#include "passthroughvfs.h"
#include "qtprinting.h"
#include "storedisguises.h"
#include "storefiles.h"
#include "sqliteconnection.h"
#include "storeset.h"

#include <QDir>
#include <QFile>

#include <memory>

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

// Each outlives every file opened through it.
FullDisk fullDisk;
NoSyncDisk noSyncDisk;

class StoreSet : public vnq::test::DbTest {
protected:
    void TearDown() override
    {
        fullDisk.restoreDefault();
        noSyncDisk.restoreDefault();
        DbTest::TearDown();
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
// file that is no database byte for byte), the second, which was not there, is removed, and the
// last is left as SQLite rolls its write back. Each says nothing but the one store not written.
TEST_F(StoreSet, ACommitThatFailsPutsTheCommittedStoresBack)
{
    const struct {
        const char* what;
        QByteArray bytes;  // of the first store; empty: a database of its own
    } firsts[] = {
        {"a database", {}},
        {"bytes of no database", QByteArray("no database here\n").repeated(482)},
        {"a database cut to a few bytes", QByteArray("SQLit")},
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

// A store SQLite opens read-only is not copied, whatever the reason, even where the copy checks it
// as a database only (no schema given for its name): one whose header says a later format than
// SQLite writes would be one on the target too. The copy is refused, named, and the target is as
// it was.
TEST_F(StoreSet, AStoreSqliteOpensReadOnlyIsNotCopied)
{
    const QString from = board.path(QStringLiteral("/sim/factory"));
    const QString to = dbFile(QString()).chopped(1);
    const QString source = from + QStringLiteral("/dakoku.db");
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")) && vnq::test::copyUnsynced(dbFile(QStringLiteral("dakoku.db")), source));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(18) && file.write("\x03", 1) == 1);
    }
    const QByteArray before = board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db"));
    const vnq::StoreSetCopy copied = vnq::copyStoreSet(from, to, {QStringLiteral("dakoku.db")}, {}, 1000);
    EXPECT_FALSE(copied.done);
    EXPECT_EQ(copied.said, QStringList{dbFile(QStringLiteral("dakoku.db")) + QStringLiteral(" not written: ") + source
                                       + QStringLiteral(": SQLite opens it read-only")});
    EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/dakoku.db")), before);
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
