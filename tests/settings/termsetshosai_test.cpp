// The terminal setting detail on the detail base: drawing, entry checks, saves per key type,
// the date and the time, the address checks and what a save re-arms.

#include "db.h"
#include "dbsetting.h"
#include "form4termsetshosai.h"
#include "heartbeat.h"
#include "keypad.h"
#include "mytimer.h"
#include "messagecapture.h"
#include "settingsfixture.h"

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Opens the base's members to the range table.
class DetailProbe : public Form4TermSetShosai {
public:
    using Form4TermSetShosai::Form4TermSetShosai;
    using Form4Settei0ShosaiBase2::values;
};

class TermSetShosai : public SettingsFixture {
protected:
    // Starts at -99, so a read that leaves the value untouched stays apart from -1, which the
    // tests expect for cleared or unsaved rows.
    static int setting(const QString& name)
    {
        int value = -99;
        DBSetting::getSetting(name, &value);
        return value;
    }

    // Turns a board path into the path the fixture keeps it at.
    QString path(const char* boardPath) const { return board.path(QString::fromLatin1(boardPath)); }
};

struct ScreenCase {
    const char* id;
    const char* golden;
};

TEST_F(TermSetShosai, DrawsTheKeypadOfTheItem)
{
    // Rows that item 33 reads; its save in the test below writes these same four rows.
    ASSERT_TRUE(DBSetting::setSettings({{QStringLiteral("NTPサーバー0"), 10}, {QStringLiteral("NTPサーバー1"), 0},
                                        {QStringLiteral("NTPサーバー2"), 0}, {QStringLiteral("NTPサーバー3"), 1}}));
    const ScreenCase cases[] = {
        {"12", "shosai_seconds"}, {"03", "shosai_band"}, {"33", "shosai_address"}, {"30", "shosai_date"},
    };
    for (const ScreenCase& c : cases) {
        const int before = mark();
        // On the stack, so each screen is destroyed at the end of its iteration, before the next
        // one draws.
        Form4TermSetShosai detail(&host, QString::fromLatin1(c.id));
        expectScreen(QString::fromLatin1(c.golden), updatesSince(before));
    }
}

TEST_F(TermSetShosai, RefusedEntriesShowTheirMessage)
{
    // "080" is three digits for a band that takes eight, 0 seconds lies below its range, and 5
    // contact seconds passes the check but cannot be stored.
    const struct {
        const char* id;
        const char* typed;
        const char* golden;
    } cases[] = {
        {"03", "080", "shosai_message_short"},
        {"12", "0", "shosai_message_range"},
        {"40", "5", "shosai_message_unsaved"},
    };
    for (const auto& c : cases) {
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QString::fromLatin1(c.id));
        // Picked by the golden's suffix; removing the row only after construction lets 5 pass the
        // bounds check and fail at the store.
        if (QByteArray(c.golden).endsWith("unsaved"))
            removeSetting(QStringLiteral("接点出力秒数"));  // gone after the screen read its bounds
        type(QString::fromLatin1(c.typed));
        const int before = mark();
        const qint64 startMs = fakeClock.monotonicMs();
        click(QStringLiteral("_BG_Enter"));
        expectScreen(QString::fromLatin1(c.golden), updatesSince(before));
        // Each message stays up for two seconds of fake clock; no host call means the screen stays
        // open.
        EXPECT_EQ(fakeClock.monotonicMs() - startMs, 2000);
        EXPECT_TRUE(host.calls().isEmpty());
        delete detail;
    }
}

struct SaveCase {
    const char* name;
    ZSystem::_zmode edition;
    const char* id;
    const char* typed;
    QList<QPair<QString, int>> rows;  // after the save
    // The single host call expected after a successful save.
    const char* hostCall;
};

TEST_F(TermSetShosai, SavesEachKeyTypeAndReturnsToItsMenuPage)
{
    // Times are stored as minutes: "08001700" gives 8*60 = 480 and 17*60 = 1020, "0430" gives 270
    // and "0500" gives 300. An address takes three digits per part, so "192168001010" gives 192,
    // 168, 1 and 10.
    const SaveCase cases[] = {
        {"seconds", ZSystem::Basic, "12", "25", {{QStringLiteral("タッチ選択優先秒数"), 25}}, "moveToMenu 10"},
        {"band",
         ZSystem::Basic,
         "03",
         "08001700",
         {{QStringLiteral("出勤モード(開始)"), 480}, {QStringLiteral("出勤モード(終了)"), 1020}},
         "moveToMenu 9"},
        {"address",
         ZSystem::Basic,
         "33",
         "192168001010",
         {{QStringLiteral("NTPサーバー0"), 192},
          {QStringLiteral("NTPサーバー1"), 168},
          {QStringLiteral("NTPサーバー2"), 1},
          {QStringLiteral("NTPサーバー3"), 10}},
         "moveToMenu 12"},
        {"contact seconds", ZSystem::Basic, "40", "5", {{QStringLiteral("接点出力秒数"), 5}}, "moveToMenu 13"},
        {"reboot time, Merid", ZSystem::Merid, "24", "0430", {{QStringLiteral("リブート時刻"), 270}}, "moveToMenu 11"},
        {"day-change band", ZSystem::Basic, "24", "05000500", {{QStringLiteral("日替退勤有効時刻帯(開始)"), 300}},
         "moveToMenu 11"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        useEdition(c.edition);
        host.clearCalls();
        runner.clear();
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QString::fromLatin1(c.id));
        type(QString::fromLatin1(c.typed));
        click(QStringLiteral("_BG_Enter"));
        // After each save the screen is gone and exactly one BUTTON.wav has played.
        for (const auto& row : c.rows)
            EXPECT_EQ(setting(row.first), row.second) << row.first.toStdString();
        EXPECT_EQ(host.calls(), QStringList{QString::fromLatin1(c.hostCall)});
        EXPECT_TRUE(detail.isNull());
        EXPECT_EQ(sounds(), QStringList{QStringLiteral("BUTTON.wav")});
    }
}

TEST_F(TermSetShosai, AMissingRowIsNeverReportedAsSaved)
{
    // A single row: the write finds nothing and the read-back must not take 0 for the value.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("タッチ選択優先秒数"), 10));
    removeSetting(QStringLiteral("接点出力秒数"));
    {
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("40"));
        type(QStringLiteral("0"));
        click(QStringLiteral("_BG_Enter"));
        // The store of 0 finds no row and the screen stays open.
        EXPECT_FALSE(detail.isNull());
        delete detail;
    }
    // A band without its end row keeps its start as it was.
    removeSetting(QStringLiteral("退勤モード(終了)"));
    QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("04"));
    type(QStringLiteral("08001700"));
    click(QStringLiteral("_BG_Enter"));
    // The start row still reads -1, so the start was not written while its end row was missing.
    EXPECT_EQ(setting(QStringLiteral("退勤モード(開始)")), -1);
    EXPECT_FALSE(detail.isNull());
    EXPECT_TRUE(host.calls().isEmpty());
    // One log line per failed save, two in all.
    EXPECT_EQ(log.matching(QStringLiteral("保存できませんでした")).size(), 2);
    delete detail;
}

TEST_F(TermSetShosai, DeleteClearsAnAddressAndNothingElse)
{
    // Delete on the IP address item sets all four parts to -1 and goes to menu 9; on item 12 it
    // leaves the seconds at 10 and goes to menu 10.
    QPointer<Form4TermSetShosai> address = new Form4TermSetShosai(&host, QStringLiteral("IPアドレス"));
    click(QStringLiteral("Delete"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(setting(QStringLiteral("IPアドレス%1").arg(i)), -1);
    EXPECT_TRUE(address.isNull());

    QPointer<Form4TermSetShosai> seconds = new Form4TermSetShosai(&host, QStringLiteral("12"));
    click(QStringLiteral("Delete"));
    EXPECT_EQ(setting(QStringLiteral("タッチ選択優先秒数")), 10);
    EXPECT_TRUE(seconds.isNull());
    EXPECT_EQ(host.calls(), (QStringList{QStringLiteral("moveToMenu 9"), QStringLiteral("moveToMenu 10")}));
}

TEST_F(TermSetShosai, DatesOutsideTheCalendarOrTheBoundsAreOutOfRange)
{
    // DetailProbe sets values directly, bypassing the keypad.
    DetailProbe date(&host, QStringLiteral("30"));
    // The accepted range ends at 2037-12-31 and excludes 2015-12-31; month 13, day 0, April 31 and
    // Feb 29 of 2023 are out, while Feb 29 of 2024, a leap year, is in.
    const struct {
        int year, month, day;
        bool outOfRange;
    } cases[] = {
        {2038, 1, 1, true},  {2024, 13, 1, true}, {2024, 1, 0, true},  {2024, 4, 31, true},
        {2023, 2, 29, true}, {2024, 2, 29, false}, {2037, 12, 31, false}, {2015, 12, 31, true},
    };
    for (const auto& c : cases) {
        date.values = {c.year, c.month, c.day};
        EXPECT_EQ(date.isOutOfRange(), c.outOfRange) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(TermSetShosai, SettingTheTimeSetsBothClocksAndAnnouncesTheJump)
{
    ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/spi_user/Log")) && board.makeDir(QStringLiteral("/var/log")));
    const QDateTime set(QDate(2024, 1, 1), QTime(9, 30));
    // Running "date -s" moves the fake clock to the set time, so what is written afterwards
    // reflects the new clock.
    runner.onCommand = [&](const QString& command) {
        if (command.startsWith(QStringLiteral("date -s ")))
            fakeClock.setNow(set);
    };
    QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("31"));
    runner.clear();
    type(QStringLiteral("0930"));
    click(QStringLiteral("_BG_Enter"));
    // 09:30 is stored as 9*60+30 = 570 minutes.
    EXPECT_EQ(setting(QStringLiteral("時刻設定")), 570);
    // The time it was set ("date +%s") and the marker are written by the terminal itself.
    const QStringList commands = runner.commands().filter(QRegularExpression(QStringLiteral("^(date|hwclock|touch)")));
    // Only date and hwclock run; no touch command appears, so the marker is not made through a
    // shell command.
    EXPECT_EQ(commands, (QStringList{QStringLiteral("date -s 09:30"), QStringLiteral("hwclock -u -w -f ") + path("/dev/rtc0")}));
    // sync.time holds the epoch seconds of the set time and a newline.
    EXPECT_EQ(board.readFile(QStringLiteral("/mnt/spi_user/Log/sync.time")),
              QByteArray::number(set.toSecsSinceEpoch()) + '\n');
    EXPECT_TRUE(board.exists(QStringLiteral("/var/log/timesync")));
    EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu 12")});

    // The scheduler takes the jump as announced: no clock check.
    runner.clear();
    // After unlocking, one tick sees the marker: it runs no Tikwarden command and removes the
    // marker.
    MyTimer::getInstance()->unlockTimer();
    MyTimer::getInstance()->tickerTask();
    EXPECT_TRUE(runner.commands().filter(QStringLiteral("Tikwarden")).isEmpty());
    EXPECT_FALSE(board.exists(QStringLiteral("/var/log/timesync")));
}

// The time record and the marker never write through a link placed at their path, nor wait on
// a FIFO there: a link is replaced by the terminal's own file, the file outside stays as it was,
// and a FIFO is left alone, logged once with its path and reason. The clock is set all the same.
TEST_F(TermSetShosai, TheTimeRecordAndTheMarkerNeverGoThroughALink)
{
    ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/spi_user/Log")) && board.makeDir(QStringLiteral("/var/log")));
    // The link target lies outside the board tree, so any write through a link shows up there.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("victim"));
    enum class At { Link, DanglingLink, Fifo };
    const struct {
        const char* what;
        const char* file;
        At at;
    } cases[] = {
        {"a link at sync.time", "/mnt/spi_user/Log/sync.time", At::Link},
        {"a dangling link at sync.time", "/mnt/spi_user/Log/sync.time", At::DanglingLink},
        {"a link at the marker", "/var/log/timesync", At::Link},
        {"a dangling link at the marker", "/var/log/timesync", At::DanglingLink},
        {"a FIFO at sync.time", "/mnt/spi_user/Log/sync.time", At::Fifo},
        {"a FIFO at the marker", "/var/log/timesync", At::Fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QString::fromLatin1(c.file);
        // Each case starts with no target, no file at the path and no marker.
        QFile::remove(target);
        QFile::remove(board.path(file));
        QFile::remove(board.path(QStringLiteral("/var/log/timesync")));
        if (c.at == At::Link) {
            QFile f(target);
            // The string is 18 bytes, so a size still 18 afterwards means nothing was written
            // through the link.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("outside, 18 bytes\n") == 18);
        }
        if (c.at == At::Fifo) {
            // Opening a FIFO for writing without O_NONBLOCK blocks until a reader opens it, which
            // is why it must be left alone.
            ASSERT_EQ(mkfifo(QFile::encodeName(board.path(file)).constData(), 0644), 0);
        } else {
            ASSERT_TRUE(QFile::link(target, board.path(file)));
        }
        // A local capture shadowing the fixture's log, so the FIFO message is counted for this
        // case only.
        vnq::test::MessageCapture log;
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("31"));
        runner.clear();
        type(QStringLiteral("0930"));
        click(QStringLiteral("_BG_Enter"));
        // The clock is set once in every case.
        EXPECT_EQ(runner.commands().filter(QStringLiteral("date -s")).size(), 1);
        if (c.at == At::Link) {
            EXPECT_EQ(QFileInfo(target).size(), 18) << "the file outside was written";
        }
        if (c.at == At::DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
        }
        if (c.at == At::Fifo) {
            // The FIFO is still not a regular file, and is removed so it does not carry into the
            // next case.
            EXPECT_TRUE(QFileInfo(board.path(file)).isFile() == false);
            EXPECT_EQ(log.messages().filter(board.path(file) + QStringLiteral(" not written: a FIFO stands there")).size(), 1)
                << log.messages().join(QLatin1Char('\n')).toStdString();
            QFile::remove(board.path(file));
        } else {
            // A link, dangling or not, must end up replaced by a regular file.
            EXPECT_TRUE(QFileInfo(board.path(file)).isFile() && !QFileInfo(board.path(file)).isSymLink())
                << "the link was not replaced";
        }
        delete detail;
    }
}

TEST_F(TermSetShosai, AFailedClockCommandIsNoSave)
{
    ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/spi_user/Log")) && board.makeDir(QStringLiteral("/var/log")));
    const struct {
        const char* failing;
        bool announced;
    } cases[] = {{"date -s", false}, {"hwclock", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        runner.clear();
        // The named command exits with 1.
        runner.script(QString::fromLatin1(c.failing), 1);
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("30"));
        // The command takes the current time of day and writes the month unpadded, as "2024-2-29
        // hh:mm:ss".
        type(QStringLiteral("20240229"));
        const QString now = fakeClock.now().toString(QStringLiteral("hh:mm:ss"));
        click(QStringLiteral("_BG_Enter"));
        EXPECT_FALSE(detail.isNull());
        EXPECT_EQ(runner.commands().filter(QStringLiteral("date -s")),
                  QStringList{QStringLiteral("date -s \"2024-2-29 %1\"").arg(now)});
        // A failed date -s runs no hwclock and writes no marker; a failed hwclock comes after the
        // marker is written. Either way ERROR.wav plays, the screen stays and no menu move
        // happens.
        EXPECT_EQ(board.exists(QStringLiteral("/var/log/timesync")), c.announced);
        QFile::remove(board.path(QStringLiteral("/var/log/timesync")));
        EXPECT_EQ(runner.commands().filter(QStringLiteral("hwclock")).size(), c.announced ? 1 : 0);
        EXPECT_EQ(sounds(), QStringList{QStringLiteral("ERROR.wav")});
        EXPECT_TRUE(host.calls().isEmpty());
        // Set back to exit 0 so the next case does not inherit the failure.
        runner.script(QString::fromLatin1(c.failing), 0);
        delete detail;
    }
}

TEST_F(TermSetShosai, PingShowsEachPassInTheValueField)
{
    QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("33"));
    // Eight digits are not a full address, so Ping runs nothing and plays ERROR.wav.
    type(QStringLiteral("19216800"));
    runner.clear();
    click(QStringLiteral("Ping"));
    EXPECT_TRUE(runner.commands().filter(QStringLiteral("ping")).isEmpty());
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("ERROR.wav")});

    // The four digits complete the entry to 192168001010, pinged as 192.168.1.10.
    type(QStringLiteral("1010"));
    int pass = 0;
    // Sets the exit code as each ping starts: even passes exit 0, odd passes 1, shown as
    // OK,NG,OK,NG.
    runner.onCommand = [&](const QString& command) {
        if (command.startsWith(QStringLiteral("ping ")))
            runner.script(QStringLiteral("ping "), pass++ % 2);
    };
    const int tick = selftick;
    const int before = mark();
    click(QStringLiteral("Ping"));
    EXPECT_EQ(runner.commands().filter(QStringLiteral("ping -c 1 -W 2 192.168.1.10")).size(), 4);
    // selftick rises once per ping pass, four in all.
    EXPECT_EQ(selftick - tick, 4);
    const QStringList shown = updatesSince(before);
    ASSERT_GE(shown.size(), 5);
    // The fifth update holds all four results, commas encoded as %2C.
    EXPECT_TRUE(shown[4].contains(QStringLiteral("<text>OK%2CNG%2COK%2CNG</text>")));
    EXPECT_FALSE(detail.isNull());
}

TEST_F(TermSetShosai, TheNameServerIsAskedWithoutTouchingResolvConf)
{
    // The comment after the address is dropped: the lookup goes to 192.168.0.1.
    const QByteArray resolv = "nameserver 192.168.0.1 # eth0\n";
    ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/resolv.conf"), resolv));
    const struct {
        int exitCode;
        bool timedOut;
        const char* shown;
    } cases[] = {{0, false, "OK"}, {1, false, "NG"}, {0, true, "NG"}};
    for (const auto& c : cases) {
        runner.clear();
        runner.script(QStringLiteral("nslookup "), c.exitCode);
        if (c.timedOut)
            runner.scriptNotStarted(QStringLiteral("nslookup "));
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QStringLiteral("DNS"));
        const int before = mark();
        click(QStringLiteral("Ping"));
        EXPECT_EQ(runner.commands().filter(QStringLiteral("nslookup")),
                  QStringList{QStringLiteral("nslookup example.com 192.168.0.1")});
        const QStringList shown = updatesSince(before);
        // The first update is the wait text, the second the result.
        EXPECT_TRUE(shown.value(0).contains(expect::enc(QStringLiteral("チェック・・・"))));
        EXPECT_TRUE(shown.value(1).contains(QStringLiteral("<text>%1</text>").arg(QString::fromLatin1(c.shown))));
        delete detail;
    }
    // After three lookups resolv.conf is unchanged and selfcheckpass is cleared.
    EXPECT_EQ(board.readFile(QStringLiteral("/etc/resolv.conf")), resolv);
    EXPECT_FALSE(selfcheckpass.load());

    // An address without a check runs nothing.
    runner.clear();
    // The IP address item has no check to run.
    Form4TermSetShosai address(&host, QStringLiteral("IPアドレス"));
    click(QStringLiteral("Ping"));
    EXPECT_TRUE(runner.commands().isEmpty());
}

TEST_F(TermSetShosai, SavedVolumesTakeEffectBeforeTheConfirmationSound)
{
    // Starting from 2, so a sound from folder 3 can only come from the saved volume.
    SoundModule::touchVolume = 2;
    Form4TermSetShosai* detail = new Form4TermSetShosai(&host, QStringLiteral("20"));
    Q_UNUSED(detail);
    runner.clear();
    click(QStringLiteral("Sel4_3"));
    click(QStringLiteral("_BG_Enter"));
    EXPECT_EQ(SoundModule::touchVolume, 3);
    // aplay plays from the folder of the new volume, 3, so the volume was applied before the
    // confirmation sound.
    EXPECT_EQ(runner.commands().filter(QStringLiteral("aplay")),
              QStringList{QStringLiteral("nice -n -20 aplay ") + board.path(QStringLiteral("/VnQo/app/Sound/3/BUTTON.wav"))
                          + QStringLiteral(" > /dev/null 2>&1 &")});
    EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu 11")});
}

TEST_F(TermSetShosai, EachRowGoesBackToTheMenuPageThatHoldsIt)
{
    const struct {
        ZSystem::_zmode edition;
        QStringList ids;
        QList<int> menus;
    } editions[] = {
        {ZSystem::Basic, {"00", "04", "10", "14", "20", "24", "30", "34", "40"}, {9, 9, 10, 10, 11, 11, 12, 12, 13}},
        {ZSystem::Merid, {"00", "14", "24"}, {9, 10, 11}},
    };
    for (const auto& e : editions) {
        useEdition(e.edition);
        // Cancel on every item returns to the page holding it: in Basic, ids pair with pages two
        // by two, 00 and 04 with 9 up to 40 with 13; Merid's 00, 14 and 24 go to 9, 10 and 11.
        for (int i = 0; i < e.ids.size(); ++i) {
            host.clearCalls();
            new Form4TermSetShosai(&host, e.ids[i]);
            click(QStringLiteral("Cancel"));
            EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu %1").arg(e.menus[i])}) << e.ids[i].toStdString();
        }
    }
}

TEST_F(TermSetShosai, BandsThatClashOrRunBackwardsAreRefused)
{
    // Out-mode band stored as 540 to 720 minutes, 9:00 to 12:00.
    ASSERT_TRUE(DBSetting::setSettings({{QStringLiteral("退勤モード(開始)"), 540}, {QStringLiteral("退勤モード(終了)"), 720}}));
    const struct {
        const char* id;
        const char* typed;
        const char* message;
    } cases[] = {{"03", "11001300", "時間帯重複"}, {"24", "22000500", "入力範囲外"}};
    for (const auto& c : cases) {
        QPointer<Form4TermSetShosai> detail = new Form4TermSetShosai(&host, QString::fromLatin1(c.id));
        type(QString::fromLatin1(c.typed));
        const int before = mark();
        click(QStringLiteral("_BG_Enter"));
        EXPECT_TRUE(updatesSince(before).value(0).contains(expect::enc(QString::fromUtf8(c.message)))) << c.id;
        EXPECT_FALSE(detail.isNull());
        delete detail;
    }
    // Neither refused entry was stored.
    EXPECT_EQ(setting(QStringLiteral("出勤モード(開始)")), -1);
    EXPECT_EQ(setting(QStringLiteral("日替退勤有効時刻帯(開始)")), 0);
}

TEST_F(TermSetShosai, ASavedPasswordStaysOutOfTheLog)
{
    new Form4TermSetShosai(&host, QStringLiteral("管理者パスワード"));
    // The six digits are stored as the number 964758.
    type(QStringLiteral("964758"));
    click(QStringLiteral("_BG_Enter"));
    EXPECT_EQ(setting(QStringLiteral("管理者パスワード")), 964758);
    // The save is logged once with the value masked, and no four-digit run of it reaches the log.
    EXPECT_EQ(log.matching(QStringLiteral("val: ******")).size(), 1);
    EXPECT_TRUE(log.matching(QStringLiteral("9647")).isEmpty());
}

}  // namespace
