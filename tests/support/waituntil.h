#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace vnq::test {

// Runs the event loop until done() holds or the bound has passed; true once a look saw it hold,
// also where it has stopped holding since. The loop sleeps between events: a short tick wakes it
// for conditions that another thread or process changes without an event here, so a wait costs
// no processor time a busy machine needs. The bound only guards against a wait that never ends:
// a wait that passes ends at its event, so the bound costs it nothing, and the default is long
// enough that a test process a busy machine holds still for seconds (the sanitizer pass runs six
// programs on two cores) does not reach it first.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace vnq::test
