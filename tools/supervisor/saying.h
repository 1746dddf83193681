#pragma once

#include <optional>
#include <string>

namespace vnq::supervise {

// Why the supervisor does not go on, in the one line it says, and the status it ends with.
struct Refusal {
    int status = 1;
    std::string line;
};

using Refused = std::optional<Refusal>;

// The supervisor's lines, each "<says>: <text>" ("vq run: the clock screen is up ..."): those that
// report on standard output, the others (refusals, what ended, what went wrong) on standard error.
// Standard output may close while the supervisor runs on (the reader of a pipe ends, as
// `./vq run | head -1`'s; a full disk): a line that cannot be written is noted, with why.
class Saying {
public:
    explicit Saying(std::string says)
        : says(std::move(says))
    {
    }

    const std::string& prefix() const { return says; }
    // A line on standard output; false once the output has closed (closedBecause() says why).
    bool out(const std::string& text);
    // A line on standard error; one that cannot be written goes to no one.
    void say(const std::string& text) const;
    // Why standard output could not take a line, empty while it could.
    const std::string& closedBecause() const { return closed; }

private:
    std::string says;
    std::string closed;
};

// Writes the whole text to the descriptor; false with errno set where it could not.
bool writeAll(int fd, const std::string& text);

}  // namespace vnq::supervise
