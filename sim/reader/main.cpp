// vnq_sim_reader: the reader chip of the simulated board.
//
//   vnq_sim_reader [-l link] [-c control] [-d ms]  serve: make a line, link it, take commands
//   vnq_sim_reader [-c control] send <command>     send one command to a running reader, and
//                                                  print its answer: status 0 for "ok", 1 for
//                                                  another answer or none reached, 3 when it
//                                                  gave up on a reader that did not answer in
//                                                  10 s (one that is stopped or wedged)
//   vnq_sim_reader -h | --help                     print the usage
//
// The line is linked at <board root>/dev/ttyS0 and the control socket is
// <board root>/tmp/vnq_sim_reader.ctl unless named; the commands are those of
// control_command.h, one a line, each answered "ok" or "error <reason>". The chip answers in a
// real chip's time (ChipTiming::ofTheBoard), so a host that polls without pause does not spin:
// its frames take their bytes' time at the line's speed, and a poll the time of its work on the
// field; a poll that finds no card takes the chip's poll of an empty field,
// ChipTiming::kEmptyFieldPoll, or -d ms.
//
// VNQ_SIM_READER_HOLD=<answers>:<ms> holds the reader's first answers back, each by that many
// milliseconds (at most a minute), as a busy machine holds up the reader's process: for the
// tests of the hosts that must come up all the same.

#include "control_command.h"
#include "simulated_reader.h"
#include "vnq_boardroot.h"
#include "vnq_socketclient.h"
#include "vnq_socketfile.h"
#include "vnq_usage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace vnq::sim;

namespace {

int g_signalPipe[2] = { -1, -1 };

void onQuitSignal(int)
{
    const char byte = 0;
    (void)!write(g_signalPipe[1], &byte, 1);
}

bool socketAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Points link at target, replacing an earlier link but never another kind of file.
bool pointLink(const std::string& link, const std::string& target)
{
    struct stat st;
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "vnq_sim_reader: %s exists and is no link\n", link.c_str());
        return false;
    }
    // A name of this process's own, so that two readers never share the new link.
    const std::string temp = link + ".new." + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        unlink(temp.c_str());
        std::fprintf(stderr, "vnq_sim_reader: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Where link points, or "" when it is no link.
std::string linkTarget(const std::string& link)
{
    char target[4096];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string boardPath(const char* path)
{
    char out[4096];
    return vnq_board_path(out, sizeof out, path) ? out : "";
}

// The board's local socket at path under the board root as the rule resolves it.
std::string boardSocketPath(const char* path)
{
    char out[4096];
    return vnq_board_socket_path(out, sizeof out, path) ? out : "";
}

std::string reply(SimulatedReader& reader, const std::string& line, bool* quit)
{
    std::string error;
    const auto command = parseControlCommand(line, &error);
    if (!command)
        return "error " + error;
    if (command->kind == ControlCommand::Kind::Reads)
        return "ok " + std::to_string(reader.cardReads());
    if (command->kind == ControlCommand::Kind::Quit)
        *quit = true;
    else
        reader.apply(*command);
    return "ok";
}

// How long a command waits for the reader's answer, its connection included: a busy machine may
// hold the reader up for seconds, and one that is stopped or wedged answers none.
constexpr int kSendWaitMs = 10000;
// The exit status of a command that gave up on the reader.
constexpr int kGaveUp = 3;

int send(const std::string& control, const std::string& line)
{
    const std::string text = line + "\n";
    char answer[1024];
    if (vnq_socket_exchange(control.c_str(), text.data(), text.size(), answer, sizeof answer, kSendWaitMs) != 0) {
        if (errno == ETIMEDOUT) {
            std::fprintf(stderr, "vnq_sim_reader: gave up on %s: no answer in %g s\n", control.c_str(),
                         vnq_socket_wait_ms(kSendWaitMs) / 1000.0);
            return kGaveUp;
        }
        std::fprintf(stderr, "vnq_sim_reader: cannot reach %s: %s\n", control.c_str(), std::strerror(errno));
        return 1;
    }
    std::fputs(answer, stdout);
    return std::strncmp(answer, "ok", 2) == 0 ? 0 : 1;
}

struct Client {
    int fd;
    std::string pending;
};

// The longest hold of an answer VNQ_SIM_READER_HOLD may ask for.
constexpr long kLongestHoldMs = 60000;

struct Hold {
    int answers = 0;
    Micros delay{ 0 };
};

// VNQ_SIM_READER_HOLD's <answers>:<ms>, or nullopt where it is set to anything else.
std::optional<Hold> holdAsked()
{
    const char* text = std::getenv("VNQ_SIM_READER_HOLD");
    Hold hold;
    if (text == nullptr || *text == '\0')
        return hold;
    char* end = nullptr;
    errno = 0;
    const long answers = std::strtol(text, &end, 10);
    if (end == text || *end != ':' || errno != 0 || answers < 0 || answers > INT_MAX)
        return std::nullopt;
    const char* ms = end + 1;
    const long delay = std::strtol(ms, &end, 10);
    if (end == ms || *end != '\0' || errno != 0 || delay < 0 || delay > kLongestHoldMs)
        return std::nullopt;
    hold.answers = static_cast<int>(answers);
    hold.delay = std::chrono::milliseconds(delay);
    return hold;
}

int serve(const std::string& link, const std::string& control, Micros emptyFieldPoll, const Hold& hold)
{
    SimulatedReader reader;
    reader.setTiming(ChipTiming::ofTheBoard(emptyFieldPoll));
    reader.holdAnswers(hold.answers, hold.delay);
    if (!reader.start()) {
        std::fprintf(stderr, "vnq_sim_reader: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The control socket first: a reader that finds another one serving this root leaves
    // the other's link alone.
    sockaddr_un addr;
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || !socketAddress(control, &addr)) {
        std::fprintf(stderr, "vnq_sim_reader: bad control socket %s\n", control.c_str());
        return 1;
    }
    const char* obstacle = vnq_socket_file_obstacle(vnq_remove_stale_socket_file(control.c_str()));
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 4) != 0) {
        std::fprintf(stderr, "vnq_sim_reader: cannot listen on %s: %s\n", control.c_str(),
                     obstacle ? obstacle : std::strerror(errno));
        return 1;
    }
    if (!pointLink(link, reader.devicePath())) {
        close(listener);
        unlink(control.c_str());
        return 1;
    }
    reader.setReopenHandler([link](const std::string& path) { pointLink(link, path); });

    if (pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return 1;
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("vnq_sim_reader: reader on %s, linked at %s, control %s\n", reader.devicePath().c_str(),
                link.c_str(), control.c_str());
    std::fflush(stdout);

    std::vector<Client> clients;
    bool quit = false;
    while (!quit) {
        std::vector<pollfd> fds = { { g_signalPipe[0], POLLIN, 0 }, { listener, POLLIN, 0 } };
        for (const Client& c : clients)
            fds.push_back({ c.fd, POLLIN, 0 });
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back({ fd, {} });
        }
        for (size_t i = 2; i < fds.size(); i++) {
            if (!fds[i].revents)
                continue;
            Client& c = clients[i - 2];
            char buffer[512];
            const ssize_t n = read(c.fd, buffer, sizeof buffer);
            if (n <= 0 || c.pending.size() > 4096) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
            c.pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = c.pending.find('\n')) != std::string::npos) {
                const std::string answer = reply(reader, c.pending.substr(0, end), &quit) + "\n";
                c.pending.erase(0, end + 1);
                (void)!write(c.fd, answer.data(), answer.size());
            }
        }
        clients.erase(std::remove_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd < 0; }),
                      clients.end());
    }
    for (const Client& c : clients)
        close(c.fd);
    // The link goes while this reader still holds the root's control socket: a reader started
    // on the root takes the control socket, and only then links its own line, once this one has
    // let it go, so the link removed here is never a newer reader's, whichever ends when.
    if (linkTarget(link) == reader.devicePath())
        unlink(link.c_str());
    close(listener);
    unlink(control.c_str());
    reader.stop();
    return 0;
}

const char usageText[] = "vnq_sim_reader [-l link] [-c control] [-d ms]\n       vnq_sim_reader [-c control] send <command>";

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    std::string link, control;
    Micros emptyFieldPoll = ChipTiming::kEmptyFieldPoll;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "-l") == 0)
            link = argv[i + 1];
        else if (std::strcmp(argv[i], "-c") == 0)
            control = argv[i + 1];
        else if (std::strcmp(argv[i], "-d") == 0)
            emptyFieldPoll = Micros(std::clamp(std::atoi(argv[i + 1]), 0, 1000) * 1000);
        else
            break;
    }
    const bool sending = i < argc && std::strcmp(argv[i], "send") == 0;
    if (!sending && i < argc)
        return vnq_usage_refused(usageText);
    // Without a board root the defaults would be the machine's own /dev and /tmp.
    if ((link.empty() && !sending) || control.empty()) {
        if (!std::getenv("VNQ_ROOT")) {
            std::fprintf(stderr, "vnq_sim_reader: VNQ_ROOT is not set; name the link and control socket\n");
            return 2;
        }
        if (link.empty())
            link = boardPath("/dev/ttyS0");
        if (control.empty())
            control = boardSocketPath("/tmp/vnq_sim_reader.ctl");
    }
    if (sending) {
        std::string line;
        for (int j = i + 1; j < argc; j++)
            line += (line.empty() ? "" : " ") + std::string(argv[j]);
        return send(control, line);
    }
    const std::optional<Hold> hold = holdAsked();
    if (!hold) {
        std::fprintf(stderr, "vnq_sim_reader: VNQ_SIM_READER_HOLD='%s' is no <answers>:<ms> of at most %ld ms\n",
                     std::getenv("VNQ_SIM_READER_HOLD"), kLongestHoldMs);
        return 2;
    }
    return serve(link, control, emptyFieldPoll, *hold);
}
