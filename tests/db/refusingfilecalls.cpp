/*
 * Registers itself as the file-call hook for its lifetime and makes selected calls fail with set
 * errno values, passing every other call to the FileCalls base. The folder sync failure fires
 * once, because exchange clears folderSyncError as it is used.
 */
#include "refusingfilecalls.h"

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace vnq::test {

RefusingFileCalls::RefusingFileCalls()
{
    vnq::setFileCalls(this);
}

RefusingFileCalls::~RefusingFileCalls()
{
    vnq::setFileCalls(nullptr);
}

int RefusingFileCalls::fsync(int fd)
{
    struct stat info;
    // fstat tells a folder from a file, so syncs of regular files pass through.
    if (folderSyncError != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = std::exchange(folderSyncError, 0);
        return -1;
    }
    return FileCalls::fsync(fd);
}

int RefusingFileCalls::renameat2(const char* from, const char* to, unsigned flags)
{
    // A call is refused when any of its flag bits is among the refused ones.
    if (flags & renameFlagsRefused) {
        errno = EINVAL;
        return -1;
    }
    return FileCalls::renameat2(from, to, flags);
}

int RefusingFileCalls::link(const char* from, const char* to)
{
    if (linksRefused) {
        errno = EPERM;
        return -1;
    }
    return FileCalls::link(from, to);
}

int RefusingFileCalls::fchown(int fd, uid_t owner, gid_t group)
{
    if (ownerError != 0) {
        errno = ownerError;
        return -1;
    }
    return FileCalls::fchown(fd, owner, group);
}

}  // namespace vnq::test
