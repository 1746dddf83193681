/*
 * Classifies what sits at the path a local socket server is about to listen on, and removes it
 * only when it is a stale socket file. vnq_socket_file_at checks the path with lstat, so a
 * symbolic link is judged as itself and never followed. It then probes a socket file with a
 * throwaway datagram connect, whose error tells a held socket from an orphaned one.
 * vnq_remove_stale_socket_file acts on that verdict, and the two naming functions turn it into the
 * words of log lines and of the "cannot listen" message.
 */
#include "vnq_socketfile.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

enum vnq_socket_file vnq_socket_file_at(const char* path)
{
    struct stat info;
    struct sockaddr_un address;
    int probe;
    int result;
    int error;

    if (path == NULL || path[0] == '\0')
        return VNQ_SOCKET_FILE_OTHER;
    /* A path that does not exist is free; any other lstat failure leaves the file unknown, so it
       counts as other, which nothing here removes. */
    if (lstat(path, &info) != 0)
        return errno == ENOENT ? VNQ_SOCKET_FILE_NONE : VNQ_SOCKET_FILE_OTHER;
    if (!S_ISSOCK(info.st_mode))
        return VNQ_SOCKET_FILE_OTHER;
    /* The path is copied below with its terminating zero, so it must fit sun_path whole; a longer
       one is not probed. */
    if (strlen(path) >= sizeof address.sun_path)
        return VNQ_SOCKET_FILE_OTHER;

    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path, strlen(path) + 1);
    probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return VNQ_SOCKET_FILE_OTHER;
    result = connect(probe, (const struct sockaddr*)&address, sizeof address);
    /* errno is saved before close, which could change it. */
    error = errno;
    close(probe);
    if (result == 0)
        return VNQ_SOCKET_FILE_LIVE;
    switch (error) {
    case ECONNREFUSED:
        return VNQ_SOCKET_FILE_STALE;
    /* ENOENT here means the file went away between lstat and the connect. */
    case ENOENT:
        return VNQ_SOCKET_FILE_NONE;
    case EPROTOTYPE: /* a stream or sequenced-packet socket holds it */
    case EPERM:      /* a datagram socket holds it, connected to another peer */
        return VNQ_SOCKET_FILE_LIVE;
    default:
        return VNQ_SOCKET_FILE_OTHER;
    }
}

enum vnq_socket_file vnq_remove_stale_socket_file(const char* path)
{
    const enum vnq_socket_file found = vnq_socket_file_at(path);

    if (found != VNQ_SOCKET_FILE_STALE)
        return found;
    /* ENOENT from unlink means another process removed the file first; the path is free all the
       same, so it still counts as removed. */
    if (unlink(path) != 0 && errno != ENOENT)
        return VNQ_SOCKET_FILE_OTHER;
    return VNQ_SOCKET_FILE_STALE;
}

const char* vnq_socket_file_name(enum vnq_socket_file kind)
{
    switch (kind) {
    case VNQ_SOCKET_FILE_NONE:
        return "nothing";
    case VNQ_SOCKET_FILE_STALE:
        return "stale socket file";
    case VNQ_SOCKET_FILE_LIVE:
        return "live server's socket file";
    case VNQ_SOCKET_FILE_OTHER:
        break;
    }
    return "other file";
}

const char* vnq_socket_file_obstacle(enum vnq_socket_file found)
{
    switch (found) {
    case VNQ_SOCKET_FILE_LIVE:
        return "a live server's socket file is in the way";
    case VNQ_SOCKET_FILE_OTHER:
        return "another file is in the way";
    case VNQ_SOCKET_FILE_NONE:
    case VNQ_SOCKET_FILE_STALE:
        break;
    }
    return NULL;
}
