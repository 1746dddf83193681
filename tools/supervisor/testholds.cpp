/*
 * Lets a test stop the supervisor at a named moment: it creates a marker file in the folder given
 * and sleeps in 20 ms steps until a go file appears or the folder disappears.
 */
#include "testholds.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::supervise {

void holdForTheTestAt(const char* moment)
{
    const char* hold = std::getenv("VNQ_TEST_HOLD_MOMENT");
    if (!hold)
        return;
    const std::string held = hold;
    const std::size_t colon = held.find(':');
    // The part before the first colon must equal the moment exactly; a prefix such as "sta" for
    // "start" does not match.
    if (colon == std::string::npos || held.compare(0, colon, moment) != 0 || colon != std::strlen(moment))
        return;
    const std::string folder = held.substr(colon + 1);
    const int reached = open((folder + "/reached").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (reached >= 0)
        close(reached);
    struct stat there {};
    while (stat((folder + "/go").c_str(), &there) != 0 && stat(folder.c_str(), &there) == 0) {
        timespec nap{0, 20 * 1000000};
        while (nanosleep(&nap, &nap) != 0 && errno == EINTR) {
        }
    }
}

}  // namespace vnq::supervise
