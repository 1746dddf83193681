#include "heapinuse.h"
#include "httptestbase.h"
#include "mockjsonservice.h"
#include "mocksoapservice.h"
#include "treepaths.h"

#include <QDirIterator>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

namespace vnq::test {
namespace {

// What a raw client gets for one request text: the status line.
QByteArray statusFor(MockHttpServer& server, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(request);
    QByteArray answer;
    waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer.left(answer.indexOf("\r\n"));
}

TEST(MockHttpServerLimits, OversizedOrUnframedRequestsAreRefused)
{
    MockHttpServer server;
    server.setHandler("/", [](const MockRequest&) { return MockAnswer{200, "text/plain", "ok"}; });
    const struct {
        const char* name;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"plain GET", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        {"unknown path", "GET /nowhere HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"head too large", "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"body too large", "POST / HTTP/1.1\r\nContent-Length: 33554433\r\n\r\n", "HTTP/1.1 413 Payload Too Large"},
        {"no length", "POST / HTTP/1.1\r\n\r\n", "HTTP/1.1 411 Length Required"},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 411 Length Required"},
        {"not text", "\x16\x03\x01\x02\x00\x01", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusFor(server, c.request), c.status) << c.name;
}

// The mock cloud program serves a terminal for months: its server keeps no record of the
// requests, nor the services on it of their calls, and uploads leave its memory where the first
// left it. The tests' servers keep every request.
TEST(MockHttpServerRecords, AServerThatKeepsNoneHoldsNothingOfItsRequests)
{
    MockServerOptions options;
    options.keepsRecords = false;
    MockHttpServer server(options);
    MockSoapService soap(&server);
    MockJsonService json(&server);
    const QByteArray upload = "POST " + QByteArray(MockSoapService::servicePath) +
                              " HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 50000\r\n\r\n" +
                              QByteArray(50000, 'x');
    ASSERT_EQ(statusFor(server, upload), "HTTP/1.1 500 Internal Server Error");
    const size_t afterOne = heapInUse();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(statusFor(server, upload), "HTTP/1.1 500 Internal Server Error");
    const size_t after = heapInUse();
    EXPECT_LE(after, afterOne + 256 * 1024) << "40 uploads of 50 KB left " << after - afterOne << " bytes more held";
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(soap.calls().isEmpty() && json.operations().isEmpty());

    MockHttpServer kept;
    EXPECT_EQ(statusFor(kept, upload), "HTTP/1.1 404 Not Found");
    ASSERT_EQ(kept.requests().size(), 1);
    EXPECT_EQ(kept.requests().first().body.size(), 50000);
}

// The answer a raw client gets for one JSON request to an operation of the JSON service.
QJsonObject jsonAnswer(MockHttpServer& server, const QString& operation, const QJsonObject& body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("POST " + MockJsonService::pathOf(operation) +
                 " HTTP/1.1\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(json.size()) + "\r\n\r\n" + json);
    QByteArray answer;
    const auto answerBody = [&] { return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)); };
    waitUntil([&] {
        answer += socket.readAll();
        return answerBody().isObject() || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answerBody().object();
}

// The JSON service serves a terminal for months: a token, open or ended, is forgotten a while
// after it expired, and then answers as one never handed out. Until then an ended one answers
// that it has ended.
TEST(MockJsonTokens, AreForgottenAWhileAfterTheyExpired)
{
    MockHttpServer server;
    MockJsonService json(&server);
    json.setAcceptAnyClient(true);
    qint64 now = 1700000000;
    json.setNow([&] { return now; });
    const auto token = [&] {
        return jsonAnswer(server, QStringLiteral("getToken"), {{QStringLiteral("client_key"), QStringLiteral("K")}})
            .value(QStringLiteral("token"))
            .toString();
    };
    const auto resultOf = [&](const QString& operation, const QString& presented) {
        const QJsonObject body{{QStringLiteral("client_key"), QStringLiteral("K")}, {QStringLiteral("token"), presented}};
        return jsonAnswer(server, operation, body).value(QStringLiteral("result")).toInt(1);
    };
    const QString released = token();
    ASSERT_FALSE(released.isEmpty());
    EXPECT_EQ(resultOf(QStringLiteral("releaseToken"), released), 0);
    const QString leftOpen = token();
    EXPECT_EQ(resultOf(QStringLiteral("getVantroDataUpdateTime"), released), -1101) << "ended";

    now += MockJsonService::TokenLifetimeSeconds + MockJsonService::TokenMemorySeconds + 1;
    token();  // a token asked for forgets the stale ones
    for (const QString& stale : {released, leftOpen})
        EXPECT_EQ(resultOf(QStringLiteral("getVantroDataUpdateTime"), stale), -1002) << "never handed out";
    EXPECT_EQ(json.openTokens(), 1);
}

class MockHttpServerFaults : public HttpClientTest {};

TEST_F(MockHttpServerFaults, ScriptedAnswersReachTheClientAsScripted)
{
    const QByteArray body(3000, 'b');
    server().setHandler("/", [&](const MockRequest&) { return MockAnswer{200, "text/xml; charset=utf-8", body}; });
    mock->addFault("/", MockFault::drip(500, 5), 1);
    mock->addFault("/", MockFault::wrongContentType("text/html"), 2);
    mock->addFault("/", MockFault::truncate(), 3);

    ASSERT_EQ(run(HttpClient::Get, mock->url()), 0);
    EXPECT_EQ(finishes.back().body, body);
    ASSERT_EQ(run(HttpClient::Get, mock->url()), 0);
    EXPECT_EQ(finishes.back().body, body);
    EXPECT_EQ(mock->requests().size(), 2);
    EXPECT_NE(run(HttpClient::Get, mock->url()), 0);
    EXPECT_LT(finishes.back().body.size(), body.size());
}

// The mock peers acknowledge what they read at once, so that a client writing a request in two
// pieces never waits on a delayed acknowledgement: that holds while every read of theirs goes
// through the one function that asks for it.
TEST(MockPeers, ReadOnlyThroughTheAcknowledgingRead)
{
    const QString root = QString::fromStdString(inSourceTree("sim/cloud"));
    const QRegularExpression read(QStringLiteral("\\b(readAll|read|readLine|peek|readData)\\s*\\("));
    const QString owner = QStringLiteral("mockhttphead.cpp");
    QStringList around;
    int owned = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
    while (it.hasNext()) {
        QFile source(it.next());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
        const QString text = QString::fromUtf8(source.readAll());
        for (auto m = read.globalMatch(text); m.hasNext();) {
            const QString call = m.next().captured(0);
            if (it.fileName() == owner)
                ++owned;
            else
                around << it.fileName() + QStringLiteral(": ") + call;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(owned, 1) << "the acknowledging read in " << owner.toStdString() << " was not found";
}

}  // namespace
}  // namespace vnq::test
