#include "boardread.h"

#include "srvlog.h"
#include "vnq_boardfile.h"

#include <QFile>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vistrel {

int openBoardFile(const char* path)
{
    const int fd = vnq_open_existing(path, O_RDONLY);
    if (fd >= 0)
        return fd;
    const int error = errno;
    if (error != ENOENT && vnq_first_write_failure(path, error)) {
        char reason[128];
        const std::string line = std::string(path) + " not read: " + vnq_write_failure_reason(path, error, reason, sizeof reason);
        VISTREL_SRV_ERR() << line.c_str();
    }
    errno = error;
    return -1;
}

bool readBoardFile(const char* path, QByteArray* content)
{
    const int fd = openBoardFile(path);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

}  // namespace vistrel
