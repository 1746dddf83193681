/* vnq_board_read [--says <name>] [--first-line] [--from <offset>] [--has <text>] <file>
 * vnq_board_read [--says <name>] --first-line --watch <ms> <file>: the scripts' one way to read a
 * file of the board (vq, sim/make-board-root.sh, sim/wifi-hotplug.sh and the stand-ins of
 * /VnQo/bin, through board_read of _boardfile.sh), by the rule every program reads one by
 * (vnq_open_existing): it never waits on what stands at the path (a FIFO nobody writes), follows
 * no link there and reads nothing but a regular file.
 *   --first-line    the first line only, its line break with it
 *   --from <offset> from that byte on (nothing past the end)
 *   --has <text>    nothing printed: whether the part read holds the text
 *   --watch <ms>    reads the first line again every <ms> milliseconds (1 to 3600000), and prints
 *                   it, on a line of its own, each time it is not empty and differs from the one
 *                   printed last (the first one read too), for a script that follows a value
 *                   without starting a process per look. A read that fails is said once, until
 *                   one does not; nothing standing at the path is said by no line. It ends, with
 *                   status 0, once nothing reads its output any more or its parent has ended.
 * Prints what it read on standard output. Exit status: 0 read (with --has: the text is there);
 * 1 with --has, the text is not there; 2 a word it does not take; 3 not read, said on standard
 * error in one line, "<name>: <file> not read: <why>" (the name --says gives, or
 * vnq_board_read; why: "a FIFO stands there", "a link stands there", ...); 4 nothing stands at
 * the path, said by no line (a record not made yet is no fault of the caller's). */
#define _GNU_SOURCE /* memmem */

#include "vnq_boardfile.h"
#include "vnq_usage.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

enum { status_read = 0, status_absent_text = 1, status_not_read = 3, status_nothing_there = 4 };

static const char usage[] =
    "vnq_board_read [--says <name>] [--first-line] [--from <offset>] [--has <text>] <file>\n"
    "       vnq_board_read [--says <name>] --first-line --watch <ms> <file>";

struct request {
    const char* says;
    const char* file;
    const char* text; /* --has, or NULL */
    int first_line;
    off_t from;
    long watch_ms; /* --watch, or 0 */
};

/* Says that the file was not read, and why, as the rule words it; returns status_not_read. */
static int not_read(const struct request* r, int error_number)
{
    char reason[128];
    fprintf(stderr, "%s: %s not read: %s\n", r->says, r->file,
            vnq_write_failure_reason(r->file, error_number, reason, sizeof reason));
    return status_not_read;
}

/* Whether word is a byte offset (decimal digits only) that fits; sets *offset. */
static int parse_offset(const char* word, off_t* offset)
{
    unsigned long long value = 0;
    const char* c;
    if (*word == '\0')
        return 0;
    for (c = word; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > (0x7fffffffffffffffULL - 9) / 10)
            return 0;
        value = value * 10 + (unsigned long long)(*c - '0');
    }
    *offset = (off_t)value;
    return 1;
}

/* The request of the command line, or 0 for one it does not take. */
static int parse(int argc, char** argv, struct request* r)
{
    int i = 1;
    off_t interval = 0;
    r->says = "vnq_board_read";
    r->text = NULL;
    r->first_line = 0;
    r->from = 0;
    r->watch_ms = 0;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--first-line") == 0)
            r->first_line = 1;
        else if (strcmp(argv[i], "--says") == 0 && i + 2 < argc)
            r->says = argv[++i];
        else if (strcmp(argv[i], "--has") == 0 && i + 2 < argc && argv[i + 1][0] != '\0')
            r->text = argv[++i];
        else if (strcmp(argv[i], "--from") == 0 && i + 2 < argc && parse_offset(argv[i + 1], &r->from))
            ++i;
        else if (strcmp(argv[i], "--watch") == 0 && i + 2 < argc && parse_offset(argv[i + 1], &interval)
                 && interval >= 1 && interval <= 3600000) {
            r->watch_ms = (long)interval;
            ++i;
        } else
            return 0;
    }
    if (i + 1 != argc || argv[i][0] == '\0')
        return 0;
    /* A watch follows the first line alone, from the file's start. */
    if (r->watch_ms != 0 && (!r->first_line || r->text != NULL || r->from != 0))
        return 0;
    r->file = argv[i];
    return 1;
}

static int write_all(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

/* Reads the part of the open file the request names: printed, or looked through for its text
 * (carried over from one piece to the next, so that a text that a piece's end cuts is found). */
static int read_part(const struct request* r, int fd)
{
    char buffer[65536];
    const size_t wanted = r->text != NULL ? strlen(r->text) : 0;
    size_t kept = 0; /* the end of the last piece, at the buffer's start, for --has */
    if (r->text != NULL && wanted >= sizeof buffer / 2)
        return not_read(r, ENAMETOOLONG);
    if (r->from > 0 && lseek(fd, r->from, SEEK_SET) < 0)
        return not_read(r, errno);
    for (;;) {
        ssize_t n = read(fd, buffer + kept, sizeof buffer - kept);
        size_t size;
        const char* end;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return not_read(r, errno);
        if (n == 0)
            break;
        size = (size_t)n;
        end = r->first_line ? memchr(buffer + kept, '\n', size) : NULL;
        if (end != NULL)
            size = (size_t)(end - (buffer + kept)) + 1;
        if (r->text == NULL) {
            if (write_all(buffer, size) != 0)
                return not_read(r, errno);
        } else {
            size += kept;
            if (memmem(buffer, size, r->text, wanted) != NULL)
                return status_read;
            kept = size < wanted - 1 ? size : wanted - 1;
            memmove(buffer, buffer + size - kept, kept);
        }
        if (end != NULL)
            break;
    }
    return r->text != NULL ? status_absent_text : status_read;
}

/* The first line of the file, without its line break and cut at capacity bytes, in line (*size
 * bytes); or the status of a read that failed, with *error its errno. */
static int read_first_line(const struct request* r, char* line, size_t capacity, size_t* size, int* error)
{
    const int fd = vnq_open_existing(r->file, O_RDONLY);
    *size = 0;
    if (fd < 0) {
        *error = errno;
        return errno == ENOENT ? status_nothing_there : status_not_read;
    }
    while (*size < capacity) {
        const ssize_t n = read(fd, line + *size, capacity - *size);
        const char* end;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            close(fd);
            return status_not_read;
        }
        if (n == 0)
            break;
        end = memchr(line + *size, '\n', (size_t)n);
        if (end != NULL) {
            *size = (size_t)(end - line);
            break;
        }
        *size += (size_t)n;
    }
    close(fd);
    return status_read;
}

/* --watch: looks at the first line every r->watch_ms milliseconds until the output's reader or
 * the parent has gone. The wait between two looks is a poll of the output, which a pipe whose
 * reader has gone ends at once. */
static int watch(const struct request* r)
{
    char line[4097]; /* a line, then its line break */
    char last[sizeof line];
    size_t size, last_size = 0;
    int printed = 0, failing = 0;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (;;) {
        struct pollfd output = {STDOUT_FILENO, 0, 0};
        int error = 0, ready;
        const int status = read_first_line(r, line, sizeof line - 1, &size, &error);
        if (status == status_not_read && !failing)
            not_read(r, error);
        failing = status == status_not_read;
        /* An empty line is a value being written. */
        if (status == status_read && size > 0 && !(printed && size == last_size && memcmp(line, last, size) == 0)) {
            memcpy(last, line, size);
            last_size = size;
            printed = 1;
            line[size] = '\n';
            if (write_all(line, size + 1) != 0)
                return status_read;
        }
        do
            ready = poll(&output, 1, (int)r->watch_ms);
        while (ready < 0 && errno == EINTR);
        if (ready != 0)
            return status_read;
    }
}

int main(int argc, char** argv)
{
    struct request r;
    int fd, status;

    if (vnq_help_asked(argc, argv, usage))
        return 0;
    if (!parse(argc, argv, &r))
        return vnq_usage_refused(usage);
    if (r.watch_ms != 0)
        return watch(&r);
    fd = vnq_open_existing(r.file, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? status_nothing_there : not_read(&r, errno);
    status = read_part(&r, fd);
    close(fd);
    return status;
}
