#include "platform/commandrunner.h"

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
}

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
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(1000);
    } else {
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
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
