/*
 * Tests the clock's periodic check of the transfer lock and unlock files in /tmp. It covers when a
 * stale lock is removed, how the end of a transfer reloads the clock, retrying and rearming when
 * the lock cannot be read, never waiting on or following a lock that is not a regular file, and
 * closing open pages or alerts on reload. check runs one pass of timeoutHandlerVnqLock by hand and
 * reports whether it logged the reload. lockBusy on the probe is the flag the pass keeps, and
 * tests set it back between cases. lockedAt, the fake clock's time at setup, is the base for every
 * lock age.
 */
#include "boardobstacle.h"
#include "clockfixture.h"

#include "iccardmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

using vnq::test::Obstacle;
using vnq::test::obstacleName;
using vnq::test::obstacleReason;
using vnq::test::PlacedObstacle;

const QString lockFile = QStringLiteral("/tmp/vantroq.lock");
const QString unlockFile = QStringLiteral("/tmp/vantroq.unlock");

class ClockLockFile : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        startActiveClock();
        lockedAt = fakeClock.now();
    }

    void writeLock(const QByteArray& content) { ASSERT_TRUE(board.writeFile(lockFile, content)); }
    // A lock holds its time as epoch seconds followed by a newline.
    QByteArray lockHolding(const QDateTime& time) const { return QByteArray::number(time.toSecsSinceEpoch()) + "\n"; }

    // One pass of the check; true when it reloaded the clock.
    bool check()
    {
        // Clearing first makes the reload message, and any other match, belong to this pass only.
        log.clear();
        clock->timeoutHandlerVnqLock();
        return !log.matching(QStringLiteral("TransVNQ後、更新")).isEmpty();
    }

    QDateTime lockedAt;
};

TEST_F(ClockLockFile, AStaleLockIsRemovedOnlyWithoutAnOpenConnection)
{
    const struct {
        const char* content;
        qint64 age;
        bool connected;
        bool removed;
    } cases[] = {
        {"T", 300, false, false}, {"T", 301, false, true},  {"T", 3600, true, false},
        {"abc", 3600, false, false}, {"0", 3600, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << " " << c.age << " " << c.connected);
        fakeClock.setNow(lockedAt);
        writeLock(QByteArray(c.content) == "T" ? lockHolding(lockedAt) : QByteArray(c.content));
        // netstat is scripted to show one established connection or nothing.
        runner.script(QStringLiteral("sh -c \"netstat"), 0,
                      c.connected ? "tcp 0 0 192.168.0.10:80 192.168.0.2:50000 ESTABLISHED\n" : "");
        fakeClock.setNow(lockedAt.addSecs(c.age));

        EXPECT_EQ(check(), c.removed);
        EXPECT_EQ(board.exists(lockFile), !c.removed);
        EXPECT_EQ(probe->lockBusy(), !c.removed);
        EXPECT_EQ(!log.matching(QStringLiteral("vantroq.lock 削除(異常あり)")).isEmpty(), c.removed);
        EXPECT_EQ(!log.matching(QStringLiteral("通信中")).isEmpty(), c.connected);
        // The lock and flag are reset so each case starts with no lock.
        QFile::remove(board.path(lockFile));
        probe->lockBusy() = false;
    }
}

TEST_F(ClockLockFile, TheEndOfATransferReloads)
{
    // A fresh lock marks the transfer busy without reloading.
    writeLock(lockHolding(lockedAt));
    EXPECT_FALSE(check());
    EXPECT_TRUE(probe->lockBusy());

    // The lock vanishing without an unlock file still reloads, but logs an error.
    QFile::remove(board.path(lockFile));
    EXPECT_TRUE(check()) << "lock gone without an unlock file";
    EXPECT_EQ(log.matching(QStringLiteral("<ERR>")).filter(QStringLiteral("vantroq.unlock なし")).size(), 1);
    EXPECT_FALSE(probe->lockBusy());

    // An unlock file alone triggers a reload and is deleted by the pass.
    ASSERT_TRUE(board.writeFile(unlockFile, ""));
    EXPECT_TRUE(check()) << "an unlock file alone";
    EXPECT_FALSE(board.exists(unlockFile));
    EXPECT_FALSE(check()) << "nothing left to do";

    probe->lockBusy() = true;  // a refused Menu touch, no file
    EXPECT_TRUE(check());
}

TEST_F(ClockLockFile, AnUnreadableLockIsTriedAgainAndEveryPassRearms)
{
    // A folder at the lock path makes the lock unreadable as a file.
    ASSERT_TRUE(QDir().mkpath(board.path(lockFile)));
    QSignalSpy checks(MyTimer::getInstance(), &MyTimer::timeoutVnqLock);
    const auto tickAfter = [this](qint64 ms) {
        fakeClock.advanceMs(ms);
        MyTimer::getInstance()->unlockTimer();
        MyTimer::getInstance()->tickerTask();
    };
    EXPECT_FALSE(check());
    // Each pass (the first by hand, the next ones on the deadline) arms the next at + 5 s.
    for (int pass = 1; pass <= 3; ++pass) {
        // 4999 ms after a pass nothing fires; the next millisecond reaches the 5 s deadline.
        tickAfter(4999);
        EXPECT_EQ(checks.count(), pass - 1);
        tickAfter(1);
        EXPECT_EQ(checks.count(), pass);
        EXPECT_TRUE(probe->lockBusy());
    }
}

// A FIFO, a link or a folder at the lock is a lock that cannot be read: the transfer counts as
// running, nothing waits on the FIFO, and the stale time a link leads to is never read; the
// refusal is logged at the first pass only.
TEST_F(ClockLockFile, ALockThatIsNoRegularFileIsNeitherWaitedOnNorFollowed)
{
    for (const Obstacle obstacle : {Obstacle::Fifo, Obstacle::Link, Obstacle::Folder}) {
        SCOPED_TRACE(obstacleName(obstacle));
        const QString file = board.path(lockFile);
        {
            // The content is an hour old, so the lock would be stale if read. The obstacle is
            // taken down when this scope ends.
            PlacedObstacle placed(obstacle, file, lockHolding(lockedAt.addSecs(-3600)));
            ASSERT_TRUE(placed.placed());
            for (int pass = 1; pass <= 2; ++pass) {
                EXPECT_FALSE(check());
                EXPECT_TRUE(probe->lockBusy());
                // Only the first pass logs the refusal; the second must log nothing.
                EXPECT_EQ(log.matching(file + QStringLiteral(" not read: ") + obstacleReason(obstacle)).size(), pass == 1 ? 1 : 0)
                    << log.messages().join(QLatin1Char('\n')).toStdString();
            }
            EXPECT_FALSE(placed.readerCame()) << "the FIFO was opened: the check waited on it";
            // A link must still be a link, and the other obstacles must not have become one.
            EXPECT_TRUE(QFileInfo(file).isSymLink() == (obstacle == Obstacle::Link)) << "the lock was removed";
        }
        // Removes a leftover file, link or folder before the next obstacle.
        QFile::remove(file);
        QDir(file).removeRecursively();
        probe->lockBusy() = false;
    }
}

TEST_F(ClockLockFile, AReloadClosesAnOpenPageOrAlert)
{
    // The stub row lets movePage(1) open a page.
    addStubRow(PageTable::MovePage, 1);
    for (const bool alert : {false, true}) {
        SCOPED_TRACE(alert);
        QPointer<QObject> open;
        if (alert) {
            clock->showPopAlert(Form3PopAlart::NameAlert, QStringLiteral("山田"), QString(), QString());
            open = probe->popAlert();
        } else {
            clock->movePage(1, nullptr);
            open = probe->currentPage();
        }
        ASSERT_FALSE(open.isNull());
        int seen = 0;
        if (!alert) {
            // The page is the connection's context, so the count stops once the page is deleted.
            QObject::connect(ICCardModule::getInstance(), &ICCardModule::cardTouch, open.data(), [&seen] { ++seen; });
        }
        ASSERT_TRUE(board.writeFile(unlockFile, ""));
        EXPECT_TRUE(check());
        EXPECT_TRUE(open.isNull());
        // After the reload, a card touch and an Exit touch must reach neither the page nor the
        // alert, and the clock stays active.
        emit ICCardModule::getInstance()->cardTouch(true, QStringLiteral("0123456789ABCDEF"), 0, 7, QStringLiteral("鈴木"));
        touch(QStringLiteral("Exit"));
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(probe->formActive(), 1);
    }
}

}  // namespace
