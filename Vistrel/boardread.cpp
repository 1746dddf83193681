#include "boardread.h"

#include "srvlog.h"
#include "vnq_boardfile.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>

namespace vistrel {

namespace {

// Logs that path was not read, and why, the first time it fails so.
void logNotRead(const char* path, int error, size_t bound)
{
    if (error == ENOENT || !vnq_first_write_failure(path, error))
        return;
    char reason[128];
    const std::string line = std::string(path) + " not read: " + vnq_read_failure_reason(path, error, bound, reason, sizeof reason);
    VISTREL_SRV_ERR() << line.c_str();
}

}  // namespace

int openBoardFile(const char* path)
{
    const int fd = vnq_open_existing(path, O_RDONLY);
    if (fd >= 0)
        return fd;
    const int error = errno;
    logNotRead(path, error, 0);
    errno = error;
    return -1;
}

bool readBoardFile(const char* path, size_t bound, QByteArray* content)
{
    char* whole = nullptr;
    size_t size = 0;
    if (vnq_read_file(path, bound, &whole, &size) != 0) {
        logNotRead(path, errno, bound);
        return false;
    }
    *content = QByteArray(whole, int(size));
    std::free(whole);
    return true;
}

}  // namespace vistrel
