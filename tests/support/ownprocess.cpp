#include "ownprocess.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

namespace vnq::test {

// Kept to this file: the sources of the support library are compiled in batches.
namespace ownprocess {

// pidfd_send_signal's flag for the process group that the pidfd's process leads (Linux 6.9).
constexpr unsigned signalProcessGroup = 1U << 2;

const char markName[] = "VNQ_TEST_OWNER";

// The mark of this test program's processes: its pid and 128 random bits.
const QByteArray& ownMark()
{
    static const QByteArray mark = [] {
        QByteArray value = QByteArray::number(qint64(::getpid())) + '-';
        for (int i = 0; i < 4; ++i)
            value += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        return value;
    }();
    return mark;
}

int sendThrough(int fd, int signal, unsigned flags)
{
    return int(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, flags));
}

// The fields of /proc/<pid>/stat after the name in parentheses (0 the state, 1 the parent, 2 the
// process group); none when it cannot be read.
QList<QByteArray> statFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).split(' ');
}

// A number of the process's stat fields, 0 when it cannot be read.
pid_t statNumber(pid_t pid, int field)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > field ? pid_t(fields[field].toInt()) : 0;
}

// Whether the process has ended (a zombie shows no environment for good), or is gone.
bool hasEnded(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields[0] == "Z" || fields[0] == "X";
}

pid_t parentOf(pid_t pid)
{
    return statNumber(pid, 1);
}

pid_t groupOf(pid_t pid)
{
    return statNumber(pid, 2);
}

// The processes whose process group is that one.
QList<pid_t> membersOf(pid_t group)
{
    QList<pid_t> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && groupOf(pid) == group)
            members << pid;
    }
    return members;
}

}  // namespace ownprocess

OwnProcess::~OwnProcess()
{
    if (fd >= 0)
        ::close(fd);
}

OwnProcess::OwnProcess(OwnProcess&& other) noexcept
    : fd(std::exchange(other.fd, -1))
    , number(std::exchange(other.number, 0))
{
}

OwnProcess& OwnProcess::operator=(OwnProcess&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        number = std::exchange(other.number, 0);
    }
    return *this;
}

// The pidfd is opened first, then the process is looked at: the look was at the process the
// pidfd holds when that is still there afterwards, since a process keeps its number until it
// has been waited for.
template <typename IsOurs>
OwnProcess OwnProcess::proven(qint64 pid, IfNotOwn ifNot, const char* way, IsOurs isOurs)
{
    const auto refused = [&](const QByteArray& why) {
        if (ifNot == FailTheTest)
            ADD_FAILURE() << "process " << pid << " (" << commandLineOf(pid).constData()
                          << ") cannot be taken as the test's own, " << way << ": " << why.constData()
                          << "; nothing signals it";
        return OwnProcess();
    };
    if (pid <= 0)
        return refused("no process has that number");
    const int opened = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (opened < 0)
        return refused(QByteArray("it cannot be held: ") + std::strerror(errno));
    OwnProcess process(opened, pid_t(pid));
    if (!isOurs(pid_t(pid)))
        return refused("it is not");
    if (!process.isThere())
        return refused("it has been waited for");
    return process;
}

OwnProcess OwnProcess::child(qint64 pid, IfNotOwn ifNot)
{
    return proven(pid, ifNot, "a child of this test program",
                  [](pid_t p) { return ownprocess::parentOf(p) == ::getpid(); });
}

OwnProcess OwnProcess::childOf(const OwnProcess& parent, qint64 pid, IfNotOwn ifNot)
{
    // The parent, there after the look, had its number then.
    const QByteArray way = "a child of its process " + QByteArray::number(parent.pid());
    return proven(pid, ifNot, way.constData(), [&](pid_t p) {
        return parent.isValid() && ownprocess::parentOf(p) == parent.pid() && parent.isThere();
    });
}

OwnProcess OwnProcess::marked(qint64 pid, IfNotOwn ifNot)
{
    return proven(pid, ifNot, "a process with its mark", [](pid_t p) {
        // A process shows no environment while it starts a program, from the moment its old
        // memory is gone until the new program's is laid out, which a busy machine may hold up
        // for a while: one that shows none, and has not ended, is looked at again.
        QElapsedTimer looking;
        looking.start();
        QByteArray entries;
        for (int pause = 1;; pause = qMin(pause * 2, 20)) {
            QFile environment(QStringLiteral("/proc/%1/environ").arg(p));
            if (!environment.open(QIODevice::ReadOnly))
                return false;
            entries = environment.readAll();
            if (!entries.isEmpty() || ownprocess::hasEnded(p) || looking.hasExpired(10000))
                break;
            ::usleep(useconds_t(pause) * 1000);
        }
        return ('\0' + entries).contains('\0' + QByteArray(ownprocess::markName) + '=' + ownprocess::ownMark() + '\0');
    });
}

bool OwnProcess::isThere() const
{
    return fd >= 0 && ownprocess::sendThrough(fd, 0, 0) == 0;
}

bool OwnProcess::signal(int signal) const
{
    return fd >= 0 && ownprocess::sendThrough(fd, signal, 0) == 0;
}

bool OwnProcess::signalGroup(int signal) const
{
    if (fd < 0)
        return false;
    // The kernel finds the group by the process's own entry, which no later group shares.
    if (ownprocess::sendThrough(fd, signal, ownprocess::signalProcessGroup) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A kernel older than 6.9: the group's number is no other group's while a member lives, and
    // a member of the test's own proves it, seen in the group while there.
    if (isThere())
        return ::kill(-number, signal) == 0;
    for (const pid_t member : ownprocess::membersOf(number)) {
        const OwnProcess own = marked(member, Quietly);
        if (own.isValid() && ownprocess::groupOf(member) == number && own.isThere())
            return ::kill(-number, signal) == 0;
    }
    return false;
}

QByteArray commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("no such process");
    QByteArray line = file.readAll();
    while (line.endsWith('\0'))
        line.chop(1);
    return line.isEmpty() ? QByteArrayLiteral("no command line") : line.replace('\0', ' ');
}

void markAsOwn(QProcessEnvironment& environment)
{
    environment.insert(QLatin1String(ownprocess::markName), QString::fromLatin1(ownprocess::ownMark()));
}

}  // namespace vnq::test
