/*
 * Tests how the clock screen hosts pages. A move by number looks up a PageTable creator, builds
 * the page as a child of the clock and deletes the caller. The same move writes the lock file,
 * sets formActive to 0 and arms a three-minute return to the clock. The fixture registers a stub
 * row for numbers 1 to 28 in each of the three moves before every test. The tests also cover
 * number 0, missing rows and null creators, a page leaving from its own touch, returnPage deleting
 * the page and any alert, and the touch-priority setting on alert returns.
 */
#include "clockfixture.h"

#include "db.h"
#include "iccardmodule.h"

#include <QSignalSpy>

namespace {

class ClockPageHost : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        // Every move gets a row for each number from 1 to 28, so a test can open any of them
        // without registering it; tests that need a missing row remove it themselves.
        for (PageTable::Move move : {PageTable::MovePage, PageTable::MoveToMenu, PageTable::MoveToShosai})
            for (int number = 1; number <= 28; ++number)
                addStubRow(move, number);
    }

    // The dynamic_cast gives null when nothing is open or the current page is no StubPage, so
    // tests can compare the result with nullptr.
    StubPage* page() const { return dynamic_cast<StubPage*>(probe->currentPage()); }

    StubPage* openPage(int number = 3)
    {
        clock->movePage(number, nullptr);
        return page();
    }
};

TEST_F(ClockPageHost, EveryMoveCreatesItsRowWithNumberAndId)
{
    startActiveClock();
    const struct {
        PageTable::Move move;
        int number;
        const char* id;
    } cases[] = {
        {PageTable::MovePage, 9, ""},      {PageTable::MoveToMenu, 9, ""},     {PageTable::MoveToMenu, 18, ""},
        {PageTable::MoveToShosai, 18, "23"}, {PageTable::MovePage, 1, ""},  {PageTable::MoveToShosai, 28, "03"},
    };
    // The caller starts as an opened page and is reassigned at the loop's end, so each case's
    // caller is the page the previous case built.
    QPointer<QObject> caller = openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << PageTable::moveName(c.move).toStdString() << " " << c.number);
        QString seen;
        // The row is replaced per case so that its creator records the move, number and id it was
        // actually called with.
        PageTable::add(c.move, c.number, [&seen, move = c.move](QObject* host, int n, const QString& id) {
            seen = QStringLiteral("%1 %2 [%3]").arg(PageTable::moveName(move)).arg(n).arg(id);
            return new StubPage(host, n, id);
        });
        // The lock file and the return deadline are cleared first, so the checks below see only
        // this move's effects.
        QFile::remove(board.path(QStringLiteral("/tmp/webservice.lock")));
        MyTimer::getInstance()->stopClockModori();
        QSignalSpy returns(MyTimer::getInstance(), &MyTimer::timeoutClockModori);

        if (c.move == PageTable::MovePage)
            clock->movePage(c.number, caller);
        else if (c.move == PageTable::MoveToMenu)
            clock->moveToMenu(c.number, caller);
        else
            clock->moveToShosai(c.number, caller, QString::fromUtf8(c.id));

        EXPECT_EQ(seen, QStringLiteral("%1 %2 [%3]").arg(PageTable::moveName(c.move)).arg(c.number).arg(QString::fromUtf8(c.id)));
        EXPECT_TRUE(caller.isNull()) << "the caller is gone";
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->parent(), clock);
        EXPECT_TRUE(board.exists(QStringLiteral("/tmp/webservice.lock")));
        EXPECT_EQ(probe->formActive(), 0);
        // 3 * 60 * 1000 = 180000 ms, three minutes, after which exactly one timeoutClockModori is
        // expected.
        tickAfter(3 * 60 * 1000);
        EXPECT_EQ(returns.count(), 1) << "the return-to-clock deadline is armed";
        caller = page();
    }
}

TEST_F(ClockPageHost, NumberZeroOnlyCoversTheClock)
{
    startActiveClock();
    StubPage* opened = openPage();
    QPointer<QObject> caller = opened;
    // Number 0 neither deletes the caller nor replaces the open page.
    clock->movePage(0, opened);
    EXPECT_FALSE(caller.isNull());
    EXPECT_EQ(page(), opened);
    EXPECT_EQ(probe->formActive(), 0);
}

TEST_F(ClockPageHost, UnlistedNumberReturnsToTheClock)
{
    startActiveClock();
    QPointer<QObject> caller = openPage();
    // With the MoveToMenu row for 14 removed, the move deletes the caller, redraws the clock with
    // formActive 1 and removes the lock file. It also logs one error naming both 14 and
    // moveToMenu.
    PageTable::remove(PageTable::MoveToMenu, 14);
    const QStringList updates = updatesOf([&] { clock->moveToMenu(14, caller); });
    EXPECT_TRUE(caller.isNull());
    EXPECT_EQ(probe->currentPage(), nullptr);
    EXPECT_EQ(probe->formActive(), 1);
    EXPECT_FALSE(board.exists(QStringLiteral("/tmp/webservice.lock")));
    EXPECT_TRUE(vnq::test::transcriptOf(updates.value(0)).contains(QStringLiteral("時計画面_背景.png")));
    EXPECT_EQ(log.matching(QStringLiteral("<ERR>")).filter(QStringLiteral("14")).filter(QStringLiteral("moveToMenu")).size(), 1);

    PageTable::add(PageTable::MovePage, 5, [](QObject*, int, const QString&) { return nullptr; });
    clock->movePage(5, nullptr);
    EXPECT_EQ(probe->formActive(), 1) << "a creator that makes nothing takes the same way";
}

TEST_F(ClockPageHost, APageLeavingInItsOwnTouchIsNotTouchedAgain)
{
    startActiveClock();
    StubPage* first = openPage(1);
    // The page moves on from inside its own touch handler, passing itself as caller, so it is
    // deleted while that touch is being handled.
    first->onTouch = [this](StubPage* self, const QString&) { clock->movePage(2, self); };
    touch(QStringLiteral("Next"));
    StubPage* second = page();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->number, 2);
    EXPECT_TRUE(second->touches.isEmpty()) << "the touch that opened it is not delivered to it";

    second->onTouch = [this](StubPage* self, const QString&) { clock->returnPage(self, false); };
    touch(QStringLiteral("Back"));
    EXPECT_EQ(probe->currentPage(), nullptr);
    EXPECT_EQ(probe->formActive(), 1);
}

TEST_F(ClockPageHost, AReturnDeletesWhateverIsOpen)
{
    startActiveClock();
    QPointer<StubPage> opened = openPage(6);
    clock->showPopAlert(Form3PopAlart::NameAlert, QStringLiteral("山田"), QString(), QString());
    QPointer<QObject> alert = probe->popAlert();
    ASSERT_FALSE(alert.isNull());
    ASSERT_FALSE(opened.isNull()) << "the alert opens over the page";
    int cardsSeen = 0;
    // The connection uses the page as its context, so deleting the page disconnects it and the
    // emit below must leave cardsSeen at 0.
    QObject::connect(ICCardModule::getInstance(), &ICCardModule::cardTouch, opened.data(), [&cardsSeen] { ++cardsSeen; });

    clock->returnPage(nullptr, false);
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(alert.isNull());
    EXPECT_EQ(probe->currentPage(), nullptr);
    EXPECT_EQ(probe->popAlert(), nullptr);
    emit ICCardModule::getInstance()->cardTouch(true, QStringLiteral("0123456789ABCDEF"), 0, 7, QStringLiteral("鈴木"));
    touch(QStringLiteral("Back"));
    EXPECT_EQ(cardsSeen, 0);
}

TEST_F(ClockPageHost, ASuspendedDeadlineDoesNotOutliveItsPage)
{
    startActiveClock();
    openPage(4);
    // The lock is taken before the return, and the next page's deadline must still fire after
    // three minutes.
    MyTimer::getInstance()->lockClockModori();
    clock->returnPage(nullptr, false);

    QSignalSpy returns(MyTimer::getInstance(), &MyTimer::timeoutClockModori);
    openPage(3);
    tickAfter(3 * 60 * 1000);
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(ClockPageHost, ReturnToClockAfterTheQuietTime)
{
    const struct {
        int minutes;  // -1: no such setting
        bool closes;
    } cases[] = {{0, false}, {1, true}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        if (c.minutes >= 0) {
            setSetting("時計に戻る時間", c.minutes);
        } else {
            ASSERT_TRUE(DB::getInstance()->execQueryBase(
                QStringLiteral("../DB/setting.db"), QStringLiteral("DELETE FROM setting WHERE jname = '時計に戻る時間'"),
                nullptr));
        }
        // A new clock is started after each setting change.
        delete clock;
        startActiveClock();
        QPointer<StubPage> opened = openPage();
        // The touch comes at 50 s; the page is checked at 100 s, 50 s after the touch, and again
        // at 115 s, 65 s after it. Only the 1-minute setting closes it by then; 0 and no setting
        // leave it open.
        tickAfter(50 * 1000);
        touch(QStringLiteral("Sel3x4_1"));
        tickAfter(50 * 1000);
        EXPECT_FALSE(opened.isNull()) << "a touch at 50 s pushes the deadline back";
        tickAfter(15 * 1000);
        EXPECT_EQ(opened.isNull(), c.closes);
        EXPECT_EQ(probe->currentPage() == nullptr, c.closes);
    }
}

TEST_F(ClockPageHost, AlertReturnKeepsOrClearsTheSelection)
{
    // After an alert return with true, the touch-priority setting decides whether selection 102 is
    // cleared or kept, with the touch-priority timeout firing after 2 s.
    for (const bool touchPriority : {false, true}) {
        SCOPED_TRACE(touchPriority);
        setSetting("タッチ選択優先", touchPriority ? 1 : 0);
        delete clock;
        startActiveClock();
        clock->selectPanel(102);
        clock->showPopAlert(Form3PopAlart::NameAlert, QStringLiteral("山田"), QString(), QString());
        QPointer<QObject> alert = probe->popAlert();
        log.clear();
        QSignalSpy touchPriorityOver(MyTimer::getInstance(), &MyTimer::timeoutTouchYusen);

        clock->returnPage(alert, true);
        EXPECT_TRUE(alert.isNull());
        EXPECT_TRUE(log.matching(QStringLiteral("enter:")).isEmpty()) << "nothing reloaded";
        EXPECT_EQ(probe->selected(), touchPriority ? QList<int>{} : QList<int>{102});
        tickAfter(2000);
        EXPECT_EQ(touchPriorityOver.count(), touchPriority ? 0 : 1) << "held 2 s";
    }
}

}  // namespace
