#ifndef VNQ_BOARDROOT_H
#define VNQ_BOARDROOT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes into out the file that holds the board path abs_path: the value of VNQ_ROOT (empty
 * on the board) followed by abs_path. Returns out, or NULL when it does not fit in out_size
 * bytes (out then holds an empty string). */
char* vnq_board_path(char* out, size_t out_size, const char* abs_path);

/* Writes into out the file of the board's local socket abs_path ("/tmp/iccard.uds") under the
 * board root as the board root rule resolves it: absolute, every link on its way followed, so that
 * a server and its clients name the same file from any working directory, and the socket rule
 * (vnq_socketfile.h) and a Qt socket, which takes a relative name from its temporary folder, see
 * the file the kernel binds. Without a board root (VNQ_ROOT unset or empty, on the board) it is
 * abs_path itself; a relative abs_path is returned as it is. Returns out, or NULL when the root
 * cannot be resolved or the path does not fit in out_size bytes (out then holds an empty string).
 * Every program makes its socket paths so. */
char* vnq_board_socket_path(char* out, size_t out_size, const char* abs_path);

/* The board root rule of the simulated board: which folder a board may be laid out in, written
 * in or looked at. The commands that lay out a board or write in one (./vq, the layout, the mock
 * cloud) take their folder through vnq_board_root_take(), the scripts through the build's
 * vnq_boardroot tool, and write nothing there before it has; the programs a run starts are
 * given the root it took. */

/* What a command does in the board root, each use asking more of the folder than the one before. */
enum vnq_board_root_use {
    /* Looks at what a run left there (./vq pid, ./vq shot): a folder that is there. */
    VNQ_BOARD_ROOT_LOOK,
    /* Writes in it (./vq set, ./vq usb, the mock cloud): a board root that is there. */
    VNQ_BOARD_ROOT_WRITE,
    /* Lays a board out in it (./vq run, the layout): a board root, or a folder that is not there
     * or is empty. */
    VNQ_BOARD_ROOT_LAY_OUT
};

/* The longest path a board root may have, its end included (the system's PATH_MAX). */
#define VNQ_BOARD_ROOT_PATH_MAX 4096

/* A board root as the rule takes it. */
struct vnq_board_root {
    /* The folder every link on the way leads to, absolute (as `realpath -m` resolves it: a part
     * that is not there is kept as named); empty where the path cannot be resolved. */
    char path[VNQ_BOARD_ROOT_PATH_MAX];
    /* Why the folder may not be used so, in one line that names it; empty when it may. */
    char refusal[2 * VNQ_BOARD_ROOT_PATH_MAX + 512];
    /* The use it was taken for. */
    enum vnq_board_root_use use;
};

/* Takes the folder given (a path, relative to the working directory or absolute) for the use, into
 * root. The folder decided on is the one every link leads to. A folder that is no folder, or
 * lies under something that is none, is refused for every use; one that is not there for all but
 * laying out. Beyond looking, it must be a board root: a folder that holds the mark of one
 * (vnq_board_root_mark()), or the folders every layout made (VnQo/app/App and VnQo/app/DB, a
 * root laid out before the mark was written), each a real folder of its own, not a link; for
 * laying out, an empty folder too. The machine's root folder is refused whatever it holds, told by
 * its device and inode however it is reached (a bind mount of / too), and so is any folder holding
 * anything else, but default_root (NULL for none): the checkout's own
 * root, taken whatever it holds as long as its path leads there through no link. naming says how
 * a root is named in a refusal's advice ("VNQ_ROOT=<dir>", "--root <dir>"). Returns 0 when the
 * folder is taken (root->refusal is empty), or -1 with root->refusal saying why not. */
int vnq_board_root_take(struct vnq_board_root* root, const char* given, const char* default_root,
                        enum vnq_board_root_use use, const char* naming);

/* Writes the mark of a board root at the top of root->path, a folder taken for laying out, unless
 * a mark is there already; a link in its place is replaced, never followed. Returns 0, or -1 with
 * errno set (EINVAL for a root not taken for laying out). */
int vnq_board_root_mark(const struct vnq_board_root* root);

#ifdef __cplusplus
}
#endif

#endif
