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
    if (folderSyncError != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = std::exchange(folderSyncError, 0);
        return -1;
    }
    return FileCalls::fsync(fd);
}

}  // namespace vnq::test
