#define _GNU_SOURCE
#include "vnq_boardfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(int fd, const void* data, size_t size)
{
    const char* p = (const char*)data;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

int vnq_replace_file(const char* path, const void* data, size_t size)
{
    size_t len;
    char* temp;
    int fd;
    int saved;

    if (path == NULL || path[0] == '\0' || (data == NULL && size > 0)) {
        errno = EINVAL;
        return -1;
    }
    len = strlen(path);
    temp = (char*)malloc(len + sizeof ".XXXXXX");
    if (temp == NULL)
        return -1;
    memcpy(temp, path, len);
    memcpy(temp + len, ".XXXXXX", sizeof ".XXXXXX");
    fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        free(temp);
        return -1;
    }
    if (fchmod(fd, 0644) != 0 || write_all(fd, data, size) != 0) {
        saved = errno;
        close(fd);
        unlink(temp);
        free(temp);
        errno = saved;
        return -1;
    }
    if (close(fd) != 0 || rename(temp, path) != 0) {
        saved = errno;
        unlink(temp);
        free(temp);
        errno = saved;
        return -1;
    }
    free(temp);
    return 0;
}

int vnq_open_append(const char* path)
{
    struct stat info;
    int fd;

    if (path == NULL || path[0] == '\0') {
        errno = EINVAL;
        return -1;
    }
    fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    /* Non-blocking only so that opening a FIFO with no reader cannot hang; writes block. */
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int vnq_append_file(const char* path, const void* data, size_t size)
{
    int saved;
    int fd = vnq_open_append(path);
    if (fd < 0)
        return -1;
    if (write_all(fd, data, size) != 0) {
        saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return close(fd);
}

int vnq_refused_link(int error_number)
{
    return error_number == ELOOP;
}
