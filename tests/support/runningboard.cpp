#include "runningboard.h"

#include "vqcommand.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>

namespace vnq::test {

bool signalPending(qint64 pid, int signal)
{
    // The signals sent to the process and to one of its threads, as masks in hexadecimal.
    const QStringList status = fileText(QStringLiteral("/proc/%1/status").arg(pid)).split(QLatin1Char('\n'));
    for (const QString& line : status) {
        if (line.startsWith(QLatin1String("ShdPnd:")) || line.startsWith(QLatin1String("SigPnd:"))) {
            if (line.section(QLatin1Char(':'), 1).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1)
                return true;
        }
    }
    return false;
}

RunningBoard::RunningBoard(const QString& root, const QStringList& args, const QString& display, RunStart start)
{
    QProcessEnvironment env = withRoot(root);
    // The board as README's first walk starts it: the display server drawing on a 16-bit screen,
    // from a shell of no login session (no runtime folder for Qt programs).
    for (const char* name : {"VNQ_DISPLAY", "VNQ_FB_BPP", "VNQ_VISTREL_DRAW", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("VNQ_DISPLAY"), display);
    vq.setWorkingDirectory(sourceTree());
    vq.setProcessEnvironment(env);
    vq.setProcessChannelMode(QProcess::MergedChannels);
    vq.setStandardOutputFile(outputDir.filePath(QStringLiteral("vq-run.out")));
    // Each is taken as the test's own quietly: one that cannot be is one that has ended and been
    // collected already (a run refused at once, on a busy machine before the test got to it),
    // which nothing signals then.
    if (start == RunStart::InASession) {
        vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq"), QStringLiteral("run")} + args);
        if (vq.waitForStarted(5000)) {
            session = vq.processId();
            leader = OwnProcess::child(session, OwnProcess::Quietly);
        }
        return;
    }
    // The script says the pid of ./vq run, which leads a session of its own, and waits for it.
    const QString pidFile = outputDir.filePath(QStringLiteral("vq-run.pid"));
    vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"),
                                                 QStringLiteral("setsid bash ./vq run \"$@\" & echo $! >\"$0\"; wait $!"),
                                                 pidFile}
                                         + args);
    if (vq.waitForStarted(5000) && pollUntil([&] { return fileText(pidFile).endsWith(QLatin1Char('\n')); }, 5000)) {
        script = OwnProcess::child(vq.processId(), OwnProcess::Quietly);
        session = fileText(pidFile).trimmed().toLongLong();
        leader = OwnProcess::childOf(script, session, OwnProcess::Quietly);
    }
}

void RunningBoard::stop(int signal)
{
    if (session <= 0)
        return;
    leader.signalGroup(signal);
    // The script that started it in the background, when that has not ended with it.
    script.signal(signal);
    vq.waitForFinished(kRunEndsWithinMs);
    session = 0;
}

std::string RunningBoard::output() const
{
    return tailOf(outputDir.filePath(QStringLiteral("vq-run.out")), 60);
}

QString RunningBoard::printed() const
{
    return fileText(outputDir.filePath(QStringLiteral("vq-run.out")));
}

QString RunningBoard::refusal()
{
    pollUntil([&] { return ended(); }, kRunEndsWithinMs);
    return QString::fromStdString(output());
}

::testing::AssertionResult boardIsUp(const QString& root, RunningBoard& board)
{
    const auto failure = [&](const std::string& what) {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << what << "\n== ./vq run:\n" << board.output();
        for (const char* log : {"VantroQo.log", "Vistrel.log", "cardpoll.log"})
            result << "\n== " << log << ":\n" << tailOf(root + QStringLiteral("/var/log/") + QLatin1String(log));
        return result;
    };
    const QString socket = root + QStringLiteral("/tmp/iccard.uds");
    const QString commands = root + QStringLiteral("/var/log/sim-commands.log");
    const auto gateWritten = [&] { return fileText(commands).contains(QStringLiteral("SyncFile OK!!")); };
    pollUntil([&] { return (QFileInfo(socket).exists() && gateWritten()) || board.ended(); }, kRunComesUpWithinMs);
    if (!QFileInfo(socket).exists())
        return failure("no card socket at " + socket.toStdString() + (board.ended() ? " (./vq run ended)" : ""));
    if (!gateWritten())
        return failure("no start gate for the card service" + std::string(board.ended() ? " (./vq run ended)" : ""));
    return ::testing::AssertionSuccess();
}

pid_t pidNamed(const QStringList& processes, const QString& name)
{
    for (const QString& process : processes)
        if (process.section(QLatin1Char(' '), 1) == name)
            return pid_t(process.section(QLatin1Char(' '), 0, 0).toInt());
    return 0;
}

pid_t pidRunning(qint64 session, const QString& program)
{
    const auto fileName = [](const QByteArray& path) { return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)); };
    for (const QString& process : liveProcessesOf(session)) {
        const QString pid = process.section(QLatin1Char(' '), 0, 0);
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        const QString runs = fileName(args.value(0));
        if (runs == program || ((runs == QLatin1String("bash") || runs == QLatin1String("sh")) && fileName(args.value(1)) == program))
            return pid_t(pid.toInt());
    }
    return 0;
}

namespace {

// Runs a function of the one look at a folder's lock and its holders, sim/root-lock.sh (the look
// vq's commands take), on the folder, in a bash of its own; its exit status (3 where the file
// could not be sourced, -1 where bash did not run) and what it printed. Its complaints go to the
// test's output.
int rootLockLook(const char* function, const QString& folder, QByteArray* printed = nullptr)
{
    QProcess look;
    look.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    look.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(. "$0" || exit 3; "$1" "$2")sh"),
                                        sourceTree() + QStringLiteral("/sim/root-lock.sh"), QLatin1String(function), folder});
    if (!look.waitForFinished(60000) || look.exitStatus() != QProcess::NormalExit)
        return -1;
    if (printed)
        *printed = look.readAllStandardOutput();
    return look.exitCode();
}

}  // namespace

bool rootIsFree(const QString& root)
{
    return QFileInfo(root).isDir() && rootLockLook("lock_held", root) == 1;
}

QStringList rootHolders(const QString& root)
{
    QByteArray printed;
    rootLockLook("lock_holders", root, &printed);
    return QString::fromLocal8Bit(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace vnq::test
