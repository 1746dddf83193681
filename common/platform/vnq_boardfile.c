#define _GNU_SOURCE
#include "vnq_boardfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* The new file of a replacement is named "<path>.vnqtmp.<boot>.<pid>.XXXXXX", and the old file
 * that one keeps while the new one takes its place "<path>.vnqkept.<boot>.<pid>.XXXXXX". The boot
 * and the pid tell whether the process that made it still runs, so that a leftover is never taken
 * for a write under way: <boot> is the start of the kernel's boot id, which no later boot has,
 * for the pids a reboot hands out again. A name of the form before the boot was in it,
 * "<path>.vnqtmp.<pid>.XXXXXX", is told by its pid alone. */
static const char new_mark[] = ".vnqtmp.";
static const char kept_mark[] = ".vnqkept.";
enum { leftover_random = 6, boot_tag_length = 8 };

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

/* How a path's link is taken: refused (ELOOP), replaced by the file written (a replacement's
 * rename), or followed to what it leads to (a read of a file the system keeps). */
enum links { links_refused, links_replaced, links_followed };

/* What stands at path, for a write there or a read: 0 when nothing or a regular file does (and,
 * when links are replaced, a link), else -1 with errno ELOOP, EISDIR or VNQ_ENOTREGULAR. */
static int writable_entry(const char* path, enum links links)
{
    struct stat info;
    if ((links == links_followed ? stat(path, &info) : lstat(path, &info)) != 0)
        return errno == ENOENT ? 0 : -1;
    if (S_ISREG(info.st_mode))
        return 0;
    if (S_ISLNK(info.st_mode)) {
        if (links == links_replaced)
            return 0;
        errno = ELOOP;
        return -1;
    }
    errno = S_ISDIR(info.st_mode) ? EISDIR : VNQ_ENOTREGULAR;
    return -1;
}

/* The kernel's boot id, read once: its first boot_tag_length hex digits, the same for every
 * process of one boot and for no other boot. Zeros where the kernel gives none. */
static char boot[boot_tag_length + 1];
static pthread_once_t boot_read = PTHREAD_ONCE_INIT;

static void read_boot(void)
{
    char* content = NULL;
    size_t size = 0;
    size_t i;
    int whole = vnq_read_text_file("/proc/sys/kernel/random/boot_id", VNQ_SMALL_FILE_BOUND, &content, &size) == 0
                && size >= boot_tag_length;
    for (i = 0; whole && i < boot_tag_length; ++i)
        whole = (content[i] >= '0' && content[i] <= '9') || (content[i] >= 'a' && content[i] <= 'f');
    memcpy(boot, whole ? content : "00000000", boot_tag_length);
    free(content);
}

static const char* boot_tag(void)
{
    pthread_once(&boot_read, read_boot);
    return boot;
}

/* The name of a file beside path that mark says the kind of, "<path><mark><boot>.<pid>.XXXXXX",
 * into name (size bytes, cut short to fit), its random part still the six X's. Returns the
 * length of the whole name, as snprintf() does. */
static int leftover_template(const char* path, const char* mark, char* name, size_t size)
{
    return snprintf(name, size, "%s%s%s.%ld.XXXXXX", path, mark, boot_tag(), (long)getpid());
}

/* A name of the mark's kind beside path, its random part filled in, as vnq_replacement_name()
 * gives one. */
static int leftover_name(const char* path, const char* mark, char* name, size_t size)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long sequence;
    unsigned char random[leftover_random];
    struct timespec now;
    int length;
    int i;

    if (path == NULL || path[0] == '\0' || name == NULL) {
        errno = EINVAL;
        return -1;
    }
    length = leftover_template(path, mark, name, size);
    if (length < 0 || (size_t)length >= size) {
        errno = length < 0 ? EINVAL : ENAMETOOLONG;
        return -1;
    }
    /* Without the kernel's random bytes, the time and a count still make each name new. */
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != (ssize_t)sizeof random) {
        unsigned long long mixed;
        clock_gettime(CLOCK_REALTIME, &now);
        mixed = (unsigned long long)now.tv_nsec * 6364136223846793005ULL + (unsigned long long)now.tv_sec + ++sequence;
        for (i = 0; i < leftover_random; ++i, mixed >>= 8)
            random[i] = (unsigned char)mixed;
    }
    for (i = 0; i < leftover_random; ++i)
        name[length - leftover_random + i] = letters[random[i] % (sizeof letters - 1)];
    return 0;
}

int vnq_replacement_name(const char* path, char* name, size_t size)
{
    return leftover_name(path, new_mark, name, size);
}

int vnq_kept_name(const char* path, char* name, size_t size)
{
    return leftover_name(path, kept_mark, name, size);
}

static int replace_file(const char* path, const void* data, size_t size, int synced)
{
    char* temp;
    int fd;
    int saved;
    int length;

    if (path == NULL || path[0] == '\0' || (data == NULL && size > 0)) {
        errno = EINVAL;
        return -1;
    }
    if (writable_entry(path, links_replaced) != 0)
        return -1;
    length = leftover_template(path, new_mark, NULL, 0);
    if (length < 0 || (temp = (char*)malloc((size_t)length + 1)) == NULL) {
        errno = ENOMEM;
        return -1;
    }
    leftover_template(path, new_mark, temp, (size_t)length + 1);
    fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        saved = errno;
        free(temp);
        errno = saved;
        return -1;
    }
    if (fchmod(fd, 0644) != 0 || write_all(fd, data, size) != 0 || (synced && fsync(fd) != 0)) {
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

int vnq_replace_file(const char* path, const void* data, size_t size)
{
    return replace_file(path, data, size, 0);
}

int vnq_replace_file_synced(const char* path, const void* data, size_t size)
{
    return replace_file(path, data, size, 1);
}

/* Opens path with flags (an access mode and more) in an open that never waits (on a FIFO nobody
 * reads) and follows no link unless links are followed; only a regular file is kept open, and
 * then in blocking mode. */
static int open_regular(const char* path, int flags, enum links links)
{
    struct stat info;
    int fd;

    if (path == NULL || path[0] == '\0') {
        errno = EINVAL;
        return -1;
    }
    /* Looked at first so that a FIFO or a device is not even opened... */
    if (writable_entry(path, links) != 0)
        return -1;
    fd = open(path, (links == links_followed ? 0 : O_NOFOLLOW) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return -1;
    /* ...and the file opened is looked at again, in case one was put there in between. */
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = VNQ_ENOTREGULAR;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int vnq_open_append(const char* path)
{
    return open_regular(path, O_WRONLY | O_CREAT | O_APPEND, links_refused);
}

int vnq_open_write(const char* path)
{
    return open_regular(path, O_WRONLY | O_CREAT | O_TRUNC, links_refused);
}

int vnq_open_existing(const char* path, int flags)
{
    return open_regular(path, flags & O_ACCMODE, links_refused);
}

int vnq_open_followed(const char* path)
{
    return open_regular(path, O_RDONLY, links_followed);
}

int vnq_read_into(int fd, size_t bound, enum vnq_past_bound past, vnq_read_room room, void* container, size_t* size)
{
    struct stat info;
    off_t at;
    size_t capacity, limit, got = 0;
    char* buffer;

    if (size == NULL || room == NULL) {
        errno = EINVAL;
        return -1;
    }
    *size = 0;
    if (bound > VNQ_LARGE_FILE_BOUND) {
        errno = EINVAL;
        return -1;
    }
    if (fstat(fd, &info) != 0)
        return -1;
    at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        at = 0;
    if (past == VNQ_REFUSE_PAST_BOUND && info.st_size > at
        && (unsigned long long)(info.st_size - at) > (unsigned long long)bound) {
        errno = EFBIG;
        return -1;
    }
    /* The most the container is asked to hold: one byte more than the bound is room enough to see
     * a file past it; a read cut at its bound takes no more than the bound. */
    limit = past == VNQ_CUT_AT_BOUND ? bound : bound + 1;
    /* The size is a first guess only: a kernel's file says 0 or 4096, and a file may grow. */
    if (info.st_size > at)
        capacity = (unsigned long long)(info.st_size - at) < (unsigned long long)limit ? (size_t)(info.st_size - at) + 1 : limit;
    else
        capacity = 4096;
    if (capacity > limit)
        capacity = limit;
    buffer = capacity > 0 ? room(container, capacity) : NULL;
    if (capacity > 0 && buffer == NULL) {
        errno = ENOMEM;
        return -1;
    }
    for (;;) {
        ssize_t n;
        if (got == capacity) {
            size_t larger;
            if (got >= limit)
                break;
            larger = capacity > limit / 2 ? limit : capacity * 2;
            buffer = room(container, larger);
            if (buffer == NULL) {
                errno = ENOMEM;
                return -1;
            }
            capacity = larger;
        }
        n = read(fd, buffer + got, capacity - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += (size_t)n;
    }
    if (got > bound) {
        errno = EFBIG;
        return -1;
    }
    *size = got;
    return 0;
}

/* A buffer from malloc() as a read's container, with room for a NUL byte after its content. */
struct malloced {
    char* buffer;
    size_t capacity;
};

static char* malloced_room(void* container, size_t bytes)
{
    struct malloced* m = (struct malloced*)container;
    char* grown;
    if (bytes <= m->capacity)
        return m->buffer;
    grown = (char*)realloc(m->buffer, bytes + 1);
    if (grown == NULL)
        return NULL;
    m->buffer = grown;
    m->capacity = bytes;
    return grown;
}

int vnq_read_to_end(int fd, size_t bound, char** content, size_t* size)
{
    struct malloced read = {NULL, 0};
    size_t got = 0;
    int saved;

    if (content == NULL || size == NULL) {
        errno = EINVAL;
        return -1;
    }
    *content = NULL;
    *size = 0;
    if (vnq_read_into(fd, bound, VNQ_REFUSE_PAST_BOUND, malloced_room, &read, &got) != 0
        || (read.buffer == NULL && malloced_room(&read, 1) == NULL)) {
        saved = errno;
        free(read.buffer);
        errno = saved;
        return -1;
    }
    read.buffer[got] = '\0';
    *content = read.buffer;
    *size = got;
    return 0;
}

int vnq_read_file(const char* path, size_t bound, char** content, size_t* size)
{
    int saved, result;
    const int fd = vnq_open_existing(path, O_RDONLY);
    if (content != NULL && size != NULL) {
        *content = NULL;
        *size = 0;
    }
    if (fd < 0)
        return -1;
    result = vnq_read_to_end(fd, bound, content, size);
    saved = errno;
    close(fd);
    errno = saved;
    return result;
}

int vnq_check_text(const char* content, size_t size)
{
    if (size > 0 && memchr(content, '\0', size) != NULL) {
        errno = VNQ_ENOTTEXT;
        return -1;
    }
    return 0;
}

int vnq_read_text_file(const char* path, size_t bound, char** content, size_t* size)
{
    if (vnq_read_file(path, bound, content, size) != 0)
        return -1;
    if (vnq_check_text(*content, *size) != 0) {
        free(*content);
        *content = NULL;
        *size = 0;
        errno = VNQ_ENOTTEXT;
        return -1;
    }
    return 0;
}

static int write_and_close(int fd, const void* data, size_t size)
{
    int saved;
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

int vnq_append_file(const char* path, const void* data, size_t size)
{
    return write_and_close(vnq_open_append(path), data, size);
}

int vnq_write_in_place(const char* path, const void* data, size_t size)
{
    return write_and_close(vnq_open_write(path), data, size);
}

int vnq_refused_link(int error_number)
{
    return error_number == ELOOP;
}

const char* vnq_write_failure_reason(const char* path, int error_number, char* text, size_t size)
{
    struct stat info;
    const char* reason;

    if (text == NULL || size == 0)
        return "";
    if (error_number == ELOOP)
        reason = "a link stands there";
    else if (error_number == EISDIR)
        reason = "a folder stands there";
    else if (error_number == VNQ_EHARDLINKED)
        reason = "a hard-linked file stands there";
    else if (error_number != VNQ_ENOTREGULAR)
        reason = strerror(error_number);
    else if (path == NULL || lstat(path, &info) != 0)
        reason = "no regular file stands there";
    else if (S_ISFIFO(info.st_mode))
        reason = "a FIFO stands there";
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        reason = "a device stands there";
    else if (S_ISSOCK(info.st_mode))
        reason = "a socket stands there";
    else
        reason = "no regular file stands there";
    snprintf(text, size, "%s", reason);
    return text;
}

const char* vnq_read_failure_reason(const char* path, int error_number, size_t bound, char* text, size_t size)
{
    if (text == NULL || size == 0)
        return "";
    if (error_number == EFBIG)
        snprintf(text, size, "it is larger than %zu bytes", bound);
    else if (error_number == VNQ_ENOTTEXT)
        snprintf(text, size, "it holds a NUL byte");
    else
        vnq_write_failure_reason(path, error_number, text, size);
    return text;
}

const char* vnq_read_failure_line(const char* path, int error_number, size_t bound, char* text, size_t size)
{
    char reason[128];
    if (text == NULL || size == 0)
        return "";
    snprintf(text, size, "%s not read: %s", path != NULL ? path : "",
             vnq_read_failure_reason(path, error_number, bound, reason, sizeof reason));
    return text;
}

/* The failures already reported: a few dozen distinct ones at most in a program's life (every
 * file a program writes or reads, each refused for a reason or two). Once the table is full no
 * further one is reported, so that no failure can flood a log. */
enum { reported_max = 256 };
static struct {
    char* path;
    int error;
} reported[reported_max];
static int reported_count;
static pthread_mutex_t reported_lock = PTHREAD_MUTEX_INITIALIZER;

int vnq_first_write_failure(const char* path, int error_number)
{
    int first = 1;
    int i;
    if (path == NULL)
        return 0;
    pthread_mutex_lock(&reported_lock);
    for (i = 0; i < reported_count && first; ++i)
        first = !(reported[i].error == error_number && strcmp(reported[i].path, path) == 0);
    if (first) {
        char* copy = reported_count < reported_max ? strdup(path) : NULL;
        if (copy == NULL) {
            first = 0;
        } else {
            reported[reported_count].path = copy;
            reported[reported_count].error = error_number;
            ++reported_count;
        }
    }
    pthread_mutex_unlock(&reported_lock);
    return first;
}

/* The kinds of leftover a name says. */
enum leftover_kind { not_leftover, new_file, kept_file };

/* The last occurrence of mark in name past its first character, or NULL. */
static const char* last_mark(const char* name, const char* mark)
{
    const char* found = NULL;
    const char* at = name + 1;
    while (*name != '\0' && (at = strstr(at, mark)) != NULL)
        found = at++;
    return found;
}

/* Reads the whole number that starts at *at, up to 99999999 (a pid), moving *at past it; -1 for
 * none. */
static long read_number(const char** at)
{
    const char* start = *at;
    long number = 0;
    for (; **at >= '0' && **at <= '9'; ++*at) {
        if (number > 99999999)
            return -1;
        number = number * 10 + (**at - '0');
    }
    return *at == start ? -1 : number;
}

static int is_hex(const char* text, size_t length)
{
    size_t i;
    for (i = 0; i < length; ++i) {
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return 0;
    }
    return 1;
}

static int is_random_part(const char* text)
{
    size_t i;
    if (strlen(text) != leftover_random)
        return 0;
    for (i = 0; i < leftover_random; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return 0;
    }
    return 1;
}

static int process_runs(long pid)
{
    return pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

/* What name is as a leftover whose process ended: a replacement's new file, an old file kept, or
 * none (no leftover's name, or one of a process that still runs). *stem_length is then the length
 * of the name of the file it was made for, the start of name. A process ended when its boot is
 * not this one, or no process of its pid runs. */
static enum leftover_kind ended_leftover(const char* name, size_t* stem_length)
{
    const char* const new_at = last_mark(name, new_mark);
    const char* const kept_at = last_mark(name, kept_mark);
    const enum leftover_kind kind = kept_at != NULL && (new_at == NULL || kept_at > new_at) ? kept_file
                                    : new_at != NULL                                      ? new_file
                                                                                          : not_leftover;
    const char* const mark = kind == kept_file ? kept_at : new_at;
    const char* at;
    int other_boot = 0;
    long pid;

    if (kind == not_leftover)
        return not_leftover;
    at = mark + strlen(kind == kept_file ? kept_mark : new_mark);
    pid = -1;
    if (is_hex(at, boot_tag_length) && at[boot_tag_length] == '.') {
        const char* after = at + boot_tag_length + 1;
        pid = read_number(&after);
        if (pid > 0 && *after == '.' && is_random_part(after + 1))
            other_boot = memcmp(at, boot_tag(), boot_tag_length) != 0;
        else
            pid = -1;
    }
    /* The form before the boot was named: a new file's alone. */
    if (pid <= 0 && kind == new_file) {
        pid = read_number(&at);
        if (*at != '.' || !is_random_part(at + 1))
            pid = -1;
    }
    if (pid <= 0)
        return not_leftover;
    if (!other_boot && process_runs(pid))
        return not_leftover;
    *stem_length = (size_t)(mark - name);
    return kind;
}

int vnq_kept_leftover(const char* name, size_t* stem_length)
{
    size_t length = 0;
    if (name == NULL || ended_leftover(name, &length) != kept_file)
        return 0;
    if (stem_length != NULL)
        *stem_length = length;
    return 1;
}

/* Whether anything stands at the name of the file that the leftover name's first stem_length
 * characters name, in the folder open at fd. */
static int own_file_stands(int fd, const char* name, size_t stem_length)
{
    struct stat info;
    char stem[NAME_MAX + 1];
    if (stem_length == 0 || stem_length > NAME_MAX)
        return 0;
    memcpy(stem, name, stem_length);
    stem[stem_length] = '\0';
    return fstatat(fd, stem, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int vnq_remove_leftovers(const char* folder)
{
    DIR* dir;
    struct dirent* entry;
    int removed = 0;
    int fd;

    if (folder == NULL || folder[0] == '\0') {
        errno = EINVAL;
        return -1;
    }
    fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    dir = fdopendir(fd);
    if (dir == NULL) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    while ((entry = readdir(dir)) != NULL) {
        struct stat info;
        size_t stem_length = 0;
        const enum leftover_kind kind = ended_leftover(entry->d_name, &stem_length);
        if (kind == not_leftover)
            continue;
        /* Whatever stands at such a name goes (a link itself, never what it leads to), but a
         * folder. */
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        /* An old file kept stays where its own file is not there: it is the one to put back. */
        if (kind == kept_file && !own_file_stands(fd, entry->d_name, stem_length))
            continue;
        if (unlinkat(fd, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}
