/*
 * Tests the settings store's reads and writes against fresh copies of the shipped databases, each
 * test starting from the fixture's SetUp in Basic mode. Helpers read stored columns back through
 * the test's own connection, so expectations check what reached the file rather than only what the
 * calls return. A parameterized suite runs the write tests once per edition mode. A reports
 * fixture rebuilds the setting table with chosen keys to check the listing calls, their exclusions
 * and their capacity. Other tests corrupt or remove setting.db to check that an unreadable store
 * is told apart from a row that is absent.
 */
#include "dbsetting.h"
#include "dbtestfixture.h"
#include "fakeclock.h"
#include "messagecapture.h"

namespace {

using vnq::test::DbTest;

class DbSettingTest : public DbTest {
protected:
    QString setting(const QString& column, const QString& jname)
    {
        return value(QStringLiteral("setting.db"),
                     QStringLiteral("SELECT %1 FROM setting WHERE jname = ?").arg(column), {jname});
    }
    // An item the shipped table holds with value 60 and bounds 0 and 999, as the first test
    // expects; other tests write it and read it back.
    const QString window = QStringLiteral("二重打刻の有効秒数");
};

TEST_F(DbSettingTest, MissingItemLeavesTheValueAndFails)
{
    // The sentinels 42, 1 and 2 show that a failed lookup writes none of its out-parameters.
    int v = 42, min = 1, max = 2;
    EXPECT_FALSE(DBSetting::getSetting(QStringLiteral("存在しない項目"), &v));
    EXPECT_FALSE(DBSetting::getSetting(QStringLiteral("存在しない項目"), &v, &min, &max));
    // getParamJ reports a missing item as -1 and success as 0, where getSetting reports a bool.
    EXPECT_EQ(DBSetting::getParamJ(QStringLiteral("存在しない項目"), &v), -1);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 2);

    EXPECT_EQ(DBSetting::getParamJ(window, &v, &min, &max), 0);
    EXPECT_EQ(v, 60);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 999);

    // Without the file every read fails the same way, and no empty file appears.
    QFile::remove(dbFile(QStringLiteral("setting.db")));
    EXPECT_FALSE(DBSetting::getSetting(window, &v));
    EXPECT_EQ(v, 60);
    EXPECT_FALSE(QFile::exists(dbFile(QStringLiteral("setting.db"))));
}

// One edition mode, its printable name, and whether writes in that mode are expected to stamp
// update_time.
struct EditionCase {
    const char* name;
    ZSystem::_zmode mode;
    bool stamps;
};

// Lets gtest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const EditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class DbSettingEditions : public DbSettingTest, public ::testing::WithParamInterface<EditionCase> {};

// Only the Merid edition records when a setting changed.
TEST_P(DbSettingEditions, WritesStampUpdateTimeOnlyInMerid)
{
    ZSystem::setMode(GetParam().mode);
    // The fake clock fixes the current time so the expected stamp is known. now holds its epoch
    // seconds as text, the form the column reads back in.
    vnq::test::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QString now = QString::number(clock.now().toSecsSinceEpoch());
    // The update_time the shipped rows are expected to keep in modes that do not stamp.
    const QString untouched = QStringLiteral("0");

    EXPECT_TRUE(DBSetting::setSetting(window, 30));
    EXPECT_EQ(setting(QStringLiteral("value"), window), QStringLiteral("30"));
    EXPECT_EQ(setting(QStringLiteral("update_time"), window), GetParam().stamps ? now : untouched);

    const QString volume = QStringLiteral("タッチ音量");
    int three = 3;
    // setParam addresses the row by its item key, while the check finds it by jname through
    // volume, so both names must lead to the same row.
    EXPECT_TRUE(DBSetting::setParam(QStringLiteral("touch_volume"), &three));
    EXPECT_EQ(setting(QStringLiteral("value"), volume), QStringLiteral("3"));
    EXPECT_EQ(setting(QStringLiteral("update_time"), volume), GetParam().stamps ? now : untouched);

    int one = 1;
    qint64 serverTime = 1700000000;
    // With an explicit server time, Merid is expected to store that time, 1700000000, instead of
    // the clock's.
    EXPECT_TRUE(DBSetting::setParam(QStringLiteral("touch_volume"), &one, &serverTime));
    EXPECT_EQ(setting(QStringLiteral("value"), volume), QStringLiteral("1"));
    EXPECT_EQ(setting(QStringLiteral("update_time"), volume),
              GetParam().stamps ? QStringLiteral("1700000000") : untouched);

    // An unknown item or key is no failure and changes nothing.
    EXPECT_TRUE(DBSetting::setSetting(QStringLiteral("存在しない項目"), 1));
    EXPECT_TRUE(DBSetting::setParam(QStringLiteral("no_such_key"), &one));
}

// The name generator makes each test name end in Basic, Cloud or Merid.
INSTANTIATE_TEST_SUITE_P(Editions, DbSettingEditions,
                         ::testing::Values(EditionCase{"Basic", ZSystem::Basic, false},
                                           EditionCase{"Cloud", ZSystem::Cloud, false},
                                           EditionCase{"Merid", ZSystem::Merid, true}),
                         [](const ::testing::TestParamInfo<EditionCase>& info) {
                             return std::string(info.param.name);
                         });

// The rows of one item are written together: one missing row leaves every row as it was.
TEST_F(DbSettingTest, SetSettingsWritesAllRowsOfAnItemOrNone)
{
    const QString start = QStringLiteral("出勤モード(開始)");
    const QString end = QStringLiteral("出勤モード(終了)");
    EXPECT_TRUE(DBSetting::setSettings({{start, 480}, {end, 1020}}));
    EXPECT_EQ(setting(QStringLiteral("value"), start), QStringLiteral("480"));
    EXPECT_EQ(setting(QStringLiteral("value"), end), QStringLiteral("1020"));

    // The unknown item sits between two known ones, so the first pair would already be applied if
    // rows were written one by one. Reading back 480 and 1020 afterwards shows the whole batch was
    // discarded.
    EXPECT_FALSE(DBSetting::setSettings({{start, 540}, {QStringLiteral("存在しない項目"), 1}, {end, 600}}));
    EXPECT_EQ(setting(QStringLiteral("value"), start), QStringLiteral("480"));
    EXPECT_EQ(setting(QStringLiteral("value"), end), QStringLiteral("1020"));
}

TEST_F(DbSettingTest, UpdatableParamComparesTheStoredTime)
{
    // Gives cycle_sec a stored time of 1000 so the comparisons below have a fixed reference.
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("UPDATE setting SET update_time = 1000 WHERE item = 'cycle_sec'")}));
    vnq::test::MessageCapture capture;
    bool newer = true;
    // A server time equal to the stored 1000 is not newer, while 1001 is. Each outcome logs its
    // own message once, which capture counts.
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("cycle_sec"), 1000, &newer), DBSetting::Stored::Read);
    EXPECT_FALSE(newer);
    EXPECT_EQ(capture.matching(QStringLiteral("設定更新 不要")).size(), 1);
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("cycle_sec"), 1001, &newer), DBSetting::Stored::Read);
    EXPECT_TRUE(newer);
    EXPECT_EQ(capture.matching(QStringLiteral("設定更新 必要")).size(), 1);
    // An unknown key is Absent, not Unreadable, and logs a message of its own.
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("no_such_key"), 5000, &newer), DBSetting::Stored::Absent);
    EXPECT_EQ(capture.matching(QStringLiteral("更新日時 取得失敗")).size(), 1);
}

// A stored time that cannot be read is neither a time nor a row that is not there: a time that
// is no integer, or a store that is no database.
TEST_F(DbSettingTest, AStoredTimeThatCannotBeReadIsToldFromNone)
{
    // Puts a word and an empty string into time columns of data_update and setting, so reads find
    // the row but cannot take its time as an integer.
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("UPDATE data_update SET update_time = 'soon' WHERE kind_num = 3"),
                     QStringLiteral("UPDATE setting SET update_time = '' WHERE item = 'cycle_sec'")}));
    int count = -1;
    qint64 time = -1;
    bool newer = false;
    EXPECT_EQ(DBSetting::getDataUpdate(3, &count, &time), DBSetting::Stored::Unreadable);
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("cycle_sec"), 5000, &newer), DBSetting::Stored::Unreadable);

    // Replaces setting.db with 4096 bytes of 'x', so the file exists but cannot be opened as a
    // database.
    QFile garbage(dbFile(QStringLiteral("setting.db")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(garbage.write(QByteArray(4096, 'x')), 4096);
    garbage.close();
    QString items[DBSetting::ParamListCapacity];
    int values[DBSetting::ParamListCapacity] = {};
    EXPECT_EQ(DBSetting::getDataUpdate(4, &count, &time), DBSetting::Stored::Unreadable);
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("touch_volume"), 5000, &newer), DBSetting::Stored::Unreadable);
    EXPECT_EQ(DBSetting::getParamAllForCloud(items, values), DBSetting::Stored::Unreadable);
    // The out-parameters still hold -1 and false, so no unreadable read wrote to them.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(time, -1);
    EXPECT_FALSE(newer);
}

// Times after January 2038 keep all their seconds, stored as the same SQLite integers as
// earlier times are.
TEST_F(DbSettingTest, TimesAfter2038KeepTheirSeconds)
{
    ZSystem::setMode(ZSystem::Merid);
    // 4102444800 is 2100-01-01 00:00 UTC in epoch seconds, beyond the 32-bit signed limit of
    // 2147483647.
    const qint64 y2100 = 4102444800;
    int count = -1;
    qint64 time = -1;
    EXPECT_TRUE(DBSetting::setDataUpdate(3, 12, y2100));
    EXPECT_EQ(DBSetting::getDataUpdate(3, &count, &time), DBSetting::Stored::Read);
    EXPECT_EQ(time, y2100);
    // typeof shows the column holds an integer, not text or a real that could lose seconds.
    EXPECT_EQ(value(QStringLiteral("setting.db"),
                    QStringLiteral("SELECT typeof(update_time) || ' ' || update_time FROM data_update WHERE kind_num = 3"), {}),
              QStringLiteral("integer 4102444800"));

    int volume = 2;
    qint64 when = y2100;
    EXPECT_TRUE(DBSetting::setParam(QStringLiteral("touch_volume"), &volume, &when));
    EXPECT_EQ(setting(QStringLiteral("typeof(update_time) || ' ' || update_time"), QStringLiteral("タッチ音量")),
              QStringLiteral("integer 4102444800"));
    bool newer = true;
    // An equal time is not newer and one second later is, so the comparison keeps every bit of the
    // 64-bit value.
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("touch_volume"), y2100, &newer), DBSetting::Stored::Read);
    EXPECT_FALSE(newer);
    EXPECT_EQ(DBSetting::updatableParam(QStringLiteral("touch_volume"), y2100 + 1, &newer), DBSetting::Stored::Read);
    EXPECT_TRUE(newer);
}

// The settings of one answer are written together or not at all.
TEST_F(DbSettingTest, SetParamsWritesAllOrNothing)
{
    ZSystem::setMode(ZSystem::Merid);
    // The trigger aborts any update of the cycle_sec row, so the second write of the batch fails
    // after the first has been applied within the same transaction.
    ASSERT_TRUE(raw(QStringLiteral("setting.db"),
                    {QStringLiteral("CREATE TRIGGER refuse_cycle BEFORE UPDATE ON setting WHEN NEW.item = 'cycle_sec' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    const QString volume = QStringLiteral("タッチ音量");
    const QString before = setting(QStringLiteral("value || ' ' || update_time"), volume);
    // The first entry alone stores "2 1000", as the later successful call shows; the refused
    // cycle_sec update must undo it as well.
    EXPECT_FALSE(DBSetting::setParams({{QStringLiteral("touch_volume"), 2, true, 1000},
                                       {QStringLiteral("cycle_sec"), 600, false, 0}}));
    EXPECT_EQ(setting(QStringLiteral("value || ' ' || update_time"), volume), before);
    // An unknown key inside a batch is skipped, as with setParam, so this batch succeeds.
    EXPECT_TRUE(DBSetting::setParams({{QStringLiteral("touch_volume"), 2, true, 1000},
                                      {QStringLiteral("no_such_key"), 1, false, 0}}));
    EXPECT_EQ(setting(QStringLiteral("value || ' ' || update_time"), volume), QStringLiteral("2 1000"));
}

class DbSettingReports : public DbSettingTest {
protected:
    // A setting table with exactly these keys, in this order.
    void useKeys(const QStringList& keys)
    {
        // Deletes every row first so that only the given keys remain. The DELETE gets an empty
        // bind list to keep binds aligned with statements. Row i gets value i+1 and update_time
        // 100+i, so a listed entry's numbers show which row it came from.
        QStringList statements{QStringLiteral("DELETE FROM setting")};
        QList<QVariantList> binds{{}};
        for (int i = 0; i < keys.size(); ++i) {
            statements << QStringLiteral("INSERT INTO setting (item, value, update_time, jname) VALUES (?, ?, ?, ?)");
            binds << QVariantList{keys.at(i), i + 1, 100 + i, QStringLiteral("項目%1").arg(i)};
        }
        ASSERT_TRUE(raw(QStringLiteral("setting.db"), statements, binds));
    }

    // Clears items first because the copy loop stops at the first empty name, as well as at the
    // capacity. capacity defaults to the full array.
    QStringList scan(ZSystem::_zmode mode, bool merid, int capacity = DBSetting::ParamListCapacity)
    {
        ZSystem::setMode(mode);
        for (QString& k : items)
            k.clear();
        lastResult = merid ? DBSetting::getParamAllForMerid(items, values, times, capacity)
                           : DBSetting::getParamAllForCloud(items, values, capacity);
        QStringList listed;
        for (int i = 0; i < DBSetting::ParamListCapacity && !items[i].isEmpty(); ++i)
            listed << items[i];
        return listed;
    }

    // One element beyond the capacity, so a guard can sit past the largest capacity used.
    QString items[DBSetting::ParamListCapacity + 1];
    int values[DBSetting::ParamListCapacity + 1] = {};
    qint64 times[DBSetting::ParamListCapacity + 1] = {};
    DBSetting::Stored lastResult = DBSetting::Stored::Unreadable;
};

TEST_F(DbSettingReports, ListsPerEditionWithoutExcludedKeys)
{
    // Cloud drops ntp_server0, the empty key, cycle_sec and bento_uketsuke_nissuu; Merid also
    // drops the three higawari keys.
    useKeys({QStringLiteral("tokei_hyouji"), QStringLiteral("ntp_server0"), QStringLiteral(""),
             QStringLiteral("shukkin_higawari"), QStringLiteral("cycle_sec"), QStringLiteral("taikin_higawari"),
             QStringLiteral("gaishutsu_sainyuu_higawari"), QStringLiteral("bento_uketsuke_nissuu"),
             QStringLiteral("dousa_mode")});

    const QStringList cloud{QStringLiteral("tokei_hyouji"), QStringLiteral("shukkin_higawari"),
                            QStringLiteral("taikin_higawari"), QStringLiteral("gaishutsu_sainyuu_higawari"),
                            QStringLiteral("dousa_mode")};
    const QStringList merid{QStringLiteral("tokei_hyouji"), QStringLiteral("dousa_mode")};

    EXPECT_EQ(scan(ZSystem::Cloud, false), cloud);
    EXPECT_EQ(lastResult, DBSetting::Stored::Read);
    // The list follows the mode that is set, not which call is made: both calls give cloud in
    // Cloud mode and merid in Merid mode.
    EXPECT_EQ(scan(ZSystem::Cloud, true), cloud);
    // shukkin_higawari is row index 3, so its value is 3+1 and its time 100+3; landing at index 1
    // shows entries are packed without gaps.
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(times[1], 103);
    EXPECT_EQ(scan(ZSystem::Merid, true), merid);
    EXPECT_EQ(scan(ZSystem::Merid, false), merid);
}

TEST_F(DbSettingReports, StopsAtTheArraysCapacity)
{
    QStringList keys;
    for (int i = 0; i < 10; ++i)
        keys << QStringLiteral("key%1").arg(i);
    useKeys(keys);
    // With ten rows and a capacity of 4, indices 0 to 3 are filled and the guard at index 4 must
    // stay.
    items[4] = QStringLiteral("guard");
    values[4] = -7;
    ZSystem::setMode(ZSystem::Cloud);
    EXPECT_EQ(DBSetting::getParamAllForMerid(items, values, times, 4), DBSetting::Stored::Read);
    EXPECT_EQ(items[3], QStringLiteral("key3"));
    EXPECT_EQ(items[4], QStringLiteral("guard"));
    EXPECT_EQ(values[4], -7);

    // The shipped table fits the callers' 128 entries with room to spare.
    ASSERT_TRUE(installShippedDatabases(board));
    EXPECT_LT(scan(ZSystem::Cloud, false).size(), DBSetting::ParamListCapacity);
}

// None to list is told from a store that cannot be read; neither touches the arrays.
TEST_F(DbSettingReports, AllExcludedListsNoneAndLeavesTheArrays)
{
    // Cloud excludes all three keys, so there is nothing to list: Absent, with the arrays
    // untouched.
    useKeys({QStringLiteral("ntp_use"), QStringLiteral("start_sec"), QStringLiteral("")});
    items[0] = QStringLiteral("guard");
    ZSystem::setMode(ZSystem::Cloud);
    EXPECT_EQ(DBSetting::getParamAllForCloud(items, values), DBSetting::Stored::Absent);
    EXPECT_EQ(items[0], QStringLiteral("guard"));

    QFile::remove(dbFile(QStringLiteral("setting.db")));
    vnq::test::MessageCapture capture;
    EXPECT_EQ(DBSetting::getParamAllForCloud(items, values), DBSetting::Stored::Unreadable);
    EXPECT_EQ(items[0], QStringLiteral("guard"));
    // The missing file is reported once as a failed open.
    EXPECT_EQ(capture.matching(QStringLiteral("DB open NG")).size(), 1);
}

TEST_F(DbSettingTest, CountersTimesManualAndIdentity)
{
    int count = -1;
    qint64 time = -1;
    EXPECT_TRUE(DBSetting::setDataUpdate(3, 12, 1700000123));
    EXPECT_EQ(DBSetting::getDataUpdate(3, &count, &time), DBSetting::Stored::Read);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(time, 1700000123);
    // Kind 99 has no row in data_update.
    EXPECT_EQ(DBSetting::getDataUpdate(99, &count, &time), DBSetting::Stored::Absent);

    int stamp = -1;
    EXPECT_TRUE(DBSetting::setTsushin(QStringLiteral("バックアップ"), 1700000999));
    EXPECT_TRUE(DBSetting::getTsushin(QStringLiteral("バックアップ"), &stamp));
    EXPECT_EQ(stamp, 1700000999);
    // An item never set is still expected to read successfully, giving 0.
    EXPECT_TRUE(DBSetting::getTsushin(QStringLiteral("リストア"), &stamp));
    EXPECT_EQ(stamp, 0);

    QString keyType, v = QStringLiteral("keep");
    EXPECT_TRUE(DBSetting::getManualAndSetting(QStringLiteral("二重打刻の有効秒数"), &keyType, &v));
    EXPECT_EQ(keyType, QStringLiteral("秒３桁"));
    EXPECT_EQ(v, QStringLiteral("60"));
    EXPECT_TRUE(DBSetting::getManualAndSetting(QStringLiteral("出勤モード"), &keyType, &v));
    EXPECT_EQ(keyType, QStringLiteral("時間帯なし"));
    // For a band item, v is cleared rather than keeping "keep".
    EXPECT_EQ(v, QString()) << "a band has no row of its own name";
    EXPECT_TRUE(DBSetting::getKeyType(QStringLiteral("NTPサーバー"), &keyType));
    EXPECT_EQ(keyType, QStringLiteral("アドレスPING"));

    QString key = QStringLiteral("x"), url = QStringLiteral("y");
    // Only success is checked; the values written to key and url are not compared.
    EXPECT_TRUE(DBSetting::getUniqueInfo(&key, &url));
    EXPECT_TRUE(DBSetting::health());
}

}  // namespace
