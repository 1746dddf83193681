/*
 * Tests the card-type check page that the clock opens as page 1. The cases are opening it with and
 * without a reader status file, a redraw and a button sound for each card the IC card module
 * reports, where drawn texts and labels fall, and which touches it answers. SetUp installs the
 * operation pages and starts an active clock through ClockFixture. Each step's display updates are
 * captured with updatesOf and compared with stored transcripts or checked for layout faults.
 */
#include "clockfixture.h"

#include "form2cardkakunin.h"
#include "iccardmodule.h"
#include "operationpages.h"
#include "picturelayout.h"

namespace {

class CardCheck : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        OperationPages::install();
        startActiveClock();
    }

    QStringList openPage()
    {
        // Moves the clock to page 1 with no extra argument and returns the updates this draws.
        return updatesOf([this] { clock->movePage(1, nullptr); });
    }

    // Emits a raw card touch with id, type and length as text, and returns only the first update.
    // If nothing was drawn it returns an empty string.
    QString present(const char* id, const char* type, const char* len)
    {
        return updatesOf([&] {
                   emit ICCardModule::getInstance()->cardTouchRaw(QString::fromLatin1(id), QString::fromLatin1(type),
                                                                 QString::fromLatin1(len));
               })
            .value(0);
    }
};

TEST_F(CardCheck, OpeningPageWithAndWithoutAReader)
{
    // The reader's status line: no file, then a file.
    QStringList updates = openPage();
    ASSERT_TRUE(board.writeFile(QStringLiteral("/tmp/iccard.status"), "TypeKTR610-0102\n"));
    updates << openPage();
    EXPECT_NE(dynamic_cast<Form2CardKakunin*>(probe->currentPage()), nullptr);
    expectTranscript(QStringLiteral("cardcheck_open"), updates);
}

TEST_F(CardCheck, EachCardRedrawsThePage)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/tmp/iccard.status"), "TypeKTR610-0102\n"));
    openPage();
    // Clearing the runner leaves only the commands the card presentations start.
    runner.clear();
    // The five cards cover FeliCa and TypeA ids of several lengths and one length that is not a
    // number; each gives one redraw.
    const QStringList updates{
        present("0123456789ABCDEF", "FeliCa", "8"), present("04A1B2C300000000", "TypeA", "4"),
        present("04A1B2C3D4E5F600", "TypeA", "7"),  present("04A1B2C3D4E5F607", "TypeA", "10"),
        present("0123456789ABCDEF", "FeliCa", "x"),
    };
    expectTranscript(QStringLiteral("cardcheck_cards"), updates);
    // One beep per card: five aplay commands, each playing the button sound.
    EXPECT_EQ(runner.commands().filter(QStringLiteral("aplay")).size(), 5);
    EXPECT_EQ(runner.commands().filter(QStringLiteral("/VnQo/app/Sound/2/BUTTON.wav")).size(), 5);
}

// The page as drawn, on its background and markers: the texts stand in their boxes, and the
// background's own labels keep clear of the boxes beside them.
TEST_F(CardCheck, TextsAndLabelsKeepClearOfTheBoxes)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/tmp/iccard.status"), "TypeKTR610-0102\n"));
    // Only the first update of opening is checked, together with the pages drawn for two cards.
    const QStringList updates{openPage().value(0), present("0123456789ABCDEF", "FeliCa", "8"),
                              present("04A1B2C3D4E5F600", "TypeA", "7")};
    for (const QString& update : updates) {
        const QStringList faults = vnq::test::pictureLayoutFaults(update);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(vnq::test::titleShown(updates.first()), QStringLiteral("非接触カードの種類確認"));
}

TEST_F(CardCheck, BackReturnsToTheClockOtherTouchesDoNothing)
{
    openPage();
    QPointer<QObject> page = probe->currentPage();
    // The 0 is the number of updates to wait for; touching the background or a Next label must
    // draw nothing and keep the page open.
    const QStringList nothing = updatesOf([this] { touch(QStringLiteral("@@_BG_@@")); touch(QStringLiteral("Next")); }, 0);
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_FALSE(page.isNull());

    const QStringList back = updatesOf([this] { touch(QStringLiteral("Back")); });
    // Back deletes the page, so the QPointer goes null and the probe reports no page.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(probe->currentPage(), nullptr);
    EXPECT_TRUE(vnq::test::transcriptOf(back.value(0)).contains(QStringLiteral("時計画面_背景.png")));
    // Opening and Back each reload the clock's settings.
    EXPECT_FALSE(log.matching(QStringLiteral("enter: false")).isEmpty()) << "the clock reloads its settings";
}

}  // namespace
