#pragma once

#include <QtGlobal>

class QCoreApplication;

namespace vnq {

// Lets SIGINT and SIGTERM end the terminal cleanly (exit status 0) instead of killing the
// process mid-statement, so Ctrl-C on the simulated board ends the terminal: the event loop
// quits, and a blocking wait that one comes before or during ends the process at once, as the
// loop's end does (endOnQuitSignal). Without it, as on the board, the signals keep their
// default actions.
void quitEventLoopOnSignals(QCoreApplication& app);

// Waits up to ms, or less where a quit signal comes, or came and was not taken yet. Without
// the quit signals set up it sleeps the whole time.
void awaitQuitSignal(qint64 ms);

// Whether a quit signal came that nothing has taken yet.
bool quitSignalPending();

// Takes a quit signal that came: ends the process as the event loop's end does, with status
// 0 (exitProcess). Where a test's exit hook returns, the signal counts as taken.
void endOnQuitSignal();

}  // namespace vnq
