// End to end on the simulated board as ./vq run lays it out: the board root builder with its
// demo users, the display stand-in, the terminal, cardpoll and the simulated reader. Panels
// are touched through the stand-in's control socket.
#include "cardpoll_harness.h"
#include "dbdakoku.h"
#include "dbsetting.h"
#include "liveboard.h"
#include "presscontrol.h"

#include <QFile>

#include <csignal>

#include <sys/stat.h>

namespace {

using cardpolltest::CardpollBoard;
using cardpolltest::ChildProcess;
using cardpolltest::countOf;
using cardpolltest::readText;
using cardpolltest::startTerminal;
using cardpolltest::waitUntil;
using vnq::sim::CardField;

const std::array<uint8_t, 8> kYamada = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
const std::array<uint8_t, 8> kProhibited = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0x04 };
const std::vector<uint8_t> kSato = { 0x04, 0xA1, 0xB2, 0xC3 };

class DemoBoard : public CardpollBoard {
protected:
    void SetUp() override
    {
        CardpollBoard::SetUp();
        ASSERT_TRUE(vnq::test::layOutBoardRoot(root.root()));
        // The cards that follow a pick come through the card service (holdKindPicksLongest).
        ASSERT_TRUE(vnq::test::holdKindPicksLongest(root.root()));
        // The stand-in is up before the terminal, as ./vq run starts them.
        ASSERT_TRUE(display.start(vnq::test::inBuildTree(VNQ_SIM_DISPLAY_PROGRAM), {}, {}, root.path("/display.out").toStdString()));
        ASSERT_TRUE(waitUntil([&] { return root.exists("/tmp/vistrel-stand-in.ctl"); }));
        ASSERT_TRUE(startTerminal(root, terminal));
        ASSERT_TRUE(waitUntil([&] { return shown("_BG_1</id>") > 0; })) << terminalLog();
        startCardpoll();
        ASSERT_TRUE(waitForFelicaPolls(1)) << output();
    }

    void TearDown() override
    {
        terminal.kill();
        display.kill();
        CardpollBoard::TearDown();
    }

    std::string terminalLog() const { return readText(root.path("/var/log/VantroQo.log").toStdString()); }
    std::string commands() const { return readText(root.path("/var/log/sim-commands.log").toStdString()); }
    size_t shown(const std::string& part) const
    {
        return countOf(readText(root.path("/var/log/screen-protocol.txt").toStdString()), part);
    }

    // Touches the item through the stand-in; a refusal shows the stand-in's answer and the
    // screens the terminal sent last.
    ::testing::AssertionResult pressed(const char* id) const
    {
        const QString answer = vnq::sim::PressControl::press(QString::fromLatin1(id), 0);
        if (answer == QLatin1String("ok"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "press " << id << ": " << answer.toStdString() << "\n== screens:\n"
                                             << lastLines(readText(root.path("/var/log/screen-protocol.txt").toStdString()), 6)
                                             << "\n== terminal:\n" << lastLines(terminalLog(), 30);
    }

    // Whether the clock has taken cards again since the terminal logged `line`: the display
    // answered the clock's redraw after the greeting, which the terminal logs.
    bool clockBackAfter(const std::string& line) const
    {
        const std::string log = terminalLog();
        const size_t at = log.find(line);
        return at != std::string::npos && log.find("アクティブ化", at) != std::string::npos;
    }

    static std::string lastLines(const std::string& text, int lines)
    {
        size_t from = text.size();
        while (lines-- >= 0 && from != std::string::npos && from > 0)
            from = text.rfind('\n', from - 1);
        return from == std::string::npos || from == 0 ? text : text.substr(from + 1);
    }

    static QList<QStringList> stamps()
    {
        QList<QStringList> rows;
        DBDakoku::getDakokuUnsend(&rows, 100);  // false when there is no row
        return rows;
    }

    void hold(const CardField& card)
    {
        sim.setField(card);
        ASSERT_TRUE(waitForFelicaPolls(10));
        sim.setField(CardField::none());
        ASSERT_TRUE(waitForFelicaPolls(2));
    }

    ChildProcess display;
    ChildProcess terminal;
};

TEST_F(DemoBoard, CardsStampOpenTheDoorOrAreRefused)
{
    ASSERT_TRUE(pressed("_BG_1"));
    ASSERT_TRUE(waitUntil([&] { return shown("_BG_1</id><backbround><pos><x>10</x><y>155</y></pos><size><h>55</h><w>154</w></size><filename>../Parts/01時計画面/ボタン_出勤_選択.png") > 0; }))
        << terminalLog();
    sim.setField(CardField::felica(kYamada, vnq::sim::kDefaultPmm));
    ASSERT_TRUE(waitUntil([&] { return stamps().size() == 1; })) << terminalLog();
    const QStringList row = stamps().at(0);
    EXPECT_EQ(row.at(0), QStringLiteral("1001"));
    EXPECT_EQ(row.at(3), QStringLiteral("1"));
    EXPECT_EQ(row.at(4), QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return shown("<text>山田太郎</text>") > 0 && shown("<action>FadeIn</action>") > 0; }));
    ASSERT_TRUE(waitUntil([&] { return countOf(commands(), "/VnQo/app/Sound/2/IN.wav") == 1; })) << commands();
    EXPECT_NE(commands().find("aplay"), std::string::npos);
    EXPECT_TRUE(root.exists("/VnQo/app/Sound/2/IN.wav"));
    sim.setField(CardField::none());

    // The door-lock mode, taken up at the terminal's next lock-file check.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("動作モード"), 3));
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("接点出力秒数"), 1));
    ASSERT_TRUE(root.writeFile("/tmp/vantroq.unlock", ""));
    ASSERT_TRUE(waitUntil([&] { return shown("_BG_821</id>") > 0; })) << terminalLog();
    ASSERT_TRUE(pressed("_BG_821"));
    ASSERT_TRUE(waitUntil([&] { return shown("ボタン_解錠_選択.png") > 0; })) << terminalLog();
    sim.setField(CardField::typeA(kSato));
    ASSERT_TRUE(waitUntil([&] { return stamps().size() == 2; })) << terminalLog();
    EXPECT_EQ(stamps().at(1).at(0), QStringLiteral("1002"));
    EXPECT_EQ(stamps().at(1).at(3), QStringLiteral("821"));
    ASSERT_TRUE(waitUntil([&] { return countOf(commands(), "vnq_gpio_value 138 1") == 1; })) << commands();
    EXPECT_EQ(countOf(commands(), "vnq_gpio_value 138 0"), 1u) << commands();
    EXPECT_LT(commands().find("vnq_gpio_value 138 0"), commands().find("vnq_gpio_value 138 1"));
    sim.setField(CardField::none());
    ASSERT_TRUE(waitForTypeAPolls(2));

    // A prohibited card stores nothing and gets the error sound. It comes once the clock is
    // back after the greeting: a card that arrives while the clock is redrawn, before the
    // display has answered, is dropped, as on the board, and stays on the reader unreported.
    ASSERT_TRUE(waitUntil([&] { return clockBackAfter("打刻保存 userID: 1002"); })) << terminalLog();
    const size_t errors = countOf(commands(), "/ERROR.wav");
    sim.setField(CardField::felica(kProhibited, vnq::sim::kDefaultPmm));
    ASSERT_TRUE(waitUntil([&] { return countOf(commands(), "/ERROR.wav") == errors + 1; })) << terminalLog();
    EXPECT_EQ(stamps().size(), 2);
    EXPECT_TRUE(terminal.running());
}

// A FIFO put where SQLite looks for the stamp store's rollback journal while the terminal runs
// fails the stamp (the error sound, nothing stored) rather than holding the terminal up in an
// open that waits for a writer: once it is gone, the same card stamps.
TEST_F(DemoBoard, AFifoBesideTheStampStoreFailsTheStampAndTheNextCardStampsOnceItIsGone)
{
    const QString journal = root.path("/VnQo/app/DB/dakoku.db-journal");
    ASSERT_EQ(mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
    ASSERT_TRUE(pressed("_BG_1"));
    ASSERT_TRUE(waitUntil([&] { return shown("ボタン_出勤_選択.png") > 0; })) << terminalLog();
    const char* const errorSound = "/VnQo/app/Sound/2/ERROR.wav";
    const size_t errors = countOf(commands(), errorSound);
    sim.setField(CardField::felica(kYamada, vnq::sim::kDefaultPmm));
    ASSERT_TRUE(waitUntil([&] { return countOf(commands(), errorSound) == errors + 1; })) << terminalLog();
    sim.setField(CardField::none());
    ASSERT_TRUE(waitForFelicaPolls(2));
    ASSERT_TRUE(QFile::remove(journal));
    EXPECT_TRUE(stamps().isEmpty());

    // The pick is held after the failure; the same card stamps now.
    sim.setField(CardField::felica(kYamada, vnq::sim::kDefaultPmm));
    ASSERT_TRUE(waitUntil([&] { return stamps().size() == 1; })) << terminalLog();
    EXPECT_EQ(stamps().at(0).at(0), QStringLiteral("1001"));
    ASSERT_TRUE(waitUntil([&] { return countOf(commands(), "/VnQo/app/Sound/2/IN.wav") == 1; })) << commands();
    sim.setField(CardField::none());
    EXPECT_TRUE(terminal.running());
}

// Ended by a signal, the terminal leaves its card socket file behind; started again on the
// same board, it listens there once more and cards stamp.
TEST_F(DemoBoard, ATerminalStartedAgainAfterItsEndTakesCards)
{
    ASSERT_TRUE(terminal.signal(SIGTERM));
    ASSERT_TRUE(terminal.waitExit(20000, nullptr));
    ASSERT_TRUE(root.exists("/tmp/iccard.uds"));
    // The new terminal's clock, which takes touches once the display has answered it (the
    // terminal logs that): a count of clock screens shown could still grow by the ended
    // terminal's last updates.
    const size_t clocksActive = countOf(terminalLog(), "アクティブ化");
    ASSERT_TRUE(startTerminal(root, terminal));
    ASSERT_TRUE(waitUntil([&] { return countOf(terminalLog(), "アクティブ化") > clocksActive; })) << terminalLog();

    ASSERT_TRUE(pressed("_BG_1"));
    ASSERT_TRUE(waitUntil([&] { return shown("ボタン_出勤_選択.png") > 0; })) << terminalLog();
    sim.setField(CardField::felica(kYamada, vnq::sim::kDefaultPmm));
    ASSERT_TRUE(waitUntil([&] { return stamps().size() == 1; })) << terminalLog();
    EXPECT_EQ(stamps().at(0).at(0), QStringLiteral("1001"));
    EXPECT_EQ(countOf(terminalLog(), "Not able to start the Server"), 0u) << terminalLog();
    sim.setField(CardField::none());
}

}  // namespace
