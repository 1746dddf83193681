#ifndef VNQ_SOCKETCLIENT_H
#define VNQ_SOCKETCLIENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one way the developer's programs talk to a local control socket as its client (the
 * simulated reader's `send`, the display stand-in's `press`, sendcard): one exchange, bounded as a
 * whole. A server that is stopped or wedged takes no connection once its queue of connections is
 * full, and answers none it took; its client gives up on it after the wait, rather than hold
 * whoever started it (a Ctrl-C's trap too) for good. */

/* The wait, in milliseconds, that an exchange of wait_ms is given: wait_ms, or VNQ_SOCKET_WAIT_MS
 * where that is a shorter one (tests shorten every client's wait so). */
int vnq_socket_wait_ms(int wait_ms);

/* Connects to the local stream socket at path, writes the length bytes of message, and, where
 * answer is not NULL, reads the answer up to its first line break or the server's end, keeping up
 * to answer_size - 1 bytes of it in answer, the line break too, terminated. All of it within vnq_socket_wait_ms(wait_ms)
 * from the call. Returns 0, or -1 with errno set: ETIMEDOUT where it gave up on the server,
 * ENAMETOOLONG for a path too long for a socket, or the system's error of the connection or the
 * write (a server that is not there: ENOENT or ECONNREFUSED). A write to a server that has hung up
 * fails with EPIPE, never raising SIGPIPE. */
int vnq_socket_exchange(const char* path, const void* message, size_t length, char* answer, size_t answer_size, int wait_ms);

#ifdef __cplusplus
}
#endif

#endif
