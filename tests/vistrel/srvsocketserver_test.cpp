/*
 * Tests LocalSocketIpcServer with real QLocalSocket clients inside a temporary board root, running
 * the Qt event loop through waitFor until the server-side effect appears. Incoming data shows up
 * as messageReceived signals counted by QSignalSpy. Replies go through socket_send to
 * currentConnection, which the tests follow as clients connect and disconnect. A subclass that
 * overrides writeChunk drives the write-failure limit, and MessageCapture checks what the server
 * logs.
 */
#include "srvsocketserver.h"

#include "messagecapture.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace vistrel;
using vnq::test::MessageCapture;
using vnq::test::TempBoardRoot;

namespace {

// The server is given this path directly, while clients connect through root.path(kSocket); SetUp
// creates /tmp in the root first.
const QString kSocket = QStringLiteral("/tmp/vistrel.uds");

// Runs the event loop until the condition holds (socket traffic needs the real loop).
bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    return vnq::test::waitUntil(condition, ms);
}

class SocketServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp"))); }

    // EXPECT is used instead of ASSERT because gtest's fatal assertions cannot be used in a
    // function that returns a value.
    std::unique_ptr<LocalSocketIpcServer> listen()
    {
        auto server = std::make_unique<LocalSocketIpcServer>(kSocket, nullptr);
        EXPECT_TRUE(server->isListening());
        return server;
    }

    // A connected client that the server has taken as its newest connection.
    std::unique_ptr<QLocalSocket> connectClient(LocalSocketIpcServer& server)
    {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(root.path(kSocket));
        EXPECT_TRUE(client->waitForConnected(10000));
        // A client's connect can complete before the server has handled it, so this waits for
        // currentConnection to change to a non-null socket, which makes the returned client the
        // server's newest.
        QLocalSocket* before = server.currentConnection();
        EXPECT_TRUE(waitFor([&] { return server.currentConnection() && server.currentConnection() != before; }));
        return client;
    }

    static QByteArray readReply(QLocalSocket& client)
    {
        // If the wait times out, readAll returns whatever has arrived, possibly nothing, and the
        // caller's comparison then fails.
        waitFor([&] { return client.bytesAvailable() > 0; });
        return client.readAll();
    }

    TempBoardRoot root;
};

// Every write of the send loop fails.
class FailingWrites : public LocalSocketIpcServer {
public:
    using LocalSocketIpcServer::LocalSocketIpcServer;
    int writes = 0;

protected:
    // Each call is counted so the test can check that the send loop tried exactly MaxWriteFailures
    // times before giving up.
    qint64 writeChunk(QLocalSocket*, const char*, qint64) override
    {
        ++writes;
        return -1;
    }
};

TEST_F(SocketServer, OneWriteIsOneMessageWithTheWholeTextUpToANul)
{
    auto server = listen();
    QSignalSpy received(server.get(), &LocalSocketIpcServer::messageReceived);
    auto client = connectClient(*server);
    // The text is not all ASCII; it must arrive as one signal carrying the UTF-8 decoded string.
    const QByteArray message = "<items><item><id>Back</id><text>戻る</text></item></items>";
    client->write(message);
    client->flush();
    ASSERT_TRUE(waitFor([&] { return received.count() > 0; }));
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QString::fromUtf8(message));

    // These 15 bytes have a NUL after "<items>"; the message ends at the NUL and the bytes after
    // it are dropped.
    client->write(QByteArray("<items>\0garbage", 15));
    client->flush();
    ASSERT_TRUE(waitFor([&] { return received.count() > 1; }));
    EXPECT_EQ(received.at(1).at(0).toString(), QStringLiteral("<items>"));
}

TEST_F(SocketServer, SilentClientIsCurrentAtOnceAndBlocksNothing)
{
    auto server = listen();
    // With no client connected, send returns -1.
    EXPECT_EQ(server->socket_send(QStringLiteral("<gui><status>ready</status></gui>")), -1);
    auto silent = connectClient(*server);
    // Replies reach it at once, before it has sent anything.
    const QString reply = QStringLiteral("<gui><status>ready</status></gui>");
    // A successful send returns the string's size, which for this ASCII reply is also its byte
    // count.
    EXPECT_EQ(server->socket_send(reply), reply.size());
    EXPECT_EQ(readReply(*silent), reply.toUtf8());
    // The spy is created only after the connect, so its count starts at zero and covers just this
    // write.
    QSignalSpy received(server.get(), &LocalSocketIpcServer::messageReceived);
    silent->write("<items></items>");
    ASSERT_TRUE(waitFor([&] { return received.count() == 1; }));
}

TEST_F(SocketServer, RepliesGoToTheNewestOpenClientAndAnOldClientsMessagesStillArrive)
{
    auto server = listen();
    QSignalSpy received(server.get(), &LocalSocketIpcServer::messageReceived);
    auto first = connectClient(*server);
    auto second = connectClient(*server);
    // Only the newest client receives replies; the first can still send, as the next lines check.
    EXPECT_GT(server->socket_send(QStringLiteral("to second")), 0);
    EXPECT_EQ(readReply(*second), QByteArray("to second"));

    first->write("from first");
    ASSERT_TRUE(waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("from first"));

    QLocalSocket* secondOnServer = server->currentConnection();
    second->disconnectFromServer();
    // When the newest client goes away, currentConnection falls back to the older open client
    // instead of becoming null.
    ASSERT_TRUE(waitFor([&] { return server->currentConnection() != secondOnServer; }));
    ASSERT_NE(server->currentConnection(), nullptr);
    EXPECT_GT(server->socket_send(QStringLiteral("to first")), 0);
    EXPECT_EQ(readReply(*first), QByteArray("to first"));

    first->disconnectFromServer();
    // Once every client is gone, currentConnection is null and send returns -1 again.
    ASSERT_TRUE(waitFor([&] { return server->currentConnection() == nullptr; }));
    EXPECT_EQ(server->socket_send(QStringLiteral("nobody")), -1);
}

TEST_F(SocketServer, WriteThatKeepsFailingGivesUpAndOversizeRepliesAreRefused)
{
    MessageCapture log;
    {
        FailingWrites server(kSocket, nullptr);
        auto client = connectClient(server);
        // Every chunk write fails, so the send gives up after MaxWriteFailures tries and logs each
        // failure; the first logged message carries the " <SRV ERR> " prefix.
        EXPECT_EQ(server.socket_send(QStringLiteral("<gui/>")), -1);
        EXPECT_EQ(server.writes, LocalSocketIpcServer::MaxWriteFailures);
        EXPECT_EQ(log.matching(QStringLiteral("write fail !!")).size(), LocalSocketIpcServer::MaxWriteFailures);
        EXPECT_TRUE(log.messages().first().startsWith(QStringLiteral(" <SRV ERR> ")));
    }

    auto real = listen();
    auto reader = connectClient(*real);
    log.clear();
    // Boundary check: one character over SendBufferSize is refused with -1 and exactly one log
    // line, while exactly SendBufferSize characters are sent in full.
    EXPECT_EQ(real->socket_send(QString(LocalSocketIpcServer::SendBufferSize + 1, QLatin1Char('x'))), -1);
    EXPECT_EQ(log.messages().size(), 1);
    const QString full(LocalSocketIpcServer::SendBufferSize, QLatin1Char('x'));
    EXPECT_EQ(real->socket_send(full), full.size());
}

TEST_F(SocketServer, StaleSocketFileIsReplacedAndALiveServerIsLeftAlone)
{
    // A socket file whose server has gone, as a killed run leaves it.
    ASSERT_TRUE(makeStaleSocketFile(root.path(kSocket).toUtf8()));
    // The file exists but nothing listens on it; listen() below still expects the new server to be
    // listening on that path.
    ASSERT_TRUE(root.exists(kSocket));
    {
        auto server = listen();
        auto client = connectClient(*server);
        EXPECT_GT(server->socket_send(QStringLiteral("ok")), 0);

        MessageCapture log;
        // A second server on the path of a live one must not take it over: it does not listen,
        // logs the start failure once, and the first server still accepts a new client.
        LocalSocketIpcServer second(kSocket, nullptr);
        EXPECT_FALSE(second.isListening());
        EXPECT_EQ(log.matching(QStringLiteral("Not able to start the Server")).size(), 1);
        // The first server still answers on its file.
        QLocalSocket another;
        another.connectToServer(root.path(kSocket));
        EXPECT_TRUE(another.waitForConnected(10000));
    }
}

}  // namespace
