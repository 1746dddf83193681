#pragma once

#include <sys/types.h>

namespace vnq {

// The system calls behind the store's own file steps (the master reload's remove, copy and
// replace; the store set's new stores, which take the place of those SQLite cannot write into,
// with their owner and mode, and the old stores a cut-off copy left, put back).
// They go through this table so a test can count them and stop the process at any one of them,
// as it does for SQLite's own file work through a wrapping VFS. Each call has the meaning and
// result of the system call of the same name.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int unlink(const char* path);
    virtual int rename(const char* from, const char* to);
    // renameat2() of two paths, each taken as rename() takes it: flags RENAME_EXCHANGE swaps
    // them, RENAME_NOREPLACE refuses a to that stands there (EEXIST). A file system that takes
    // no such flag refuses it (EINVAL).
    virtual int renameat2(const char* from, const char* to, unsigned flags);
    // link(): a second name to for the file at from, refused where anything stands at to
    // (EEXIST), and by a file system without hard links (EPERM).
    virtual int link(const char* from, const char* to);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fchmod(int fd, mode_t mode);
};

// The process-wide table: the real calls unless a test installed another.
FileCalls& fileCalls();

// Installs a table (not owned); nullptr restores the real calls.
void setFileCalls(FileCalls* calls);

}  // namespace vnq
