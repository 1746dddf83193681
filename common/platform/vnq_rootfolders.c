#define _GNU_SOURCE
#include "vnq_rootfolders.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Every open of a folder here: read-only, never through a link at its last part, never waiting
 * on what stands there. */
enum { folder_open = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC };

/* Writes the path at fault: the root's path, followed by the first n bytes of folder. */
static void note_fault(char* fault, size_t fault_size, const char* root, const char* folder, size_t n)
{
    if (fault == NULL || fault_size == 0)
        return;
    if (n == 0)
        snprintf(fault, fault_size, "%s", root);
    else
        snprintf(fault, fault_size, "%s/%.*s", root, (int)n, folder);
}

/* Whether folder is a path under a root: not empty, relative, and no part of it "." or "..". */
static int well_formed(const char* folder)
{
    const char* part = folder;

    if (folder == NULL || folder[0] == '\0' || folder[0] == '/')
        return 0;
    while (*part != '\0') {
        const size_t n = strcspn(part, "/");
        if ((n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return 0;
        part += n;
        part += strspn(part, "/");
    }
    return 1;
}

/* Opens the folder name in the folder open at dir, never through a link. Returns its descriptor,
 * or -1 with errno ELOOP for a link there, ENOTDIR for anything else but a folder, ENOENT for
 * nothing there, or the open's own errno. */
static int open_folder(int dir, const char* name)
{
    struct stat info;
    int error;
    const int fd = openat(dir, name, folder_open);

    if (fd >= 0)
        return fd;
    error = errno;
    if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            error = ELOOP;
        else if (!S_ISDIR(info.st_mode))
            error = ENOTDIR;
    }
    errno = error;
    return -1;
}

/* Walks folder, part by part, from the root open at root_fd, each part a real folder, made where
 * it is not there when make is set; without make the walk ends at the first part not there.
 * Returns 0, or -1 with errno set and the path at fault noted. */
static int walk(int root_fd, const char* root_path, const char* folder, int make, char* fault, size_t fault_size)
{
    char name[NAME_MAX + 1];
    const char* part = folder;
    int dir = root_fd;

    while (*(part += strspn(part, "/")) != '\0') {
        const size_t n = strcspn(part, "/");
        int next;

        if (n > NAME_MAX) {
            errno = ENAMETOOLONG;
            next = -1;
        } else {
            memcpy(name, part, n);
            name[n] = '\0';
            next = open_folder(dir, name);
        }
        if (next < 0 && errno == ENOENT) {
            if (!make)
                break;
            next = mkdirat(dir, name, 0777) == 0 || errno == EEXIST ? open_folder(dir, name) : -1;
        }
        part += n;
        if (next < 0) {
            const int error = errno;
            note_fault(fault, fault_size, root_path, folder, (size_t)(part - folder));
            if (dir != root_fd)
                close(dir);
            errno = error;
            return -1;
        }
        if (dir != root_fd)
            close(dir);
        dir = next;
    }
    if (dir != root_fd)
        close(dir);
    return 0;
}

int vnq_board_root_folders(const struct vnq_board_root* root, const char* const* folders, size_t count,
                           enum vnq_root_folders_step step, char* fault, size_t fault_size)
{
    int root_fd, pass;
    size_t i;

    if (fault != NULL && fault_size > 0)
        fault[0] = '\0';
    if (root == NULL || root->refusal[0] != '\0' || root->path[0] != '/'
        || (root->use != VNQ_BOARD_ROOT_WRITE && root->use != VNQ_BOARD_ROOT_LAY_OUT)) {
        if (root != NULL)
            note_fault(fault, fault_size, root->path, "", 0);
        errno = EINVAL;
        return -1;
    }
    for (i = 0; i < count; i++) {
        if (!well_formed(folders[i])) {
            if (fault != NULL && fault_size > 0)
                snprintf(fault, fault_size, "%s", folders[i] != NULL ? folders[i] : "");
            errno = EINVAL;
            return -1;
        }
    }
    root_fd = open_folder(AT_FDCWD, root->path);
    if (root_fd < 0) {
        const int error = errno;
        if (error == ENOENT && step == VNQ_ROOT_FOLDERS_LOOK)
            return 0;
        note_fault(fault, fault_size, root->path, "", 0);
        errno = error;
        return -1;
    }
    /* Every folder looked at before the first is made: a refusal makes nothing. */
    for (pass = 0; pass <= (step == VNQ_ROOT_FOLDERS_MAKE); pass++) {
        for (i = 0; i < count; i++) {
            if (walk(root_fd, root->path, folders[i], pass, fault, fault_size) != 0) {
                const int error = errno;
                close(root_fd);
                errno = error;
                return -1;
            }
        }
    }
    close(root_fd);
    return 0;
}
