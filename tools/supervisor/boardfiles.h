#pragma once

#include <string>

#include <sys/types.h>

namespace vnq::supervise {

// A part of a board file read by the read rule (vnq_boardfile.h): a regular file only, never
// waiting on a FIFO, no link followed, refused whole where the part is larger than its bound.
struct FileRead {
    enum class Status { Read, NothingThere, NotRead } status = Status::NothingThere;
    std::string content;
    // "<file> not read: <reason>", as every program says it, where it was not read.
    std::string failure;
};

// The most of a program's log the run reads past the size it had as the program started (a few
// kilobytes by the time the clock screen is up): a log past it is refused, as any board file past
// the bound of its read.
constexpr std::size_t kProgramLogWindow = 16u << 20;

// What lstat says stands at the path: a link, a folder.
bool isLink(const std::string& path);
bool isFolder(const std::string& path);

// What the file holds past its first `from` bytes, at most `bound` bytes of it.
FileRead readPast(const std::string& path, off_t from, std::size_t bound);

// The size of the file, 0 where none stands there.
off_t sizeOf(const std::string& path);

// Whether that process itself listens on the local socket file at path (absolute): the kernel
// lists a listening socket bound at that path (/proc/net/unix) whose inode one of the process's
// descriptors holds. A socket file another process listens on, or that nothing holds, is none of
// its. Where the kernel's list cannot be read, a socket file at the path is taken for its.
bool listensOn(pid_t pid, const std::string& path);

}  // namespace vnq::supervise
