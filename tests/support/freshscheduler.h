#pragma once

#include "mytimer.h"

#include <QTimer>

namespace vnq::test {

// The process-wide scheduler outlives the test that made it: its deadlines, its reference
// for clock jumps (perhaps taken from a fake clock long gone) and its 300 ms ticker stay, and
// every later test that runs the event loop lets it tick, log and run the clock checker. The
// two helpers below bracket a test that uses it.

namespace detail {

// Disarms every deadline and ends a suspension or lock of the scheduler.
inline void disarmScheduler(MyTimer* timer)
{
    timer->setRandomSource({});
    timer->stopUraMenu();
    timer->stopVnqLock();
    timer->unlockClockModori();  // ends a suspension, and arms the deadline stopped next
    timer->stopClockModori();
    timer->stopTouchYusen();
    timer->stopShukinMode();
    timer->stopTaikinMode();
    timer->stopHigawaritaiMode();
    timer->stopDataRequest();
    timer->stopSntpSync();
    timer->resetBacklight();
    timer->unlock();
}

// The ticker is the QTimer the scheduler makes as its child.
inline void runTicker(MyTimer* timer, bool run)
{
    for (QTimer* ticker : timer->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (run)
            ticker->start();
        else
            ticker->stop();
    }
}

}  // namespace detail

enum class Ticker { Running, Stopped };

// Brings the scheduler, made now if there is none yet, to where a new one stands at this
// moment on the current board: no deadline armed but the backlight's (with the screen lit)
// and the daily reboot's, nothing locked or suspended, the current time as the reference,
// the default random source, no count of jump ticks, its ticker running with a whole interval
// before its first tick. Call it with the test's clock and settings in place. Tests that step
// the scheduler themselves under a fake clock ask for the ticker stopped: its own ticks would
// take the fake clock's moves for clock jumps.
inline MyTimer* freshProcessScheduler(Ticker ticker = Ticker::Running)
{
    MyTimer* timer = MyTimer::getInstance();
    detail::disarmScheduler(timer);
    timer->unlockTimer();
    timer->setBacklight(true);
    timer->setRebootTime();
    timer->tickerTask();  // a normal tick ends any count of jump ticks
    detail::runTicker(timer, ticker == Ticker::Running);
    return timer;
}

// What a test leaves for the next, as near as a process that has made its scheduler comes to
// one that has none: nothing armed and no ticker running.
inline void idleProcessScheduler()
{
    MyTimer* timer = MyTimer::getInstance();
    detail::disarmScheduler(timer);
    detail::runTicker(timer, false);
}

}  // namespace vnq::test
