// The developer's programs (tools/ and sim/) talk to a local control socket as its client only
// through vnq_socket_exchange() (common/platform/vnq_socketclient.h), which gives up on a server
// that is stopped or wedged: a connection of their own, by the system's connect() or a Qt local
// socket, would wait on such a server without bound. The board's own programs (the terminal, the
// display server, the card service) keep their clients, which wait in their event loops or as the
// board's do.
#include "sourcescan.h"
#include "scanrow.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <string>
#include <vector>

namespace socket_client_scan_test {

bool isDevelopersCSource(const QString& file)
{
    static const QRegularExpression source(QStringLiteral(R"(^(tools|sim)/.*\.(c|cc|cpp|h|hpp)$)"));
    return source.match(file).hasMatch();
}

// The lines of one source's text that connect to a local socket around the exchange: the system's
// connect() given a socket address, or a Qt local socket's connectToServer().
std::vector<int> connectionsAroundTheExchange(const QString& file, const QByteArray& text)
{
    static const QRegularExpression systemConnect(QStringLiteral(
        R"(\bconnect\s*\(\s*[^,()]+,\s*(\(\s*(const\s+)?struct\s+sockaddr\s*\*|reinterpret_cast\s*<\s*(const\s+)?(struct\s+)?sockaddr\s*\*))"));
    static const QRegularExpression qtConnect(QStringLiteral(R"(\bconnectToServer\s*\()"));
    std::vector<int> found;
    if (!isDevelopersCSource(file))
        return found;
    const QStringList code = sourcescan::codeOf(QString::fromUtf8(text)).split(QLatin1Char('\n'));
    for (int i = 0; i < code.size(); ++i) {
        if (code.at(i).contains(systemConnect) || code.at(i).contains(qtConnect))
            found.push_back(i + 1);
    }
    return found;
}

TEST(SocketClientScan, TheDevelopersProgramsConnectOnlyThroughTheExchange)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = sourcescan::programSources(root);
    // The scan reaches each client: the simulated reader's send, the stand-in's press, sendcard.
    for (const char* known : {"sim/reader/main.cpp", "sim/display/presscontrol.cpp", "tools/sendcard/sendcard.c"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const int line : connectionsAroundTheExchange(file, f.readAll()))
            found << QStringLiteral("%1:%2").arg(file).arg(line);
    }
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << "a connection to a local socket around vnq_socket_exchange():\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

using Source = ScanRow;

class SocketClientScanRows : public ::testing::TestWithParam<Source> {};

// Each connection of its own as the clients made it, and its neighbours that are none.
TEST_P(SocketClientScanRows, FindsEachConnectionAroundTheExchange)
{
    const Source& s = GetParam();
    EXPECT_EQ(connectionsAroundTheExchange(QLatin1String(s.file), s.text), s.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, SocketClientScanRows,
    ::testing::Values(
        Source{"TheReadersSend", "sim/reader/main.cpp",
               "    if (fd < 0 || !socketAddress(control, &addr) ||\n        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {\n",
               {2}},
        Source{"TheStandInsPress", "sim/display/presscontrol.cpp", "    QLocalSocket socket;\n    socket.connectToServer(socketPath());\n", {2}},
        Source{"Sendcard", "tools/sendcard/sendcard.c", "    if (connect(fd, (struct sockaddr*)&address, sizeof(address)) < 0) {\n", {1}},
        // Neighbours: a Qt signal connected, a server's bind, the exchange itself, a comment, the
        // terminal's own client.
        Source{"ASignal", "sim/display/presscontrol.cpp", "        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {\n", {}},
        Source{"AServersBind", "sim/reader/main.cpp",
               "    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 4) != 0) {\n", {}},
        Source{"TheExchange", "tools/sendcard/sendcard.c",
               "    if (vnq_socket_exchange(path, message, strlen(message), NULL, 0, SEND_WAIT_MS) == 0)\n", {}},
        Source{"AComment", "sim/reader/main.cpp", "// connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) waited for good\n", {}},
        Source{"TheTerminalsClient", "app/core/localsocketipcclient.cpp",
               "    m_socket->connectToServer(vnq::localSocketPath(m_serverName), QIODevice::ReadWrite);\n", {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace socket_client_scan_test
