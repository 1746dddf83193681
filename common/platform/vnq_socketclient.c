#define _GNU_SOURCE
#include "vnq_socketclient.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

int vnq_socket_wait_ms(int wait_ms)
{
    const char* shorter = getenv("VNQ_SOCKET_WAIT_MS");
    char* end = NULL;
    long ms;

    if (shorter == NULL || shorter[0] == '\0')
        return wait_ms;
    errno = 0;
    ms = strtol(shorter, &end, 10);
    if (errno != 0 || *end != '\0' || ms <= 0 || ms >= wait_ms)
        return wait_ms;
    return (int)ms;
}

/* Now on the monotonic clock, in milliseconds. */
static long long now_ms(void)
{
    struct timespec now;

    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* What is left of the wait that ends at end, in milliseconds; 0 once it has run out. */
static int left_ms(long long end)
{
    const long long left = end - now_ms();

    return left > 0 ? (int)left : 0;
}

/* Bounds the socket's blocking connect and writes by what is left of the wait (a time-out of 0
 * would be none at all, so there is always some left here). */
static int bound_sending(int fd, int left)
{
    struct timeval wait;

    wait.tv_sec = left / 1000;
    wait.tv_usec = (left % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

/* Connects fd to address within the wait. Returns 0, or -1 with errno (ETIMEDOUT). A blocking
 * connection to a server whose queue is full waits for room, up to the socket's send time-out,
 * after which the kernel says EAGAIN. */
static int connect_within(int fd, const struct sockaddr_un* address, long long end)
{
    for (;;) {
        const int left = left_ms(end);

        if (left == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (bound_sending(fd, left) != 0)
            return -1;
        if (connect(fd, (const struct sockaddr*)address, sizeof *address) == 0)
            return 0;
        if (errno == EAGAIN || errno == EINPROGRESS) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (errno != EINTR)
            return -1;
    }
}

/* Writes the length bytes of message to fd within the wait. Returns 0, or -1 with errno. */
static int write_within(int fd, const char* message, size_t length, long long end)
{
    size_t done = 0;

    while (done < length) {
        const int left = left_ms(end);
        ssize_t n;

        if (left == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (bound_sending(fd, left) != 0)
            return -1;
        n = send(fd, message + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            errno = ETIMEDOUT;
        if (n < 0)
            return -1;
        done += (size_t)n;
    }
    return 0;
}

/* Reads from fd into answer up to a line break, the server's end or a full answer, within the
 * wait; what came after the line break is not kept. Returns 0, or -1 with errno. */
static int read_within(int fd, char* answer, size_t answer_size, long long end)
{
    size_t got = 0;
    char* line_end;

    answer[0] = '\0';
    while (got + 1 < answer_size && memchr(answer, '\n', got) == NULL) {
        struct pollfd readable = {fd, POLLIN, 0};
        const int left = left_ms(end);
        int ready;
        ssize_t n;

        if (left == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        ready = poll(&readable, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            continue; /* the wait ran out: said above */
        n = read(fd, answer + got, answer_size - 1 - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += (size_t)n;
        answer[got] = '\0';
    }
    line_end = memchr(answer, '\n', got);
    if (line_end != NULL)
        line_end[1] = '\0';
    return 0;
}

int vnq_socket_exchange(const char* path, const void* message, size_t length, char* answer, size_t answer_size, int wait_ms)
{
    const long long end = now_ms() + vnq_socket_wait_ms(wait_ms);
    struct sockaddr_un address;
    int fd, result, error;

    if (answer != NULL && answer_size > 0)
        answer[0] = '\0';
    if (strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path, strlen(path) + 1);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    result = connect_within(fd, &address, end);
    if (result == 0)
        result = write_within(fd, message, length, end);
    if (result == 0 && answer != NULL && answer_size > 0)
        result = read_within(fd, answer, answer_size, end);
    error = errno;
    close(fd);
    errno = error;
    return result;
}
