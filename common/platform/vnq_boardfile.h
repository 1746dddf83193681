#ifndef VNQ_BOARDFILE_H
#define VNQ_BOARDFILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The rule for every file a program of the system creates or rewrites on the board (the status
 * and lock files of /tmp and /var/tmp, the logs of /var/log): no write follows a symbolic link,
 * so a link placed at the path never leads a write to a file elsewhere. */

/* Writes size bytes of data as the whole new content of path: into a new file beside it (made
 * with O_EXCL, mode 0644), which is then renamed over path. A link at path is replaced by the
 * file, never written through; readers see the old content or the new one, never a part.
 * Returns 0, or -1 with errno set (path then is as it was). */
int vnq_replace_file(const char* path, const void* data, size_t size);

/* Opens path for appending, creating it with mode 0644 when it is not there, without following
 * a link: a link at path is refused (-1, errno ELOOP), as is anything but a regular file or a
 * FIFO. Returns the descriptor (close-on-exec), or -1 with errno set. */
int vnq_open_append(const char* path);

/* Appends size bytes of data to path as vnq_open_append() opens it. Returns 0, or -1 with
 * errno set. */
int vnq_append_file(const char* path, const void* data, size_t size);

/* Whether errno from one of the calls above means that a link stood at the path. */
int vnq_refused_link(int error_number);

#ifdef __cplusplus
}
#endif

#endif
