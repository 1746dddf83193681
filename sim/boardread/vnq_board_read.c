/* vnq_board_read [--says <name>] [--at-most <bytes>] [--first-line] [--from <offset>] [--has <text>] <file>
 * vnq_board_read [--says <name>] [--at-most <bytes>] --first-line --watch <ms> <file>: the scripts'
 * one way to read a file of the board (vq, sim/make-board-root.sh, sim/wifi-hotplug.sh and the
 * stand-ins of /VnQo/bin, through board_read of _boardfile.sh), by the rule every program reads
 * one by (vnq_read_file): it never waits on what stands at the path (a FIFO nobody writes),
 * follows no link there, reads nothing but a regular file and no more than a bound.
 *   --at-most <bytes> the bound: a file larger (or with --from, a part past the offset larger) is
 *                   refused at once, by its size, before anything is read. 1 to 1073741824; a
 *                   file of a few lines (VNQ_SMALL_FILE_BOUND, 65536) when not given.
 *   --first-line    the first line only, its line break with it
 *   --from <offset> from that byte on (nothing past the end)
 *   --has <text>    nothing printed: whether the part read holds the text
 *   --watch <ms>    reads the first line again every <ms> milliseconds (1 to 3600000), and prints
 *                   it, on a line of its own, each time it is not empty and differs from the one
 *                   printed last (the first one read too), for a script that follows a value
 *                   without starting a process per look. A read that fails is said once, until
 *                   one does not; nothing standing at the path is said by no line. It ends, with
 *                   status 0, once nothing reads its output any more or its parent has ended.
 * What it prints is text: a NUL byte in it is refused, never printed (a shell would drop it and
 * read on). Prints what it read on standard output, or nothing when the read is refused.
 * Exit status: 0 read (with --has: the text is there); 1 with --has, the text is not there; 2 a
 * word it does not take; 3 not read, said on standard error in one line, "<name>: <file> not
 * read: <why>" (the name --says gives, or vnq_board_read; why: "a FIFO stands there", "a link
 * stands there", "it is larger than 65536 bytes", "it holds a NUL byte", ...); 4 nothing stands
 * at the path, said by no line (a record not made yet is no fault of the caller's). */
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
    "vnq_board_read [--says <name>] [--at-most <bytes>] [--first-line] [--from <offset>] [--has <text>] <file>\n"
    "       vnq_board_read [--says <name>] [--at-most <bytes>] --first-line --watch <ms> <file>";

struct request {
    const char* says;
    const char* file;
    const char* text; /* --has, or NULL */
    int first_line;
    off_t from;
    size_t at_most;
    long watch_ms; /* --watch, or 0 */
};

/* Says that the file was not read, and why, as every program says it; returns status_not_read. */
static int not_read(const struct request* r, int error_number)
{
    char line[4096 + 256];
    fprintf(stderr, "%s: %s%s\n", r->says, vnq_read_failure_line(r->file, error_number, r->at_most, line, sizeof line),
            error_number == EFBIG && r->from > 0 ? " past its offset" : "");
    return status_not_read;
}

/* Whether word is a number (decimal digits only) that fits; sets *number. */
static int parse_number(const char* word, off_t* number)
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
    *number = (off_t)value;
    return 1;
}

/* Whether the word after an option that takes a number is one from least to most; sets *number. */
static int parse_within(int argc, char** argv, int i, off_t least, off_t most, off_t* number)
{
    return i + 2 < argc && parse_number(argv[i + 1], number) && *number >= least && *number <= most;
}

/* The request of the command line, or 0 for one it does not take. */
static int parse(int argc, char** argv, struct request* r)
{
    int i = 1;
    off_t number = 0;
    r->says = "vnq_board_read";
    r->text = NULL;
    r->first_line = 0;
    r->from = 0;
    r->at_most = VNQ_SMALL_FILE_BOUND;
    r->watch_ms = 0;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--first-line") == 0)
            r->first_line = 1;
        else if (strcmp(argv[i], "--says") == 0 && i + 2 < argc)
            r->says = argv[++i];
        else if (strcmp(argv[i], "--has") == 0 && i + 2 < argc && argv[i + 1][0] != '\0')
            r->text = argv[++i];
        else if (strcmp(argv[i], "--from") == 0 && parse_within(argc, argv, i, 0, 0x7fffffffffffffffLL, &r->from))
            ++i;
        else if (strcmp(argv[i], "--at-most") == 0 && parse_within(argc, argv, i, 1, (off_t)VNQ_LARGE_FILE_BOUND, &number)) {
            r->at_most = (size_t)number;
            ++i;
        } else if (strcmp(argv[i], "--watch") == 0 && parse_within(argc, argv, i, 1, 3600000, &number)) {
            r->watch_ms = (long)number;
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

/* The part of the file the request names, read whole by the rule within its bound: from the
 * request's offset on, cut after its first line break for the first line. Returns status_read,
 * with *content (to free) and *size; or the status of a read that failed, with *error its errno. */
static int read_part(const struct request* r, char** content, size_t* size, int* error)
{
    const char* end;
    int status = status_read;
    const int fd = vnq_open_existing(r->file, O_RDONLY);
    *content = NULL;
    *size = 0;
    if (fd < 0) {
        *error = errno;
        return errno == ENOENT ? status_nothing_there : status_not_read;
    }
    if ((r->from > 0 && lseek(fd, r->from, SEEK_SET) < 0) || vnq_read_to_end(fd, r->at_most, content, size) != 0) {
        *error = errno;
        status = status_not_read;
    }
    close(fd);
    end = status == status_read && r->first_line ? memchr(*content, '\n', *size) : NULL;
    if (end != NULL)
        *size = (size_t)(end - *content) + 1;
    return status;
}

/* Reads the part of the file the request names: looked through for its text, or printed when it
 * is text. */
static int read_and_print(const struct request* r)
{
    char* content;
    size_t size;
    int error = 0;
    int status = read_part(r, &content, &size, &error);
    if (status == status_read) {
        if (r->text != NULL)
            status = memmem(content, size, r->text, strlen(r->text)) != NULL ? status_read : status_absent_text;
        else if (vnq_check_text(content, size) != 0)
            status = not_read(r, VNQ_ENOTTEXT);
        else if (write_all(content, size) != 0)
            status = not_read(r, errno);
    } else if (status == status_not_read) {
        not_read(r, error);
    }
    free(content);
    return status;
}

/* The first line of the file, without its line break and cut at capacity bytes, in line (*size
 * bytes); or the status of a read that failed, with *error its errno. */
static int read_first_line(const struct request* r, char* line, size_t capacity, size_t* size, int* error)
{
    char* content;
    const int status = read_part(r, &content, size, error);
    if (status == status_read) {
        if (*size > 0 && content[*size - 1] == '\n')
            --*size;
        if (*size > capacity)
            *size = capacity;
        memcpy(line, content, *size);
    }
    free(content);
    if (status == status_read && vnq_check_text(line, *size) != 0) {
        *error = VNQ_ENOTTEXT;
        return status_not_read;
    }
    return status;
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

    if (vnq_help_asked(argc, argv, usage))
        return 0;
    if (!parse(argc, argv, &r))
        return vnq_usage_refused(usage);
    return r.watch_ms != 0 ? watch(&r) : read_and_print(&r);
}
