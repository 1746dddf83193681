#include "db.h"
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "foldersyncfault.h"
#include "heartbeat.h"
#include "messagecapture.h"
#include "recordingrunner.h"
#include "storefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vnq::test::DbTest;

class DbCore : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/core.db"), {}));
        ASSERT_TRUE(raw(QStringLiteral("core.db"),
                        {QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, v INTEGER)"),
                         QStringLiteral("INSERT INTO t VALUES (1, 'one', 10), (2, 'two', 20)")}));
    }
    DB* db() { return DB::getInstance(); }
    const QString core = QStringLiteral("../DB/core.db");
};

struct FailureCase {
    const char* name;
    const char* path;
    const char* sql;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DbCoreFailures : public DbCore, public ::testing::WithParamInterface<FailureCase> {};

// Every operation reports the failure as false and leaves what the caller holds as it was.
TEST_P(DbCoreFailures, ReturnFalseAndLeaveTheCallersValues)
{
    const FailureCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    const QString sql = QString::fromUtf8(c.sql);

    QVariantList row{QStringLiteral("keep")};
    EXPECT_FALSE(db()->execQueryBase(path, sql, &row));
    EXPECT_EQ(row, QVariantList{QStringLiteral("keep")});

    int a = 7, b = 8, c3 = 9;
    EXPECT_FALSE(db()->execQuery(path, sql, &a, &b, &c3));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c3, 9);

    QString t1 = QStringLiteral("k1"), t2 = QStringLiteral("k2"), t3, t4 = QStringLiteral("k4");
    EXPECT_FALSE(db()->execQuery(path, sql, &t1, &t2, &t3, &t4));
    EXPECT_EQ(t1, QStringLiteral("k1"));
    EXPECT_EQ(t4, QStringLiteral("k4"));

    QList<QStringList> rows{{QStringLiteral("old")}};
    EXPECT_FALSE(db()->selectQueryBase(path, sql, &rows));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("old")}}));

    EXPECT_FALSE(selfcheckpass.load());
    EXPECT_FALSE(QFileInfo::exists(board.path(QStringLiteral("/VnQo/app/DB/missing.db"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbCoreFailures,
    ::testing::Values(FailureCase{"MissingFile", "../DB/missing.db", "SELECT 1"},
                      FailureCase{"BadStatement", "../DB/core.db", "SELEC id FROM t"},
                      FailureCase{"UnknownTable", "../DB/core.db", "SELECT id FROM nowhere"},
                      FailureCase{"SelectWithNoRow", "../DB/core.db", "SELECT id, name FROM t WHERE id = 99"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DbCore, FailedStatementsAndOpensAreLogged)
{
    vnq::test::MessageCapture capture;
    EXPECT_FALSE(db()->execQueryBase(core, QStringLiteral("SELEC 1"), nullptr));
    ASSERT_EQ(capture.matching(QStringLiteral("<DBG>")).size(), 2);
    EXPECT_TRUE(capture.messages().at(1).contains(QStringLiteral("\"SELEC 1\"")));

    capture.clear();
    QList<QStringList> rows;
    EXPECT_FALSE(db()->selectQueryBase(QStringLiteral("../DB/missing.db"), QStringLiteral("SELECT 1"), &rows));
    EXPECT_EQ(capture.matching(QStringLiteral("DB: open NG")).size(), 1);

    capture.clear();
    EXPECT_FALSE(db()->selectQueryBase(core, QStringLiteral("UPDATE t SET v = 11 WHERE id = 1"), &rows));
    EXPECT_EQ(capture.matching(QStringLiteral("DB: not select")).size(), 1);
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT v FROM t WHERE id = 1")), QStringLiteral("11"))
        << "the statement still ran";
}

// The content of a regular file (through a link too); a FIFO there, which would wait for a
// writer, is not read.
QByteArray contentOf(const QString& file)
{
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return "<no file>";
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The names in the folder, one a line.
std::string entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).join(QLatin1Char('\n')).toStdString();
}

// A store is opened only where a regular file of one name stands at its path, every folder
// between the board root and it is a folder of the root's own, and each file SQLite opens beside
// it (the rollback journal, the write-ahead log and its shared memory) is such a file or not
// there. A link (to a store of the root, to one outside it, or leading nowhere), a hard link to a
// file outside, a FIFO or a folder at any of them, a link or a file on the way, or a journal naming a super-journal (a file SQLite would
// open and delete, anywhere) fails every operation as a missing file does: nothing is read or
// written through it, waited on, nor made in its place. The refusal is logged once, naming what
// stands where, however often the store is asked for.
TEST_F(DbCore, AStoreIsOpenedOnlyWhereARegularFileStands)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideStore = outside.filePath(QStringLiteral("core.db"));
    ASSERT_TRUE(QFile::copy(dbFile(QStringLiteral("core.db")), outsideStore));
    const QString superJournal = outside.filePath(QStringLiteral("super-journal"));
    ASSERT_TRUE(QFile::copy(outsideStore, superJournal));
    const QByteArray inside = contentOf(dbFile(QStringLiteral("core.db")));
    enum class Put {
        LinkInside,
        LinkOutside,
        DanglingLink,
        HardLinkOutside,
        Fifo,
        Folder,
        LinkToFolderOutside,
        File,
        JournalNamingSuper
    };
    const QString link = QStringLiteral("a link stands there"), fifo = QStringLiteral("a FIFO stands there"),
                  folder = QStringLiteral("a folder stands there"), hardLink = QStringLiteral("a hard-linked file stands there");
    const struct {
        QString store;  // the store's file, under /VnQo/app/DB
        QString at;     // what is put there, under /VnQo/app/DB
        Put put;
        QString reason;
    } cases[] = {
        {QStringLiteral("linked-inside.db"), QStringLiteral("linked-inside.db"), Put::LinkInside, link},
        {QStringLiteral("linked-outside.db"), QStringLiteral("linked-outside.db"), Put::LinkOutside, link},
        {QStringLiteral("linked-nowhere.db"), QStringLiteral("linked-nowhere.db"), Put::DanglingLink, link},
        {QStringLiteral("hard-linked.db"), QStringLiteral("hard-linked.db"), Put::HardLinkOutside, hardLink},
        {QStringLiteral("journal-hard-linked.db"), QStringLiteral("journal-hard-linked.db-journal"), Put::HardLinkOutside, hardLink},
        {QStringLiteral("wal-hard-linked.db"), QStringLiteral("wal-hard-linked.db-wal"), Put::HardLinkOutside, hardLink},
        {QStringLiteral("shm-hard-linked.db"), QStringLiteral("shm-hard-linked.db-shm"), Put::HardLinkOutside, hardLink},
        {QStringLiteral("fifo.db"), QStringLiteral("fifo.db"), Put::Fifo, fifo},
        {QStringLiteral("folder.db"), QStringLiteral("folder.db"), Put::Folder, folder},
        {QStringLiteral("journal-link.db"), QStringLiteral("journal-link.db-journal"), Put::LinkOutside, link},
        {QStringLiteral("journal-fifo.db"), QStringLiteral("journal-fifo.db-journal"), Put::Fifo, fifo},
        {QStringLiteral("journal-folder.db"), QStringLiteral("journal-folder.db-journal"), Put::Folder, folder},
        {QStringLiteral("wal-link.db"), QStringLiteral("wal-link.db-wal"), Put::LinkOutside, link},
        {QStringLiteral("wal-fifo.db"), QStringLiteral("wal-fifo.db-wal"), Put::Fifo, fifo},
        {QStringLiteral("wal-folder.db"), QStringLiteral("wal-folder.db-wal"), Put::Folder, folder},
        {QStringLiteral("shm-link.db"), QStringLiteral("shm-link.db-shm"), Put::LinkOutside, link},
        {QStringLiteral("shm-fifo.db"), QStringLiteral("shm-fifo.db-shm"), Put::Fifo, fifo},
        {QStringLiteral("shm-folder.db"), QStringLiteral("shm-folder.db-shm"), Put::Folder, folder},
        {QStringLiteral("super.db"), QStringLiteral("super.db-journal"), Put::JournalNamingSuper,
         QStringLiteral("names a super-journal, ") + superJournal},
        {QStringLiteral("linked/core.db"), QStringLiteral("linked"), Put::LinkToFolderOutside, link},
        {QStringLiteral("file/core.db"), QStringLiteral("file"), Put::File, QStringLiteral("no folder stands there")},
    };
    const QString storeFolder = dbFile(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toStdString());
        const QString storeFile = dbFile(c.store);
        const QString at = dbFile(c.at);
        // Beside a store of its own (a copy of core.db), what stands beside it or on its way.
        if (c.at != c.store && !c.store.startsWith(c.at + QLatin1Char('/'))) {
            ASSERT_TRUE(QFile::copy(dbFile(QStringLiteral("core.db")), storeFile));
        }
        switch (c.put) {
        case Put::LinkInside:
            ASSERT_TRUE(QFile::link(dbFile(QStringLiteral("core.db")), at));
            break;
        case Put::LinkOutside:
            ASSERT_TRUE(QFile::link(outsideStore, at));
            break;
        case Put::DanglingLink:
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("none.db")), at));
            break;
        case Put::HardLinkOutside:
            ASSERT_EQ(::link(QFile::encodeName(outsideStore).constData(), QFile::encodeName(at).constData()), 0);
            break;
        case Put::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(at).constData(), 0644), 0);
            break;
        case Put::Folder:
            ASSERT_TRUE(QDir().mkdir(at));
            break;
        case Put::LinkToFolderOutside:
            ASSERT_TRUE(QFile::link(outside.path(), at));
            break;
        case Put::File:
            ASSERT_TRUE(QFile::copy(dbFile(QStringLiteral("core.db")), at));
            break;
        case Put::JournalNamingSuper: {
            QFile journal(at);
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
            const quint32 pages = quint32(QFileInfo(storeFile).size() / 4096);
            ASSERT_TRUE(journal.write(vnq::test::journalNaming(QFile::encodeName(superJournal), pages)) > 0);
            break;
        }
        }
        const std::string besideBefore = entriesOf(storeFolder);
        const std::string outsideBefore = entriesOf(outside.path());
        const QByteArray journalBefore = contentOf(storeFile + QStringLiteral("-journal"));
        const QString store = QStringLiteral("../DB/") + c.store;
        vnq::test::MessageCapture capture;
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(db()->execQueryBase(store, QStringLiteral("UPDATE t SET v = 0"), nullptr));
            EXPECT_FALSE(db()->execTransaction(store, {{QStringLiteral("UPDATE t SET v = 0"), {}}}));
            QList<QStringList> rows;
            EXPECT_FALSE(db()->readRows(store, QStringLiteral("SELECT id FROM t"), &rows));
            EXPECT_TRUE(rows.isEmpty());
        }
        const QString refusal = storeFile + QStringLiteral(" not opened: ") + (at == storeFile ? QString() : at + QStringLiteral(": ")) + c.reason;
        EXPECT_EQ(capture.matching(refusal).size(), 1) << refusal.toStdString() << "\n"
                                                       << capture.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(contentOf(dbFile(QStringLiteral("core.db"))) == inside) << "the store the link leads to was written";
        EXPECT_TRUE(contentOf(outsideStore) == inside) << "the store outside was written";
        EXPECT_TRUE(contentOf(superJournal) == inside) << "the super-journal was opened";
        if (QFileInfo(storeFile).isFile()) {
            EXPECT_TRUE(contentOf(storeFile) == inside) << "the store was written";
        }
        EXPECT_EQ(entriesOf(storeFolder), besideBefore) << "a file beside the store was made or removed";
        EXPECT_EQ(entriesOf(outside.path()), outsideBefore) << "a file outside was made or removed";
        EXPECT_TRUE(contentOf(storeFile + QStringLiteral("-journal")) == journalBefore) << "the journal was changed";
    }
}

// A session that meets its store locked by another connection (a ./vq set, a restore) waits for
// it once, up to 5 s on the clock: a holder that lets go within the wait lets the statement run;
// one that lets go later (though sooner than a second wait would end) fails the statement, which
// then never runs, nor without the session's own settings (its commits synced with their folder).
TEST_F(DbCore, ALockedStoreIsWaitedForOnceThenTheStatementFails)
{
    for (const int letGoMs : {2500, 7500}) {
        SCOPED_TRACE(letGoMs);
        ASSERT_TRUE(raw(QStringLiteral("core.db"), {QStringLiteral("UPDATE t SET v = 10 WHERE id = 1")}));
        vnq::test::FakeClock clock;
        vnq::test::HeldLock lock(dbFile(QStringLiteral("core.db")));
        ASSERT_TRUE(lock.held());
        const qint64 start = clock.monotonicMs();
        clock.onSleep = [&](qint64) {
            if (clock.monotonicMs() - start >= letGoMs)
                lock.release();
        };
        const bool ran = db()->execQueryBase(core, QStringLiteral("UPDATE t SET v = 0 WHERE id = 1"), nullptr);
        clock.onSleep = nullptr;
        lock.release();
        EXPECT_EQ(ran, letGoMs < 5000);
        EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT v FROM t WHERE id = 1")), ran ? QStringLiteral("0") : QStringLiteral("10"));
        if (!ran) {
            EXPECT_EQ(clock.monotonicMs() - start, 5000) << "not one wait of 5 s";
        }
    }
}

TEST_F(DbCore, ResultsFollowTheRowRules)
{
    // Several rows: the single-row forms hand out the last one.
    QString name;
    int id = 0, v = 0, untouched = 5;
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT name FROM t ORDER BY id"), &name, nullptr, nullptr, nullptr));
    EXPECT_EQ(name, QStringLiteral("two"));
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT id, v FROM t ORDER BY id"), &id, &v, &untouched));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(untouched, 5) << "no third column";

    // Aggregates always give a row; MIN of nothing is NULL and reads as 0.
    int count = -1, min = -1;
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT COUNT(*), MIN(v) FROM t WHERE id > 5"), &count, &min, nullptr));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(min, 0);

    // An UPDATE succeeds whether or not it matched a row.
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("UPDATE t SET v = 1 WHERE id = 99"), &count, nullptr, nullptr));

    // The all-rows form appends behind what the caller holds.
    QList<QStringList> rows{{QStringLiteral("old")}};
    EXPECT_TRUE(db()->selectQueryBase(core, QStringLiteral("SELECT id, name FROM t ORDER BY id"), &rows));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("old")},
                                        {QStringLiteral("1"), QStringLiteral("one")},
                                        {QStringLiteral("2"), QStringLiteral("two")}}));
}

TEST_F(DbCore, BoundValuesNeverChangeTheStatement)
{
    const QString tricky = QStringLiteral("O'Brien %1 %2'); DROP TABLE t; --");
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("INSERT INTO t VALUES (?, ?, 0)"), static_cast<int*>(nullptr),
                                nullptr, nullptr, {3, tricky}));
    QString stored;
    EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT name FROM t WHERE id = ?"), &stored, nullptr, nullptr,
                                nullptr, {3}));
    EXPECT_EQ(stored, tricky);
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("3"));
}

TEST_F(DbCore, TransactionIsAllOrNothing)
{
    const QList<DB::Statement> failing{
        {QStringLiteral("UPDATE t SET v = 0"), {}},
        {QStringLiteral("INSERT INTO nowhere VALUES (1)"), {}},
    };
    EXPECT_FALSE(db()->execTransaction(core, failing));
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT SUM(v) FROM t")), QStringLiteral("30"));

    EXPECT_TRUE(db()->execTransaction(core, {{QStringLiteral("UPDATE t SET v = ?"), {1}},
                                             {QStringLiteral("INSERT INTO t VALUES (3, 'three', ?)"), {1}}}));
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT SUM(v) FROM t")), QStringLiteral("3"));
    EXPECT_FALSE(db()->execTransaction(QStringLiteral("../DB/missing.db"), {}));
}

// A commit whose journal is gone stands, though the folder's sync after the journal's removal
// failed (SQLite's unix layer says SQLITE_IOERR_DIR_FSYNC, which SQLite takes for a failed
// commit): a statement of its own and a transaction alike are done, what they wrote is there, and
// the store whose folder was not synced is logged, once.
TEST_F(DbCore, ACommitWhoseFolderFailsToSyncAfterItsJournalIsGoneIsDone)
{
    const struct {
        const char* what;
        std::function<bool()> write;
    } cases[] = {
        {"a statement", [&] { return db()->execQueryBase(core, QStringLiteral("UPDATE t SET v = 5 WHERE id = 1"), nullptr); }},
        {"a transaction",
         [&] {
             return db()->execTransaction(core, {{QStringLiteral("UPDATE t SET v = 5 WHERE id = 1"), {}},
                                                 {QStringLiteral("UPDATE t SET v = 25 WHERE id = 2"), {}}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(raw(QStringLiteral("core.db"), {QStringLiteral("UPDATE t SET v = id * 10")}));
        vnq::test::MessageCapture capture;
        {
            const vnq::test::FolderSyncFault fault(QFile::encodeName(dbFile(QStringLiteral("core.db-journal"))), ENOSPC);
            EXPECT_TRUE(c.write());
            EXPECT_EQ(fault.failed(), 1);
        }
        EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT v FROM t WHERE id = 1")), QStringLiteral("5"));
        EXPECT_FALSE(QFileInfo::exists(dbFile(QStringLiteral("core.db-journal"))));
        EXPECT_EQ(capture.matching(dbFile(QStringLiteral("core.db")) + QStringLiteral(" written, but its folder not synced: No space left on device")).size(),
                  1);
    }
}

// Each thread has its own connection on the same file; the one mutex serialises them.
TEST_F(DbCore, TwoThreadsRun500StatementsEachWithoutAnError)
{
    std::atomic<int> failures{0};
    auto work = [&](int id) {
        for (int i = 0; i < 500; ++i) {
            bool ok;
            if (i % 10 == 0) {
                int* none = nullptr;
                ok = db()->execQuery(core, QStringLiteral("UPDATE t SET v = v + 1 WHERE id = ?"), none, none, none, {id});
            } else {
                int v = 0;
                ok = db()->execQuery(core, QStringLiteral("SELECT v FROM t WHERE id = ?"), &v, nullptr, nullptr, {id});
            }
            if (!ok)
                ++failures;
        }
    };
    std::thread first(work, 1);
    std::thread second(work, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT v FROM t WHERE id = 1")), QStringLiteral("60"));
    EXPECT_EQ(value(QStringLiteral("core.db"), QStringLiteral("SELECT v FROM t WHERE id = 2")), QStringLiteral("70"));
}

TEST_F(DbCore, RelativePathsResolveFromTheApplicationDirectory)
{
    EXPECT_EQ(DB::filePath(QStringLiteral("../DB/setting.db")), board.path(QStringLiteral("/VnQo/app/DB/setting.db")));
    qunsetenv("VNQ_ROOT");
    EXPECT_EQ(DB::filePath(QStringLiteral("../DB/setting.db")), QStringLiteral("/VnQo/app/DB/setting.db"));
}

TEST(DbSync, RunsSyncThroughTheCommandRunner)
{
    vnq::test::RecordingRunner runner;
    DB::sync();
    EXPECT_EQ(runner.commands(), QStringList{QStringLiteral("sync")});
}

// Long work holds a pause around statements that each hold their own: the flag stays set
// until the outermost guard ends, also when the statements run on another thread.
TEST_F(DbCore, WatchdogPausesNestAroundStatements)
{
    int value = 0;
    {
        vnq::WatchdogPause outer;
        EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT v FROM t WHERE id = 1"), &value, nullptr, nullptr));
        EXPECT_TRUE(selfcheckpass.load());
        {
            vnq::WatchdogPause inner;
            std::thread worker([&] {
                int other = 0;
                db()->execQuery(core, QStringLiteral("SELECT v FROM t WHERE id = 2"), &other, nullptr, nullptr);
            });
            worker.join();
            EXPECT_TRUE(selfcheckpass.load());
        }
        EXPECT_TRUE(db()->execQuery(core, QStringLiteral("SELECT v FROM t WHERE id = 2"), &value, nullptr, nullptr));
        EXPECT_TRUE(selfcheckpass.load());
        EXPECT_EQ(vnq::WatchdogPause::depth(), 1);
    }
    EXPECT_FALSE(selfcheckpass.load());
    EXPECT_EQ(value, 20);
}

}  // namespace
