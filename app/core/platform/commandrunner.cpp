#include "platform/commandrunner.h"

#include "platform/quitsignals.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <cstdlib>

namespace vnq {

namespace {
CommandRunner* installedRunner = nullptr;

// How long a command may take to start, apart from its own time-out, which limits its running:
// a busy machine may take longer than a short time-out only to start a program, and such a
// command has started all the same. A program that cannot be started is said at once.
constexpr int StartLimitMs = 30000;

// How often the wait for a command looks for a quit signal: a command may run for minutes (a
// download), and the signal ends the terminal without waiting for it.
constexpr int QuitLookMs = 50;

// Waits for the process to end, up to timeoutMs (none where negative), or until a quit signal
// comes. Returns whether it ended.
bool waitForEnd(QProcess& process, int timeoutMs)
{
    QElapsedTimer running;
    running.start();
    while (!quitSignalPending()) {
        const qint64 left = timeoutMs < 0 ? QuitLookMs : timeoutMs - running.elapsed();
        if (left <= 0)
            return false;
        if (process.waitForFinished(int(qMin<qint64>(left, QuitLookMs))))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}
}  // namespace

CommandRunner& commandRunner()
{
    static ProcessCommandRunner realRunner;
    return installedRunner ? *installedRunner : realRunner;
}

void setCommandRunner(CommandRunner* runner)
{
    installedRunner = runner;
}

int ProcessCommandRunner::shell(const QString& line)
{
    return std::system(line.toLocal8Bit().constData());
}

CommandResult ProcessCommandRunner::run(const QString& command, int timeoutMs)
{
    CommandResult result;
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        return result;
    const QString program = words.takeFirst();

    QProcess process;
    process.start(program, words);
    result.started = process.waitForStarted(StartLimitMs);
    if (!result.started)
        return result;
    result.finished = waitForEnd(process, timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(1000);
    } else {
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
    // A command cut short by a quit signal has been killed with the rest of its wait.
    endOnQuitSignal();
    return result;
}

bool ProcessCommandRunner::startDetached(const QString& command)
{
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

}  // namespace vnq
