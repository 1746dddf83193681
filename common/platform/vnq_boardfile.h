#ifndef VNQ_BOARDFILE_H
#define VNQ_BOARDFILE_H

#include <errno.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The rule for every file a program of the system creates or rewrites on the board (the status
 * and lock files of /tmp and /var/tmp, the logs and markers of /var/log, the picture caches, the
 * kernel's switches in /proc): no write follows a symbolic link, so a link placed at the path
 * never leads a write to a file elsewhere; no write waits on what stands at the path (a FIFO
 * nobody reads); and nothing but a regular file is ever written. Every file a program reads on
 * the board is opened by vnq_open_existing() (O_RDONLY) so too: a FIFO, a link, a folder or a
 * device at the path is refused, never waited on or followed; only a file the system keeps
 * outside the board root is read through a link (vnq_open_followed()). */

/* The errno of a write refused because something other than a regular file stands at the path
 * (a FIFO, a device, a socket). A folder there gives EISDIR, a link ELOOP. */
#define VNQ_ENOTREGULAR EMEDIUMTYPE

/* The errno of a use refused because the regular file at the path has another name too (a hard
 * link), which may be a file outside the board root: the store rule refuses one (storerule.h). */
#define VNQ_EHARDLINKED EMLINK

/* Writes size bytes of data as the whole new content of path: into a new file beside it (made
 * with O_EXCL, mode 0644, named "<path>.vnqtmp.<boot>.<pid>.XXXXXX", vnq_replacement_name()),
 * which is then renamed over path.
 * A link at path is replaced by the file, never written through; readers see the old content or
 * the new one, never a part. Anything else but a regular file at path is refused. Returns 0, or
 * -1 with errno set (path then is as it was, and no new file is left). */
int vnq_replace_file(const char* path, const void* data, size_t size);

/* As vnq_replace_file(), the new file synced to storage before it is renamed into place. */
int vnq_replace_file_synced(const char* path, const void* data, size_t size);

/* Names a new file beside path as a replacement's is named, "<path>.vnqtmp.<boot>.<pid>.XXXXXX",
 * into name (size bytes): <boot> the first 8 hex digits of the kernel's boot id
 * (/proc/sys/kernel/random/boot_id, the kernel's own as the pids are; zeros where it gives none),
 * <pid> the process's, the X's random letters and digits. For a file that is written whole
 * before it takes path's place, and that its caller makes itself by one exclusive open that
 * follows no link (O_CREAT | O_EXCL | O_NOFOLLOW), asking for another name while one is taken.
 * What is left at such a name when its process ended, or from an earlier boot whatever pid runs
 * now, is a leftover, as vnq_remove_leftovers() finds them. Returns 0, or -1 with errno set
 * (ENAMETOOLONG where size is too small). */
int vnq_replacement_name(const char* path, char* name, size_t size);

/* Names the old file of path that a replacement keeps whole while its new file takes path's
 * place in more than one step, "<path>.vnqkept.<boot>.<pid>.XXXXXX", as vnq_replacement_name()
 * names a new one. Once its process ended, such a file is the one to put back where nothing
 * stands at path (a replacement cut off between its steps), and a leftover where anything does. */
int vnq_kept_name(const char* path, char* name, size_t size);

/* Whether name, a file's name in a folder, is that of an old file kept (vnq_kept_name()) whose
 * process ended: 1, with *stem_length (when given) the length of the name of the file it was
 * kept for, the start of name; else 0. */
int vnq_kept_leftover(const char* name, size_t* stem_length);

/* Opens path for appending, creating it with mode 0644 when it is not there, without following
 * a link: a link at path is refused (-1, errno ELOOP), as is anything but a regular file. The
 * open never waits. Returns the descriptor (close-on-exec), or -1 with errno set. */
int vnq_open_append(const char* path);

/* Appends size bytes of data to path as vnq_open_append() opens it. Returns 0, or -1 with
 * errno set. */
int vnq_append_file(const char* path, const void* data, size_t size);

/* Opens path for writing in place, emptied, creating it with mode 0644 when it is not there: for
 * a file that cannot be replaced by a rename (a kernel file such as /proc/sys/vm/drop_caches) or
 * that is written in pieces. Refuses a link and anything but a regular file as
 * vnq_open_append() does, and never waits. Returns the descriptor (close-on-exec), or -1 with
 * errno set. */
int vnq_open_write(const char* path);

/* Opens the file at path as it stands, neither made nor emptied, with the access mode of flags
 * (O_RDONLY, O_WRONLY or O_RDWR; the rest of flags is ignored): for a file used in place, such as
 * the simulated framebuffer's memory, which its programs map. Refuses a link and anything but a
 * regular file as vnq_open_append() does (nothing there: ENOENT), and never waits. Returns the
 * descriptor (close-on-exec), or -1 with errno set. */
int vnq_open_existing(const char* path, int flags);

/* The most a read takes whole of a file of a few lines (a status, a GPIO line's value, a record,
 * a parameter file, the screen's description, the screen's table of items): 64 KiB, far more than
 * any of them holds. */
#define VNQ_SMALL_FILE_BOUND ((size_t)64 * 1024)

/* The most any read takes whole (a store's SQL, a download, a CA bundle): 1 GiB. */
#define VNQ_LARGE_FILE_BOUND ((size_t)1 << 30)

/* The errno of a read refused because the file holds more than its reader's bound: EFBIG. The
 * errno of a read of text refused because what it read holds a NUL byte, which no text of the
 * board holds (a shell would drop it and read on): */
#define VNQ_ENOTTEXT EILSEQ

/* Where a read puts what it reads: the caller's container (a buffer, a string, a byte array), which
 * room(container, bytes) makes hold at least bytes, keeping the bytes it holds, and whose first
 * byte it returns; NULL when it cannot (no memory). A read that knows the file's size asks for
 * room once, so the container is filled where it stands, never copied. */
typedef char* (*vnq_read_room)(void* container, size_t bytes);

/* How a read takes a file past its bound: refused (EFBIG), or read up to the bound, for a file of
 * which only the first bytes are looked at (a GPIO line's value, a lock's time). */
enum vnq_past_bound { VNQ_REFUSE_PAST_BOUND, VNQ_CUT_AT_BOUND };

/* The one read of an open file whole: fd from where it stands to its end, no more than bound
 * bytes (a bound of at most VNQ_LARGE_FILE_BOUND, else EINVAL), into the container room gives.
 * Past the bound, as past says: refused at once, by the file's size, before a byte is read, or
 * when the file grows past it while it is read (a file whose size says nothing, such as a
 * kernel's, is read to its end, up to the bound); or cut there. *size then holds the count of
 * bytes read, the container's first ones (it may hold a few more). Returns 0, or -1 with errno
 * set (EFBIG for a file past the bound) and *size 0; the container then holds nothing of use. */
int vnq_read_into(int fd, size_t bound, enum vnq_past_bound past, vnq_read_room room, void* container, size_t* size);

/* Reads the open file fd to its end within bound, as vnq_read_into() refuses a file past it.
 * *content then holds a buffer from malloc() of *size bytes and a NUL byte after them, which the
 * caller frees. Returns 0, or -1 with errno set (EFBIG for a file past the bound) and *content
 * NULL, *size 0. */
int vnq_read_to_end(int fd, size_t bound, char** content, size_t* size);

/* Reads the regular file at path whole, opened as vnq_open_existing() opens it (never waiting,
 * no link followed), and read as vnq_read_to_end() reads it. Returns 0, or -1 with errno set
 * (ENOENT for nothing there). */
int vnq_read_file(const char* path, size_t bound, char** content, size_t* size);

/* Whether size bytes read as text are text: 0, or -1 with errno VNQ_ENOTTEXT when a NUL byte is
 * among them. The one text rule of every read of text, the programs' and the read tool's. */
int vnq_check_text(const char* content, size_t size);

/* As vnq_read_file(), for a file of text: one whose content holds a NUL byte is refused
 * (VNQ_ENOTTEXT), as vnq_check_text() judges it. */
int vnq_read_text_file(const char* path, size_t bound, char** content, size_t* size);

/* Why a read of path with that bound failed with error_number, as a log line says it: "it is
 * larger than <bound> bytes" for EFBIG, "it holds a NUL byte" for VNQ_ENOTTEXT, else as
 * vnq_write_failure_reason() says it. Returns text. */
const char* vnq_read_failure_reason(const char* path, int error_number, size_t bound, char* text, size_t size);

/* The line every program says for a read of path with that bound that failed with error_number,
 * "<path> not read: <reason>" (vnq_read_failure_reason()), into text (size bytes, cut short to
 * fit). Returns text. */
const char* vnq_read_failure_line(const char* path, int error_number, size_t bound, char* text, size_t size);

/* Opens for reading the regular file path leads to, following links: for a file the system
 * keeps outside the board root (its CA bundle), which may well be a link. Anything but a regular
 * file is refused as vnq_open_existing() refuses it (a folder: EISDIR), and the open never
 * waits. Returns the descriptor (close-on-exec), or -1 with errno set. */
int vnq_open_followed(const char* path);

/* Writes size bytes of data as the content of path, opened as vnq_open_write() opens it. Returns
 * 0, or -1 with errno set. */
int vnq_write_in_place(const char* path, const void* data, size_t size);

/* Whether errno from one of the calls above means that a link stood at the path. */
int vnq_refused_link(int error_number);

/* Why a write or a read of path failed with error_number, as a log line says it ("a link stands
 * there", "a FIFO stands there", or the system's text for the error), into text (size bytes).
 * Returns text. */
const char* vnq_write_failure_reason(const char* path, int error_number, char* text, size_t size);

/* Whether this is the first time in this process that a write or a read of path failed with
 * error_number: each failure is logged once, not on every later attempt. */
int vnq_first_write_failure(const char* path, int error_number);

/* Removes from folder what replacements left behind at the names of their new files when their
 * process was ended before the rename (named as vnq_replace_file() and the stand-in scripts name
 * them, their process no longer running, or of an earlier boot): whatever kind of file stands
 * there (a link itself, never what it leads to), but a folder. An old file kept
 * (vnq_kept_name()) goes too where anything stands at the name of the file it was kept for, and
 * stays where nothing does, to be put back (the stores' rule does it, storefolder.h). Each
 * program does it at its start for the folders it writes in. Returns how many were removed, or
 * -1 with errno set when the folder cannot be read. */
int vnq_remove_leftovers(const char* folder);

#ifdef __cplusplus
}
#endif

#endif
