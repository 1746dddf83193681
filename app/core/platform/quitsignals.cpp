#include "platform/quitsignals.h"

#include "platform/processexit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vnq {

namespace {

// The handler notes the signal and wakes whatever waits on the pipe's reading end: the event
// loop's notifier, or a blocking wait (awaitQuitSignal).
int signalPipe[2] = {-1, -1};
std::atomic<bool> quitSignalCame{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

void onQuitSignal(int)
{
    const int savedErrno = errno;
    quitSignalCame.store(true);
    const char byte = 1;
    ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    (void)ignored;
    errno = savedErrno;
}

void emptyPipe()
{
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Takes the signal noted, if any, and empties the pipe: a byte left of a signal taken would
// wake every later wait.
bool takeQuitSignal()
{
    const bool came = quitSignalCame.exchange(false);
    if (signalPipe[0] >= 0)
        emptyPipe();
    return came;
}

}  // namespace

void quitEventLoopOnSignals(QCoreApplication& app)
{
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
            return;
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app]() {
            if (takeQuitSignal())
                app.quit();
        });
    }

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void awaitQuitSignal(qint64 ms)
{
    if (ms <= 0)
        return;
    if (signalPipe[0] < 0) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QElapsedTimer waited;
    waited.start();
    for (qint64 left = ms; left > 0 && !quitSignalCame.load(); left = ms - waited.elapsed()) {
        pollfd wake{signalPipe[0], POLLIN, 0};
        // A byte without the note is left of a signal taken: the wait goes on.
        if (::poll(&wake, 1, int(qMin<qint64>(left, 60 * 1000))) > 0 && !quitSignalCame.load())
            emptyPipe();
    }
}

bool quitSignalPending()
{
    return quitSignalCame.load();
}

void endOnQuitSignal()
{
    if (takeQuitSignal())
        exitProcess(0);
}

}  // namespace vnq
