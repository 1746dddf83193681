#include "processtree.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vnq::supervise {

namespace {

// /proc/<pid>/stat read and taken apart: the name is within the parentheses (and may hold
// spaces and parentheses), the fields after the last ")" are state, parent, ..., start (22nd).
bool readEntry(pid_t pid, ProcessEntry* entry)
{
    const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat", 1024);
    if (stat.empty())
        return false;
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    entry->pid = pid;
    entry->name = stat.substr(open + 1, close - open - 1);
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < stat.size() && fields.size() < 20) {
        std::size_t end = stat.find(' ', at);
        if (end == std::string::npos)
            end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 20 || fields[0].empty())
        return false;
    entry->state = fields[0][0];
    entry->parent = static_cast<pid_t>(std::atol(fields[1].c_str()));
    entry->start = std::strtoull(fields[19].c_str(), nullptr, 10);
    return true;
}

class KernelTable : public ProcessTable {
public:
    std::vector<ProcessEntry> list() const override
    {
        std::vector<ProcessEntry> processes;
        DIR* proc = opendir("/proc");
        if (!proc)
            return processes;
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0')
                continue;
            ProcessEntry process;
            if (readEntry(static_cast<pid_t>(pid), &process))
                processes.push_back(process);
        }
        closedir(proc);
        return processes;
    }

    bool signal(const ProcessEntry& process, int signal) override
    {
        // A pidfd pins the process: once it is open, and the process it leads to is still the
        // one of that start, no other can take its number before the signal is sent.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
        ProcessEntry now;
        if (!readEntry(process.pid, &now) || now.start != process.start) {
            if (pidfd >= 0)
                close(pidfd);
            return false;
        }
        if (pidfd < 0)
            return kill(process.pid, signal) == 0;
        const bool sent = syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
        close(pidfd);
        return sent;
    }
};

}  // namespace

ProcessTable& kernelTable()
{
    static KernelTable table;
    return table;
}

std::string readProcFile(const std::string& path, std::size_t bound)
{
    std::string content;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[8192];
    ssize_t n;
    while (content.size() < bound && (n = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    if (content.size() > bound)
        content.resize(bound);
    return content;
}

ProcessEntry lookAt(pid_t pid, bool* ok)
{
    ProcessEntry entry;
    *ok = readEntry(pid, &entry);
    return entry;
}

std::vector<ProcessEntry> descendantsOf(const std::vector<ProcessEntry>& processes, pid_t ancestor, const std::set<pid_t>& spared)
{
    std::map<pid_t, pid_t> parentOf;
    for (const ProcessEntry& process : processes)
        parentOf[process.pid] = process.parent;
    std::vector<ProcessEntry> found;
    for (const ProcessEntry& process : processes) {
        if (process.hasEnded())
            continue;
        // Up the parents until the ancestor, a spared one, or the top; a loop in a list made of
        // looks at different moments ends after as many steps as there are processes.
        pid_t up = process.pid;
        bool descends = false;
        for (std::size_t steps = 0; steps <= processes.size() && up > 0; ++steps) {
            if (spared.count(up))
                break;
            const auto parent = parentOf.find(up);
            if (parent == parentOf.end())
                break;
            if (parent->second == ancestor) {
                descends = true;
                break;
            }
            up = parent->second;
        }
        if (descends)
            found.push_back(process);
    }
    return found;
}

}  // namespace vnq::supervise
