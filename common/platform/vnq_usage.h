#ifndef VNQ_USAGE_H
#define VNQ_USAGE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The command line of a developer's program of the build (the tools, the simulated board's
 * programs, the build's drawing tools): its usage is one text, which the program gives both
 * ways below. The usage is its lines without the "usage: " in front, which is added here. */

/* Whether the first argument asks for help (-h or --help): then the usage is on standard output,
 * and the program ends with status 0 having done nothing else. Call it first thing in main. */
int vnq_help_asked(int argc, char* const argv[], const char* usage);

/* The usage on standard error, after a command line the program refuses; returns 2, the status
 * of such a refusal. */
int vnq_usage_refused(const char* usage);

#ifdef __cplusplus
}
#endif

#endif
