/*
 * Reads board files through the read rule and looks at what stands at a path. readPast turns the
 * rule's error into a status, with ENOENT as NothingThere and any other error as NotRead with its
 * failure line. listensOn matches the kernel's listening local sockets bound at a path against the
 * inodes a process's descriptors hold.
 */
#include "boardfiles.h"

#include "processtree.h"

#include "vnq_boardread.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::supervise {

FileRead readPast(const std::string& path, off_t from, std::size_t bound)
{
    FileRead read;
    const int error = vnq::readFilePast(path.c_str(), from, vnq::ReadBound::ofAtMost(bound), &read.content);
    if (error == 0) {
        read.status = FileRead::Status::Read;
    } else if (error == ENOENT) {
        read.status = FileRead::Status::NothingThere;
    } else {
        read.status = FileRead::Status::NotRead;
        read.failure = vnq::readFailureLine(path.c_str(), error, bound);
    }
    return read;
}

bool isLink(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

off_t sizeOf(const std::string& path)
{
    struct stat status {};
    // stat follows links, unlike isLink and isFolder; a path stat cannot reach gives 0, the same
    // as an empty file.
    return stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

bool listensOn(pid_t pid, const std::string& path)
{
    bool there = false;
    const ProcessEntry process = lookAt(pid, &there);
    // A pid that is gone, or has ended, listens on nothing.
    if (!there || process.hasEnded())
        return false;
    const std::string table = readProcFile("/proc/net/unix", 16u << 20);
    if (table.empty()) {
        struct stat status {};
        return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    }
    // "Num RefCount Protocol Flags Type St Inode Path", a line a socket; the path may hold spaces.
    std::set<std::string> inodes;
    std::istringstream lines(table);
    std::string line;
    // The first line is the column header, so it is skipped.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode;
        // Flags 00010000 mark a listening socket; any other line, or a short one, is passed over.
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode) || flags != "00010000")
            continue;
        std::string bound;
        // The rest of the line after the inode is the bound path. It is stored as
        // "socket:[inode]", the form readlink gives for a socket descriptor.
        std::getline(fields >> std::ws, bound);
        if (bound == path)
            inodes.insert("socket:[" + inode + "]");
    }
    if (inodes.empty())
        return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* descriptors = opendir(folder.c_str());
    if (!descriptors)
        return false;
    bool holds = false;
    while (const dirent* entry = readdir(descriptors)) {
        char target[256];
        // readlinkat writes no NUL, so one byte is kept for it. Entries such as "." and ".." fail
        // and are skipped.
        const ssize_t n = readlinkat(dirfd(descriptors), entry->d_name, target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (inodes.count(target)) {
            holds = true;
            break;
        }
    }
    closedir(descriptors);
    return holds;
}

}  // namespace vnq::supervise
