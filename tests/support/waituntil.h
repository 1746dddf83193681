#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace vnq::test {

// Runs the event loop until done() holds or the bound has passed; returns done(). The loop
// sleeps between events: a short tick wakes it for conditions that another thread or process
// changes without an event here, so a wait costs no processor time a busy machine needs.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(5);
    while (!done() && elapsed.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

}  // namespace vnq::test
