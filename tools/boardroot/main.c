/* vnq_boardroot: the board root rule (common/platform/vnq_boardroot.h) and the root folders rule
 * (common/platform/vnq_rootfolders.h) for the scripts of the simulated board, vq and
 * sim/make-board-root.sh, which take every board root, and make every folder they write in
 * under it, through them and hold no rule of their own.
 *
 *   vnq_boardroot look|write|lay <root> [<default root>]
 *        takes the folder for looking at it, writing in it or laying a board out in it
 *   vnq_boardroot mark <root> [<default root>]
 *        takes the folder for laying a board out in it, and marks it as a board root
 *   vnq_boardroot folders write|lay <root> <default root> <folder>...
 *        takes the root so, and makes each folder (a path under it) and the folders on its way,
 *        every one a real folder of the root's own
 *   vnq_boardroot look-folders write|lay <root> <default root> <folder>...
 *        the same, making nothing: looks at the folders that are there
 *
 * <default root> is the checkout's own root (build/board-root), taken whatever it holds as long
 * as no link leads there; "" for none. Taking a root prints two lines: why the rule refuses the
 * folder (empty when it takes it), then the folder every link on its way leads to; the folder
 * commands print them only for a root refused. Exit status: 0 taken (and marked, the folders
 * made or looked at); 1 the root refused; 2 a word it does not take; 3 the mark or a folder not
 * made, said on standard error; 4 a folder refused: one line, the path at fault, a tab and what
 * stands there ("a link", "no folder"). -h or --help prints the usage. */
#include "vnq_boardfile.h"
#include "vnq_boardroot.h"
#include "vnq_rootfolders.h"
#include "vnq_usage.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const char usage_text[] = "vnq_boardroot look|write|lay|mark <root> [<default root>]\n"
                                 "       vnq_boardroot folders|look-folders write|lay <root> <default root> <folder>...";

/* A board root's use, by the word that names it; 0 for a word that names none. */
static int use_named(const char* word, enum vnq_board_root_use* use)
{
    static const struct {
        const char* word;
        enum vnq_board_root_use use;
    } uses[] = {{"look", VNQ_BOARD_ROOT_LOOK}, {"write", VNQ_BOARD_ROOT_WRITE}, {"lay", VNQ_BOARD_ROOT_LAY_OUT}, {"mark", VNQ_BOARD_ROOT_LAY_OUT}};
    size_t i;

    for (i = 0; i < sizeof uses / sizeof uses[0]; i++) {
        if (strcmp(word, uses[i].word) == 0) {
            *use = uses[i].use;
            return 1;
        }
    }
    return 0;
}

/* The folder commands: argv holds the use, the root, the default root and the folders. */
static int folders(enum vnq_root_folders_step step, int argc, char** argv)
{
    static struct vnq_board_root root;
    static char fault[VNQ_BOARD_ROOT_PATH_MAX + 256];
    enum vnq_board_root_use use;
    int error;

    if (argc < 4 || !use_named(argv[0], &use) || use == VNQ_BOARD_ROOT_LOOK || strcmp(argv[0], "mark") == 0)
        return vnq_usage_refused(usage_text);
    if (vnq_board_root_take(&root, argv[1], argv[2][0] != '\0' ? argv[2] : NULL, use, "VNQ_ROOT=<dir>") != 0) {
        printf("%s\n%s\n", root.refusal, root.path);
        return 1;
    }
    if (vnq_board_root_folders(&root, (const char* const*)argv + 3, (size_t)(argc - 3), step, fault, sizeof fault) == 0)
        return 0;
    error = errno;
    if (error == ELOOP || error == ENOTDIR) {
        printf("%s\t%s\n", fault, error == ELOOP ? "a link" : "no folder");
        return 4;
    }
    fprintf(stderr, "vnq_boardroot: folder %s not made: %s\n", fault, error == EINVAL ? "no folder under the board root" : strerror(error));
    return 3;
}

int main(int argc, char** argv)
{
    static struct vnq_board_root root;
    enum vnq_board_root_use use;
    char reason[256];

    if (vnq_help_asked(argc, argv, usage_text))
        return 0;
    if (argc >= 2 && strcmp(argv[1], "folders") == 0)
        return folders(VNQ_ROOT_FOLDERS_MAKE, argc - 2, argv + 2);
    if (argc >= 2 && strcmp(argv[1], "look-folders") == 0)
        return folders(VNQ_ROOT_FOLDERS_LOOK, argc - 2, argv + 2);
    if (argc < 3 || argc > 4 || !use_named(argv[1], &use))
        return vnq_usage_refused(usage_text);
    if (vnq_board_root_take(&root, argv[2], argc == 4 ? argv[3] : NULL, use, "VNQ_ROOT=<dir>") == 0 && strcmp(argv[1], "mark") == 0
        && vnq_board_root_mark(&root) != 0) {
        const int error = errno;
        fprintf(stderr, "vnq_boardroot: the mark of board root %s not written: %s\n", root.path,
                vnq_write_failure_reason(root.path, error, reason, sizeof reason));
        return 3;
    }
    printf("%s\n%s\n", root.refusal, root.path);
    return root.refusal[0] == '\0' ? 0 : 1;
}
