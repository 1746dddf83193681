#pragma once

#include <sqlite3.h>

#include <memory>

namespace vnq::test {

// One file opened through a PassThroughVfs. Its calls go to the file the VFS below opened; a
// subclass overrides the ones it watches and calls these for the real call.
class PassThroughFile {
public:
    explicit PassThroughFile(sqlite3_file* real)
        : m_real(real)
    {
    }
    virtual ~PassThroughFile() = default;
    PassThroughFile(const PassThroughFile&) = delete;
    PassThroughFile& operator=(const PassThroughFile&) = delete;

    virtual int read(void* buffer, int amount, sqlite3_int64 offset);
    virtual int write(const void* buffer, int amount, sqlite3_int64 offset);
    virtual int truncate(sqlite3_int64 size);
    virtual int sync(int flags);

private:
    sqlite3_file* m_real;
};

// A SQLite VFS over the one that was SQLite's default when this first became the default:
// every call goes to that one, but for what a subclass overrides to watch or fail. Files
// opened through it keep working after restoreDefault(), so an instance must outlive them
// (a test's is a global).
class PassThroughVfs {
public:
    explicit PassThroughVfs(const char* name);
    virtual ~PassThroughVfs() = default;
    PassThroughVfs(const PassThroughVfs&) = delete;
    PassThroughVfs& operator=(const PassThroughVfs&) = delete;

    // Makes this SQLite's default VFS; restoreDefault() makes the one below it the default again.
    void makeDefault();
    void restoreDefault();

protected:
    // Opens name on the VFS below into real. An override may look before and after, and put
    // in file its own PassThroughFile over real to watch the file's calls; left empty, they
    // all pass through.
    virtual int open(const char* name, sqlite3_file* real, int flags, int* outFlags,
                     std::unique_ptr<PassThroughFile>& file);
    // Deletes name on the VFS below.
    virtual int deleteFile(const char* name, int syncDir);

private:
    struct Registration {
        sqlite3_vfs vfs;  // first, so SQLite's pointer to it leads back here
        PassThroughVfs* owner;
    };

    static int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir);

    const char* m_name;
    sqlite3_vfs* m_below = nullptr;
    Registration m_registration{};
};

}  // namespace vnq::test
