// Every outside command the settings screens run names only paths inside the board root,
// whatever characters the root's own path holds: the runner must never split a path of it,
// nor the shell expand in it or run what it names. Each screen is driven through the steps
// that make it run its commands.
#include "dbsetting.h"
#include "form3setteimenu.h"
#include "form4admin.h"
#include "form4menteshosai.h"
#include "form4netsetshosai.h"
#include "form4netsetwifi.h"
#include "form4termsetshosai.h"
#include "rootcommands.h"
#include "settingsfixture.h"
#include "usbtransferscreen.h"

#include <QPointer>

#include <functional>

namespace {

// Each instance builds its board under one of the root paths listed at the end of the file, so
// every command a screen forms carries that path's characters.
class HostileRootScreens : public SettingsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam is read here, in the constructor, because the root is fixed before SettingsFixture
    // builds the board.
    HostileRootScreens()
        : SettingsFixture(QString::fromUtf8(GetParam()))
    {
    }

    void SetUp() override
    {
        // The base SetUp must run first, since the directories and files below are made inside the
        // board it sets up; a failing ASSERT here ends SetUp and gtest then skips the test body.
        SettingsFixture::SetUp();
        // These directories are made before any screen runs, so the screens find them in place
        // under the hostile root.
        for (const char* dir : {"/tmp", "/var/log", "/VnQo/etc/network/config/eth0", "/VnQo/etc/network/config/wlan0"})
            ASSERT_TRUE(board.makeDir(QString::fromLatin1(dir)));
        // The following board files are given content before each test; the wireless case further
        // down overwrites the level file with a different value.
        ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/resolv.conf"), "nameserver 192.168.0.1 # eth0\n"));
        ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/net/wlan0/wireless/level"), "-30\n"));
        ASSERT_TRUE(board.writeFile(QStringLiteral("/var/tmp/network.status"), "\n\n\n\n\n\n\n\n-30\n\n"));
    }

    // Runs one screen's steps and checks every command they ran.
    void check(const char* site, const std::function<void()>& run)
    {
        // The site name is attached to every failure inside this check, so a bad command can be
        // traced to the screen that ran it.
        SCOPED_TRACE(site);
        // The runner is cleared so only the commands of this one screen are judged.
        runner.clear();
        run();
        // Guards against a vacuous pass: with no recorded command, the loop below would check
        // nothing.
        EXPECT_FALSE(runner.calls().isEmpty()) << "the screen ran no command";
        for (const vnq::test::RecordingRunner::Call& call : runner.calls()) {
            // An empty message means the call stays inside the root; otherwise the message says
            // why not, and it is printed with the command text.
            const QString error = vnq::test::whyCommandLeavesRoot(call, board.root());
            EXPECT_TRUE(error.isEmpty()) << error.toStdString() << " in: " << call.command.toStdString();
        }
    }

    // Makes the screen, touches the items in turn and deletes what is left of it.
    template <typename Screen, typename... Args>
    void touchThrough(const QStringList& ids, Args... args)
    {
        // A QPointer is used because a touch that leaves the screen may delete it; the pointer
        // then reads null, and deleting null does nothing.
        QPointer<Screen> screen = new Screen(&host, args...);
        for (const QString& id : ids)
            click(id);
        delete screen;
    }

    // A detail keypad: the digits typed, then the keys touched.
    template <typename Screen>
    void typeInto(const char* item, const char* digits, const QStringList& ids)
    {
        // The item string is the screen's second constructor argument; the digits go to the keypad
        // before any key is touched.
        QPointer<Screen> screen = new Screen(&host, QString::fromLatin1(item));
        type(QString::fromLatin1(digits));
        for (const QString& id : ids)
            click(id);
        delete screen;
    }
};

TEST_P(HostileRootScreens, NoCommandOfTheSettingsScreensLeavesTheRoot)
{
    const QStringList enter{QStringLiteral("_BG_Enter")};
    const QStringList ping{QStringLiteral("Ping")};

    // The trailing 0 is passed on to the menu constructors as their extra argument.
    check("settings menu: back to the clock", [&] { touchThrough<Form3SetteiMenu>({"Back"}, 0); });
    check("administrator menu: back to the clock", [&] { touchThrough<Form4Admin>({"Back"}, 0); });
    check("USB backup", [&] { touchThrough<Form4AdminUsbOut>({"Pop_Yes"}); });
    check("USB restore", [&] { touchThrough<Form4AdminRestore>({"Pop_Yes"}); });

    check("date", [&] { typeInto<Form4TermSetShosai>("30", "20240229", enter); });
    check("time", [&] { typeInto<Form4TermSetShosai>("31", "0930", enter); });
    check("NTP server", [&] { typeInto<Form4TermSetShosai>("33", "192168001010", enter); });
    check("NTP server ping", [&] { typeInto<Form4TermSetShosai>("33", "192168001010", ping); });
    check("name server check", [&] { typeInto<Form4TermSetShosai>("DNS", "", ping); });
    check("volume", [&] { typeInto<Form4TermSetShosai>("20", "", {"Sel4_3", "_BG_Enter"}); });
    check("reboot time", [&] {
        // The edition is switched only for this step and set back to Basic, since the fixture's
        // state carries over into the checks that follow.
        useEdition(ZSystem::Merid);
        typeInto<Form4TermSetShosai>("24", "0430", enter);
        useEdition(ZSystem::Basic);
    });

    check("network address", [&] {
        // This setting is set to 0 before the address screen runs, and it stays so for the later
        // network checks.
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("DHCPの設定"), 0));
        useEdition(ZSystem::Cloud);
        typeInto<Form4NetSetShosai>("00", "192168000120", enter);
        useEdition(ZSystem::Basic);
    });
    check("gateway ping", [&] { typeInto<Form4NetSetShosai>("02", "", ping); });
    check("wireless LAN: scan, security, connection check, leaving", [&] {
        touchThrough<Form4NetSetWifi>({"Mode_ID_SRCH", "Back", "Sec_WPA", "Check_AP", "Exit"}, QStringLiteral("14"));
    });
    check("wireless LAN: left unconfirmed", [&] {
        // The level file now holds 0 instead of the value written in SetUp, and the screen is left
        // through Sec_WPA and Exit only.
        ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/net/wlan0/wireless/level"), "0\n"));
        touchThrough<Form4NetSetWifi>({"Sec_WPA", "Exit"}, QStringLiteral("14"));
    });

    check("factory reset", [&] { touchThrough<Form4MenteShosai>({"Pop_Yes"}, QStringLiteral("01")); });
    check("stamp deletion", [&] { touchThrough<Form4MenteShosai>({"Pop_Yes"}, QStringLiteral("02")); });
    check("touch calibration, confirmed", [&] {
        // A calibration file must exist for the calibration steps to back it up or restore it.
        ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal"), "1 0 0 0 1 0 1\n"));
        touchThrough<Form4MenteShosai>({"Start", "Pop_back"}, QStringLiteral("03"));
    });
    check("touch calibration, left unconfirmed", [&] {
        ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal"), "1 0 0 0 1 0 1\n"));
        QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("03"));
        click(QStringLiteral("Start"));
        // Returning the page with false leaves the calibration unconfirmed, which runs the
        // commands that put the old one back.
        host.returnPage(detail, false);
        delete detail;
    });
}

// The three roots hold a space, a single quote and a shell command substitution, and the test body
// runs once for each.
INSTANTIATE_TEST_SUITE_P(Roots, HostileRootScreens,
                         ::testing::Values("/tmp/vnq x-XXXXXX", "/tmp/vnq'q-XXXXXX", "/tmp/vnq$(touch vnq-pwned)-XXXXXX"));

}  // namespace
