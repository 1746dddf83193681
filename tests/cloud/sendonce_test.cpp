#include "cloudchain.h"
#include "httptestbase.h"
#include "meridchain.h"
#include "treepaths.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace vnq::test {
namespace {

// A request goes out once per exchange. When the connection ends before the answer, the service
// may have taken the request: the exchange fails and sending it again is left to the caller.
class HttpClientOnce : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        server();
        client->setInactivityInterval(heldIdleTimeOutMs);
    }

    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const MockRequest& r : mock->requests())
            n += r.path == path.toLatin1() ? 1 : 0;
        return n;
    }
};

TEST_F(HttpClientOnce, ARequestWhoseConnectionEndedUnansweredIsNotSentAgain)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/tmp/body.bin"), "file body"));
    const QString bodyFile = board.path(QStringLiteral("/tmp/body.bin"));
    const struct {
        const char* name;
        MockFault fault;
        int code;
        QByteArray body;
    } ends[] = {
        {"reset before the answer", MockFault::close(), QNetworkReply::RemoteHostClosedError, ""},
        {"closed in order before the answer", MockFault::hangUp(), QNetworkReply::RemoteHostClosedError, ""},
        // The network layer goes back over the body for a redirection too, though it follows none.
        {"redirection answered", MockFault::answer(307, "moved"), QNetworkReply::NoError, "moved"},
    };
    const struct {
        const char* name;
        int method;
    } methods[] = {
        {"POST", HttpClient::Post},
        {"PUT", HttpClient::Put},
        {"POST of a file", HttpClient::PostSendFile},
        {"POST into the temp file", HttpClient::PostToTempFile},
    };
    int unanswered = 0;
    for (const auto& e : ends) {
        for (const auto& m : methods) {
            SCOPED_TRACE(std::string(m.name) + ", " + e.name);
            const QString path = casePath("answer");
            // The first request only: one sent again would be answered.
            mock->addFault(path.toLatin1(), e.fault, 1);
            const QString body = (m.method & HttpClient::SendFileBit) ? bodyFile : QStringLiteral("<stamps/>");
            EXPECT_EQ(run(m.method, mock->url(path), {}, body), e.code) << "served:" << served(path);
            EXPECT_EQ(requestsTo(path), 1) << "served:" << served(path);
            if (m.method & HttpClient::TempFileBit) {
                EXPECT_EQ(tempFileExists(), e.code == 0);
            } else {
                EXPECT_EQ(finishes.back().body, e.body);
            }
            unanswered += e.code == 0 ? 0 : 1;
        }
    }
    EXPECT_EQ(log.matching(QStringLiteral("connection ended before the answer; not sent again")).size(), unanswered);
}

// A connection kept open after an answer may be closed by the peer just as the next request
// comes (its keep-alive ran out); the network layer would then send that request again. Every
// exchange therefore has a connection of its own. The peer here drops any request that is not
// the first on its connection.
TEST_F(HttpClientOnce, EachExchangeHasAConnectionOfItsOwn)
{
    mock->setFaultChooser([](const MockRequest& r, MockFault* fault) {
        if (r.onConnection == 1)
            return false;
        *fault = MockFault::hangUp();
        return true;
    });
    const QString path = casePath("answer");
    const int methods[] = {HttpClient::Post, HttpClient::Get, HttpClient::Post, HttpClient::Put};
    for (int method : methods)
        EXPECT_EQ(run(method, mock->url(path), {}, QStringLiteral("<stamps/>")), 0) << "served:" << served(path);
    EXPECT_EQ(requestsTo(path), 4) << "served:" << served(path);
}

// Both cloud clients send through the HTTP client: a stamp batch whose connection ends before
// the answer goes up once, though the service took it, and its rows stay unsent until the
// client itself sends them again.
class CloudStampOnce : public CloudChainTest {};

TEST_F(CloudStampOnce, ABatchWhoseConnectionEndedUnansweredGoesOnce)
{
    addStamps(3);
    const int waiting = unsent();
    const QString batch = QStringLiteral("PutStampRaw");
    cloud->service->scriptFault(batch, MockFault::close(), 1);
    EXPECT_FALSE(chain(4).isEmpty());
    EXPECT_EQ(cloud->service->callCount(batch), 1);
    EXPECT_EQ(unsent(), waiting);
}

class MeridStampOnce : public MeridChainTest {};

TEST_F(MeridStampOnce, ABatchWhoseConnectionEndedUnansweredGoesOnce)
{
    addStamps(3);
    const int waiting = unsent();
    const QString batch = QStringLiteral("putStamp");
    cloud->server->addFault(MockJsonService::pathOf(batch), MockFault::close(), 1);
    EXPECT_FALSE(chain(4).isEmpty());
    EXPECT_EQ(service().callCount(batch), 1);
    EXPECT_EQ(unsent(), waiting);
}

// The rule holds for every exchange because every exchange goes through the HTTP client: no
// other source of the programs reaches the network access layer, and the client hands the
// layer no request body but the one it reads through once.
TEST(HttpExchanges, AllGoThroughTheHttpClientAndItsSendOnceBody)
{
    const QString root = QString::fromStdString(inSourceTree("."));
    const QRegularExpression layer(QStringLiteral("QNetworkAccessManager|QNetworkRequest|QHttpMultiPart"));
    const QRegularExpression send(QStringLiteral("->(post|put|get|sendCustomRequest|deleteResource|head)\\(([^;]*)\\);"));
    QStringList outside;
    int sends = 0;
    for (const char* dir : {"app", "tools", "reader", "Vistrel", "common", "src", "sim"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = file.mid(root.size() + 1);
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
            const QString text = QString::fromUtf8(source.readAll());
            if (!name.startsWith(QLatin1String("app/cloud/httpclient"))) {
                if (text.contains(layer))
                    outside << name;
                continue;
            }
            for (auto m = send.globalMatch(text); m.hasNext();) {
                const auto call = m.next();
                if (!call.captured(1).startsWith(QLatin1String("get"))) {
                    EXPECT_TRUE(call.captured(2).endsWith(QLatin1String(", m_body.data()")))
                        << name.toStdString() << ": " << call.captured(0).toStdString();
                }
                ++sends;
            }
        }
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(sends, 3) << "the HTTP client's requests were not found";
}

}  // namespace
}  // namespace vnq::test
