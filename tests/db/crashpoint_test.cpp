// Every write, sync, truncate, rename, link and unlink of a store operation, and the sync of a
// folder after a removal, is a point where the process may die, the power fail (then what was not
// synced is lost), or the call fail. Each test runs one operation kind in a forked child, then
// checks on reopen the files every point leaves: under Kill and PowerLoss a stop there, under
// Fail the end of an operation whose call there failed. An operation that failed changed nothing;
// one acknowledged stands.
#include "crashdisk.h"
#include "db.h"
#include "dbdakoku.h"
#include "dbmaster.h"
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "filecopy.h"
#include "storedisguises.h"
#include "storefiles.h"
#include "storeset.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <stdio.h>

namespace vnq::test {
namespace {

using crashdisk::Mode;
using crashdisk::Outcome;

QString cardOf(int user)
{
    return QStringLiteral("0123%1").arg(user, 12, 16, QLatin1Char('0')).toUpper();
}

// Loader rows of the users first .. first+count-1; every third has no card.
QList<QStringList> users(int first, int count)
{
    QList<QStringList> rows;
    for (int u = first; u < first + count; ++u)
        rows << QStringList{QString::number(u), QStringLiteral("社員%1").arg(u), QString::number(u % 4),
                            u % 3 == 0 ? QStringLiteral("CLEAR") : cardOf(u), QStringLiteral("20240101090000")};
    return rows;
}

bool reload(QList<QList<QStringList>> batches)
{
    if (!DBMaster::makeMasterReloadCopy())
        return false;
    for (QList<QStringList>& batch : batches) {
        if (!DBMaster::setUser2(&batch) || !DBMaster::setCard2(&batch))
            return false;
    }
    return DBMaster::replaceMasterByReloadCopy();
}

// The tables of a master as sorted lines "u|id|name|group" and "c|card|id".
std::string masterText(QStringList lines)
{
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

std::string expectedMaster(const QList<QList<QStringList>>& batches)
{
    QStringList lines;
    for (const QList<QStringList>& batch : batches) {
        for (const QStringList& r : batch)
            lines << QStringList{QStringLiteral("u"), r.at(0), r.at(1), r.at(2)}.join(QLatin1Char('|'))
                  << QStringList{QStringLiteral("c"), r.at(3), r.at(0)}.join(QLatin1Char('|'));
    }
    return masterText(lines);
}

class CrashPointTest : public DbTest, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        crashdisk::install();
    }

    QString dbDir() const { return board.path(QStringLiteral("/VnQo/app/DB")); }

    QDateTime at(int seconds) const { return QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(seconds); }

    int stampCount(int user, int seconds)
    {
        return value(QStringLiteral("dakoku.db"), QStringLiteral("SELECT count(*) FROM dakoku WHERE user_id = ? AND stamptime = ?"),
                     {user, at(seconds).toSecsSinceEpoch()})
            .toInt();
    }

    // The first value of sql's first row on the store file as the terminal opens it (which puts
    // back a store a cut-off copy kept at another name, where the test's own open would make an
    // empty one); "<none>" for none.
    QString terminalValue(const QString& file, const QString& sql)
    {
        QString found = QStringLiteral("<none>");
        DB::getInstance()->execQuery(QStringLiteral("../DB/") + file, sql, &found, nullptr, nullptr, nullptr);
        return found;
    }

    // Sweeps op over every point; check gets the outcome after the reopened files passed
    // the integrity check of file, opened as the terminal opens it: Stopped or Acknowledged, and
    // under Fail, Refused or Acknowledged.
    void sweep(const QString& file, const std::function<bool()>& op, const std::function<void(Outcome)>& check)
    {
        crashdisk::Snapshot before(dbDir());
        crashdisk::sweep(dbDir(), GetParam(), [&] { before.restore(); }, op, [&](Outcome outcome, int point) {
            SCOPED_TRACE(::testing::Message() << (GetParam() == Mode::Fail ? "failed at point " : "stopped at point ") << point);
            ASSERT_TRUE(outcome == Outcome::Acknowledged
                        || outcome == (GetParam() == Mode::Fail ? Outcome::Refused : Outcome::Stopped));
            ASSERT_EQ(terminalValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            check(outcome);
        });
    }

    // The earlier stamps are each there once and a new stamp can be stored.
    void expectStampsIntact(const QList<std::pair<int, int>>& stamps)
    {
        for (const auto& [user, seconds] : stamps)
            EXPECT_EQ(stampCount(user, seconds), 1) << "user " << user;
        ASSERT_TRUE(DBDakoku::setDakoku(99, 1, at(5000)));
        EXPECT_EQ(stampCount(99, 5000), 1);
    }

    void sweepARepair();

    FakeClock clock{QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
};

TEST_P(CrashPointTest, AnAcknowledgedStampIsStoredOnce)
{
    const QList<std::pair<int, int>> earlier{{1, 0}, {2, 10}, {3, 20}};
    for (const auto& [user, seconds] : earlier)
        ASSERT_TRUE(DBDakoku::setDakoku(user, 1, at(seconds)));

    sweep(QStringLiteral("dakoku.db"), [&] { return DBDakoku::setDakoku(7, 102, at(100)); }, [&](Outcome outcome) {
        const int stored = stampCount(7, 100);
        EXPECT_EQ(stored, outcome == Outcome::Acknowledged ? 1 : outcome == Outcome::Refused ? 0 : std::min(stored, 1));
        expectStampsIntact(earlier);
    });
}

TEST_P(CrashPointTest, ACancelWithItsInsertIsWhollyThereOrWhollyAbsent)
{
    ASSERT_TRUE(DBDakoku::setDakoku(5, 1, at(0)));
    ASSERT_TRUE(DBDakoku::setDakoku(6, 1, at(1)));
    clock.advanceMs(10000);  // the first stamps are inside the double-stamp window

    sweep(QStringLiteral("dakoku.db"), [&] { return DBDakoku::setDakokuWithCancel(5, {1}, at(10)); },
          [&](Outcome outcome) {
              const QString flag = value(QStringLiteral("dakoku.db"),
                                         QStringLiteral("SELECT flag FROM dakoku WHERE user_id = 5 AND stamptime = ?"),
                                         {at(0).toSecsSinceEpoch()});
              const int inserted = stampCount(5, 10);
              const bool applied = flag == QStringLiteral("D") && inserted == 1;
              const bool absent = flag == QStringLiteral(" ") && inserted == 0;
              EXPECT_TRUE(outcome == Outcome::Acknowledged ? applied : outcome == Outcome::Refused ? absent : applied || absent)
                  << "flag '" << flag.toStdString() << "', new stamps " << inserted;
              expectStampsIntact({{5, 0}, {6, 1}});
          });
}

TEST_P(CrashPointTest, TheUploadMarkingMovesAllRowsTogether)
{
    for (int user = 1; user <= 3; ++user)
        ASSERT_TRUE(DBDakoku::setDakoku(user, 1, at(user)));
    const QList<int> rowids{1, 2, 3};
    const QString uploaded = QString::number(clock.now().toSecsSinceEpoch());

    sweep(QStringLiteral("dakoku.db"),
          [&] { return DBDakoku::setDakokuCloudSending(rowids) && DBDakoku::setDakokuCloudSendSuccess(); },
          [&](Outcome outcome) {
              QStringList states;
              for (const QStringList& row : rows(QStringLiteral("dakoku.db"), QStringLiteral("SELECT send FROM dakoku ORDER BY rowid")))
                  states << row.first();
              const QStringList all = [](const QString& s) { return QStringList{s, s, s}; }(states.value(0));
              EXPECT_EQ(states, all);
              if (outcome == Outcome::Acknowledged)
                  EXPECT_EQ(states.value(0), uploaded);
              else if (outcome == Outcome::Refused)
                  EXPECT_TRUE(QStringList({QStringLiteral("0"), QStringLiteral("1")}).contains(states.value(0)));
              else
                  EXPECT_TRUE(QStringList({QStringLiteral("0"), QStringLiteral("1"), uploaded}).contains(states.value(0)));
              expectStampsIntact({{1, 1}, {2, 2}, {3, 3}});
          });
}

TEST_P(CrashPointTest, AMasterReloadLeavesTheOldOrTheNewMaster)
{
    auto masterRows = [&] {
        QStringList lines;
        for (const QString& sql : {QStringLiteral("SELECT 'u', user_id, name, group_code FROM master"),
                                   QStringLiteral("SELECT 'c', card_id, user_id FROM card")}) {
            for (const QStringList& row : rows(QStringLiteral("master.db"), sql))
                lines << row.join(QLatin1Char('|'));
        }
        return masterText(lines);
    };
    const QList<QList<QStringList>> oldMaster{users(1, 3)};
    const QList<QList<QStringList>> newMaster{users(11, 3), users(14, 3)};
    const QList<QList<QStringList>> nextMaster{users(21, 2)};
    ASSERT_TRUE(reload(oldMaster));
    ASSERT_EQ(masterRows(), expectedMaster(oldMaster));

    // A card registration on the live master that died just before its commit removed the
    // journal: master.db holds the change and beside it a hot journal of the old pages.
    {
        const auto registerCard = [] { return DBMaster::setCard(cardOf(77), QStringLiteral("FeliCa"), 8, 1); };
        const crashdisk::Recording registration(dbDir(), Mode::Kill, registerCard);
        // The last point before the journal's removal.
        int point = registration.points();
        for (registration.put(point); point > 1 && !QFile::exists(dbFile(QStringLiteral("master.db-journal")));)
            registration.put(--point);
        ASSERT_TRUE(QFile::exists(dbFile(QStringLiteral("master.db-journal"))));
    }

    sweep(QStringLiteral("master.db"), [&] { return reload(newMaster); }, [&](Outcome outcome) {
        const std::string now = masterRows();
        if (outcome == Outcome::Acknowledged)
            EXPECT_EQ(now, expectedMaster(newMaster));
        else if (outcome == Outcome::Refused)
            EXPECT_EQ(now, expectedMaster(oldMaster));
        else
            EXPECT_TRUE(now == expectedMaster(oldMaster) || now == expectedMaster(newMaster));
        // Whatever the interrupted reload left behind, the next one gives exactly its users.
        ASSERT_TRUE(reload(nextMaster));
        EXPECT_EQ(masterRows(), expectedMaster(nextMaster));
        EXPECT_EQ(value(QStringLiteral("master.db"), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    });
}

// A repair of the stamp store that SQLite opens read-only, whose stamps still read, beside a
// setting store written in place and a master store made where none was: the copy of the
// factory's set over them (a restore, a factory reset). At every point the stamp store is the old
// one or the new one, whole, never neither, as the terminal opens it (its open puts back an old
// store a cut-off copy kept at another name); so is the setting store, and the master store is
// not there or the new one. Once acknowledged, all are the new; refused, all are the old. Whatever
// a stop left beside them, the next copy is done and leaves the stores alone in their folder.
void CrashPointTest::sweepARepair()
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString master = QStringLiteral("master.db");
    const QString setting = QStringLiteral("setting.db");
    const QStringList stores{dakoku, master, setting};
    const QString from = board.path(QStringLiteral("/sim/factory"));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
    vnq::StoreSchemas schemas;
    for (const QString& store : stores) {
        QFile::remove(from + QLatin1Char('/') + store);
        ASSERT_TRUE(copyUnsynced(dbFile(store), from + QLatin1Char('/') + store));
        schemas.insert(store, shippedSchema(store));
    }
    ASSERT_TRUE(executeOn(from + QStringLiteral("/dakoku.db"),
                          "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun) VALUES (8, 1, 1, 1, 1)"));
    ASSERT_TRUE(executeOn(from + QStringLiteral("/setting.db"), "UPDATE setting SET value = 42"));
    for (int user = 1; user <= 3; ++user)
        ASSERT_TRUE(DBDakoku::setDakoku(user, 1, at(user)));
    ASSERT_TRUE(raw(setting, {QStringLiteral("UPDATE setting SET value = 7")}));
    ASSERT_TRUE(QFile::remove(dbFile(master)));
    {
        QFile header(dbFile(dakoku));
        ASSERT_TRUE(header.open(QIODevice::ReadWrite) && header.seek(18) && header.write("\x03", 1) == 1);
    }
    const auto users = [&] {
        QStringList found;
        for (const QStringList& row : rows(dakoku, QStringLiteral("SELECT user_id FROM dakoku ORDER BY user_id")))
            found << row.first();
        return found;
    };
    // As the terminal reads them.
    const auto terminalUsers = [&] {
        QList<QStringList> found;
        DB::getInstance()->readRows(QStringLiteral("../DB/dakoku.db"), QStringLiteral("SELECT user_id FROM dakoku ORDER BY user_id"),
                                    &found);
        QStringList ids;
        for (const QStringList& row : found)
            ids << row.first();
        return ids;
    };
    const QStringList oldStamps{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList newStamps{QStringLiteral("8")};
    ASSERT_EQ(users(), oldStamps);
    const auto copy = [&] { return vnq::copyStoreSet(from, dbDir(), stores, schemas, 1000); };

    sweep(dakoku, [&] { return copy().done; }, [&](Outcome outcome) {
        const QStringList stamps = terminalUsers();
        EXPECT_EQ(users(), stamps);
        const QString value = this->value(setting, QStringLiteral("SELECT DISTINCT value FROM setting"));
        EXPECT_EQ(this->value(setting, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const bool masterMade = QFile::exists(dbFile(master));
        if (masterMade) {
            EXPECT_EQ(storeContent(dbFile(master)), storeContent(from + QLatin1Char('/') + master));
        }
        if (outcome == Outcome::Acknowledged) {
            EXPECT_EQ(stamps, newStamps);
            EXPECT_EQ(value, QStringLiteral("42"));
            EXPECT_TRUE(masterMade);
        } else if (outcome == Outcome::Refused) {
            EXPECT_EQ(stamps, oldStamps);
            EXPECT_EQ(value, QStringLiteral("7"));
            EXPECT_FALSE(masterMade);
        } else {
            EXPECT_TRUE(stamps == oldStamps || stamps == newStamps) << stamps.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(value == QStringLiteral("7") || value == QStringLiteral("42")) << value.toStdString();
        }
        const vnq::StoreSetCopy again = copy();
        ASSERT_TRUE(again.done) << again.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(users(), newStamps);
        EXPECT_EQ(QDir(dbDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), stores);
    });
}

TEST_P(CrashPointTest, ARepairOfAStoreSqliteOpensReadOnlyLeavesTheOldStoreOrTheNew)
{
    sweepARepair();
}

// The same repair where the file system refuses rename's flags, and the copy takes other steps:
// the Linux NFS client takes none (a store made where none stood is placed by a link); exFAT, and
// vfat before Linux 6.0, take no swap of two names (RENAME_EXCHANGE) and have no hard links (a
// store is replaced in two renames, the old one kept whole at a name of its own meanwhile).
TEST_P(CrashPointTest, ARepairWhereTheFileSystemRefusesRenamesFlagsLeavesTheOldStoreOrTheNew)
{
    const struct {
        const char* what;
        crashdisk::Refusals refusals;
    } fileSystems[] = {
        {"NFS", {RENAME_NOREPLACE | RENAME_EXCHANGE, false}},
        {"exFAT", {RENAME_EXCHANGE, true}},
    };
    const vnq::test::crashdisk::Snapshot before(dbDir());
    for (const auto& fileSystem : fileSystems) {
        SCOPED_TRACE(fileSystem.what);
        before.restore();
        crashdisk::refuse(fileSystem.refusals);
        sweepARepair();
        crashdisk::refuse({});
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Crash, CrashPointTest, ::testing::Values(Mode::Kill, Mode::PowerLoss, Mode::Fail),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(crashdisk::nameOf(info.param)); });

}  // namespace
}  // namespace vnq::test
