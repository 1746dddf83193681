/*
 * Tests the single requests of the JSON worker against the mock JSON service: card registration,
 * service name, firmware version and firmware download. The fixture makes the firmware directory
 * and adds helpers that read the mock server's request log by operation. request(), from
 * MeridChainTest, starts one request and returns its end signal as text. The table rows run in
 * order over one service, so later card rows depend on the card owners that earlier rows leave
 * behind.
 */
#include "meridchain.h"

#include <QCryptographicHash>

namespace vnq::test {
namespace {

// The card, service-name and firmware requests of the JSON worker (modes 6 to 9).
class MeridSingle : public MeridChainTest {
protected:
    void SetUp() override
    {
        MeridChainTest::SetUp();
        // The firmware directory exists on the scratch board before any test runs.
        ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/var/fwup")));
    }

    // Every card goes with the same time text, so only user and card change between rows.
    static void putIdm(MeridWarker& w, int user, const QString& idm)
    {
        w.putUserIDm(user, idm, QStringLiteral("20240301120000"));
    }
    QList<QByteArray> bodies(const char* operation) const
    {
        QList<QByteArray> found;
        for (const MockRequest& r : cloud->server->requests()) {
            if (r.path == MockJsonService::pathOf(QString::fromLatin1(operation)))
                found << r.body;
        }
        return found;
    }
    // The number the next request to an operation's path will have at the server.
    int nextAt(const char* operation) const
    {
        // Counting starts at 1, so with no earlier request to the path the next one is number 1;
        // this is the numbering addFault's last argument is given here.
        int n = 1;
        for (const MockRequest& r : cloud->server->requests())
            n += r.path == MockJsonService::pathOf(QString::fromLatin1(operation)) ? 1 : 0;
        return n;
    }
    // Content of the download temp file on the scratch board.
    QByteArray received() const { return board.readFile(QString::fromLatin1(HttpClient::tempFilePath)); }
    // A version answer naming this image URL, with the real image's size and hash.
    QByteArray versionAnswer(const QString& url, qint64 size = -1) const
    {
        const QByteArray& image = service().firmware();
        // A negative size means the real image's size; the hash is always the MD5 hex of the real
        // image, so a size passed in changes only the announced size.
        return "{\"result\":0,\"version\":\"QO02-9Z01\",\"size\":" + QByteArray::number(size < 0 ? image.size() : size)
               + ",\"hash\":\"" + QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + "\",\"url\":\""
               + url.toUtf8() + "\"}";
    }
    // The JSON service of the fixture's cloud, whose state is shared by all rows.
    const MockJsonService& service() const { return *cloud->json; }
    MockJsonService& service() { return *cloud->json; }
};

TEST_F(MeridSingle, CardServiceAndVersionRequestsEndWithTheirSignals)
{
    // The same card is claimed, refused, given up and claimed again across four rows.
    const QString card = QStringLiteral("0123456789ABCDEF");
    const QString imageHash = QString::fromLatin1(QCryptographicHash::hash(service().firmware(), QCryptographicHash::Md5).toHex());
    // Expected end of a plain version request: result 0, the mock's version, and the image's size
    // and MD5.
    const QString version = QStringLiteral("finishedFirmwareVersion 0 QO02-9Z01 %1 %2").arg(service().firmware().size()).arg(imageHash);
    // Each row arranges faults with script, starts one request and expects its end text; rows that
    // stall end only by the idle time-out.
    const struct {
        const char* name;
        std::function<void(MockJsonService&, MockHttpServer&)> script;
        std::function<void(MeridWarker&)> start;
        QString end;
        bool stalls = false;  // ends by the idle time-out
    } cases[] = {
        {"card of user 123", [](MockJsonService&, MockHttpServer&) {},
         [&](MeridWarker& w) { putIdm(w, 123, card); }, "finishedPutUserIDm 0"},
        {"the same card for user 124", [](MockJsonService&, MockHttpServer&) {},
         [&](MeridWarker& w) { putIdm(w, 124, card); }, "finishedPutUserIDm -60"},
        {"user 123 gives the card up", [](MockJsonService&, MockHttpServer&) {},
         [&](MeridWarker& w) { putIdm(w, 123, QStringLiteral("CLEAR")); }, "finishedPutUserIDm 0"},
        {"now user 124 may have it", [](MockJsonService&, MockHttpServer&) {},
         [&](MeridWarker& w) { putIdm(w, 124, card); }, "finishedPutUserIDm 0"},
        {"quotes and backslashes in the card text",
         [](MockJsonService&, MockHttpServer&) {},
         [&](MeridWarker& w) { putIdm(w, 7, QStringLiteral("AB\"CD\\EF")); }, "finishedPutUserIDm 0"},
        {"card answer stalls",
         [this](MockJsonService&, MockHttpServer& server) {
             // The stall goes on the number the next card request will have, so only this row's
             // request is held.
             server.addFault(MockJsonService::pathOf(QStringLiteral("putUserIDm")), MockFault::stall(), nextAt("putUserIDm"));
         },
         [&](MeridWarker& w) { putIdm(w, 8, QStringLiteral("0000000000000008")); }, "finishedPutUserIDm -9999", true},
        {"card with the token refused",
         [](MockJsonService& s, MockHttpServer&) { s.scriptResult(QStringLiteral("getToken"), -1004, s.callCount(QStringLiteral("getToken")) + 1); },
         [&](MeridWarker& w) { putIdm(w, 9, QStringLiteral("0000000000000009")); }, "finishedPutUserIDm -1004"},
        {"service name", [](MockJsonService&, MockHttpServer&) {},
         [](MeridWarker& w) { w.getServiceName(); }, "finishedGetServiceName 0"},
        {"service name with the token refused",
         [](MockJsonService& s, MockHttpServer&) { s.scriptResult(QStringLiteral("getToken"), -1003, s.callCount(QStringLiteral("getToken")) + 1); },
         [](MeridWarker& w) { w.getServiceName(); }, "finishedGetServiceName -1003"},
        {"service name after a token answer without a token",
         [](MockJsonService& s, MockHttpServer&) { s.scriptResult(QStringLiteral("getToken"), 0, s.callCount(QStringLiteral("getToken")) + 1); },
         [](MeridWarker& w) { w.getServiceName(); }, "finishedGetServiceName -9999"},
        {"service name refused by the service",
         [](MockJsonService& s, MockHttpServer&) { s.scriptResult(QStringLiteral("getServiceName"), -5, s.callCount(QStringLiteral("getServiceName")) + 1); },
         [](MeridWarker& w) { w.getServiceName(); }, "finishedGetServiceName -5"},
        {"firmware version", [](MockJsonService&, MockHttpServer&) {},
         [](MeridWarker& w) { w.getFirmwareVersion(); },
         version},
        {"firmware version with the token refused",
         [](MockJsonService& s, MockHttpServer&) { s.scriptResult(QStringLiteral("getToken"), -1004, s.callCount(QStringLiteral("getToken")) + 1); },
         [](MeridWarker& w) { w.getFirmwareVersion(); },
         // The fields of the last version answer stay until the next one.
         QString(version).replace(QStringLiteral(" 0 "), QStringLiteral(" -1004 "))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script runs before the start so its fault or scripted result, keyed to the next call
        // count, hits this row's request and no later one.
        c.script(service(), *cloud->server);
        const int cards = nextAt("putUserIDm");
        std::function<bool()> stalled;
        // For a stalling row, the condition turns true once the card request has reached the
        // server past the count taken before the start.
        if (c.stalls)
            stalled = [&] { return nextAt("putUserIDm") > cards; };
        EXPECT_EQ(request(c.start, stalled), c.end);
        // A chain started beside the refused request runs to its own end.
        EXPECT_TRUE(waitUntil([&] { return !warker->busy(); }, 10000));
        EXPECT_EQ(service().openTokens(), 0) << "every token handed back";
    }
    // User 123 gave the card up, so user 124 ends as its owner; the quoted card text is stored
    // unescaped for user 7.
    EXPECT_EQ(service().idms().value(card), QStringLiteral("124"));
    EXPECT_EQ(service().idms().value(QStringLiteral("AB\"CD\\EF")), QStringLiteral("7"));
    const QList<QByteArray> cards = bodies("putUserIDm");
    // Six card bodies reached the server: the first five rows and the stalled one; the row whose
    // token was refused sent none.
    ASSERT_EQ(cards.size(), 6);
    // User numbers go as nine-digit zero-padded strings: 123 becomes "000000123".
    EXPECT_TRUE(cards[0].endsWith(R"(,"id_code":"000000123","idm_no":"0123456789ABCDEF"})")) << cards[0].constData();
    // The card's quote and backslash are escaped in the body.
    EXPECT_TRUE(cards[4].endsWith(R"(,"id_code":"000000007","idm_no":"AB\"CD\\EF"})")) << cards[4].constData();
    EXPECT_FALSE(log.matching(QStringLiteral("\"VantroQo mock cloud\"")).isEmpty()) << "the service name is logged";
}

TEST_F(MeridSingle, AServiceNameRequestedWhileAChainRunsIsRefusedAtOnce)
{
    // Mode 3's update-time answer is delayed 300 ms so the chain is still running when the service
    // name is asked for.
    cloud->server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroDataUpdateTime")), MockFault::delay(300));
    worker().startDataRequest(3);
    worker().getServiceName();
    // The refusal is the first end, emitted before the chain's own end arrives.
    ASSERT_FALSE(ends.isEmpty());
    EXPECT_EQ(ends.first(), QStringLiteral("finishedGetServiceName -8888"));
    EXPECT_TRUE(waitUntil([&] { return ends.size() == 2 && !warker->busy(); }, 10000));
    EXPECT_EQ(ends.value(1), QStringLiteral("allUpdateFinish 3 success"));
    // The refused request never reached the service.
    EXPECT_EQ(service().callCount(QStringLiteral("getServiceName")), 0);
}

TEST_F(MeridSingle, TheFirmwareImageArrivesWholeWithoutAToken)
{
    QByteArray image;
    // A fixed image of 40000 comma-separated numbers, so its size and MD5 are the same on every
    // run.
    for (int i = 0; i < 40000; ++i)
        image += QByteArray::number(i * 7919 % 100003) + ',';
    service().setFirmware(QStringLiteral("QO02-9Z77"), image);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    QList<int> totals;
    EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareVersion(); }),
              QStringLiteral("finishedFirmwareVersion 0 QO02-9Z77 %1 %2").arg(image.size()).arg(hash));
    // Connected after the version request, so only the download's progress totals are collected.
    QObject::connect(warker.get(), &CloudLink::downProgress, [&](int, int total) { totals << total; });

    const int before = service().operations().size();
    const int requests = cloud->server->requests().size();
    EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareFile(); }), QStringLiteral("finishedGetFirmware 0"));
    EXPECT_EQ(received(), image);
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(received(), QCryptographicHash::Md5).toHex()), hash);
    // Only the firmware operation follows in the service log.
    EXPECT_EQ(service().operations().mid(before), QStringList{QStringLiteral("firmware")}) << "no token taken or handed back";
    EXPECT_EQ(cloud->server->requests().size(), requests + 1);
    ASSERT_FALSE(totals.isEmpty());
    // Every progress report gives the image size as its total.
    EXPECT_EQ(totals.count(image.size()), totals.size());

    // The progress total is the announced size, whatever the transfer says; an image of another
    // size is not received.
    cloud->server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroFirmwareInfo")),
                            MockFault::answer(200, versionAnswer(service().firmwareUrl(), 999999)));
    // The version answer now announces 999999 bytes with the real hash; the download that follows
    // fails and leaves no temp file, while progress still reports 999999.
    EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareVersion(); }),
              QStringLiteral("finishedFirmwareVersion 0 QO02-9Z01 999999 %1").arg(hash));
    totals.clear();
    EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareFile(); }), QStringLiteral("finishedGetFirmware -9999"));
    EXPECT_FALSE(board.exists(QString::fromLatin1(HttpClient::tempFilePath)));
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals.count(999999), totals.size());
}

// A firmware download cut short, in a content coding the client did not ask for (a small answer
// that would inflate far past the limit), or whole but of another MD5 than the version answer
// announced, leaves no part of itself behind.
TEST_F(MeridSingle, AFirmwareDownloadThatFailsLeavesNoPart)
{
    // Faults are keyed by path, so only the path of the firmware URL is kept.
    const QByteArray path = QUrl(service().firmwareUrl()).path().toLatin1();
    EXPECT_TRUE(request([](MeridWarker& w) { w.getFirmwareVersion(); }).startsWith(QLatin1String("finishedFirmwareVersion 0")));
    const qint64 limit = 1024 * 1024;
    // A 1 MiB cap on the temp file, which the inflating answer below would cross.
    api->httpClient()->setTempFileLimit(limit);
    QByteArray altered = service().firmware();
    // Flipping the low bit of one middle byte keeps the size but changes the MD5.
    altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 1);
    const MockFault faults[] = {MockFault::truncate(),
                                MockFault::encoded("deflate", qCompress(QByteArray(4 * limit, '\0')).mid(4)),
                                MockFault::answer(200, altered)};
    int nth = 0;
    for (const MockFault& fault : faults) {
        SCOPED_TRACE(nth);
        // Version requests use another path, so nth counts firmware downloads only and each fault
        // lands on its own download.
        cloud->server->addFault(path, fault, ++nth);
        infos.clear();
        EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareFile(); }), QStringLiteral("finishedGetFirmware -9999"));
        // The last info line must be the receive-failure text.
        EXPECT_EQ(infos.value(infos.size() - 1), QStringLiteral("ファームウェア更新データ 受信失敗"));
        EXPECT_FALSE(board.exists(QString::fromLatin1(HttpClient::tempFilePath)));
    }
}

TEST_F(MeridSingle, OnlyAnHttpsFirmwareUrlIsFetchedUnderAnHttpsService)
{
    const QString https = service().firmwareUrl();
    QString http = https;
    http.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const struct {
        const char* name;
        QByteArray versionAnswer;  // empty: no version asked for before the download
        QString end;
    } cases[] = {
        {"no version answer yet", QByteArray(), "finishedGetFirmware -9999"},
        {"https", versionAnswer(https), "finishedGetFirmware 0"},
        {"http under an https service", versionAnswer(http), "finishedGetFirmware -9999"},
        {"file", versionAnswer(QStringLiteral("file:///etc/passwd")), "finishedGetFirmware -9999"},
        {"empty", versionAnswer(QString()), "finishedGetFirmware -9999"},
        {"url of the wrong type", R"({"result":0,"version":"x","size":"10","hash":5,"url":["https://127.0.0.1/"]})",
         "finishedGetFirmware -9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temp file is emptied first so received() shows only what this row downloaded.
        ASSERT_TRUE(board.writeFile(QString::fromLatin1(HttpClient::tempFilePath), QByteArray()));
        if (!c.versionAnswer.isEmpty()) {
            // The fault gives this row's version request that answer, in place of the mock's own.
            cloud->server->addFault(MockJsonService::pathOf(QStringLiteral("getVantroFirmwareInfo")),
                                    MockFault::answer(200, c.versionAnswer), nextAt("getVantroFirmwareInfo"));
            EXPECT_TRUE(request([](MeridWarker& w) { w.getFirmwareVersion(); }).startsWith(QLatin1String("finishedFirmwareVersion 0")));
        }
        const int requests = cloud->server->requests().size();
        infos.clear();
        EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareFile(); }), c.end);
        // A row counts as fetched when its end result is 0.
        const bool fetched = c.end.endsWith(QLatin1String(" 0"));
        // Two info lines for each row, receiving then done or failed, even when a URL is refused
        // without any request.
        EXPECT_EQ(infos, (QStringList{QStringLiteral("ファームウェア更新データ 受信中"),
                                      fetched ? QStringLiteral("ファームウェア更新データ 受信完了")
                                              : QStringLiteral("ファームウェア更新データ 受信失敗")}));
        // A refused URL sends no request.
        EXPECT_EQ(cloud->server->requests().size(), requests + (fetched ? 1 : 0));
        EXPECT_EQ(received(), fetched ? service().firmware() : QByteArray());
    }
    // Members of the wrong type read as empty and a size as 0.
    EXPECT_EQ(ends.filter(QStringLiteral("finishedFirmwareVersion")).last(), QStringLiteral("finishedFirmwareVersion 0 x 0"));
}

// Under a service reached over plain http, an http firmware URL is fetched too.
TEST_F(MeridSingle, AnHttpFirmwareUrlIsFetchedUnderAnHttpService)
{
    // A second mock on plain http; the param file points the client at it with an empty key line,
    // and the service is given the fixture's clientKey as its client.
    MockHttpServer plain;
    MockJsonService plainService(&plain);
    plainService.addClient(QString::fromLatin1(clientKey));
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/var/merid.param"), (plainService.serviceUrl() + QStringLiteral("\n\n")).toUtf8()));
    // Without an http firmware URL this test would not cover the case it names.
    ASSERT_TRUE(plainService.firmwareUrl().startsWith(QLatin1String("http:")));
    EXPECT_TRUE(request([](MeridWarker& w) { w.getFirmwareVersion(); }).startsWith(QLatin1String("finishedFirmwareVersion 0")));
    EXPECT_EQ(request([](MeridWarker& w) { w.getFirmwareFile(); }), QStringLiteral("finishedGetFirmware 0"));
    EXPECT_EQ(received(), plainService.firmware());
}

}  // namespace
}  // namespace vnq::test
