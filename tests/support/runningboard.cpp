#include "runningboard.h"

#include "vqcommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    vq.waitForFinished(60000);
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
    pollUntil([&] { return ended(); }, 30000);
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
    pollUntil([&] { return (QFileInfo(socket).exists() && gateWritten()) || board.ended(); }, 240000);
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

namespace {

// Calls visit(pid, descriptor) for each open descriptor of every process, as /proc names them,
// until visit returns true; whether one did.
bool anyDescriptor(const std::function<bool(const QString& pid, const QString& fd)>& visit)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.toLongLong() <= 0)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (visit(pid, fd))
                return true;
        }
    }
    return false;
}

// Whether a descriptor on the file with that device and inode carries a lock (flock), by the
// descriptors' own records in /proc/<pid>/fdinfo.
bool descriptorLocks(dev_t device, ino_t inode)
{
    return anyDescriptor([&](const QString& pid, const QString& fd) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(QStringLiteral("/proc/%1/fd/%2").arg(pid, fd));
        if (::stat(path.constData(), &info) != 0 || info.st_dev != device || info.st_ino != inode)
            return false;
        const QString record = fileText(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid, fd));
        for (const QString& line : record.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("lock:")) && line.contains(QLatin1String(" FLOCK ")))
                return true;
        }
        return false;
    });
}

}  // namespace

bool rootIsFree(const QString& root)
{
    // A look that takes no lock itself: a run that takes the lock while the look held it for a
    // moment would find the root in use, and end.
    struct stat info {};
    if (::stat(QFile::encodeName(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", one line a lock; "->"
    // before the kind of one waiting for it.
    const QByteArray id = QString::asprintf("%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                                            static_cast<unsigned long long>(info.st_ino))
                              .toLatin1();
    QFile locksFile(QStringLiteral("/proc/locks"));
    if (!locksFile.open(QIODevice::ReadOnly))
        return !descriptorLocks(info.st_dev, info.st_ino);
    const QByteArray locks = locksFile.readAll();
    const QByteArray inodeEnd = ':' + QByteArray::number(static_cast<qulonglong>(info.st_ino));
    bool sameInode = false;
    for (const QByteArray& line : locks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        if (fields.at(1) == "FLOCK" && fields.at(5) == id)
            return false;
        if (fields.at(5).endsWith(inodeEnd))
            sameInode = true;
    }
    // A list longer than one read of the kernel's comes in pieces, between which a lock may come
    // and go and hide another's line; a file system may name the device apart from stat (a btrfs
    // subvolume). Then the descriptors on the folder tell.
    if (locks.size() >= 3072 || sameInode)
        return !descriptorLocks(info.st_dev, info.st_ino);
    return true;
}

QStringList rootHolders(const QString& root)
{
    const QString target = QFileInfo(root).canonicalFilePath();
    QStringList holders;
    QString last;
    anyDescriptor([&](const QString& pid, const QString& fd) {
        if (pid != last && QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid, fd)) == target) {
            const QString stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
            holders << pid + QLatin1Char(' ') + stat.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            last = pid;
        }
        return false;
    });
    return holders;
}

}  // namespace vnq::test
