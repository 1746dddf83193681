/*
 * Writes the supervisor's prefixed lines to standard output or standard error, retrying partial
 * and interrupted writes. The first failed write to standard output is kept in closed, and every
 * later out() then refuses without writing.
 */
#include "saying.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace vnq::supervise {

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin on it.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Saying::out(const std::string& text)
{
    if (!closed.empty())
        return false;
    if (writeAll(STDOUT_FILENO, says + ": " + text + "\n"))
        return true;
    closed = std::strerror(errno);
    return false;
}

void Saying::say(const std::string& text) const
{
    writeAll(STDERR_FILENO, says + ": " + text + "\n");
}

}  // namespace vnq::supervise
