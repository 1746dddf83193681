#include "sessionprocesses.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vnq::test {

// Kept to this file: the sources of the support library are compiled in batches.
namespace sessionprocesses {

// What a file of /proc holds, up to 4 KiB (more than a stat line or the head of a status holds),
// in one read, as the kernel makes it at one moment.
QByteArray procText(const char* path)
{
    char text[4096];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    return got > 0 ? QByteArray(text, int(got)) : QByteArray();
}

QByteArray procFile(qint64 pid, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", static_cast<long long>(pid), name);
    return procText(path);
}

// "pid name" of that process while it is a live one of the session, empty otherwise. One on its
// way out (PF_EXITING, 0x4 in its flags), which runs nothing of its program any more, has ended
// as much as one that is a zombie already.
QString liveMember(qint64 pid, qint64 session)
{
    const QByteArray stat = procFile(pid, "stat");
    const int nameStart = stat.indexOf('(');
    const int nameEnd = stat.lastIndexOf(')');
    if (nameStart < 0 || nameEnd < nameStart || nameEnd + 2 >= stat.size())
        return QString();
    // After the name: state, parent, process group, session, terminal, its group, flags.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 7)
        return QString();
    const QByteArray state = fields.at(0);
    if (state == "Z" || state == "X" || fields.at(3).toLongLong() != session || (fields.at(6).toULongLong() & 0x4) != 0)
        return QString();
    return QString::number(pid) + QLatin1Char(' ') + QString::fromUtf8(stat.mid(nameStart + 1, nameEnd - nameStart - 1));
}

// Whether the number is a process's rather than a thread's of one: its thread group is its own.
bool isProcess(qint64 pid)
{
    const QByteArray status = procFile(pid, "status");
    const int at = status.indexOf("\nTgid:");
    return at >= 0 && status.mid(at + 6, status.indexOf('\n', at + 1) - at - 6).trimmed().toLongLong() == pid;
}

// The numbers of the processes in /proc, as a listing finds them.
std::vector<qint64> listedProcesses()
{
    std::vector<qint64> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0')
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

// The number the kernel gave the newest process or thread of this PID namespace (the last field
// of /proc/loadavg), -1 where it cannot be read.
qint64 newestNumber()
{
    const QByteArray line = procText("/proc/loadavg").trimmed();
    bool read = false;
    const qint64 number = line.mid(line.lastIndexOf(' ') + 1).toLongLong(&read);
    return read ? number : -1;
}

// The numbers are given in turn, each the next free one after the last given, below this limit,
// then again from the lowest.
qint64 numberLimit()
{
    const qint64 limit = procText("/proc/sys/kernel/pid_max").trimmed().toLongLong();
    return limit > 1 ? limit : 32768;
}

// The kernel's table, as /proc shows it.
class KernelProcesses : public ProcessTable {
public:
    std::vector<qint64> listed() const override { return listedProcesses(); }
    qint64 newestNumber() const override { return sessionprocesses::newestNumber(); }
    qint64 numberLimit() const override { return sessionprocesses::numberLimit(); }
    QString liveMember(qint64 pid, qint64 session) const override { return sessionprocesses::liveMember(pid, session); }
    bool isProcess(qint64 pid) const override { return sessionprocesses::isProcess(pid); }
};

}  // namespace sessionprocesses

const ProcessTable& kernelProcesses()
{
    static const sessionprocesses::KernelProcesses table;
    return table;
}

// A listing of /proc misses a process that is still being started as the listing passes its
// number, and one that gets a number the listing has passed; the parent that started it may end
// before the look reaches the parent, and the session would look empty with that process in it.
// So the look lists /proc twice, then looks at every number given out since it began, in the
// order given, until a round of them sees no new one given. A process of the session alive at
// the end of the look
// - was there before the first listing: seen alive;
// - was being started as the first listing went on: by a parent that was seen alive then, unless
//   the process was there by the second listing, which sees it;
// - got its number after the look began: seen where its number is looked at, unless it was still
//   being started then, by a parent that was there at that moment, and so seen where it was
//   looked at before (by the same reasoning, back to a process that was seen).
// A session that starts a process in round after round would hold the look for good, and so would
// other sessions that do: the look ends at its bounds, failing the test, with the processes seen.
QStringList liveProcessesOf(qint64 session, const ProcessTable& table)
{
    std::map<qint64, QString> live;
    // Whether the number is a live process of the session not seen before; noted as seen.
    const auto look = [&](qint64 pid, bool mayBeAThread) {
        const QString member = table.liveMember(pid, session);
        if (member.isEmpty() || (mayBeAThread && !table.isProcess(pid)))
            return false;
        return live.insert_or_assign(pid, member).second;
    };
    qint64 looked = table.newestNumber();
    for (int listing = 0; listing < 2; ++listing) {
        for (const qint64 pid : table.listed())
            look(pid, false);
    }
    int rounds = 0, startingRounds = 0;
    QStringList started;  // by the session in the rounds, the latest last
    for (qint64 newest = table.newestNumber(); newest != looked; looked = newest, newest = table.newestNumber()) {
        if (++rounds > kMostRoundsOfALook) {
            ADD_FAILURE() << "the look at session " << session << " never settled: processes were started in each of its "
                          << kMostRoundsOfALook << " rounds, by the session in " << startingRounds << " of them"
                          << (started.isEmpty() ? QString() : QStringLiteral("; the session's last: ")
                                                                  + started.mid(std::max(0, int(started.size()) - 8)).join(QStringLiteral(", ")))
                                 .toStdString();
            break;
        }
        const qint64 limit = std::max({table.numberLimit(), looked + 1, newest + 1});
        bool starts = false;
        for (qint64 pid = looked; pid != newest;) {
            pid = pid + 1 < limit ? pid + 1 : 1;
            if (look(pid, true)) {
                starts = true;
                started << live[pid];
            }
        }
        if (starts && ++startingRounds == kMostRoundsASessionStartsIn) {
            ADD_FAILURE() << "the look at session " << session << " never settled: the session started a process in "
                          << startingRounds << " of its rounds, still starting: "
                          << started.mid(std::max(0, int(started.size()) - 8)).join(QStringLiteral(", ")).toStdString();
            break;
        }
    }
    QStringList processes;
    for (const auto& process : live)
        processes << process.second;
    return processes;
}

std::string describedProcessesOf(qint64 session)
{
    QStringList described;
    for (const QString& process : liveProcessesOf(session)) {
        const qint64 pid = process.section(QLatin1Char(' '), 0, 0).toLongLong();
        QByteArray arguments = sessionprocesses::procFile(pid, "cmdline").replace('\0', ' ').trimmed();
        if (arguments.size() > 200)
            arguments = arguments.left(200) + "...";
        described << process + QStringLiteral(" [") + QString::fromUtf8(sessionprocesses::procFile(pid, "wchan"))
                         + QStringLiteral("] ") + QString::fromUtf8(arguments);
    }
    return described.join(QLatin1Char('\n')).toStdString();
}

}  // namespace vnq::test
