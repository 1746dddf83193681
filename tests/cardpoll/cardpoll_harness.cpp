/*
 * Runs the card service under test against a temporary board. EventServer keeps what each
 * connection to the Unix socket writes, ChildProcess starts a program with the stub commands first
 * on PATH and its output in a file, and CardpollBoard wires both to the simulated reader. SetUp
 * copies the board scripts, links the reader's device at /dev/ttyS0 and installs an answer hook
 * that counts polls and hands each command to a test's own hook. Tests then start the server and
 * the service in either order and wait on poll counts, events or output; TearDown kills the child
 * before it stops the server and the reader.
 */
#include "cardpoll_harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cardpolltest {

// ---- EventServer ------------------------------------------------------------------------------

bool EventServer::start(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path leaves no room for the terminating NUL that the memcpy below
    // copies, so it is refused; the pipe is what stop() writes to so that run() leaves its poll.
    if (path.size() >= sizeof addr.sun_path || pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket file left by an earlier run would make bind fail, so it is removed first.
    unlink(path.c_str());
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listener, 8) != 0)
        return false;
    m_path = path;
    m_thread = std::thread(&EventServer::run, this);
    return true;
}

void EventServer::stop()
{
    // Only a started server has a thread; the byte wakes run() out of its poll, and the join comes
    // before the descriptors are closed so the thread never polls a closed or reused number.
    if (m_thread.joinable()) {
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    // Each descriptor is set to -1 once closed, so a second stop() from the destructor closes
    // nothing twice.
    for (int* fd : { &m_listener, &m_wake[0], &m_wake[1] }) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (!m_path.empty())
        unlink(m_path.c_str());
    m_path.clear();
}

std::vector<std::string> EventServer::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy is taken under the lock because run() appends from its own thread.
    return m_messages;
}

void EventServer::run()
{
    for (;;) {
        pollfd fds[2] = { { m_wake[0], POLLIN, 0 }, { m_listener, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked first, so a connection still waiting at stop() is never
        // accepted.
        if (fds[0].revents)
            return;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The sender writes one message and hangs up; a second is bounded by the poll.
        std::string message;
        char buffer[512];
        for (;;) {
            pollfd in = { fd, POLLIN, 0 };
            // Two seconds without data end the message, so a sender that never hangs up still has
            // what it wrote recorded.
            if (poll(&in, 1, 2000) <= 0)
                break;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            message.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each connection gives one entry, even one that wrote nothing, so waitForEvents counts
        // connections.
        m_messages.push_back(message);
    }
}

// ---- ChildProcess -----------------------------------------------------------------------------

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, const std::string& outputFile,
                         const std::string& workDir)
{
    // Everything the child needs is prepared here: after fork() in a threaded process it may
    // only call async-signal-safe functions.
    std::vector<std::string> env;
    // The stub commands in sim/bin go first on PATH, ahead of the commands of the same names; with
    // no PATH in the environment none is added.
    const std::string simBin = vnq::test::inSourceTree("sim/bin");
    for (char** e = environ; *e; e++) {
        if (std::strncmp(*e, "PATH=", 5) == 0)
            env.push_back("PATH=" + simBin + ":" + (*e + 5));
        else
            env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv = { program };
    argv.insert(argv.end(), args.begin(), args.end());
    // argp and envp point into the strings of argv and env, which stay alive until this function
    // returns, after the child has already exec'd.
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The file is opened before fork so the child only has to dup2 it; the copies dup2 makes do
    // not carry O_CLOEXEC, so stdout and stderr survive the exec.
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    // The child compares its parent against this pid: if the test died between fork and prctl, the
    // death signal would never come, so the child ends at once.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        // execve does not search PATH, so program must be a path to the file.
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    close(out);
    if (m_pid < 0)
        return false;
    m_program = program;
    // Taken before the child is waited for: its number stays its own until then.
    SCOPED_TRACE("starting " + program);
    m_process = vnq::test::OwnProcess::child(m_pid);
    return m_process.isValid();
}

bool ChildProcess::waitExit(int timeoutMs, int* exitStatus)
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // waitpid with WNOHANG is polled every 2 ms; status is filled in only once the child is
    // reaped.
    const bool ended = waitUntil(
        [&] {
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            return r == m_pid;
        },
        timeoutMs);
    if (!ended)
        return false;
    // Once reaped, its pid may belong to another process, so m_pid is cleared and kill() and
    // running() no longer touch it.
    m_pid = -1;
    m_process = {};
    if (exitStatus)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool ChildProcess::running()
{
    if (m_pid <= 0)
        return false;
    // Zero means still running; a reaped child or a waitpid error both count as ended.
    if (waitpid(m_pid, nullptr, WNOHANG) == 0)
        return true;
    // Reaped (or gone): its number is free for any new process, which no later signal may reach.
    m_pid = -1;
    m_process = {};
    return false;
}

bool ChildProcess::signal(int signalNumber)
{
    return m_process.signal(signalNumber);
}

void ChildProcess::kill()
{
    if (m_pid <= 0)
        return;
    // Waited for only once the signal went out: unsignalled, it could run on and the wait
    // would never end.
    if (m_process.signal(SIGKILL))
        waitpid(m_pid, nullptr, 0);
    else if (waitpid(m_pid, nullptr, WNOHANG) != m_pid)
        ADD_FAILURE() << "process " << m_pid << " (" << m_program
                      << ") cannot be signalled, not taken as the test's own; it ends with the test program";
    m_pid = -1;
    m_process = {};
}

// ---- helpers ----------------------------------------------------------------------------------

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // done() is called at least once, even with a time-out of zero, and then every 2 ms until the
    // deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        usleep(2000);
    }
    return true;
}

bool startTerminal(const vnq::test::TempBoardRoot& root, ChildProcess& terminal)
{
    const std::string app = root.path("/VnQo/app/App").toStdString();
    // The terminal runs with its app directory as working directory and no extra environment.
    return terminal.start(app + "/VantroQo", { "-Basic" }, {}, root.path("/vantroqo.out").toStdString(), app);
}

std::string readText(const std::string& file)
{
    // A file not yet written reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Matches are counted without overlap: countOf("aaaa", "aa") is 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

std::string eventMessage(const std::string& type, int len, const std::string& id)
{
    return "<iccard><ictype>61</ictype><fwver>0120</fwver><type>" + type + "</type><len>" + std::to_string(len) +
           "</len><id>" + id + "</id></iccard>";
}

// ---- CardpollBoard ----------------------------------------------------------------------------

void CardpollBoard::SetUp()
{
    // A hung wait fails the test instead of stalling the suite. A loaded machine takes several
    // times as long as an idle one over a test with the terminal, so this is no measure of it.
    alarm(240);
    ASSERT_TRUE(root.isValid());
    for (const char* dir : { "/dev", "/tmp", "/var/log" })
        ASSERT_TRUE(root.makeDir(dir));
    namespace fs = std::filesystem;
    const fs::path board = vnq::test::inSourceTree("sim/board");
    // With the shell file through which they write their log.
    for (const char* script :
         { "/VnQo/app/Service/iccard_socket_count.sh", "/VNQ/bin/vnq_force_power_off", "/VnQo/bin/_boardfile.sh" }) {
        const fs::path target = root.path(script).toStdString();
        fs::create_directories(target.parent_path());
        // script + 1 drops the leading slash, so the copy comes from the same relative path under
        // sim/board.
        fs::copy_file(board / (script + 1), target);
    }

    sim.setAnswerHook([this](const vnq::sim::Bytes& command, vnq::sim::CardField* field) {
        // Only commands starting D4 4A are counted as polls: byte 3 of 0x00 counts a Type A poll,
        // any other value a FeliCa poll.
        if (command.size() >= 4 && command[0] == 0xD4 && command[1] == 0x4A)
            (command[3] == 0x00 ? m_typeAPolls : m_felicaPolls)++;
        chipCommands.note(command);
        // The lock is needed because setHook swaps the hook from the test thread while the
        // reader's thread runs it.
        std::lock_guard<std::mutex> lock(m_hookMutex);
        return m_hook ? m_hook(command, field) : std::nullopt;
    });
    ASSERT_TRUE(sim.start());
    ASSERT_EQ(symlink(sim.devicePath().c_str(), root.path("/dev/ttyS0").toLocal8Bit().constData()), 0);
    m_outputFile = root.path("/cardpoll.out").toStdString();
}

void CardpollBoard::TearDown()
{
    // The service is killed first so it no longer writes to the server or the reader while they
    // stop; alarm(0) then cancels SetUp's 240 s alarm.
    cardpoll.kill();
    server.stop();
    sim.stop();
    alarm(0);
}

void CardpollBoard::startCardpoll(const std::vector<std::string>& args, bool gateOpen, const std::string& gateIntervalMs)
{
    // The empty file /var/log/iccard_start is what opens the start gate.
    if (gateOpen) {
        ASSERT_TRUE(root.writeFile("/var/log/iccard_start", ""));
    }
    std::vector<std::string> env = extraEnv;
    if (!gateIntervalMs.empty())
        env.push_back("VNQ_CARDPOLL_GATE_MS=" + gateIntervalMs);
    // The simulated reader answers on a thread of this process, which a loaded machine may
    // hold up past the service's usual 100 ms: the exchange time-out is a second unless the
    // test's own arguments set one, and each exchange of the start-up waits as long as ./vq run
    // has it wait, unless the test says otherwise.
    const std::string startWait = "VNQ_CARDPOLL_START_WAIT_MS=";
    // A start wait already in extraEnv is kept; otherwise kStartWaitMs is added.
    if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(startWait, 0) == 0; }))
        env.push_back(startWait + std::to_string(kStartWaitMs));
    // The default -t 1000 goes first, so a test's own -t comes after it and takes its place.
    std::vector<std::string> all = { "-t", "1000" };
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_TRUE(cardpoll.start(vnq::test::inBuildTree(CARDPOLL_PROGRAM), all, env, m_outputFile));
}

bool CardpollBoard::startServer()
{
    return server.start(serverPath());
}

bool CardpollBoard::waitForFelicaPolls(int count, int timeoutMs)
{
    // The target counts from the polls seen at the call, so earlier polls do not satisfy it.
    const int target = m_felicaPolls + count;
    return waitUntil([&] { return m_felicaPolls >= target; }, timeoutMs);
}

bool CardpollBoard::waitForTypeAPolls(int count, int timeoutMs)
{
    const int target = m_typeAPolls + count;
    return waitUntil([&] { return m_typeAPolls >= target; }, timeoutMs);
}

bool CardpollBoard::waitForEvents(size_t count, int timeoutMs)
{
    // Unlike the poll waits, this counts all messages so far, not new ones.
    return waitUntil([&] { return server.messages().size() >= count; }, timeoutMs);
}

void CardpollBoard::setHook(vnq::sim::ReaderSession::AnswerHook hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_hook = std::move(hook);
}

std::string CardpollBoard::commandLog() const
{
    return readText(root.path("/var/log/sim-commands.log").toStdString());
}

std::string CardpollBoard::serverPath() const
{
    return root.path("/tmp/iccard.uds").toStdString();
}

}  // namespace cardpolltest
