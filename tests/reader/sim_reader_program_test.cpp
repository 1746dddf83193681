// The simulated reader's control commands, and its program driving a reader stack the way
// the simulated board uses it.
#include "control_command.h"
#include "ktr610_uart.h"
#include "ownprocess.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vnq::sim::CardField;
using vnq::sim::ControlCommand;
using vnq::sim::Fault;
using vnq::sim::parseControlCommand;

struct ParseCase {
    const char* line;
    bool ok;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class ControlLines : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ControlLines, AreAcceptedOrRefused)
{
    std::string error;
    const auto command = parseControlCommand(GetParam().line, &error);
    EXPECT_EQ(command.has_value(), GetParam().ok) << GetParam().line;
    EXPECT_EQ(error.empty(), GetParam().ok) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControlLines,
    ::testing::Values(ParseCase{ "felica 0123456789abcdef", true }, ParseCase{ "felica 0123456789ABCDEF 00F1000000014300", true },
                      ParseCase{ "felica 0123456789abcde", false }, ParseCase{ "felica 0123456789abcdeg", false },
                      ParseCase{ "felica", false }, ParseCase{ "typea 04a1b2c3", true },
                      ParseCase{ "typea 04112233445566", true }, ParseCase{ "typea 04010203040506070809", true },
                      ParseCase{ "typea 0401020304", false }, ParseCase{ "typea 04a1b2c3 0578807002", true },
                      ParseCase{ "none", true }, ParseCase{ "none now", false }, ParseCase{ "reads", true }, ParseCase{ "reads 2", false }, ParseCase{ "fault silence", true },
                      ParseCase{ "fault baddcs 3", true }, ParseCase{ "fault baddcs 0", false },
                      ParseCase{ "fault wobble", false }, ParseCase{ "quit", true }, ParseCase{ "", false },
                      ParseCase{ "reboot", false }));

TEST(ControlCommands, CarryTheirValues)
{
    std::string error;
    auto felica = parseControlCommand("felica 0102030405060708", &error);
    ASSERT_TRUE(felica);
    EXPECT_EQ(felica->field.kind, CardField::Kind::Felica);
    EXPECT_EQ(felica->field.idm[7], 0x08);
    EXPECT_EQ(felica->field.pmm, vnq::sim::kDefaultPmm);

    auto typeA = parseControlCommand("typea 04a1b2c3 0578", &error);
    ASSERT_TRUE(typeA);
    EXPECT_EQ(typeA->field.typeAId, (std::vector<uint8_t>{ 0x04, 0xA1, 0xB2, 0xC3 }));
    EXPECT_EQ(typeA->field.typeAExtra, (std::vector<uint8_t>{ 0x05, 0x78 }));

    auto fault = parseControlCommand("fault split 2", &error);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, ControlCommand::Kind::Fault);
    EXPECT_EQ(fault->fault, Fault::Split);
    EXPECT_EQ(fault->count, 2);
}

// ---- The program ----------------------------------------------------------------------------

struct ProgramRun {
    int status = -1;
    std::string output;
    std::string errors;  // where asked for
};

// Where a program runs: its working directory and VNQ_ROOT, each as the test's own where empty,
// and the wait of its socket client (VNQ_SOCKET_WAIT_MS) where not.
struct RunsIn {
    std::string workingDirectory;
    std::string root;
    std::string socketWaitMs;
};

// Starts the program with args, its standard output to *outFd and, where errFd is given, its
// standard error to *errFd; the child dies with the test process.
pid_t spawn(const std::vector<std::string>& args, int* outFd, const RunsIn& in = {}, int* errFd = nullptr)
{
    const std::string program = vnq::test::inBuildTree(VNQ_SIM_READER_PROGRAM);
    int out[2];
    int err[2] = { -1, -1 };
    if (pipe(out) != 0 || (errFd && pipe(err) != 0))
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (errFd) {
            dup2(err[1], STDERR_FILENO);
            close(err[0]);
            close(err[1]);
        }
        if (!in.socketWaitMs.empty())
            setenv("VNQ_SOCKET_WAIT_MS", in.socketWaitMs.c_str(), 1);
        if (!in.workingDirectory.empty() && chdir(in.workingDirectory.c_str()) != 0)
            _exit(126);
        if (!in.root.empty())
            setenv("VNQ_ROOT", in.root.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    *outFd = out[0];
    if (errFd) {
        close(err[1]);
        *errFd = err[0];
    }
    return pid;
}

std::string readLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Reads what comes on fd up to its end into *text; false where it has not ended within guardMs,
// which only a writer that waits for good reaches.
bool readToTheEnd(int fd, std::string* text, int guardMs)
{
    const QDeadlineTimer guard(guardMs);
    char buffer[256];
    for (;;) {
        pollfd readable{ fd, POLLIN, 0 };
        const int ready = poll(&readable, 1, static_cast<int>(guard.remainingTime()));
        if (ready == 0)
            return false;
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t n = ready < 0 ? -1 : read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return n == 0;
        text->append(buffer, static_cast<size_t>(n));
    }
}

ProgramRun send(const std::string& command, const RunsIn& in = {})
{
    std::vector<std::string> args = { "vnq_sim_reader", "send" };
    args.push_back(command);
    int out = -1;
    const pid_t pid = spawn(args, &out, in);
    ProgramRun run;
    run.output = readLine(out);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

uint32_t pollFelica(const std::string& port, std::vector<uint8_t>* answer)
{
    ktr610_t reader{};
    uint32_t status = ktr610_uart_open(&reader, port.c_str());
    if (status != KTR610_OK)
        return status;
    const uint8_t polling[] = { 0xD4, 0x4A, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00 };
    uint8_t buffer[128];
    uint32_t len = 0;
    // Answered by another process: a time-out no loaded machine's late answer reaches.
    status = ktr610_execute_command(&reader, polling, sizeof polling, sizeof buffer, buffer, &len, 5000);
    answer->assign(buffer, buffer + (status == KTR610_OK ? len : 0));
    ktr610_close(&reader);
    return status;
}

TEST(SimReaderProgram, ServesTheBoardRootAndTakesCommands)
{
    alarm(60);  // a hung exchange or server fails the test instead of stalling the suite
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    int out = -1;
    const pid_t server = spawn({ "vnq_sim_reader" }, &out);
    ASSERT_GT(server, 0);
    const std::string banner = readLine(out);  // printed once the line and socket are up
    EXPECT_NE(banner.find(root.path("/dev/ttyS0").toStdString()), std::string::npos) << banner;
    const std::string port = root.path("/dev/ttyS0").toStdString();

    std::vector<uint8_t> answer;
    ASSERT_EQ(pollFelica(port, &answer), KTR610_OK);
    EXPECT_EQ(answer, (std::vector<uint8_t>{ 0xD5, 0x4B, 0x00 }));

    const ProgramRun felica = send("felica 0102030405060708");
    EXPECT_EQ(felica.status, 0);
    EXPECT_EQ(felica.output, "ok");
    EXPECT_EQ(send("reads").output, "ok 0");
    ASSERT_EQ(pollFelica(port, &answer), KTR610_OK);
    ASSERT_EQ(answer.size(), 24u);
    EXPECT_EQ(answer[6], 0x01);
    EXPECT_EQ(answer[13], 0x08);
    // How often the card was found: what ./vq card waits on before it takes the card away.
    ASSERT_EQ(pollFelica(port, &answer), KTR610_OK);
    const ProgramRun reads = send("reads");
    EXPECT_EQ(reads.status, 0);
    EXPECT_EQ(reads.output, "ok 2");

    const ProgramRun bad = send("felica 01");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output.rfind("error ", 0), 0u) << bad.output;

    // A closed line is replaced by a fresh one at the same link.
    EXPECT_EQ(send("fault close 1").status, 0);
    EXPECT_EQ(pollFelica(port, &answer), KTR610_E_SYSCALL);
    ASSERT_EQ(pollFelica(port, &answer), KTR610_OK);
    EXPECT_EQ(answer.size(), 24u);

    EXPECT_EQ(send("quit").status, 0);
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(root.exists("/dev/ttyS0"));
    EXPECT_FALSE(root.exists("/tmp/vnq_sim_reader.ctl"));
    close(out);
    alarm(0);
}

// The board's reader answers a card in a real chip's time, as it answers an empty field: a host
// that polls without pause waits on it as on the board instead of spinning. Each FeliCa poll that
// finds the card takes 8.8 ms at 115200 bit/s: 53 bytes on the line and the poll's time slot.
TEST(SimReaderProgram, AnswersACardInARealChipsTime)
{
    alarm(60);
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    int out = -1;
    const pid_t server = spawn({ "vnq_sim_reader" }, &out);
    ASSERT_GT(server, 0);
    readLine(out);
    ASSERT_EQ(send("felica 0102030405060708").status, 0);
    ktr610_t reader{};
    ASSERT_EQ(ktr610_uart_open(&reader, root.path("/dev/ttyS0").toLocal8Bit().constData()), KTR610_OK);
    const uint8_t polling[] = { 0xD4, 0x4A, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00 };
    constexpr int kPolls = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPolls; i++) {
        uint8_t buffer[128];
        uint32_t len = 0;
        ASSERT_EQ(ktr610_execute_command(&reader, polling, sizeof polling, sizeof buffer, buffer, &len, 5000), KTR610_OK);
        ASSERT_EQ(len, 24u) << "the card";
    }
    const auto tookUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(tookUs, kPolls * 8800) << "microseconds for " << kPolls << " polls that found the card";
    ktr610_close(&reader);
    EXPECT_EQ(send("quit").status, 0);
    waitpid(server, nullptr, 0);
    close(out);
    alarm(0);
}

// Its control socket follows the system's rule for a socket file found in the way: a stale one
// is replaced, a live reader's is left to it.
TEST(SimReaderProgram, ReplacesOnlyAStaleControlSocket)
{
    alarm(60);
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    const QByteArray control = root.path("/tmp/vnq_sim_reader.ctl").toLocal8Bit();
    {
        RawSocketServer live(control, false);
        ASSERT_TRUE(live.isListening());
        struct stat before {};
        ASSERT_EQ(::lstat(control.constData(), &before), 0);
        int out = -1;
        const pid_t second = spawn({ "vnq_sim_reader" }, &out);
        close(out);
        int status = 0;
        ASSERT_EQ(waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        struct stat after {};
        ASSERT_EQ(::lstat(control.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(live.connectionWaiting());
    }
    int out = -1;
    const pid_t server = spawn({ "vnq_sim_reader" }, &out);
    EXPECT_NE(readLine(out).find("control"), std::string::npos);
    EXPECT_EQ(send("quit").status, 0);
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(out);
    alarm(0);
}

// On a board root given relative to its working directory, as ./vq takes one, where a reader
// ended by a signal left its control socket, the reader clears that socket file and serves; its
// own client reaches it on the same relative root.
TEST(SimReaderProgram, ServesARelativeRootOverWhatASignalledReaderLeft)
{
    alarm(60);
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    int out = -1;
    const pid_t earlier = spawn({ "vnq_sim_reader" }, &out);
    ASSERT_NE(readLine(out).find("control"), std::string::npos);
    close(out);
    ASSERT_TRUE(vnq::test::OwnProcess::child(earlier).signal(SIGKILL));
    int status = 0;
    ASSERT_EQ(waitpid(earlier, &status, 0), earlier);
    ASSERT_TRUE(root.exists("/tmp/vnq_sim_reader.ctl"));

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const RunsIn relative{ elsewhere.path().toStdString(), QDir(elsewhere.path()).relativeFilePath(root.root()).toStdString(), {} };
    ASSERT_EQ(relative.root.rfind("../", 0), 0u) << relative.root;
    const pid_t server = spawn({ "vnq_sim_reader" }, &out, relative);
    const std::string banner = readLine(out);
    EXPECT_NE(banner.find("control"), std::string::npos) << banner;
    const ProgramRun reads = send("reads", relative);
    EXPECT_EQ(reads.output, "ok 0");
    EXPECT_EQ(send("quit", relative).status, 0);
    ASSERT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(root.exists("/tmp/vnq_sim_reader.ctl"));
    close(out);
    alarm(0);
}

// `send` gives up on a reader that is stopped, after its wait (shortened here), in one line with
// status 3 (SocketClients.EachGivesUpOnAServerThatDoesNotAnswer has the servers that never answer).
// Once the reader runs on, it takes what was sent: the card is on the reader.
TEST(SimReaderProgram, SendGivesUpOnAReaderThatIsStopped)
{
    alarm(120);  // only a hung reader reaches it
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    const std::string control = root.path("/tmp/vnq_sim_reader.ctl").toStdString();
    int readerOut = -1;
    const pid_t readerPid = spawn({ "vnq_sim_reader" }, &readerOut);
    ASSERT_NE(readLine(readerOut).find("control"), std::string::npos);
    const vnq::test::OwnProcess reader = vnq::test::OwnProcess::child(readerPid);
    ASSERT_TRUE(reader.signal(SIGSTOP));

    int out = -1;
    int err = -1;
    const pid_t sending = spawn({ "vnq_sim_reader", "send", "felica 0102030405060708" }, &out, RunsIn{ {}, {}, "300" }, &err);
    ProgramRun run;
    const bool ended = readToTheEnd(err, &run.errors, 30000) && readToTheEnd(out, &run.output, 30000);
    close(out);
    close(err);
    // Where the send waits on for good, the reader runs on first, and the send is ended.
    ASSERT_TRUE(reader.signal(SIGCONT));
    if (!ended)
        vnq::test::OwnProcess::child(sending).signal(SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(sending, &status, 0), sending);
    EXPECT_TRUE(ended) << "the send waited on for good";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "vnq_sim_reader: gave up on " + control + ": no answer in 0.3 s\n");

    // Answered once the reader has taken the connections before it, in their order.
    EXPECT_EQ(send("reads").output, "ok 0");
    std::vector<uint8_t> answer;
    ASSERT_EQ(pollFelica(root.path("/dev/ttyS0").toStdString(), &answer), KTR610_OK);
    EXPECT_EQ(answer.size(), 24u) << "the card sent before the give-up is not on the reader";
    EXPECT_EQ(send("quit").status, 0);
    ASSERT_EQ(waitpid(readerPid, &status, 0), readerPid);
    close(readerOut);
    alarm(0);
}

// A second reader started on a running one's root finds its control socket live and leaves
// everything to the first: the link at /dev/ttyS0 still leads to the first reader's line, which
// still answers.
TEST(SimReaderProgram, ASecondReaderLeavesTheFirstsLinkAlone)
{
    alarm(60);
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir("/dev") && root.makeDir("/tmp"));
    int out = -1;
    const pid_t first = spawn({ "vnq_sim_reader" }, &out);
    ASSERT_GT(first, 0);
    ASSERT_NE(readLine(out).find("control"), std::string::npos);
    const std::string port = root.path("/dev/ttyS0").toStdString();
    const QString line = QFileInfo(QString::fromStdString(port)).symLinkTarget();
    ASSERT_FALSE(line.isEmpty());

    int secondOut = -1;
    const pid_t second = spawn({ "vnq_sim_reader" }, &secondOut);
    close(secondOut);
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(QFileInfo(QString::fromStdString(port)).symLinkTarget(), line) << "the link was re-pointed";
    std::vector<uint8_t> answer;
    EXPECT_EQ(pollFelica(port, &answer), KTR610_OK);

    EXPECT_EQ(send("quit").status, 0);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    close(out);
    alarm(0);
}

TEST(SimReaderProgram, RefusesToRunWithoutABoardRoot)
{
    unsetenv("VNQ_ROOT");
    int out = -1;
    const pid_t pid = spawn({ "vnq_sim_reader" }, &out);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
