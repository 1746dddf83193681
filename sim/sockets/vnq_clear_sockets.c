/* vnq_clear_sockets <path>...: removes each path that is a socket file no socket holds any
 * more (a stale one, which a program that ended left), by the rule every local socket server of
 * the system follows before it listens (vnq_socketfile.h); anything else, and a socket file that
 * a socket holds, is left as it is. Status 0, or 2 without a path. */
#include "vnq_socketfile.h"
#include "vnq_usage.h"

int main(int argc, char** argv)
{
    static const char usage[] = "vnq_clear_sockets <path>...";
    int i;

    if (vnq_help_asked(argc, argv, usage))
        return 0;
    if (argc < 2)
        return vnq_usage_refused(usage);
    for (i = 1; i < argc; ++i)
        vnq_remove_stale_socket_file(argv[i]);
    return 0;
}
