#define _GNU_SOURCE
#include "vnq_boardroot.h"

#include "vnq_boardfile.h"

#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

char* vnq_board_path(char* out, size_t out_size, const char* abs_path)
{
    const char* root = getenv("VNQ_ROOT");
    size_t root_len;
    int n;

    if (out == NULL || out_size == 0 || abs_path == NULL)
        return NULL;
    if (root == NULL || abs_path[0] != '/')
        root = "";
    root_len = strlen(root);
    while (root_len > 0 && root[root_len - 1] == '/')
        root_len--;
    n = snprintf(out, out_size, "%.*s%s", (int)root_len, root, abs_path);
    if (n < 0 || (size_t)n >= out_size) {
        out[0] = '\0';
        return NULL;
    }
    return out;
}

/* The mark of a board root, a file at its top, and what it says to whoever finds it. */
static const char mark_name[] = ".vnq-board-root";
static const char mark_text[] = "A simulated board root that ./vq run laid out: ./vq takes this folder for a board root.\n";

/* As many links on one path as the kernel follows. */
enum { link_limit = 40 };

/* Appends "/" and the n bytes of part to the path of *length bytes in out. Returns 0, or
 * ENAMETOOLONG. */
static int append_part(char* out, size_t* length, const char* part, size_t n)
{
    if (*length + 1 + n >= VNQ_BOARD_ROOT_PATH_MAX)
        return ENAMETOOLONG;
    out[(*length)++] = '/';
    memcpy(out + *length, part, n);
    *length += n;
    out[*length] = '\0';
    return 0;
}

/* Resolves path into out (VNQ_BOARD_ROOT_PATH_MAX bytes) as `realpath -m` does: absolute, from
 * the working directory for a relative path, every link on its way followed, "." and ".." taken
 * out, and a part that is not there kept as named. *links counts the links followed. Returns 0,
 * or an errno (ELOOP past link_limit links, ENAMETOOLONG). */
static int resolve(const char* path, char* out, int* links)
{
    char pending[2 * VNQ_BOARD_ROOT_PATH_MAX]; /* what is still to be resolved */
    char joined[2 * VNQ_BOARD_ROOT_PATH_MAX];
    char target[VNQ_BOARD_ROOT_PATH_MAX];
    const char* rest = pending;
    size_t length = 0; /* of out: 0 for "/" */

    *links = 0;
    out[0] = '\0';
    if (path[0] == '/') {
        if (strlen(path) >= sizeof pending)
            return ENAMETOOLONG;
        strcpy(pending, path);
    } else {
        if (getcwd(joined, VNQ_BOARD_ROOT_PATH_MAX) == NULL)
            return errno;
        if (snprintf(pending, sizeof pending, "%s/%s", joined, path) >= (int)sizeof pending)
            return ENAMETOOLONG;
    }
    while (*rest != '\0') {
        const char* part;
        size_t n, before = length;
        struct stat info;
        ssize_t target_length;

        while (*rest == '/')
            rest++;
        part = rest;
        while (*rest != '\0' && *rest != '/')
            rest++;
        n = (size_t)(rest - part);
        if (n == 0 || (n == 1 && part[0] == '.'))
            continue;
        if (n == 2 && part[0] == '.' && part[1] == '.') {
            while (length > 0 && out[--length] != '/') {
            }
            out[length] = '\0';
            continue;
        }
        if (append_part(out, &length, part, n) != 0)
            return ENAMETOOLONG;
        if (lstat(out, &info) != 0 || !S_ISLNK(info.st_mode))
            continue;
        if (++*links > link_limit)
            return ELOOP;
        target_length = readlink(out, target, sizeof target);
        if (target_length < 0)
            return errno;
        if ((size_t)target_length >= sizeof target)
            return ENAMETOOLONG;
        target[target_length] = '\0';
        /* The link's target takes its place, before what follows it. */
        length = target[0] == '/' ? 0 : before;
        out[length] = '\0';
        if (snprintf(joined, sizeof joined, "%s/%s", target, rest) >= (int)sizeof joined)
            return ENAMETOOLONG;
        strcpy(pending, joined);
        rest = pending;
    }
    if (length == 0)
        strcpy(out, "/");
    return 0;
}

char* vnq_board_socket_path(char* out, size_t out_size, const char* abs_path)
{
    const char* root = getenv("VNQ_ROOT");
    char resolved[VNQ_BOARD_ROOT_PATH_MAX];
    int links, n;

    if (out == NULL || out_size == 0 || abs_path == NULL)
        return NULL;
    out[0] = '\0';
    if (root == NULL || root[0] == '\0' || abs_path[0] != '/')
        root = "";
    else if (resolve(root, resolved, &links) != 0)
        return NULL;
    else
        root = strcmp(resolved, "/") == 0 ? "" : resolved;
    n = snprintf(out, out_size, "%s%s", root, abs_path);
    if (n < 0 || (size_t)n >= out_size) {
        out[0] = '\0';
        return NULL;
    }
    return out;
}

/* Says why the root is refused, in root->refusal. Returns -1. */
static int refuse(struct vnq_board_root* root, const char* format, ...) __attribute__((format(printf, 2, 3)));
static int refuse(struct vnq_board_root* root, const char* format, ...)
{
    va_list arguments;

    va_start(arguments, format);
    vsnprintf(root->refusal, sizeof root->refusal, format, arguments);
    va_end(arguments);
    return -1;
}

/* Whether the entry at path is of that kind (S_IFDIR, S_IFREG), itself and not a link to one. */
static int is_own(const char* path, mode_t kind)
{
    struct stat info;

    return lstat(path, &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

/* Whether the folder is a board root: it holds the mark, or the folders every layout made. */
static int is_board_root(const char* folder)
{
    static const char* const laid_out[] = {"VnQo", "VnQo/app", "VnQo/app/App", "VnQo/app/DB"};
    char path[VNQ_BOARD_ROOT_PATH_MAX + 32];
    size_t i;

    snprintf(path, sizeof path, "%s/%s", folder, mark_name);
    if (is_own(path, S_IFREG))
        return 1;
    for (i = 0; i < sizeof laid_out / sizeof laid_out[0]; i++) {
        snprintf(path, sizeof path, "%s/%s", folder, laid_out[i]);
        if (!is_own(path, S_IFDIR))
            return 0;
    }
    return 1;
}

/* Whether the folder holds nothing; one that cannot be read holds what cannot be seen. */
static int is_empty(const char* folder)
{
    DIR* dir = opendir(folder);
    struct dirent* entry;
    int empty = 1;

    if (dir == NULL)
        return 0;
    while (empty && (entry = readdir(dir)) != NULL)
        empty = strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0;
    closedir(dir);
    return empty;
}

/* Whether the folder is the machine's own root folder, however it is reached: the kernel tells a
 * folder by its device and inode, so / mounted again elsewhere is / too, whatever its path. */
static int is_machine_root(const char* folder)
{
    struct stat folder_info, machine_root;

    return stat(folder, &folder_info) == 0 && stat("/", &machine_root) == 0 && folder_info.st_dev == machine_root.st_dev
        && folder_info.st_ino == machine_root.st_ino;
}

/* Whether the folder is the default root, reached through no link. */
static int is_default(const char* folder, const char* default_root)
{
    char resolved[VNQ_BOARD_ROOT_PATH_MAX];
    int links;

    return default_root != NULL && default_root[0] != '\0' && resolve(default_root, resolved, &links) == 0 && links == 0
        && strcmp(resolved, folder) == 0;
}

/* The deepest folder on the way to path that is there (path is not), into up. */
static void deepest_there(const char* path, char* up)
{
    struct stat info;
    char* slash;

    strcpy(up, path);
    do {
        slash = strrchr(up, '/');
        if (slash == up)
            slash[1] = '\0';
        else
            *slash = '\0';
    } while (lstat(up, &info) != 0 && strcmp(up, "/") != 0);
}

int vnq_board_root_take(struct vnq_board_root* root, const char* given, const char* default_root,
                        enum vnq_board_root_use use, const char* naming)
{
    char up[VNQ_BOARD_ROOT_PATH_MAX];
    char leads[VNQ_BOARD_ROOT_PATH_MAX + 32] = "";
    struct stat info;
    int links, error;

    root->path[0] = root->refusal[0] = '\0';
    root->use = use;
    if (given == NULL || given[0] == '\0')
        return refuse(root, "no board root given; a board root is a folder (%s)", naming);
    error = resolve(given, root->path, &links);
    if (error != 0) {
        root->path[0] = '\0';
        return refuse(root, "board root %s cannot be resolved: %s; a board root is a folder (%s)", given, strerror(error), naming);
    }
    /* Each refusal is one line, and so is the path the scripts read. */
    if (strchr(given, '\n') != NULL || strchr(root->path, '\n') != NULL)
        return refuse(root, "the board root's path holds a line break; a board root is a folder whose path has none (%s)", naming);
    if (links > 0)
        snprintf(leads, sizeof leads, " (where %s leads)", given);

    if (stat(root->path, &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return refuse(root, "board root %s is no folder; a board root is a folder (%s)", root->path, naming);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return refuse(root, "board root %s cannot be looked at: %s; a board root is a folder (%s)", root->path, strerror(errno), naming);
    } else {
        /* Nor a folder under something that is none, where no folder can be made. */
        deepest_there(root->path, up);
        if (stat(up, &info) != 0 || !S_ISDIR(info.st_mode))
            return refuse(root, "board root %s cannot be a folder: %s is no folder; a board root is a folder (%s)", root->path, up, naming);
        if (use != VNQ_BOARD_ROOT_LAY_OUT)
            return refuse(root, "no board root at %s; ./vq run lays one out there", root->path);
        return 0;
    }
    if (use == VNQ_BOARD_ROOT_LOOK)
        return 0;
    if (is_machine_root(root->path))
        return refuse(root, "board root %s%s is the machine's own root folder; a board root is a folder of its own (%s)", root->path, leads,
                      naming);
    if (is_default(root->path, default_root) || is_board_root(root->path))
        return 0;
    if (is_empty(root->path))
        return use == VNQ_BOARD_ROOT_LAY_OUT ? 0 : refuse(root, "no board root at %s; ./vq run lays one out there", root->path);
    return refuse(root,
                  "%s%s holds other files and no board root (no %s in it); a board is laid out, and written in, only in a folder "
                  "that is not there or empty or in a board root (%s)",
                  root->path, leads, mark_name, naming);
}

int vnq_board_root_mark(const struct vnq_board_root* root)
{
    char path[VNQ_BOARD_ROOT_PATH_MAX + 32];

    if (root->use != VNQ_BOARD_ROOT_LAY_OUT || root->refusal[0] != '\0' || root->path[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    snprintf(path, sizeof path, "%s/%s", root->path, mark_name);
    if (is_own(path, S_IFREG))
        return 0;
    return vnq_replace_file(path, mark_text, sizeof mark_text - 1);
}
