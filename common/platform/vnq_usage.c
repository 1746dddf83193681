/*
 * Prints the one usage text behind "usage: ", to standard output for -h or --help and to standard
 * error for a refused command line.
 */
#include "vnq_usage.h"

#include <stdio.h>
#include <string.h>

int vnq_help_asked(int argc, char* const argv[], const char* usage)
{
    if (argc < 2 || (strcmp(argv[1], "-h") != 0 && strcmp(argv[1], "--help") != 0))
        return 0;
    printf("usage: %s\n", usage);
    fflush(stdout);
    return 1;
}

int vnq_usage_refused(const char* usage)
{
    fprintf(stderr, "usage: %s\n", usage);
    return 2;
}
