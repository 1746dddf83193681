#pragma once

// The scheduler is one per process. Tests of one program share the process, so a test that
// arms a deadline or moves its clock far leaves the scheduler holding times of that clock: a
// later test would see them fire, or take its own clock for a jump. Each test therefore
// starts from the scheduler as a fresh process makes it, at the test's clock and board.

#include "mytimer.h"

#include <QTimer>

namespace vnq::test {

// Call with the test's clock installed and its settings in place. The scheduler's own
// 300 ms timer stays stopped if the test stopped it; a running one starts its interval
// anew, so that its first tick comes as late in the test as in a fresh process.
inline void resetScheduler()
{
    MyTimer* timer = MyTimer::getInstance();
    for (QTimer* ticker : timer->findChildren<QTimer*>()) {
        if (ticker->isActive())
            ticker->start();
    }
    timer->unlock();
    timer->stopUraMenu();
    timer->stopVnqLock();
    timer->unlockClockModori();
    timer->stopClockModori();
    timer->stopTouchYusen();
    timer->stopShukinMode();
    timer->stopTaikinMode();
    timer->stopHigawaritaiMode();
    timer->stopDataRequest();
    timer->stopSntpSync();
    timer->setRandomSource({});
    timer->resetBacklight();
    timer->setBacklight(true);
    timer->setRebootTime();
    // Now is the reference for jumps again, and one normal tick ends any count of jump ticks.
    timer->unlockTimer();
    timer->tickerTask();
}

}  // namespace vnq::test
