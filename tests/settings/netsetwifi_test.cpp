// The wireless LAN screen: its views, the access-point list and its paging, the keyboard on
// the SSID and the key, storing exactly what was typed, the connection check and what the
// screen applies when it goes.

#include "dbsetting.h"
#include "dbwifi.h"
#include "form4netsetwifi.h"
#include "heartbeat.h"
#include "keyboardtyping.h"
#include "mytimer.h"
#include "picturelayout.h"
#include "settingsfixture.h"
#include "shellprobe.h"

#include <QPointer>

#include <vector>

namespace {

// Row name that every DBWifi call in these tests reads and writes, and under which stored() checks
// what the screen itself saved.
const QString profile = QStringLiteral("無線LAN設定");
// Image that marks a confirmed connection at 135,65; the connection check test looks for it in the
// last update.
const QString validMark = QStringLiteral("../Parts/05無線LAN設定/有効.png");

// The three values kept under the profile row, in the order setProfile writes them and stored()
// reads them back.
struct Profile {
    QString ssid;
    QString key;
    QString security;
};

// Every test starts with the eth0 and wlan0 config directories present, the profile
// office/secret/WPA2 and no signal; tests that expect office and secret after cancelling rely on
// these defaults.
class NetSetWifi : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The wlan0 directory is where the typed-SSID test later finds the wifi.sh that leaving
        // the screen writes.
        for (const char* dir : {"eth0", "wlan0"})
            ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/etc/network/config/") + QLatin1String(dir)));
        setProfile({QStringLiteral("office"), QStringLiteral("secret"), QStringLiteral("WPA2")});
        setAntenna(0);
    }

    // Fatal assertions in a helper only return from the helper, so a failed store here does not by
    // itself stop the calling test.
    static void setProfile(const Profile& p)
    {
        ASSERT_TRUE(DBWifi::setWifiSsid(profile, p.ssid));
        ASSERT_TRUE(DBWifi::setWifiPassword(profile, p.key));
        ASSERT_TRUE(DBWifi::setWifiSecurity(profile, p.security));
    }
    // A failed read is reported but not fatal, so the test goes on and its comparisons show the
    // mismatch.
    static Profile stored()
    {
        Profile p;
        EXPECT_TRUE(DBWifi::getWifi(profile, &p.ssid, &p.key, &p.security));
        return p;
    }

    // The signal as the driver's level file and the interface watch report it.
    void setAntenna(int level)
    {
        // Level indexes this table after qBound clamps it to 0..4: level 3 writes "-50", level 7
        // is clamped to 4 and writes "-30", and level 0 writes "0", which the tests treat as no
        // signal.
        const char* const dbmOfLevel[] = {"0", "-80", "-70", "-50", "-30"};
        const QByteArray dbm = dbmOfLevel[qBound(0, level, 4)];
        ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/net/wlan0/wireless/level"), dbm + "\n"));
        // The same value goes on the ninth line of the status file, after eight empty lines, so
        // both sources report the same signal.
        ASSERT_TRUE(board.writeFile(QStringLiteral("/var/tmp/network.status"), "\n\n\n\n\n\n\n\n" + dbm + "\n\n"));
    }

    void typeText(const QString& text)
    {
        for (const QChar c : text)
            click(keyFor(c));
    }

    // The network commands run so far, in order.
    QStringList networkCommands() const
    {
        QStringList commands;
        // Keeps only commands such as "killall vnq_netif_watch" or the net_down.sh path, so an
        // empty result means the network scripts were not touched.
        for (const QString& command : runner.commands()) {
            if (command.contains(QStringLiteral("netif_watch")) || command.contains(QStringLiteral("net_down")))
                commands << command;
        }
        return commands;
    }
};

TEST_F(NetSetWifi, MainViewShowsTheValidMarkOnlyWithASignal)
{
    // Each case sets the level, builds its own screen and deletes it before the next, so the
    // updates compared with each golden do not mix.
    const struct {
        int level;
        const char* golden;
    } cases[] = {{3, "wifi_main_level3"}, {0, "wifi_main_level0"}};
    for (const auto& c : cases) {
        setAntenna(c.level);
        const int before = mark();
        auto* screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
        expectScreen(QString::fromLatin1(c.golden), updatesSince(before));
        delete screen;
    }
}

TEST_F(NetSetWifi, AccessPointListPagesWithItsSounds)
{
    QByteArray scan;
    // Twelve cells named ap01 to ap12; the width-2 zero-padded arg turns i = 7 into "ap07", the
    // SSID stored below.
    for (int i = 1; i <= 12; ++i)
        scan += QStringLiteral("Cell %1\n  ESSID:\"ap%2\"\n").arg(i).arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    runner.script(QStringLiteral("iwlist wlan0 scanning"), 0, scan);
    setProfile({QStringLiteral("ap07"), QStringLiteral("secret"), QStringLiteral("WPA2")});
    QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));

    const int before = mark();
    // Opening the search list and paging down twice each play BUTTON.wav.
    click(QStringLiteral("Mode_ID_SRCH"));
    click(QStringLiteral("Ssid_D_BG_"));
    click(QStringLiteral("Ssid_D_BG_"));
    expectScreen(QStringLiteral("wifi_list"), updatesSince(before));
    EXPECT_EQ(sounds(), QStringList({QStringLiteral("BUTTON.wav"), QStringLiteral("BUTTON.wav")}));

    // On the last page another Down and a tap on the fourth row change nothing on screen; they add
    // the two ERROR.wav entries.
    const int afterPaging = mark();
    for (const char* refused : {"Ssid_D_BG_", "Ssid_4"})
        click(QString::fromLatin1(refused));
    EXPECT_TRUE(updatesSince(afterPaging).isEmpty());
    for (const char* back : {"Ssid_U_BG_", "Ssid_U_BG_", "Ssid_U_BG_"})
        click(QString::fromLatin1(back));
    // sounds() keeps accumulating: two pages down, two refusals, two Ups back to the first page,
    // then ERROR.wav for a third Up with no page left.
    EXPECT_EQ(sounds(), QStringList({QStringLiteral("BUTTON.wav"), QStringLiteral("BUTTON.wav"), QStringLiteral("ERROR.wav"),
                                     QStringLiteral("ERROR.wav"), QStringLiteral("BUTTON.wav"), QStringLiteral("BUTTON.wav"),
                                     QStringLiteral("ERROR.wav")}));

    // The marked entry becomes the SSID; the key stays.
    click(QStringLiteral("Ssid_2"));
    // After the three Ups the list is on its first page, where the second row is ap02.
    click(QStringLiteral("Ssid_E"));
    EXPECT_EQ(stored().ssid, QStringLiteral("ap02"));
    EXPECT_EQ(stored().key, QStringLiteral("secret"));
    delete screen;
}

TEST_F(NetSetWifi, SsidKeyboardHasItsTitle)
{
    QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
    const int before = mark();
    click(QStringLiteral("Mode_ID_INP"));
    const QStringList updates = updatesSince(before);
    expectScreen(QStringLiteral("wifi_ssid_keyboard"), updates);
    // The keyboard's picture covers the main view's, title band and all.
    EXPECT_EQ(vnq::test::titleShown(updates.join(QString())), QStringLiteral("SSID"));
    delete screen;
}

TEST_F(NetSetWifi, TypedSsidAndKeyAreStoredShownAndWrittenExactly)
{
    // The SSID holds a quote, a space and a $(...) substitution; the key a double quote, a
    // backslash, a quote, backticks and a literal %1 (no arg() is applied), so any shell or format
    // expansion would change what is stored or read back.
    const QString ssid = QStringLiteral("a'b $(reboot)");
    const QString keyWord = QStringLiteral("Qx7Kp9");
    QString key = QStringLiteral("k\"e\\y'%1`x`") + keyWord;
    // Before padding the key is 17 characters, 11 from the literal plus the six of keyWord, so 47
    // 'z's bring it to 64.
    key += QString(64 - key.size(), QLatin1Char('z'));
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), 1));
    // Empty SSID and key, so the typed text is all the fields hold.
    setProfile({QString(), QString(), QStringLiteral("WPA2")});
    QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));

    click(QStringLiteral("Mode_ID_INP"));
    typeText(ssid);
    click(QStringLiteral("Full_Enter"));
    click(QStringLiteral("Mode_PW_INP"));
    // Four characters beyond the 64 are typed; the expectation below is that only the first 64 are
    // kept.
    typeText(key + QStringLiteral("over"));
    // Marked just before the second Enter, so the updates include the main view redrawn with both
    // values.
    const int before = mark();
    click(QStringLiteral("Full_Enter"));

    EXPECT_EQ(stored().ssid, ssid);
    EXPECT_EQ(stored().key, key);
    const QString drawn = updatesSince(before).join(QString());
    EXPECT_TRUE(drawn.contains(expect::text(ssid, 132, 106, 20, 0, 0, 0, 0)));
    // The key is shown cut to its first 16 characters plus "..", here k"e\y'%1`x`Qx7Kp.., while
    // the SSID is drawn whole.
    EXPECT_TRUE(drawn.contains(expect::text(key.left(16) + QStringLiteral(".."), 132, 144, 20, 0, 0, 0, 0)));
    EXPECT_TRUE(sounds().isEmpty());

    // Leaving without a confirmed connection writes the profile for the network scripts.
    click(QStringLiteral("Exit"));
    ASSERT_TRUE(screen.isNull());
    const QString file = board.path(QStringLiteral("/VnQo/etc/network/config/wlan0/wifi.sh"));
    // The probe sources wifi.sh and prints both variables joined by '|'; getting back exactly
    // ssid|key means the quoting held, and the next check expects nothing in the values to have
    // run as a command.
    const QByteArray out = vnq::test::runShellProbe(
        board, QStringLiteral(". '%1'; printf '%s|%s' \"$WLAN_ESSID\" \"$WLAN_PASS\"").arg(file));
    EXPECT_EQ(QString::fromUtf8(out), ssid + QStringLiteral("|") + key);
    EXPECT_FALSE(vnq::test::shellProbeRanSomething(board));
    // keyWord occurs only inside the key, so any log line holding it would carry part of the key;
    // the failure message lists those lines.
    EXPECT_TRUE(log.matching(keyWord).isEmpty()) << qPrintable(log.matching(keyWord).join(QLatin1Char('\n')));
}

// One connection check scenario: levels are fed one per one-second reading, cycling when the check
// reads more than given.
struct CheckCase {
    const char* name;
    std::vector<int> levels;  // repeated when the check reads more
    // How many readings the check takes before it stops, each one second of fake clock.
    int readings;
    bool confirmed;
};

TEST_F(NetSetWifi, ConnectionCheckWaitsForFourGoodReadingsInARow)
{
    // Nonzero levels count as good. In the first case the run 2,3 is broken by the 0, and 1,2,2,4
    // reaches four on the seventh reading; in the second, 3,3,3,0 repeats, the run never passes
    // three, and the check stops after 30 readings, 30 s of fake clock.
    const CheckCase cases[] = {
        {"confirmed on the seventh", {2, 3, 0, 1, 2, 2, 4}, 7, true},
        {"never four in a row", {3, 3, 3, 0}, 30, false},
    };
    MyTimer* timer = MyTimer::getInstance();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
        // WPA is chosen before the check; securityAtFirstCommand shows it is already stored when
        // the first command runs.
        click(QStringLiteral("Sec_WPA"));
        // Armed here so the test can see it disarmed at every reading and armed again afterwards.
        timer->setClockModori();
        ASSERT_TRUE(timer->clockModoriArmed());
        // Cleared so order holds only what the check itself does.
        host.clearCalls();
        runner.clear();

        QStringList order;
        host.onCall = [&](const QString& call) { order << call; };
        QString securityAtFirstCommand;
        runner.onCommand = [&](const QString& command) {
            if (securityAtFirstCommand.isEmpty())
                securityAtFirstCommand = stored().security;
            if (command.contains(QStringLiteral("net")))
                order << command;
        };
        int readings = 0;
        bool deadlineOff = true;
        bool watchdogPaused = true;
        // Each sleep is one reading: it sets the next level and records whether the clock timer
        // was disarmed and selfcheckpass set at that moment; both must hold at every reading.
        fakeClock.onSleep = [&](qint64) {
            setAntenna(c.levels.at(readings % c.levels.size()));
            ++readings;
            deadlineOff = deadlineOff && !timer->clockModoriArmed();
            watchdogPaused = watchdogPaused && selfcheckpass;
        };
        const qint64 startMs = fakeClock.monotonicMs();
        const int before = mark();
        click(QStringLiteral("Check_AP"));
        // The hooks capture this iteration's locals by reference, so they are cleared before those
        // go out of scope.
        fakeClock.onSleep = nullptr;
        host.onCall = nullptr;
        runner.onCommand = nullptr;

        EXPECT_EQ(readings, c.readings);
        EXPECT_EQ(fakeClock.monotonicMs() - startMs, c.readings * 1000);
        EXPECT_TRUE(deadlineOff);
        EXPECT_TRUE(watchdogPaused);
        EXPECT_TRUE(timer->clockModoriArmed());
        EXPECT_EQ(securityAtFirstCommand, QStringLiteral("WPA"));
        const QString downScript = board.path(QStringLiteral("/VnQo/etc/network/net_down.sh"));
        // The settings are handed over first, then the watcher is killed and the down script run,
        // twice, before the watcher starter.
        EXPECT_EQ(order, QStringList({QStringLiteral("changeSettings"), QStringLiteral("killall vnq_netif_watch"), downScript,
                                      QStringLiteral("killall vnq_netif_watch"), downScript,
                                      board.path(QStringLiteral("/VnQo/bin/vnq_netif_watch_starter"))}));

        const QStringList updates = updatesSince(before);
        ASSERT_FALSE(updates.isEmpty());
        const QString antenna = QStringLiteral("../Parts/05無線LAN設定/アンテナ");
        // Only a confirmed check ends with the valid mark and antenna image 4 at 260,65; an
        // unconfirmed one draws no antenna image in that last update.
        EXPECT_EQ(updates.last().contains(expect::image(validMark, 135, 65)), c.confirmed);
        EXPECT_EQ(updates.last().contains(expect::image(antenna + QStringLiteral("4.png"), 260, 65)), c.confirmed);
        EXPECT_EQ(updates.last().contains(expect::enc(antenna)), c.confirmed);

        runner.clear();
        delete screen;
        // Deleting a confirmed screen runs no network commands; an unconfirmed one runs them.
        EXPECT_EQ(networkCommands().isEmpty(), c.confirmed);
    }
}

TEST_F(NetSetWifi, LeavingAppliesTheSecurityOnlyWithoutAConfirmedConnection)
{
    const struct {
        const char* name;
        int level;
        bool byExit;
    } cases[] = {
        {"confirmed, Exit", 3, true},
        {"confirmed, returnPage", 3, false},
        {"not confirmed, Exit", 0, true},
        {"not confirmed, returnPage", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setAntenna(c.level);
        setProfile({QStringLiteral("office"), QStringLiteral("secret"), QStringLiteral("WPA2")});
        QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
        // Changed behind the screen: only a store of the screen's own choice puts WPA2 back.
        ASSERT_TRUE(DBWifi::setWifiSecurity(profile, QStringLiteral("OPEN")));
        host.clearCalls();
        runner.clear();
        bool pausedWhileApplying = true;
        // Every command must run while selfcheckpass is set; the flag is expected cleared once the
        // screen is gone.
        runner.onCommand = [&](const QString&) { pausedWhileApplying = pausedWhileApplying && selfcheckpass; };

        // Exit and host.returnPage are held to the same outcome: the screen destroyed and the same
        // rules applied.
        if (c.byExit)
            click(QStringLiteral("Exit"));
        else
            host.returnPage(screen, false);
        runner.onCommand = nullptr;

        // Level 0 leaves the connection unconfirmed: leaving then stores the screen's own WPA2
        // over OPEN, runs the network commands and calls changeSettings; with a signal none of
        // this happens and OPEN stays.
        const bool confirmed = c.level > 0;
        EXPECT_TRUE(screen.isNull());
        EXPECT_EQ(stored().security, confirmed ? QStringLiteral("OPEN") : QStringLiteral("WPA2"));
        EXPECT_EQ(networkCommands().isEmpty(), confirmed);
        EXPECT_EQ(host.calls().contains(QStringLiteral("changeSettings")), !confirmed);
        EXPECT_TRUE(pausedWhileApplying);
        EXPECT_FALSE(selfcheckpass);
    }
}

TEST_F(NetSetWifi, BackClosesTheListOrKeyboardAndLeavesFromTheMainView)
{
    const struct {
        ZSystem::_zmode edition;
        const char* menu;
    } cases[] = {{ZSystem::Basic, "moveToMenu 16"}, {ZSystem::Cloud, "moveToMenu 17"}, {ZSystem::Merid, "moveToMenu 17"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        useEdition(c.edition);
        host.clearCalls();
        QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
        // After opening the search list or the key keyboard, Full_x then Back leave the screen
        // open and the stored values unchanged.
        for (const char* open : {"Mode_ID_SRCH", "Mode_PW_INP"}) {
            click(QString::fromLatin1(open));
            click(QStringLiteral("Full_x"));
            click(QStringLiteral("Back"));
            EXPECT_FALSE(screen.isNull());
        }
        EXPECT_EQ(stored().ssid, QStringLiteral("office"));
        EXPECT_EQ(stored().key, QStringLiteral("secret"));
        // From the main view, Back leaves the screen.
        click(QStringLiteral("Back"));
        EXPECT_TRUE(screen.isNull());
        // Left unconfirmed: the destructor applies the settings after the move.
        EXPECT_EQ(host.calls(), QStringList({QString::fromLatin1(c.menu), QStringLiteral("changeSettings")}));
    }
}

TEST_F(NetSetWifi, FailedStoresKeepTheErrorWindowAndAreLogged)
{
    QPointer<Form4NetSetWifi> screen = new Form4NetSetWifi(&host, QStringLiteral("14"));
    // The row is removed after the screen has loaded it, so the screen still shows office while
    // every store fails.
    removeRow(QStringLiteral("wifi"), profile);
    click(QStringLiteral("Mode_ID_INP"));
    typeText(QStringLiteral("x"));

    int before = mark();
    // A failed store plays ERROR.wav and ends on the error window with the message checked below.
    click(QStringLiteral("Full_Enter"));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("ERROR.wav")});
    QStringList updates = updatesSince(before);
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_TRUE(updates.last().contains(expect::enc(QStringLiteral("保存できませんでした。"))));

    // While the error window is up other buttons draw nothing; Pop_Err closes it, and the first of
    // its two updates still shows office.
    before = mark();
    click(QStringLiteral("Mode_PW_INP"));
    EXPECT_TRUE(updatesSince(before).isEmpty());
    click(QStringLiteral("Pop_Err"));
    updates = updatesSince(before);
    ASSERT_EQ(updates.size(), 2);
    EXPECT_TRUE(updates.first().contains(expect::text(QStringLiteral("office"), 132, 106, 20, 0, 0, 0, 0)));

    // Deleting the screen is expected to produce exactly one log line matching the text below,
    // tagged <ERR>.
    delete screen;
    const QStringList lines = log.matching(QStringLiteral("セキュリティ保存失敗"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("<ERR>")));
}

}  // namespace
