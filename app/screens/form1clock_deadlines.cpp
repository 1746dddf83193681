/*
 * Answers three MyTimer deadlines of the clock screen: the return to the clock after a page has
 * been idle, the periodic check of the lock and unlock files, and the scheduled cloud data
 * request. The lock check shares lockBusy and lockTime with the menu touch, which sets lockBusy
 * when it refuses the menu. On every path the lock check re-arms its own deadline. The data
 * request re-arms the scheduler on each path that sends nothing; a request that is started is
 * re-armed by recvAllUpdateFinish when the worker ends.
 */
#include "form1clock.h"

#include "cloudlink.h"
#include "dbdakoku.h"
#include "dbsetting.h"
#include "debugline.h"
#include "mydebug.h"
#include "mytimer.h"
#include "networkmanager.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "zsystem.h"

#include <QFile>

#include <cerrno>

// The return-to-clock deadline, the lock-file check and the scheduled data request.

namespace {

const QString lockFile = QStringLiteral("/tmp/vantroq.lock");
const QString unlockFile = QStringLiteral("/tmp/vantroq.unlock");
// A lock older than this, with no connection on the API port, was left behind.
constexpr qint64 staleLockSeconds = 300;
// The lock holds a number of seconds; anything longer is not read.
constexpr qint64 lockReadLimit = 64;

}  // namespace

// Only a page open over the clock gets the deadline; a missing setting or one below 1 minute stops
// it instead. The minute count is only tested here.
void Form1Clock::setClockModoriTimer()
{
    if (!currentPage)
        return;
    int minutes = 0;
    if (DBSetting::getSetting(QStringLiteral("時計に戻る時間"), &minutes) && minutes >= 1)
        MyTimer::getInstance()->setClockModori();
    else
        MyTimer::getInstance()->stopClockModori();
}

void Form1Clock::stopClockModoriTimer()
{
    MyTimer::getInstance()->stopClockModori();
}

void Form1Clock::timeoutHandlerClockModori()
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "時計画面戻り";
    if (currentPage)
        returnPage(currentPage.data(), false);
}

// There are three cases. A lock that is present marks the lock busy and may be found stale. With
// no lock and none seen before, the clock reloads only when the unlock file exists. With no lock
// after one was seen, the lock was removed, and the clock reloads whether or not the unlock file
// exists.
void Form1Clock::timeoutHandlerVnqLock()
{
    const bool unlockPresent = QFile::exists(vnq::boardPath(unlockFile));
    bool reload = false;
    const QString lock = vnq::boardPath(lockFile);
    QByteArray lockText;
    const int lockError = vnq::readTextStart(lock, lockReadLimit, &lockText);
    // Anything at the lock's path holds the lock; what is no regular file cannot be read.
    if (lockError != ENOENT) {
        lockBusy = true;
        logReadFailure(Q_FUNC_INFO, __LINE__, lock, lockError);
        if (lockError == 0) {
            const QString content = QString::fromUtf8(lockText);
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.lock 読取" << content;
            // Text that is not a number gives 0, and the seconds != 0 test keeps such a lock from
            // ever counting as stale. Example: a lock holding 1000, with now at 1301 and no
            // connection on the API port, is deleted, since 1301 > 1000 + 300.
            const qint64 seconds = content.trimmed().toUInt();
            lockTime = QDateTime::fromSecsSinceEpoch(seconds);
            const QDateTime now = vnq::clock().now();
            if (NetworkManager::apiPortStatus()) {
                DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "通信中";
            } else if (seconds != 0 && now > lockTime.addSecs(staleLockSeconds)) {
                MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.lock 削除(異常あり)"
                          << uint(now.toSecsSinceEpoch());
                deleteLockFile();
                reload = true;
            }
        }
    } else if (!lockBusy) {
        if (unlockPresent) {
            MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.unlock あり";
            reload = true;
        }
    } else {
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.lock 削除済み(正常)";
        if (unlockPresent)
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.unlock あり";
        else
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "vantroq.unlock なし";
        reload = true;
    }

    // The reload clears the busy flag and the lock time, so the next check starts again from the
    // no-lock case.
    if (reload) {
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "TransVNQ後、更新";
        deleteUnlockFile();
        lockBusy = false;
        lockTime = QDateTime::fromSecsSinceEpoch(0);
        // Through the page host, so that a page or alert left open is closed, not forgotten.
        returnPage(nullptr, false);
    }
    MyTimer::getInstance()->setVnqLock();
}

// Only the Cloud and Merid editions send. Cloud sends with 3 only on a non-shot call that finds
// unsent stamps. Merid sends with 3 on every non-shot call, and with 2 on a shot that finds unsent
// stamps. Example: Merid, shot, 5 unsent gives startDataRequest(2); Cloud, shot, 5 unsent only
// re-arms the scheduler.
void Form1Clock::timeoutDataRequest(bool shotFlag)
{
    const int edition = ZSystem::mode();
    if (edition != ZSystem::Cloud && edition != ZSystem::Merid)
        return;
    MyTimer* scheduler = MyTimer::getInstance();
    if (formActive != 2) {
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "時計画面以外のためパス";
        scheduler->setDataRequest();
        return;
    }
    if (!shotFlag)
        NetworkManager::syncNtpServer();

    unsigned int count = 0;
    // A failed count, or no current worker, re-arms the scheduler instead of sending, so a later
    // deadline tries again.
    if (!DBDakoku::getDakokuUnsentCount(&count)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "未送信打刻件数 取得失敗";
        scheduler->setDataRequest();
        return;
    }
    CloudLink* link = CloudLink::current();
    if (!link) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "クラウド接続なし";
        scheduler->setDataRequest();
        return;
    }

    if (edition == ZSystem::Cloud) {
        if (count == 0 || shotFlag) {
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "定時送信しない";
            scheduler->setDataRequest();
        } else {
            link->startDataRequest(3);
        }
    } else if (!shotFlag) {
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "定時送信";
        link->startDataRequest(3);
    } else if (count == 0) {
        scheduler->setDataRequest();
    } else {
        link->startDataRequest(2);
    }
}
