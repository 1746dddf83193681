/*
 * Tests how the HTTP client turns the terminal's proxy settings into a Qt proxy and sends requests
 * through a loopback CONNECT proxy. proxyconfig::fromSettings is first checked on its own. The
 * HttpClientProxy fixture then writes settings and credentials to the database with useProxy,
 * starts a mock server with serve, and runs requests. Each check compares what the proxy logged
 * with what the server received. A last test talks raw HTTP to the proxy to check that it refuses
 * tunnels to targets outside loopback.
 */
#include "httptestbase.h"

#include "dbproxy.h"
#include "dbsetting.h"
#include "httpproxyconfig.h"
#include "httptlsconfig.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vnq::test {
namespace {

// Gives enabled settings for the four octets and port; user and password are always filled in, so
// only auth decides whether fromSettings may carry them into the proxy.
proxyconfig::Settings settings(int o0, int o1, int o2, int o3, int port, int auth = 0)
{
    proxyconfig::Settings s;
    s.enabled = 1;
    s.authentication = auth;
    s.octets[0] = o0;
    s.octets[1] = o1;
    s.octets[2] = o2;
    s.octets[3] = o3;
    s.port = port;
    s.user = QStringLiteral("proxyuser");
    s.password = QStringLiteral("secret");
    return s;
}

TEST(ProxyConfig, SettingsGiveAnHttpProxyOnlyForAValidAddressAndPort)
{
    // With authentication at its default 0, the octets are joined into a dotted host, and the
    // stored user and password must not appear in the proxy.
    const QNetworkProxy plain = proxyconfig::fromSettings(settings(192, 168, 0, 10, 8080));
    EXPECT_EQ(plain.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(plain.hostName(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(plain.port(), 8080);
    EXPECT_TRUE(plain.user().isEmpty());
    EXPECT_TRUE(plain.password().isEmpty());

    const QNetworkProxy withAuth = proxyconfig::fromSettings(settings(192, 168, 0, 10, 8080, 1));
    EXPECT_EQ(withAuth.user(), QStringLiteral("proxyuser"));
    EXPECT_EQ(withAuth.password(), QStringLiteral("secret"));

    // Each entry must give NoProxy: switched off, an octet outside 0 to 255, port 0, a port above
    // 65535, and default-constructed settings.
    proxyconfig::Settings off = settings(192, 168, 0, 10, 8080);
    off.enabled = 0;
    const proxyconfig::Settings unused[] = {
        off,
        settings(192, 168, 0, -1, 8080),
        settings(256, 168, 0, 10, 8080),
        settings(192, 168, 0, 10, 0),
        settings(192, 168, 0, 10, 70000),
        proxyconfig::Settings(),
    };
    for (const auto& s : unused)
        EXPECT_EQ(proxyconfig::fromSettings(s).type(), QNetworkProxy::NoProxy);
}

// Requests through the loopback proxy as the terminal's settings describe it.
class HttpClientProxy : public HttpClientTest {
protected:
    // The board CA file is written from the test CA so the client can verify the mock server's
    // leaf, which the same CA issued.
    void SetUp() override
    {
        HttpClientTest::SetUp();
        ASSERT_TRUE(ca.isValid());
        ASSERT_TRUE(board.writeFile(QString::fromLatin1(tlsconfig::boardCaFile), ca.caPem()));
        ASSERT_TRUE(proxy.isListening());
    }

    // Writes the enable flag, the authentication flag, the loopback octets and the test proxy's
    // port as settings, and stores user and password through DBProxy under the authentication key;
    // the second test toggles these between requests of one client.
    void useProxy(bool on, bool auth = false, const QString& user = {}, const QString& password = {})
    {
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("プロキシ設定"), on ? 1 : 0));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("プロキシ認証"), auth ? 1 : 0));
        const int octets[] = {127, 0, 0, 1};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("プロキシアドレス%1").arg(i), octets[i]));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("プロキシポート番号"), proxy.port()));
        ASSERT_TRUE(DBProxy::setId(QStringLiteral("プロキシ認証"), user));
        ASSERT_TRUE(DBProxy::setPass(QStringLiteral("プロキシ認証"), password));
    }

    // Starts the mock server in plain or TLS mode with a leaf from the test CA, answering 200 with
    // body ok on /api.
    void serve(bool tls)
    {
        MockServerOptions options;
        options.tls = tls;
        options.leaf = ca.validLeaf();
        server(options).setHandler("/api", [](const MockRequest&) { return MockAnswer{200, "text/plain", "ok"}; });
    }

    // Authority form host:port of the mock server, which is what a CONNECT line names.
    QString target() const { return QStringLiteral("127.0.0.1:%1").arg(mock->port()); }

    TestCa ca;
    ConnectProxy proxy;
};

// https tunnels through CONNECT; http goes to the proxy in absolute form, and a proxy that asks
// for credentials has then had the request, body and all: it goes once more with them, and
// reaches the server once.
TEST_F(HttpClientProxy, BothSchemesPassWithTheConfiguredCredentialsAndReachTheServerOnce)
{
    // asked says whether the proxy demands credentials, auth whether the client's settings enable
    // sending them, and reached whether the request should arrive at the server.
    struct Case {
        const char* name;
        bool asked;
        bool auth;
        QString user, password;
        bool reached;
    };
    const Case cases[] = {
        {"none asked", false, false, QString(), QString(), true},
        {"right credentials", true, true, QStringLiteral("vq"), QStringLiteral("pa:ss"), true},
        {"wrong password", true, true, QStringLiteral("vq"), QStringLiteral("guess"), false},
        {"authentication off", true, false, QStringLiteral("vq"), QStringLiteral("pa:ss"), false},
    };
    // Every case runs for https, which must tunnel with CONNECT, and for plain http, which the
    // proxy receives as POST with the full URL.
    for (const bool tls : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tls ? "https, " : "http, ") + c.name);
            // serve is called per case because the checks below expect exactly one server request
            // for this case.
            serve(tls);
            // The proxy accepts only user vq with the colon-bearing password; the none-asked case
            // passes an empty user instead.
            proxy.setCredentials(c.asked ? QStringLiteral("vq") : QString(), QStringLiteral("pa:ss"));
            useProxy(true, c.auth, c.user, c.password);
            log.clear();
            // Posts body x; the result is 0 on success or a QNetworkReply error code.
            const int code = run(HttpClient::Post, mock->url(QStringLiteral("/api")), {}, QStringLiteral("x"));
            if (c.reached) {
                EXPECT_EQ(code, 0);
                ASSERT_EQ(mock->requests().size(), 1);
                EXPECT_EQ(mock->requests()[0].body, "x");
                EXPECT_EQ(proxy.log().last().method, tls ? "CONNECT" : "POST");
                EXPECT_EQ(proxy.log().last().target, tls ? target().toLatin1() : mock->url(QStringLiteral("/api")).toLatin1());
                EXPECT_EQ(proxy.log().last().user, c.user);
                EXPECT_EQ(proxy.log().last().status, 200);
            } else {
                // Both a wrong password and credentials stored while authentication is off end in
                // a proxy authentication error, and the server sees nothing.
                EXPECT_EQ(code, QNetworkReply::ProxyAuthenticationRequiredError);
                EXPECT_TRUE(mock->requests().isEmpty());
            }
            // In every case, whether or not the request got through, the client's log must not
            // contain the proxy password.
            EXPECT_TRUE(log.matching(QStringLiteral("pa:ss")).isEmpty());
        }
    }
}

TEST_F(HttpClientProxy, HttpGoesInAbsoluteFormAndNoProxyMeansNoProxy)
{
    serve(false);
    useProxy(true);
    // The first request goes through the proxy, which must log it once, in absolute form.
    ASSERT_EQ(run(HttpClient::Post, mock->url(QStringLiteral("/api")), {}, QStringLiteral("x")), 0);
    ASSERT_EQ(proxy.log().size(), 1);
    EXPECT_EQ(proxy.log()[0].method, "POST");
    EXPECT_EQ(proxy.log()[0].target, mock->url(QStringLiteral("/api")).toLatin1());
    EXPECT_EQ(mock->requests().size(), 1);

    // Switched off, the next requests of the same client go straight to the server.
    useProxy(false);
    ASSERT_EQ(run(HttpClient::Post, mock->url(QStringLiteral("/api")), {}, QStringLiteral("x")), 0);
    // A TLS server too must be reached directly; the proxy log still holds only the first request,
    // and the client logs its no-proxy marker once for each of the two direct requests.
    serve(true);
    ASSERT_EQ(run(HttpClient::Post, mock->url(QStringLiteral("/api")), {}, QStringLiteral("x")), 0);
    EXPECT_EQ(proxy.log().size(), 1);
    EXPECT_EQ(log.matching(QStringLiteral("プロキシ未使用")).size(), 2);
}

TEST(ProxyPeer, RefusesTargetsOutsideLoopback)
{
    ConnectProxy proxy;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Sends a CONNECT by hand to an address outside loopback; the proxy must answer 403 and record
    // that refusal as its only log entry.
    socket.write("CONNECT 192.0.2.1:443 HTTP/1.1\r\nHost: 192.0.2.1:443\r\n\r\n");
    QByteArray answer;
    // Reads until the blank line that ends the response head, since the answer may arrive in
    // pieces.
    waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    });
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 403")) << answer.toStdString();
    ASSERT_EQ(proxy.log().size(), 1);
    EXPECT_EQ(proxy.log()[0].status, 403);
}

}  // namespace
}  // namespace vnq::test
