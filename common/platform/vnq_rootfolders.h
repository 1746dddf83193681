#ifndef VNQ_ROOTFOLDERS_H
#define VNQ_ROOTFOLDERS_H

#include "vnq_boardroot.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The folders the simulated board's programs and scripts write in under a board root they took
 * (vnq_board_root_take()): each, and each folder on its way, is a real folder of the root's own.
 * A link on the way would take what is written there out of the root, wherever it leads; a file
 * or anything else in the place of a folder leaves no folder to write in. */

/* What vnq_board_root_folders() does. */
enum vnq_root_folders_step {
    /* Looks at the folders that are there, making nothing: a folder not there is no fault, nor
     * what lies beyond it. */
    VNQ_ROOT_FOLDERS_LOOK,
    /* Looks at every folder first, as VNQ_ROOT_FOLDERS_LOOK does, then makes those not there,
     * parents first, each made and opened with no link followed. */
    VNQ_ROOT_FOLDERS_MAKE
};

/* Looks at, or makes, the count folders given, each a path under root->path ("var/mock-cloud"),
 * with every folder on its way. root is a root taken for writing in or laying out; the root
 * itself must be there to make a folder in it. Returns 0, or -1 with errno set and the path at
 * fault written into fault (fault_size bytes; may be NULL):
 *   ELOOP    a link stands there, on the way to a folder or at the folder itself;
 *   ENOTDIR  something other than a folder stands there (a file, a FIFO, a device);
 *   EINVAL   a root not taken for writing in or laying out (fault: its path, or empty), or a
 *            folder that is empty, absolute or has a "." or ".." part (fault: the folder as given);
 *   another errno of the system's, where a folder could not be looked at or made.
 * A refused folder makes nothing: every folder is looked at before the first is made. */
int vnq_board_root_folders(const struct vnq_board_root* root, const char* const* folders, size_t count,
                           enum vnq_root_folders_step step, char* fault, size_t fault_size);

#ifdef __cplusplus
}
#endif

#endif
