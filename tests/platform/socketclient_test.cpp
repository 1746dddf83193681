// The one exchange of the developer's programs with a local control socket, vnq_socketclient.h:
// bounded as a whole, so that a server that is stopped or wedged is given up on, and each client
// program (the simulated reader's send, the display stand-in's press, sendcard) goes through it.
#include "vnq_socketclient.h"

#include "programrun.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <sys/socket.h>

namespace socketclient_test {

// A server that takes one connection, reads the line sent and answers with its text, then
// closes. Where no client came, it stops waiting for one as it goes.
class AnsweringServer {
public:
    AnsweringServer(const QByteArray& path, std::string answer)
        : listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = socketAddressOf(path);
        listening = listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                 && ::listen(listener, 1) == 0;
        if (listening)
            serving = std::thread([this, answer] { serve(answer); });
    }
    ~AnsweringServer()
    {
        // A client that failed before it connected leaves the server waiting in accept4(), which
        // the listener's shutdown ends.
        if (listener >= 0)
            ::shutdown(listener, SHUT_RDWR);
        if (serving.joinable())
            serving.join();
        if (listener >= 0)
            ::close(listener);
    }
    AnsweringServer(const AnsweringServer&) = delete;
    AnsweringServer& operator=(const AnsweringServer&) = delete;

    bool isListening() const { return listening; }
    // What the client sent, once the exchange is over.
    const std::string& taken() const { return received; }

private:
    void serve(const std::string& answer)
    {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        char buffer[256];
        ssize_t n;
        while (received.find('\n') == std::string::npos && (n = ::read(connection, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(n));
        if (!answer.empty())
            (void)!::write(connection, answer.data(), answer.size());
        ::close(connection);
    }

    int listener;
    bool listening = false;
    std::string received;
    std::thread serving;
};

// One exchange with each kind of server: its answer up to the first line break, or why not.
// A wait that ends the exchange is given only where no server answers; elsewhere it is a guard.
TEST(CSocketClient, ExchangesOneLineOrGivesUpOnAServerThatDoesNotAnswer)
{
    enum class Server { Answers, AnswersWithoutALineBreak, None, Stale, TakesAndNeverAnswers, QueueFull };
    const struct {
        const char* what;
        Server server;
        int waitMs;
        int result;
        int error;  // where it failed
        std::string answer;
    } cases[] = {
        {"a server that answers a line and more", Server::Answers, 60000, 0, 0, "ok 2\n"},
        {"a server that answers and ends without a line break", Server::AnswersWithoutALineBreak, 60000, 0, 0, "ok"},
        {"nothing at the path", Server::None, 60000, -1, ENOENT, ""},
        {"a socket file no server holds", Server::Stale, 60000, -1, ECONNREFUSED, ""},
        {"a server that takes the connection and never answers", Server::TakesAndNeverAnswers, 300, -1, ETIMEDOUT, ""},
        {"a server whose queue of connections is full", Server::QueueFull, 300, -1, ETIMEDOUT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("control.ctl")));
        std::unique_ptr<AnsweringServer> answering;
        std::unique_ptr<RawSocketServer> silent;
        switch (c.server) {
        case Server::Answers:
        case Server::AnswersWithoutALineBreak:
            answering = std::make_unique<AnsweringServer>(path, c.server == Server::Answers ? "ok 2\nmore\n" : "ok");
            ASSERT_TRUE(answering->isListening());
            break;
        case Server::None:
            break;
        case Server::Stale:
            ASSERT_TRUE(makeStaleSocketFile(path));
            break;
        case Server::TakesAndNeverAnswers:
        case Server::QueueFull:
            silent = std::make_unique<RawSocketServer>(path, c.server == Server::QueueFull);
            ASSERT_TRUE(silent->isListening());
            break;
        }
        char answer[64] = "left over";
        errno = 0;
        const int result = vnq_socket_exchange(path.constData(), "reads\n", 6, answer, sizeof answer, c.waitMs);
        const int error = errno;
        EXPECT_EQ(result, c.result);
        if (result != 0) {
            EXPECT_EQ(error, c.error) << std::strerror(error);
        }
        EXPECT_EQ(std::string(answer), c.answer);
        answering.reset();
    }
}

// The wait is the one given, or a shorter one VNQ_SOCKET_WAIT_MS names.
TEST(CSocketClient, TakesAShorterWaitFromTheEnvironment)
{
    const QByteArray before = qgetenv("VNQ_SOCKET_WAIT_MS");
    const struct {
        const char* set;  // nullptr: unset
        int waitMs;
    } cases[] = {{nullptr, 10000}, {"", 10000}, {"300", 300}, {"20000", 10000}, {"0", 10000}, {"-5", 10000}, {"3s", 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set ? c.set : "(unset)");
        if (c.set)
            setenv("VNQ_SOCKET_WAIT_MS", c.set, 1);
        else
            unsetenv("VNQ_SOCKET_WAIT_MS");
        EXPECT_EQ(vnq_socket_wait_ms(10000), c.waitMs);
    }
    if (before.isNull())
        unsetenv("VNQ_SOCKET_WAIT_MS");
    else
        setenv("VNQ_SOCKET_WAIT_MS", before.constData(), 1);
}

// Each client program gives up on a server that does not answer (its wait shortened here), in
// one line that names the socket, rather than hold whoever started it: the simulated reader's
// send and the display stand-in's press on their control sockets, sendcard on the terminal's card
// socket. sendcard waits for no answer: a server that takes the connection takes its message.
TEST(SocketClients, EachGivesUpOnAServerThatDoesNotAnswer)
{
    const struct {
        const char* program;
        QStringList arguments;
        const char* socket;  // a board path
        const char* givenUp;  // after "<program>: gave up on <socket>: "
        int status;
        bool takenByAServerThatNeverAnswers;
    } clients[] = {
        {VNQ_SIM_READER_PROGRAM, {QStringLiteral("send"), QStringLiteral("none")}, "/tmp/vnq_sim_reader.ctl", "no answer in 0.3 s", 3, false},
        {VNQ_SIM_DISPLAY_PROGRAM, {QStringLiteral("press"), QStringLiteral("_BG_1")}, "/tmp/vistrel-stand-in.ctl", "no answer in 0.3 s", 1,
         false},
        {VNQ_SENDCARD_PROGRAM, {QStringLiteral("0123456789abcdef")}, "/tmp/iccard.uds", "not taken in 0.3 s", 1, true},
    };
    for (const auto& client : clients) {
        const QString name = QFile::decodeName(client.program).section(QLatin1Char('/'), -1);
        SCOPED_TRACE(name.toStdString());
        for (const bool queueFull : {false, true}) {
            SCOPED_TRACE(queueFull ? "a server whose queue of connections is full" : "a server that takes the connection and never answers");
            vnq::test::TempBoardRoot root;
            ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
            const QString socket = root.path(QLatin1String(client.socket));
            RawSocketServer server(QFile::encodeName(socket), queueFull);
            ASSERT_TRUE(server.isListening());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VNQ_SOCKET_WAIT_MS"), QStringLiteral("300"));
            // The bound is a guard: only a client that waits for good reaches it.
            const vnq::test::ProgramRun run =
                vnq::test::runProgram(vnq::test::builtFile(client.program), client.arguments, environment, 60000);
            ASSERT_TRUE(run.ended) << "it waited for good";
            if (!queueFull && client.takenByAServerThatNeverAnswers) {
                EXPECT_EQ(run.status, 0) << run.said.toStdString();
                EXPECT_EQ(run.said.toStdString(), "");
                continue;
            }
            EXPECT_EQ(run.status, client.status);
            EXPECT_EQ(run.said.toStdString(), QStringLiteral("%1: gave up on %2: %3\n").arg(name, socket, QLatin1String(client.givenUp)).toStdString());
        }
    }
}

}  // namespace socketclient_test
