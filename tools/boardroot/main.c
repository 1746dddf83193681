/* vnq_boardroot: the board root rule (common/platform/vnq_boardroot.h) for the scripts of the
 * simulated board, vq and sim/make-board-root.sh, which take every board root through it and hold
 * no rule of their own.
 *
 *   vnq_boardroot look|write|lay <root> [<default root>]
 *        takes the folder for looking at it, writing in it or laying a board out in it
 *   vnq_boardroot mark <root> [<default root>]
 *        takes the folder for laying a board out in it, and marks it as a board root
 *
 * <default root> is the checkout's own root (build/board-root), taken whatever it holds as long
 * as no link leads there. It prints two lines: why the rule refuses the folder (empty when it
 * takes it), then the folder every link on its way leads to. Exit status: 0 taken (and marked);
 * 1 refused; 2 a word it does not take; 3 the mark not written, said on standard error. -h or
 * --help prints the usage. */
#include "vnq_boardfile.h"
#include "vnq_boardroot.h"
#include "vnq_usage.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const char usage_text[] = "vnq_boardroot look|write|lay|mark <root> [<default root>]";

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

int main(int argc, char** argv)
{
    static struct vnq_board_root root;
    enum vnq_board_root_use use;
    char reason[256];

    if (vnq_help_asked(argc, argv, usage_text))
        return 0;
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
