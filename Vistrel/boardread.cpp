#include "boardread.h"

#include "srvlog.h"

#include <cerrno>
#include <string>

#include <fcntl.h>

namespace vistrel {

namespace {

// Logs that path was not read, and why, the first time it fails so; returns error.
int said(const char* path, int error, size_t bound)
{
    const std::string line = vnq::firstReadFailureLine(path, error, bound);
    if (!line.empty())
        VISTREL_SRV_ERR() << line.c_str();
    return error;
}

}  // namespace

int openBoardFile(const char* path)
{
    const int fd = vnq_open_existing(path, O_RDONLY);
    if (fd >= 0)
        return fd;
    const int error = errno;
    said(path, error, 0);
    errno = error;
    return -1;
}

int readBoardText(const char* path, QByteArray* content)
{
    const vnq::TextBound bound = vnq::TextBound::smallFile();
    return said(path, vnq::readText(path, bound, content), bound.bytes());
}

int readBoardFile(const char* path, vnq::ReadBound bound, std::vector<unsigned char>* content)
{
    return said(path, vnq::readFile(path, bound, content), bound.bytes());
}

}  // namespace vistrel
