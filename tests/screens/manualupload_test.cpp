/*
 * Tests the manual send page, page 4, which sends stored stamps to the cloud through a fake worker
 * whose answers the tests emit. SetUp stores twelve stamps before the clock starts, so the page
 * opens with its unsent count. openPage returns the headline drawn at x 240, y 65, and
 * headlineAfter returns the headline after an action. The tests drive the send button, the
 * all-stamps button guarded by a code typed on the 3x4 keypad, Cancel and Back.
 */
#include "clockfixture.h"

#include "dbdakoku.h"
#include "fakecloudlink.h"
#include "form2tsushincloud.h"
#include "operationpages.h"

namespace {

using vnq::test::FakeCloudLink;

class ManualUpload : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        OperationPages::install();
        // Twelve stamps at the fake time; the page's first headline counts them as unsent.
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(DBDakoku::setDakoku(7, 1, fakeClock.now()));
        }
        startActiveClock();
    }

    void useEdition(int edition) { link = useCloudEdition(edition); }

    QString openPage()
    {
        const int before = peer.updates().size();
        clock->movePage(4, nullptr);
        page = shownPage<Form2TsushinCloud>();
        EXPECT_FALSE(page.isNull());
        // The page's own update (the clock's last one may still be on its way).
        const auto pageUpdate = [&] {
            // The page's update is found by its encoded page name, because the clock's own redraw
            // may still arrive among the updates after before. An empty string is returned if that
            // update never comes.
            for (const QString& update : peer.updates().mid(before))
                if (update.contains(QStringLiteral("%E9%80%9A%E4%BF%A1_%E7%94%BB%E9%9D%A2")))  // 通信_画面
                    return update;
            return QString();
        };
        vnq::test::FakeDisplayServer::waitFor([&] { return !pageUpdate().isEmpty(); });
        return headline(pageUpdate());
    }

    static QString headline(const QString& update)
    {
        // The headline is the text of the line placed at x 240, y 65. An update without that line
        // gives an empty string.
        return vnq::test::transcriptOf(update)
            .section(QStringLiteral("<x>240</x><y>65</y>"), 1, 1)
            .section(QStringLiteral("<text>"), 1, 1)
            .section(QLatin1Char('<'), 0, 0);
    }

    QString headlineAfter(const std::function<void()>& fn)
    {
        const QStringList updates = updatesOf(fn);
        return headline(updates.value(updates.size() - 1));
    }

    // Each key redraws the value field: the updates are all in before the code is entered.
    void typeCode(const QString& digits)
    {
        // One redraw is expected per key, so no redraw of the value field arrives after the Enter
        // under test.
        updatesOf([&] {
            for (const QChar digit : digits)
                touch(QStringLiteral("Sel3x4_") + digit);
        }, digits.size());
    }

    QStringList sounds()
    {
        // Takes the sound commands played since the last clear and clears the runner, so each call
        // sees only new sounds.
        QStringList played = runner.commands().filter(QStringLiteral("aplay"));
        runner.clear();
        return played;
    }

    FakeCloudLink* link = nullptr;
    QPointer<Form2TsushinCloud> page;
};

TEST_F(ManualUpload, SendsTheUnsentStampsAndShowsTheAnswer)
{
    const struct {
        int edition;
        const char* code;
        int count;
        const char* shown;
    } cases[] = {
        {1, "0", 200, "送信200件"},
        {1, "-9999", 0, "ネットワーク異常"},
        {1, "-3", 0, "エラー：-3"},
        {2, "0", 12, "送信12件"},
        {2, "-9999", 0, "ネットワーク異常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edition << " " << c.code);
        useEdition(c.edition);
        EXPECT_EQ(openPage(), QStringLiteral("未送信12件"));
        link->clearCalls();
        touch(QStringLiteral("Dakoku"));
        EXPECT_EQ(link->operations(), QStringList{"startDataRequest"});
        // Dakoku sends with argument 4; the access-code path sends with 5.
        EXPECT_EQ(link->calls().value(0).args, QVariantList{4});
        EXPECT_EQ(headlineAfter([this] { page->onTimeout(); }), QStringLiteral("通信中・"));
        touch(QStringLiteral("Cancel"));
        touch(QStringLiteral("Back"));
        ASSERT_FALSE(page.isNull()) << "Cancel and Back are refused during a send";
        tickAfter(pastReturnTimeMs);
        ASSERT_FALSE(page.isNull()) << "nor does the clock come back while it runs";

        const QString code = QString::fromLatin1(c.code);
        const QString shown = headlineAfter([&] {
            if (c.edition == 1)
                emit link->finishedDakokuSending(code, c.count);
            else
                emit link->finishedDakokuSending(code.toInt(), c.count);
        });
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // Both signal overloads are emitted again. No update follows, because the page
        // disconnected after the first answer.
        const QStringList again = updatesOf([&] { emit link->finishedDakokuSending(code, 1); emit link->finishedDakokuSending(code.toInt(), 1); }, 0);
        EXPECT_TRUE(again.isEmpty()) << "the answer is disconnected once taken";
        touch(QStringLiteral("Back"));
        EXPECT_TRUE(page.isNull());
    }
}

TEST_F(ManualUpload, EveryStampAgainOnlyWithTheAccessCode)
{
    useEdition(1);
    openPage();
    touch(QStringLiteral("DakokuAll"));
    // Throws away the key sounds so far, so each refusal is checked only against its own sounds.
    sounds();
    const struct {
        const char* typed;
        const char* message;  // shown in the value field
    } refusals[] = {{"123", "入力不足"}, {"123456", nullptr}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed);
        typeCode(QString::fromLatin1(r.typed));
        sounds();
        const QDateTime before = fakeClock.now();
        // Each refusal draws twice, moves the fake clock by 2000 ms and plays the error sound
        // once. No request reaches the worker.
        const QStringList updates = updatesOf([this] { touch(QStringLiteral("_BG_Enter")); }, 2);
        EXPECT_EQ(before.msecsTo(fakeClock.now()), 2000);
        EXPECT_EQ(sounds().filter(QStringLiteral("ERROR.wav")).size(), 1);
        if (r.message) {
            EXPECT_TRUE(vnq::test::transcriptOf(updates.value(0)).contains(QString::fromUtf8(r.message)));
        }
        EXPECT_TRUE(link->calls().isEmpty());
    }
    typeCode(QStringLiteral("583019"));
    touch(QStringLiteral("_BG_Enter"));
    EXPECT_EQ(link->operations(), QStringList{"startDataRequest"});
    EXPECT_EQ(link->calls().value(0).args, QVariantList{5});
    EXPECT_EQ(headlineAfter([&] { emit link->finishedDakokuSending(QStringLiteral("0"), 30); }),
              QStringLiteral("送信30件"));
}

TEST_F(ManualUpload, TheTypedAccessCodeStaysOutOfTheLog)
{
    useEdition(1);
    openPage();
    touch(QStringLiteral("DakokuAll"));
    typeCode(QStringLiteral("583019"));
    touch(QStringLiteral("_BG_Enter"));
    EXPECT_EQ(link->operations(), QStringList{"startDataRequest"});
    const QStringList lines = log.messages();
    // No log line may hold a key id with its digit, yet the masked form Sel3x4_* must appear: the
    // touches are logged but the digits are not.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("Sel3x4_\\d")))) << line.toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Sel3x4_*")).isEmpty());
}

TEST_F(ManualUpload, CancelClosesTheCodeKeypadOnly)
{
    useEdition(2);
    openPage();
    touch(QStringLiteral("DakokuAll"));
    // Cancel on the keypad brings back the page's headline without leaving the page, and the send
    // button then gives exactly one call.
    EXPECT_EQ(headlineAfter([this] { touch(QStringLiteral("Cancel")); }), QStringLiteral("未送信12件"));
    touch(QStringLiteral("Dakoku"));
    EXPECT_EQ(link->calls().size(), 1) << "the page takes its buttons again";
}

TEST_F(ManualUpload, WithoutAWorkerTheSendFailsAtOnce)
{
    // No edition is switched here, so there is no worker and the send fails at once.
    openPage();
    EXPECT_EQ(headlineAfter([this] { touch(QStringLiteral("Dakoku")); }), QStringLiteral("ネットワーク異常"));
    touch(QStringLiteral("Back"));
    EXPECT_TRUE(page.isNull());
}

}  // namespace
