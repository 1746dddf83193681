#include "heldrun.h"

#include "scopedenvironment.h"
#include "vqcommand.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vnq::test {

HeldCommand::HeldCommand(const QString& command, const QString& pattern, Hold hold)
{
    const QString real = QStandardPaths::findExecutable(command);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QByteArray dir = QFile::encodeName(bin.path());
    const QByteArray realCommand = QFile::encodeName(real) + " \"$@\"";
    // reached is created before the loop, so the test knows the run waits; the loop then polls
    // every 0.01 s for go.
    const QByteArray held = ": >\"" + dir + "/reached\"\n"
                            "      while [ ! -e \"" + dir + "/go\" ]; do " + QFile::encodeName(sleep) + " 0.01; done\n";
    // AfterItsOutput keeps the real command's status and closes standard output before holding, so
    // the reader of that output sees its end; BeforeItRuns only holds, then falls through to the
    // exec after esac.
    const QByteArray heldCall = hold == BeforeItRuns
        ? "      " + held
        : "      status=0\n      " + realCommand + " || status=$?\n      exec >&-\n      " + held + "      exit $status\n";
    // Blanks in the pattern are escaped so that case matches them literally; the held file, made
    // under set -C, lets only the first matching call hold.
    ready = bin.isValid() && !real.isEmpty() && !sleep.isEmpty()
         && addStandIn(command, "case \"$*\" in\n  " + QString(pattern).replace(QLatin1Char(' '), QLatin1String("\\ ")).toUtf8() + ")\n"
                                "    if (set -C; : >\"" + dir + "/held\") 2>/dev/null; then\n" + heldCall +
                                "    fi ;;\nesac\nexec " + realCommand + "\n");
}

bool HeldCommand::addStandIn(const QString& name, const QByteArray& script) const
{
    QFile file(bin.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray HeldCommand::path() const
{
    return QFile::encodeName(bin.path()) + ':' + qgetenv("PATH");
}

bool HeldCommand::reached() const
{
    return QFileInfo::exists(bin.filePath(QStringLiteral("reached")));
}

void HeldCommand::release() const
{
    // Opening the file for writing creates go.
    QFile(bin.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
}

HeldMoment::HeldMoment(const QString& moment)
    : moment(moment)
{
}

QByteArray HeldMoment::hold() const
{
    return QFile::encodeName(moment + QLatin1Char(':') + folder.path());
}

bool HeldMoment::reached() const
{
    return QFileInfo::exists(folder.filePath(QStringLiteral("reached")));
}

void HeldMoment::release() const
{
    QFile(folder.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
}

std::unique_ptr<RunningBoard> runHeldAt(const HeldMoment& held, const QString& root, const QStringList& args, const QString& display)
{
    // The entry is set only for this scope, while the board is made.
    const ScopedEnvironmentVariable hold("VNQ_TEST_HOLD_MOMENT", held.hold());
    return std::make_unique<RunningBoard>(root, args, display);
}

std::unique_ptr<RunningBoard> runBeside(const HeldCommand& held, const QString& root, const QStringList& args)
{
    const QByteArray path = qgetenv("PATH");
    // This process's PATH is swapped only while the board is made, then put back.
    qputenv("PATH", held.path());
    auto board = std::make_unique<RunningBoard>(root, args);
    qputenv("PATH", path);
    return board;
}

bool heldAtIt(RunningBoard& board, const HeldCommand& held)
{
    // Polling stops early if the run ends without reaching the hold, and the last reached check
    // then fails it instead of waiting out the bound.
    return board.started() && pollUntil([&] { return held.reached() || board.ended(); }, kRunComesUpWithinMs) && held.reached();
}

bool heldAtIt(RunningBoard& board, const HeldMoment& held)
{
    return board.started() && pollUntil([&] { return held.reached() || board.ended(); }, kRunComesUpWithinMs) && held.reached();
}

::testing::AssertionResult endedLeavingNothing(const TempBoardRoot& root, RunningBoard& board)
{
    if (!pollUntil([&] { return board.ended(); }, kRunEndsWithinMs))
        return ::testing::AssertionFailure() << "./vq run still runs:\n" << describedProcessesOf(board.pid())
                                             << "\n" << board.output();
    // vq's last line comes once every process of the run has ended.
    const QStringList left = liveProcessesOf(board.pid());
    if (!left.isEmpty())
        return ::testing::AssertionFailure() << "left running as ./vq run ended: " << left.join(QStringLiteral(", ")).toStdString() << "\n"
                                             << board.output();
    // Once no process is left, the root must come free within 10 s, none of the run's files may
    // remain, and ./vq pid must exit with status 1.
    if (!pollUntil([&] { return rootIsFree(root.root()); }, 10000))
        return ::testing::AssertionFailure() << "held by: " << rootHolders(root.root()).join(QStringLiteral(", ")).toStdString();
    for (const char* file : {"/sim/vq-run.holder", "/tmp/iccard.uds", "/tmp/vistrel.uds", "/tmp/vnq_sim_reader.ctl"})
        if (root.exists(QLatin1String(file)))
            return ::testing::AssertionFailure() << file << " is there\n" << board.output();
    QByteArray errors;
    if (runVq(root.root(), {QStringLiteral("pid")}, &errors) != 1)
        return ::testing::AssertionFailure() << "./vq pid names a run: " << errors.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace vnq::test
