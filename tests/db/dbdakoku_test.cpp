/*
 * Checks how DBDakoku stores, dates, cancels, queues, pages and trims attendance stamps in
 * dakoku.db, using the stores DbTest sets up. Date-dependent tests run in three time zones through
 * DakokuTest. The rest run once in a zone nine hours ahead of UTC through DakokuJst. Each fixture
 * installs its zone before DbTest::SetUp, and tests drive time through FakeClock so that insert
 * times and the 60-second cancel window are exact. Settings are changed with raw SQL on
 * setting.db, and results are read back as text rows from dakoku.db.
 */
#include "dbdakoku.h"
#include "dbsetting.h"
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "messagecapture.h"

#include <QDateTime>
#include <QFile>

namespace {

using vnq::test::DbTest;
using vnq::test::ScopedTimeZone;

// Zones on both sides of UTC, so a stamp dated in UTC instead of local time lands on the
// wrong day somewhere.
const char* const zones[] = {"UTC0", "JST-9", "<-03>3"};

// Builds a wall-clock time in whatever zone ScopedTimeZone installed, so the same arguments give a
// different instant in each zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Returns the epoch seconds of local midnight of the day, the form toDakokuDate returns and the
// date column holds, narrowed to uint like those values.
uint midnightOf(const QDate& day)
{
    return uint(QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

// Shares zone setup and the row reader between the parameterised fixture and the fixed-zone
// fixture.
class DakokuBase : public DbTest {
protected:
    // The zone is installed before DbTest::SetUp so that everything the base fixture builds
    // already sees it.
    void startIn(const char* tz)
    {
        zone = std::make_unique<ScopedTimeZone>(tz);
        DbTest::SetUp();
    }
    // Resetting the ScopedTimeZone ends the zone override when each test finishes.
    void TearDown() override { zone.reset(); }

    // Returns every stamp as text in insertion order, with columns 0 user_id, 1 kubun, 2 flag, 3
    // send, 4 date and 5 stamptime; the tests index rows by these positions.
    QList<QStringList> stamps()
    {
        return rows(QStringLiteral("dakoku.db"),
                    QStringLiteral("SELECT user_id, kubun, flag, send, date, stamptime FROM dakoku ORDER BY rowid"));
    }

    std::unique_ptr<ScopedTimeZone> zone;
};

// Date-dependent behaviour, run in every zone.
class DakokuTest : public DakokuBase, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { startIn(GetParam()); }
};

// Behaviour that does not depend on the zone, run once away from UTC.
class DakokuJst : public DakokuBase {
protected:
    void SetUp() override { startIn("JST-9"); }
};

// Each case holds a stamp kind and a time of day on 2024-01-01, the edition it is dated under, and
// the expected working day as a day offset.
struct WorkingDayCase {
    int kubun;
    QTime at;           // time of the stamp on 2024-01-01
    ZSystem::_zmode edition;
    int dayOffset;      // working day relative to 2024-01-01
};

// Day-change minutes: clock-in 05:00, clock-out 06:00, go-out/return 07:00 (different per group,
// so a kind dated by the wrong group's setting shows).
const WorkingDayCase workingDays[] = {
    {1, QTime(5, 0, 0), ZSystem::Basic, 0},     {1, QTime(4, 59, 59), ZSystem::Basic, -1},
    {822, QTime(5, 0, 0), ZSystem::Basic, 0},   {822, QTime(4, 59, 59), ZSystem::Basic, -1},
    {102, QTime(6, 0, 0), ZSystem::Basic, 0},   {102, QTime(5, 59, 59), ZSystem::Basic, -1},
    {923, QTime(6, 0, 0), ZSystem::Cloud, 0},   {923, QTime(5, 59, 59), ZSystem::Cloud, -1},
    {103, QTime(7, 0, 0), ZSystem::Basic, 0},   {103, QTime(6, 59, 59), ZSystem::Basic, -1},
    {4, QTime(7, 0, 0), ZSystem::Cloud, 0},     {4, QTime(6, 59, 59), ZSystem::Cloud, -1},
    {825, QTime(6, 59, 59), ZSystem::Basic, -1}, {924, QTime(7, 0, 0), ZSystem::Basic, 0},
    {114, QTime(10, 0, 0), ZSystem::Basic, -1}, {114, QTime(23, 59, 59), ZSystem::Cloud, -1},
    {935, QTime(10, 0, 0), ZSystem::Basic, -1}, {821, QTime(0, 0, 1), ZSystem::Basic, 0},
    {1, QTime(4, 59, 59), ZSystem::Merid, 0},   {114, QTime(10, 0, 0), ZSystem::Merid, 0},
    {102, QTime(0, 0, 0), ZSystem::Merid, 0},
};

// The edition is switched first for every case, because the same kind and time are dated
// differently per edition. Example: kubun 1 at 04:59:59 under Basic falls before the 05:00
// clock-in change and is dated midnight of 2023-12-31, while under Merid the same stamp stays on
// 2024-01-01.
TEST_P(DakokuTest, WorkingDayFollowsKindDayChangeAndEdition)
{
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("UPDATE setting SET value = 300 WHERE jname = '出勤日替時刻'"),
                     QStringLiteral("UPDATE setting SET value = 360 WHERE jname = '退勤日替時刻'"),
                     QStringLiteral("UPDATE setting SET value = 420 WHERE jname = '外出再入日替時刻'")}));
    for (const WorkingDayCase& c : workingDays) {
        ZSystem::setMode(c.edition);
        const QDateTime stamp(QDate(2024, 1, 1), c.at, Qt::LocalTime);
        EXPECT_EQ(DBDakoku::toDakokuDate(stamp, c.kubun), midnightOf(QDate(2024, 1, 1).addDays(c.dayOffset)))
            << "kubun " << c.kubun << " at " << c.at.toString().toStdString() << " edition " << c.edition;
        // The same instant handed over in UTC is still dated by the local clock.
        EXPECT_EQ(DBDakoku::toDakokuDate(stamp.toUTC(), c.kubun), DBDakoku::toDakokuDate(stamp, c.kubun));
    }
}

// Both stamps fall at 04:00 on 2024-01-02, before the 05:00 clock-in change. So 822 is saved as
// kind 821 but dated 2024-01-01 by the clock-in setting. The new row starts with a blank flag and
// send 0, and stamptime holds the exact instant.
TEST_P(DakokuTest, StoresTheDoorUnlockVariantsAs821DatedByTheirOwnGroup)
{
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("UPDATE setting SET value = 300 WHERE jname = '出勤日替時刻'")}));
    // The fake clock is set to the stamp time so that insert_datetime, which comes from the clock
    // and not from the stamp, has a known value.
    vnq::test::FakeClock clock(local(2024, 1, 2, 4, 0, 0));
    const QDateTime stamp = local(2024, 1, 2, 4, 0, 0);
    EXPECT_TRUE(DBDakoku::setDakoku(12, 822.0f, stamp));
    EXPECT_TRUE(DBDakoku::setDakoku(12, 1.0f, stamp));
    const QList<QStringList> stored = stamps();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).mid(0, 4), (QStringList{"12", "821", " ", "0"}));
    EXPECT_EQ(stored.at(0).at(4), QString::number(midnightOf(QDate(2024, 1, 1))));
    EXPECT_EQ(stored.at(0).at(5), QString::number(stamp.toSecsSinceEpoch()));
    EXPECT_EQ(stored.at(1).at(1), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("dakoku.db"), QStringLiteral("SELECT insert_datetime FROM dakoku LIMIT 1")),
              QString::number(clock.now().toSecsSinceEpoch()));
}

// With the clock-out setting deleted, kubun 102 at 00:00:01 is dated as if the change were at
// midnight, so it stays on the same day, and one message reports the unreadable setting. Kind 821
// has no day change at all and logs that instead, also exactly once.
TEST_P(DakokuTest, UnreadableDayChangeCountsAsMidnightAndIsLogged)
{
    ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("DELETE FROM setting WHERE jname = '退勤日替時刻'")}));
    vnq::test::MessageCapture capture;
    EXPECT_EQ(DBDakoku::toDakokuDate(local(2024, 1, 1, 0, 0, 1), 102), midnightOf(QDate(2024, 1, 1)));
    EXPECT_EQ(capture.matching(QStringLiteral("日替わり設定時刻が取得できませんでした")).size(), 1);
    EXPECT_EQ(DBDakoku::toDakokuDate(local(2024, 1, 1, 0, 0, 1), 821), midnightOf(QDate(2024, 1, 1)));
    EXPECT_EQ(capture.matching(QStringLiteral("日替わりなし kubun: 821")).size(), 1);
}

// Every stamp goes through the clock screen's transactional store: cancel, then insert.
TEST_F(DakokuJst, DoubleStampsInsideTheWindowAreCancelled)
{
    // The cancelling touches come at 09:00:01, 09:00:21 and 09:00:41, so each earlier stamp of
    // user 7 is still inside the 60 s window when the next touch arrives. Each touch marks the
    // previous kind-1 stamp D before inserting its own.
    vnq::test::FakeClock clock(local(2024, 1, 1, 9, 0, 0));
    ASSERT_TRUE(DBDakoku::setDakoku(8, 1.0f, clock.now()));    // someone else
    ASSERT_TRUE(DBDakoku::setDakoku(7, 821.0f, clock.now()));  // a door unlock is never cancelled
    clock.advanceMs(1000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(DBDakoku::setDakokuWithCancel(7, {1.0f}, clock.now()));
        clock.advanceMs(20000);
    }
    QStringList flags;
    for (const QStringList& s : stamps())
        flags << s.at(0) + QLatin1Char(':') + s.at(1) + QLatin1Char(':') + s.at(2);
    // User 8's stamp and user 7's door unlock keep a blank flag. Only user 7's attendance stamps
    // before the last one are marked D.
    EXPECT_EQ(flags, (QStringList{"8:1: ", "7:821: ", "7:1:D", "7:1:D", "7:1: "}));

    // A store that fails leaves the earlier stamps exactly as they were.
    const QList<QStringList> before = stamps();
    // The trigger aborts any insert for user 7. The stamps then match the earlier ones only if the
    // cancel already run in the same call is rolled back with the insert.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"),
                    {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dakoku WHEN NEW.user_id = 7 "
                                    "BEGIN SELECT RAISE(ABORT, 'forced'); END")}));
    // With two kinds in one touch, the call returns false and leaves none of its marks or rows
    // behind.
    EXPECT_FALSE(DBDakoku::setDakokuWithCancel(7, {1.0f, 821.0f}, clock.now()));
    EXPECT_EQ(stamps(), before);
}

// A door unlock is no attendance record: a touch that stores only door unlocks (821 or a
// variant stored as 821) takes back none of the user's stamps; one with an attendance kind
// beside its door unlock does.
TEST_F(DakokuJst, OnlyATouchWithAnAttendanceKindCancels)
{
    vnq::test::FakeClock clock(local(2024, 1, 1, 9, 0, 0));
    // Returns the kind and flag of every row, in insertion order.
    const auto flags = [this] {
        QStringList out;
        for (const QStringList& s : stamps())
            out << s.at(1) + QLatin1Char(':') + s.at(2);
        return out;
    };
    ASSERT_TRUE(DBDakoku::setDakoku(7, 1.0f, clock.now()));
    // 822 and 935 are variants stored as 821, so each of the three touches adds a kind-821 row and
    // cancels nothing.
    for (float doorOnly : {821.0f, 822.0f, 935.0f}) {
        clock.advanceMs(1000);
        EXPECT_TRUE(DBDakoku::setDakokuWithCancel(7, {doorOnly}, clock.now()));
    }
    EXPECT_EQ(flags(), (QStringList{"1: ", "821: ", "821: ", "821: "}));

    clock.advanceMs(1000);
    // The kind-1 stamp is four seconds old and still inside the window, so adding 102 beside 821
    // cancels it. The door-unlock rows already stored keep a blank flag, and the touch stores both
    // of its kinds.
    EXPECT_TRUE(DBDakoku::setDakokuWithCancel(7, {102.0f, 821.0f}, clock.now()));
    EXPECT_EQ(flags(), (QStringList{"1:D", "821: ", "821: ", "821: ", "102: ", "821: "}));
}

TEST_F(DakokuJst, CancelCoversOnlyTheWindowBeforeNow)
{
    vnq::test::FakeClock clock(local(2024, 1, 1, 9, 0, 0));
    ASSERT_TRUE(DBDakoku::setDakoku(7, 1.0f, clock.now()));
    EXPECT_TRUE(DBDakoku::deleteDakokuLast(7));  // same second: not yet in the window
    EXPECT_EQ(stamps().at(0).at(2), QStringLiteral(" "));

    // An uploaded stamp that is cancelled is uploaded again, as a cancellation.
    ASSERT_TRUE(DBDakoku::setDakokuCloudSendSuccess({1}));
    // Exactly 60 s after the stamp it is still inside the window, so the next deleteDakokuLast
    // cancels it.
    clock.advanceMs(60000);
    EXPECT_TRUE(DBDakoku::deleteDakokuLast(7));
    // Cancelling sets flag D and puts send back to 0 after the upload marked it, so the stamp is
    // queued again.
    EXPECT_EQ(stamps().at(0).mid(2, 2), (QStringList{"D", "0"}));
    QList<QStringList> batch;
    EXPECT_TRUE(DBDakoku::getDakokuUnsend(&batch, 200));
    ASSERT_EQ(batch.size(), 1);
    // Column 4 of an unsent batch row carries the flag, here D.
    EXPECT_EQ(batch.at(0).at(4), QStringLiteral("D"));

    // Beyond the window nothing is cancelled.
    ASSERT_TRUE(DBDakoku::setDakoku(9, 1.0f, clock.now()));
    // 61 s after user 9's stamp it lies outside the window, so deleteDakokuLast still returns true
    // but changes nothing.
    clock.advanceMs(61000);
    EXPECT_TRUE(DBDakoku::deleteDakokuLast(9));
    EXPECT_EQ(stamps().at(1).at(2), QStringLiteral(" "));
}

TEST_P(DakokuTest, SendStatesBatchesAndCounts)
{
    vnq::test::FakeClock clock(local(2024, 1, 1, 9, 0, 0));
    // Users 1 to 5 stamp from 09:00:00 to 09:02:00, 30 s apart, and the clock ends at 09:02:30.
    for (int user = 1; user <= 5; ++user) {
        ASSERT_TRUE(DBDakoku::setDakoku(user, 1.0f, clock.now()));
        clock.advanceMs(30000);
    }
    uint count = 99;
    EXPECT_TRUE(DBDakoku::getDakokuUnsentCount(&count));
    EXPECT_EQ(count, 5u);

    QList<QStringList> batch;
    // A limit of 3 cuts the five unsent rows to the first three, starting with user 1.
    EXPECT_TRUE(DBDakoku::getDakokuUnsend(&batch, 3));
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch.at(0).at(0), QStringLiteral("1"));
    EXPECT_EQ(batch.at(2).at(5), QStringLiteral("3"));

    // Held back: the stamps inserted within the last 60 s (users 4 and 5).
    QList<QStringList> settled;
    // Users 4 and 5 were inserted 60 s and 30 s before now, inside the window, so only 3 of the 5
    // come back.
    EXPECT_TRUE(DBDakoku::getDakokuUnsend2(&settled, 200));
    EXPECT_EQ(settled.size(), 3);

    // An empty id list is accepted and marks nothing. The id list and the three-argument overload
    // then mark rows 1 to 3 as sending, which drops them from the unsent count (5 to 2) until the
    // reset brings back all five.
    EXPECT_TRUE(DBDakoku::setDakokuCloudSending(QList<int>{}));
    EXPECT_TRUE(DBDakoku::setDakokuCloudSending({1, 2}));
    EXPECT_TRUE(DBDakoku::setDakokuCloudSending(QStringLiteral("3"), stamps().at(2).at(5).toInt(), QStringLiteral("1")));
    EXPECT_TRUE(DBDakoku::getDakokuUnsentCount(&count));
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(DBDakoku::resetDakokuCloudSendStatus());
    EXPECT_TRUE(DBDakoku::getDakokuUnsentCount(&count));
    EXPECT_EQ(count, 5u);

    EXPECT_TRUE(DBDakoku::setDakokuCloudSending({1, 2}));
    // Success writes the current time into send for the rows marked sending, rows 1 and 2. Row 3
    // was reset earlier and keeps 0.
    EXPECT_TRUE(DBDakoku::setDakokuCloudSendSuccess());
    const QString now = QString::number(clock.now().toSecsSinceEpoch());
    EXPECT_EQ(stamps().at(0).at(3), now);
    EXPECT_EQ(stamps().at(1).at(3), now);
    EXPECT_EQ(stamps().at(2).at(3), QStringLiteral("0"));

    QList<QStringList> page;
    // A page of 2 at offset 4 leaves one of the five rows. Offset 5 is past the end and returns
    // false instead of an empty page.
    EXPECT_TRUE(DBDakoku::getDakokuAll(&page, 2, 4));
    EXPECT_EQ(page.size(), 1);
    EXPECT_FALSE(DBDakoku::getDakokuAll(&page, 2, 5));
    // Paging that holds back the window: users 4 and 5 are not yet there.
    page.clear();
    // Only users 1 to 3 lie outside the window, so offset 2 leaves user 3 alone and offset 3 is
    // already past the end.
    EXPECT_TRUE(DBDakoku::getDakokuAll2(&page, 2, 2));
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page.at(0).at(0), QStringLiteral("3"));
    EXPECT_FALSE(DBDakoku::getDakokuAll2(&page, 2, 3));

    int total = -1;
    QDateTime oldest, newest;
    // Only the two sent rows are counted, and oldest is read from the date column, which holds
    // midnight of 2024-01-01 rather than the stamp time.
    EXPECT_TRUE(DBDakoku::getDakokuCountMaxMin(&total, &oldest, &newest, QStringLiteral("WHERE send > 0")));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(oldest.toSecsSinceEpoch(), qint64(midnightOf(QDate(2024, 1, 1))));
}

TEST_F(DakokuJst, CountOfAnEmptyTableAndAFailedCount)
{
    int total = -1;
    QDateTime oldest = local(2020, 1, 1, 0, 0, 0), newest;
    // An empty table still succeeds: total becomes 0 and oldest is reset to the epoch start
    // instead of keeping the 2020 value set above.
    EXPECT_TRUE(DBDakoku::getDakokuCountMaxMin(&total, &oldest, &newest, QString()));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(oldest.toSecsSinceEpoch(), 0);

    vnq::test::MessageCapture capture;
    total = 42;
    // A filter that names an unknown column makes the query fail: the call returns false, leaves
    // total at 42 and logs exactly one message.
    EXPECT_FALSE(DBDakoku::getDakokuCountMaxMin(&total, &oldest, &newest, QStringLiteral("WHERE nonsense > 0")));
    EXPECT_EQ(total, 42);
    EXPECT_EQ(capture.matching(QStringLiteral("打刻件数取得失敗：")).size(), 1);
}

// An upload's read tells a store with no stamp left from one that cannot be read, which the
// plain reads, false for both, cannot.
TEST_F(DakokuJst, AnUploadReadTellsNoStampFromAStoreThatCannotBeRead)
{
    // On an empty table each of the four upload reads returns true with no rows, which a failed
    // read never does.
    const DBDakoku::Upload reads[] = {DBDakoku::Upload::Unsend, DBDakoku::Upload::Unsend2, DBDakoku::Upload::All,
                                      DBDakoku::Upload::All2};
    for (DBDakoku::Upload read : reads) {
        QList<QStringList> rows;
        EXPECT_TRUE(DBDakoku::readUploadBatch(read, &rows, 200));
        EXPECT_TRUE(rows.isEmpty());
    }
    vnq::test::FakeClock clock(local(2024, 1, 1, 9, 0, 0));
    // Inserts 2000 rows in one statement with a recursive counter. This is enough to fill more
    // than eight pages, so the later pages can be damaged while the early rows stay readable.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"),
                    {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                                    "INSERT INTO dakoku SELECT 1, 1000000 + i, 0, 0, 1, ' ', 0 FROM n")}));
    QList<QStringList> rows;
    EXPECT_TRUE(DBDakoku::readUploadBatch(DBDakoku::Upload::Unsend2, &rows, 200));
    // A limit of 200 caps the result even though 2000 unsent rows are stored.
    EXPECT_EQ(rows.size(), 200);

    vnq::test::MessageCapture capture;
    // The later half of the file overwritten, where the last stamps lie.
    QFile file(dbFile(QStringLiteral("dakoku.db")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray original = file.readAll();
    // The SQLite header stores the page size big-endian at byte offsets 16 and 17.
    const int pageSize = (uchar(original.at(16)) << 8) | uchar(original.at(17));
    ASSERT_GT(original.size() / pageSize, 8);
    // The cut point is rounded down to a whole page near the middle of the file, so the header and
    // the first pages survive.
    const qint64 half = qint64(original.size() / pageSize / 2) * pageSize;
    ASSERT_TRUE(file.seek(half));
    // Everything from that page to the end of the file is overwritten with one repeated byte.
    file.write(QByteArray(int(original.size() - half), '\xa5'));
    file.close();
    // Read from the start, the first rows come before the damage, which a later row meets.
    for (DBDakoku::Upload read : reads) {
        rows.clear();
        // A full 2000-row read and a 200-row read starting at offset 1800 both reach the damaged
        // pages, and each must return false rather than a short batch.
        EXPECT_FALSE(DBDakoku::readUploadBatch(read, &rows, 2000)) << int(read);
        rows.clear();
        EXPECT_FALSE(DBDakoku::readUploadBatch(read, &rows, 200, 1800)) << int(read);
    }
    // The table renamed, and a file that is no database.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The original bytes are restored before the next failure is set up, so only the renamed table
    // can explain that failure.
    file.write(original);
    file.close();
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"), {QStringLiteral("ALTER TABLE dakoku RENAME TO dakoku_old")}));
    for (DBDakoku::Upload read : reads)
        EXPECT_FALSE(DBDakoku::readUploadBatch(read, &rows, 200)) << int(read);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 bytes of plain text carry no database header, so every read fails.
    file.write(QByteArray(8192, 'x'));
    file.close();
    for (DBDakoku::Upload read : reads)
        EXPECT_FALSE(DBDakoku::readUploadBatch(read, &rows, 200)) << int(read);
}

TEST_F(DakokuJst, TrimmingKeepsTheNewestUnsentAndSameSecondRows)
{
    // 30001 stamps, one second apart, all sent.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"),
                    {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                    "INSERT INTO dakoku SELECT 1, 1000000 + i, 0, 0, 1, ' ', 1700000000 FROM n")}));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM dakoku");
    const QString oldest = QStringLiteral("UPDATE dakoku SET %1 WHERE rowid = 1");

    // With the oldest row unsent, trimming to 30000 removes nothing, because unsent rows are kept.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"), {oldest.arg(QStringLiteral("send = 0"))}));
    EXPECT_TRUE(DBDakoku::trimDakokuSent(30000));
    EXPECT_EQ(value(QStringLiteral("dakoku.db"), count), QStringLiteral("30001")) << "the oldest is unsent";

    // The oldest row is now sent, but its insert_datetime equals the next row's 1000001, and the
    // trim does not remove a row that shares its second with a kept row.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"), {oldest.arg(QStringLiteral("send = 1700000000, insert_datetime = 1000001"))}));
    EXPECT_TRUE(DBDakoku::trimDakokuSent(30000));
    EXPECT_EQ(value(QStringLiteral("dakoku.db"), count), QStringLiteral("30001")) << "the oldest shares its second";

    // Back at its own second of 1000000, the oldest row is sent and alone, so it is the one
    // removed: 30000 rows remain and the lowest rowid is 2.
    ASSERT_TRUE(raw(QStringLiteral("dakoku.db"), {oldest.arg(QStringLiteral("insert_datetime = 1000000"))}));
    EXPECT_TRUE(DBDakoku::trimDakokuSent(30000));
    EXPECT_EQ(value(QStringLiteral("dakoku.db"), count), QStringLiteral("30000"));
    EXPECT_EQ(value(QStringLiteral("dakoku.db"), QStringLiteral("SELECT MIN(rowid) FROM dakoku")), QStringLiteral("2"));
}

TEST_P(DakokuTest, UploadTextCountsHoursFromTheWorkingDay)
{
    // The edition is pinned to Basic, because day changes depend on the edition.
    ZSystem::setMode(ZSystem::Basic);
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("UPDATE setting SET value = 300 WHERE jname = '出勤日替時刻'")}));
    const QDateTime stamp = local(2024, 1, 2, 1, 30, 5);
    const uint day = DBDakoku::toDakokuDate(stamp, 1);
    EXPECT_EQ(day, midnightOf(QDate(2024, 1, 1)));
    // 01:30:05 on 2024-01-02 is before the 05:00 clock-in change, so it belongs to 2024-01-01 and
    // is written as hour 25: 20240101, then 25, 30 and 05.
    EXPECT_EQ(DBDakoku::toDakokuSendStamptime(QString::number(day), QString::number(stamp.toSecsSinceEpoch())),
              QStringLiteral("20240101253005"));
    // 12 s after the working day's midnight is written as hour 00.
    EXPECT_EQ(DBDakoku::toDakokuSendStamptime(QString::number(day), QString::number(day + 12)),
              QStringLiteral("20240101000012"));
}

INSTANTIATE_TEST_SUITE_P(Zones, DakokuTest, ::testing::ValuesIn(zones),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names come from the index, because gtest names allow only
                             // letters, digits and underscores, and the zone strings contain other
                             // characters.
                             return std::string(info.index == 0 ? "UTC" : info.index == 1 ? "Tokyo" : "UtcMinus3");
                         });

}  // namespace
