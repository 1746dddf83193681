// vnq_sim_touch X Y [hold-ms]: holds a finger on the simulated screen at (X, Y) for hold-ms
// (100 by default): "X Y 200" into the touch feed "<board root>/dev/input/event0" every 10 ms,
// as a 100 Hz panel reports, then "X Y 0". -h or --help print the usage.
#include "vnq_boardfile.h"
#include "vnq_boardroot.h"
#include "vnq_usage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char usageText[] = "vnq_sim_touch X Y [hold-ms]";

bool writeLine(int fd, int x, int y, int pressure)
{
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%d %d %d\n", x, y, pressure);
    return ::write(fd, line, static_cast<size_t>(n)) == n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    if (argc < 3 || argc > 4)
        return vnq_usage_refused(usageText);
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int holdMs = argc == 4 ? std::atoi(argv[3]) : 100;
    char feed[PATH_MAX];
    if (!vnq_board_path(feed, sizeof feed, "/dev/input/event0")) {
        std::fprintf(stderr, "vnq_sim_touch: board root too long\n");
        return 1;
    }
    const int fd = ::open(feed, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO)
            std::fprintf(stderr, "vnq_sim_touch: no display server reads the touch feed %s\n", feed);
        else {
            const int error = errno;
            char reason[128];
            std::fprintf(stderr, "vnq_sim_touch: %s not written: %s\n", feed,
                         vnq_write_failure_reason(feed, error, reason, sizeof reason));
        }
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    do {
        if (!writeLine(fd, x, y, 200))
            break;
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    } while (next - start < std::chrono::milliseconds(holdMs));
    const bool released = writeLine(fd, x, y, 0);
    ::close(fd);
    return released ? 0 : 1;
}
