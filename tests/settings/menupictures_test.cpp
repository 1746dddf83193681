// The settings menus and detail keypads against the pictures the build draws for them: the
// positions come from the screens as they draw, the frames from the picture manifest.

#include "dbsetting.h"
#include "pagetable.h"
#include "picturelayout.h"
#include "settingsfixture.h"
#include "settingspages.h"

#include <QSet>

#include <optional>

namespace {

struct MenuCase {
    ZSystem::_zmode edition;
    char move;   // how the host opens it: 'p' movePage, 'm' moveToMenu, 's' moveToShosai
    int number;  // the screen or menu number the host opens
    const char* id;  // the item of a detail screen
    const char* name;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class MenuPictures : public SettingsFixture, public ::testing::WithParamInterface<MenuCase> {};

// Every label lies in the frame under it with a margin all round, and a row's frame stays
// clear of the side buttons and of the other rows. A detail screen writes its value over
// the keypad picture of an earlier update, so the updates are taken together.
TEST_P(MenuPictures, FramesHoldTheirLabelsAndKeepClearOfTheSideButtons)
{
    useEdition(GetParam().edition);
    const int before = mark();
    host.createPages = true;
    if (GetParam().move == 'm')
        host.moveToMenu(GetParam().number, nullptr);
    else if (GetParam().move == 's')
        host.moveToShosai(GetParam().number, nullptr, QString::fromLatin1(GetParam().id));
    else
        host.movePage(GetParam().number, nullptr);
    ASSERT_NE(host.currentPage(), nullptr);
    const QStringList updates = updatesSince(before);
    ASSERT_FALSE(updates.isEmpty());
    const QStringList faults = vnq::test::pictureLayoutFaults(updates.join(QString()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuPictures,
    ::testing::Values(MenuCase{ZSystem::Basic, 'p', 7, "", "setteimenu_basic_0"},
                      MenuCase{ZSystem::Basic, 'p', 8, "", "setteimenu_basic_1"},
                      MenuCase{ZSystem::Cloud, 'p', 7, "", "setteimenu_cloud_0"},
                      MenuCase{ZSystem::Cloud, 'p', 8, "", "setteimenu_cloud_1"},
                      MenuCase{ZSystem::Merid, 'p', 7, "", "setteimenu_merid_0"},
                      MenuCase{ZSystem::Merid, 'p', 8, "", "setteimenu_merid_1"},
                      MenuCase{ZSystem::Basic, 'm', 9, "", "termset_basic_9"},
                      MenuCase{ZSystem::Cloud, 'm', 12, "", "termset_cloud_12"},
                      MenuCase{ZSystem::Basic, 'm', 15, "", "netset_basic_15"},
                      MenuCase{ZSystem::Cloud, 'm', 17, "", "netset_cloud_17"},
                      MenuCase{ZSystem::Basic, 'm', 22, "", "admin_basic_22"},
                      MenuCase{ZSystem::Cloud, 'm', 23, "", "admin_cloud_23"},
                      MenuCase{ZSystem::Basic, 'm', 27, "", "mente_27"},
                      MenuCase{ZSystem::Basic, 's', 14, "00", "termset_detail_00"},
                      MenuCase{ZSystem::Cloud, 's', 20, "22", "netset_detail_22"},
                      MenuCase{ZSystem::Basic, 's', 24, "01", "admin_detail_01"},
                      MenuCase{ZSystem::Basic, 's', 21, "14", "wifi_21"},
                      MenuCase{ZSystem::Cloud, 's', 18, "23", "proxy_18"},
                      MenuCase{ZSystem::Cloud, 's', 19, "24", "proxyauth_19"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// A way into a settings screen: the host's move, the number and the item id of a detail
// screen.
struct Opening {
    SettingsPages::Move move;
    int number;
    QString id;

    bool operator==(const Opening& other) const
    {
        return move == other.move && number == other.number && id == other.id;
    }
    std::string name() const
    {
        const char* const moves[] = {"movePage", "moveToMenu", "moveToShosai"};
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(moves[int(move)])).arg(number).arg(id).toStdString();
    }
};

// Walks the settings screens of one edition as the terminal reaches them: every page and
// menu the page table lists, and every screen a touch on one of them leads to; a touch
// that redraws the screen in place (a keypad over a menu, a chosen row) is looked at too.
class SettingsWalk : public SettingsFixture {
protected:
    // The pages and menus of the page host's table.
    static QList<Opening> tableScreens()
    {
        PageTable::clear();
        SettingsPages::install();
        QList<Opening> screens;
        const QPair<PageTable::Move, SettingsPages::Move> moves[] = {
            {PageTable::MovePage, SettingsPages::Move::Page}, {PageTable::MoveToMenu, SettingsPages::Move::Menu}};
        for (const auto& move : moves) {
            for (int number = 1; number < 100; ++number) {
                if (PageTable::contains(move.first, number))
                    screens << Opening{move.second, number, QString()};
            }
        }
        return screens;
    }

    // Opens the screen and returns the updates it sent.
    QStringList open(const Opening& opening)
    {
        const int before = mark();
        host.createPages = true;
        if (opening.move == SettingsPages::Move::Page)
            host.movePage(opening.number, host.currentPage());
        else if (opening.move == SettingsPages::Move::Menu)
            host.moveToMenu(opening.number, host.currentPage());
        else
            host.moveToShosai(opening.number, host.currentPage(), opening.id);
        host.createPages = false;
        return updatesSince(before);
    }

    // Where the host's last recorded call leads; nothing for a return to the clock or a
    // page of the operation screens.
    static std::optional<Opening> openingOf(const QString& call)
    {
        const QStringList words = call.split(QLatin1Char(' '));
        const int number = words.value(1).toInt();
        if (words.first() == QStringLiteral("moveToShosai"))
            return Opening{SettingsPages::Move::Shosai, number, words.value(2)};
        if (words.first() == QStringLiteral("moveToMenu"))
            return Opening{SettingsPages::Move::Menu, number, QString()};
        if (words.first() == QStringLiteral("movePage") && number >= 7)
            return Opening{SettingsPages::Move::Page, number, QString()};
        return std::nullopt;
    }

    static void expectSoundLayout(const QStringList& updates)
    {
        const QStringList faults = vnq::test::pictureLayoutFaults(updates.join(QString()));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Checks every screen of the edition; returns the numbers of the detail screens it
    // reached.
    QSet<int> walk(ZSystem::_zmode edition)
    {
        useEdition(edition);
        QList<Opening> screens = tableScreens();
        for (int i = 0; i < screens.size(); ++i) {
            const Opening screen = screens.at(i);
            SCOPED_TRACE(screen.name());
            const QStringList opened = open(screen);
            if (!host.currentPage()) {
                ADD_FAILURE() << "the screen did not open";
                continue;
            }
            expectSoundLayout(opened);
            if (screen.move == SettingsPages::Move::Shosai)
                continue;
            const QStringList ids = peer.screenIds();
            for (const QString& id : ids) {
                if (id == QStringLiteral("Back") || id == QStringLiteral("Exit") || id.startsWith(QStringLiteral("@@@"))
                    || id == QStringLiteral("_SCREENSHOT_"))
                    continue;
                SCOPED_TRACE("touched " + id.toStdString());
                const QStringList before = open(screen);
                const int sent = mark();
                host.clearCalls();
                click(id);
                if (!host.calls().isEmpty()) {
                    const std::optional<Opening> next = openingOf(host.calls().last());
                    if (next && !screens.contains(*next))
                        screens << *next;
                } else if (host.currentPage()) {
                    expectSoundLayout(before + updatesSince(sent));
                }
            }
        }
        QSet<int> details;
        for (const Opening& screen : qAsConst(screens)) {
            if (screen.move == SettingsPages::Move::Shosai)
                details << screen.number;
        }
        return details;
    }
};

// Every settings screen of every edition, with the touch areas its items place, against
// the pictures the build draws for it: the buttons its background draws answer a touch on
// any of their points with their own item, and the labels sit in their frames.
TEST_F(SettingsWalk, EveryScreenOfEveryEditionAnswersTouchesWhereItDrawsItsButtons)
{
    // Some rows appear only with a feature on (the wireless LAN, the NTP server): the walk
    // is made again with those on.
    QSet<int> reached;
    for (const bool featuresOn : {false, true}) {
        SCOPED_TRACE(featuresOn ? "features on" : "shipped settings");
        if (featuresOn) {
            for (const char* feature : {"無線LAN", "NTPサーバーを使用"})
                ASSERT_TRUE(DBSetting::setSetting(QString::fromUtf8(feature), 1));
        }
        for (const ZSystem::_zmode edition : {ZSystem::Basic, ZSystem::Cloud, ZSystem::Merid}) {
            SCOPED_TRACE(int(edition));
            reached += walk(edition);
        }
    }
    // The walk reaches every kind of detail screen the page table knows.
    for (int number = 1; number < 100; ++number)
        EXPECT_EQ(reached.contains(number), PageTable::contains(PageTable::MoveToShosai, number)) << number;
}

using ScreenTitles = SettingsFixture;

// The wireless LAN and proxy screens write no title line of their own on their main view:
// their background pictures carry the title of the menu row that opens them, also when the
// proxy screen comes back from its address editor without an item id.
TEST_F(ScreenTitles, BackgroundPicturesCarryTheTitleOfTheRowThatOpensThem)
{
    const struct {
        ZSystem::_zmode edition;
        char move;
        int number;
        const char* id;
        const char* title;
    } cases[] = {{ZSystem::Basic, 's', 21, "14", "無線LAN設定"},
                 {ZSystem::Merid, 's', 21, "14", "無線LAN設定"},
                 {ZSystem::Cloud, 's', 18, "23", "プロキシ設定"},
                 {ZSystem::Cloud, 'm', 18, "", "プロキシ設定"},
                 {ZSystem::Cloud, 's', 19, "24", "プロキシ認証"}};
    host.createPages = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        useEdition(c.edition);
        const int before = mark();
        if (c.move == 'm')
            host.moveToMenu(c.number, host.currentPage());
        else
            host.moveToShosai(c.number, host.currentPage(), QString::fromLatin1(c.id));
        ASSERT_NE(host.currentPage(), nullptr);
        EXPECT_EQ(vnq::test::titleShown(updatesSince(before).join(QString())), QString::fromUtf8(c.title));
    }
}

}  // namespace
