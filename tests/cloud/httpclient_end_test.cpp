#include "fakeclock.h"
#include "httptestbase.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vnq::test {
namespace {

// How every kind of exchange end reaches the caller.
class HttpClientEnds : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        server().setHandler("/", [](const MockRequest&) { return MockAnswer{200, "text/plain", "body"}; });
    }

    // Runs a request to a path of its own (casePath) whose answer stalls after `bytes`, let out
    // a piece at a time. The network layer reports download progress at most every 100 ms of
    // real time, so each piece goes out only once the last one was reported and that much
    // time has passed: a loaded machine moves the pieces along later, never closer together.
    // The time-out is held far off until all of them are in and only then cut short. The
    // interval is as before afterwards. The finish code, or noFinish.
    int runToStall(int method, qint64 bytes)
    {
        constexpr qint64 piece = 32 * 1024;
        constexpr int reportGapMs = 150;
        auto gate = std::make_shared<MockGate>();
        const QString path = casePath("body");
        mock->addFault(path.toLatin1(), MockFault::stall(bytes, gate, int(piece)));

        const int interval = client->inactivityInterval();
        qint64 received = 0;
        QObject progress;
        QObject::connect(client.get(), &HttpClient::downProgress, &progress, [&](int r, int) { received = r; });
        client->setInactivityInterval(60000);
        const size_t before = finishes.size();
        const int requestsBefore = mock->requests().size();
        const auto ended = [&] { return finishes.size() > before; };
        int code = noFinish;
        if (client->httpRequest(HttpClient::MethodNum(method), mock->url(path), {}, QString()) != 0) {
            ADD_FAILURE() << "the request did not go out";
        } else if (!waitUntil([&] { return mock->requests().size() > requestsBefore || ended(); }, 60000)) {
            ADD_FAILURE() << "the request never reached the server";
        } else {
            for (qint64 sent = 0; sent < bytes && !ended();) {
                waitUntil([] { return false; }, reportGapMs);
                gate->open();
                sent = qMin(sent + piece, bytes);
                if (!waitUntil([&] { return received >= sent || ended(); }, 60000)) {
                    ADD_FAILURE() << "download progress reported " << received << " of " << sent << " bytes";
                    break;
                }
            }
            if (ended()) {
                ADD_FAILURE() << "the exchange ended after " << received << " of " << bytes << " bytes";
                code = finishes.back().code;
            } else if (received >= bytes) {
                // A running timer starts again with its new interval; that is no restart of
                // the count.
                client->setInactivityInterval(1);
                if (waitUntil(ended, 60000))
                    code = finishes.back().code;
            }
        }
        client->setInactivityInterval(interval);
        return code;
    }
};

// A port of 127.0.0.1 that refuses every connection for as long as it lives: bound and never
// listened on, so that no other program can take it meanwhile, as one closed again could be.
class RefusingPort {
public:
    RefusingPort() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(socket.localPort()); }

private:
    QTcpSocket socket;
};

TEST_F(HttpClientEnds, EachEndGivesItsCodeAndBodyAndClearsTheWatchdogPass)
{
    struct Case {
        const char* name;
        MockFault fault;
        bool faulty;
        int code;
        QByteArray body;
    };
    const Case cases[] = {
        {"200", {}, false, 0, "body"},
        {"404", MockFault::answer(404, "no such page"), true, QNetworkReply::ContentNotFoundError, "no such page"},
        {"500", MockFault::answer(500, "server fault"), true, QNetworkReply::InternalServerError, "server fault"},
        {"close", MockFault::close(), true, QNetworkReply::RemoteHostClosedError, ""},
        {"oversize", MockFault::oversize(HttpClient::MaxBufferedAnswer + 1), true, QNetworkReply::UnknownContentError, ""},
        {"stall", MockFault::stall(), true, HttpClient::TimedOut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every request of the case misbehaves: the network layer sends a request again
        // once when a kept-alive connection closes before its answer.
        server().setHandler("/", [](const MockRequest&) { return MockAnswer{200, "text/plain", "body"}; });
        if (c.faulty)
            mock->addFault("/", c.fault);
        finishes.clear();
        if (c.fault.kind == MockFault::Stall) {
            // Only the stall ends by the idle time-out, and only once it has stalled. The
            // time-out is short afterwards, so a second one of the abandoned exchange would
            // show below.
            ASSERT_EQ(client->httpRequest(HttpClient::Get, mock->url(), {}, QString()), 0);
            EXPECT_TRUE(endStallByIdleTimeOut(client.get(), 1000,
                                              [&] { return !mock->requests().isEmpty(); },
                                              [&] { return !finishes.empty(); }));
            ASSERT_FALSE(finishes.empty());
            EXPECT_EQ(finishes.back().code, c.code);
        } else {
            EXPECT_EQ(run(HttpClient::Get, mock->url()), c.code);
        }
        ASSERT_FALSE(finishes.empty());
        EXPECT_EQ(finishes.back().body, c.body);
        EXPECT_FALSE(selfcheckpass);
    }
    // The stalled exchange was reported once, then abandoned.
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(finishes.size(), 1u);

    finishes.clear();
    const RefusingPort refusing;
    EXPECT_EQ(run(HttpClient::Get, refusing.url()),
              QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(selfcheckpass);
}

TEST_F(HttpClientEnds, ALateAnswerOfAnAbandonedExchangeNeverReachesTheNextOne)
{
    int served = 0;
    mock->setHandler("/slow", [&](const MockRequest&) {
        return MockAnswer{200, "text/plain", ++served == 1 ? "A" : "B"};
    });
    mock->addFault("/slow", MockFault::delay(1600), 1);
    client->setInactivityInterval(800);
    onFinish = [this](int code) {
        if (code == HttpClient::TimedOut)
            client->httpRequest(HttpClient::GetToTempFile, mock->url(QStringLiteral("/slow")), {}, QString());
    };
    client->httpRequest(HttpClient::GetToTempFile, mock->url(QStringLiteral("/slow")), {}, QString());
    ASSERT_TRUE(waitUntil([&] { return finishes.size() == 2; }, 60000));
    waitUntil([] { return false; }, 1800);

    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_EQ(finishes[0].code, HttpClient::TimedOut);
    EXPECT_EQ(finishes[1].code, 0);
    EXPECT_EQ(tempFile(), "B");
    EXPECT_FALSE(selfcheckpass);
}

TEST_F(HttpClientEnds, DownloadProgressPushesTheTimeOutBackOncePerNewBlock)
{
    const struct {
        qint64 bytes;
        int restarts;
    } cases[] = {{131071, 0}, {131072, 1}, {262144, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(runToStall(HttpClient::Get, c.bytes), HttpClient::TimedOut);
        EXPECT_EQ(client->inactivityRestarts(), c.restarts);
    }
}

// A download into the temp file is kept only when it ended well: one that fails or is stopped,
// whatever the way, leaves no part of itself on the board's small flash. Each case has a path of
// its own, so the case's fault meets its request alone.
TEST_F(HttpClientEnds, ATempFileDownloadIsTakenWholeAndOneThatFailsLeavesNoPart)
{
    QByteArray image(1536 * 1024, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + i / 4096);
    ASSERT_EQ(run(HttpClient::GetToTempFile, mock->url(casePath(image, "application/octet-stream"))), 0);
    EXPECT_EQ(tempFile(), image);
    EXPECT_TRUE(finishes.back().body.isEmpty());

    const qint64 halfway = 2 * HttpClient::DrainBlock;
    ASSERT_EQ(runToStall(HttpClient::GetToTempFile, halfway), HttpClient::TimedOut);
    EXPECT_FALSE(tempFileExists());

    // A download is cut off above its limit.
    constexpr qint64 limit = 1024 * 1024;
    client->setTempFileLimit(limit);
    const struct {
        const char* name;
        MockFault fault;
        int code;
    } cases[] = {
        {"cut short", MockFault::truncate(), QNetworkReply::RemoteHostClosedError},
        {"error status", MockFault::answer(404, "no such image"), QNetworkReply::ContentNotFoundError},
        {"beyond the limit", MockFault::oversize(3 * limit), QNetworkReply::UnknownContentError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = casePath(image, "application/octet-stream");
        mock->addFault(path.toLatin1(), c.fault);
        EXPECT_EQ(run(HttpClient::GetToTempFile, mock->url(path)), c.code) << "served:" << served(path);
        EXPECT_FALSE(tempFileExists());
    }
    client->setTempFileLimit(HttpClient::MaxTempFileAnswer);
}

// An answer whose connection closed before the length it announced is never taken whole,
// whatever the network layer makes of the close (it takes some such answers as whole): the
// exchange ends as a closed connection, with what came, and a download leaves no part.
TEST_F(HttpClientEnds, AnAnswerShorterThanItAnnouncedEndsAsAClosedConnection)
{
    QByteArray whole(1536 * 1024, '\0');
    for (int i = 0; i < whole.size(); ++i)
        whole[i] = char(i * 13 + i / 1024);
    const struct {
        const char* name;
        qint64 sent;
    } lengths[] = {
        {"one byte short", whole.size() - 1},
        {"half", whole.size() / 2},
        {"nothing after the head", 0},
    };
    const struct {
        const char* name;
        int method;
    } targets[] = {{"in memory", HttpClient::Get}, {"temp file", HttpClient::GetToTempFile}};
    // The network layer's slip depends on how the close meets its reads: a few rounds give it
    // its chances.
    for (int round = 0; round < 3; ++round) {
        for (const auto& t : targets) {
            for (const auto& l : lengths) {
                SCOPED_TRACE(std::string(t.name) + ", " + l.name);
                const QString path = casePath(whole, "application/octet-stream");
                mock->addFault(path.toLatin1(), MockFault::truncate(l.sent));
                ASSERT_EQ(run(t.method, mock->url(path)), QNetworkReply::RemoteHostClosedError) << "served:" << served(path);
                EXPECT_FALSE(tempFileExists());
                if (t.method == HttpClient::Get) {
                    EXPECT_EQ(finishes.back().body, whole.left(int(l.sent)));
                }
                EXPECT_FALSE(selfcheckpass);
            }
        }
    }
}

// An answer is taken only when its framing proves it whole. The client asks for the identity
// coding, whatever its caller's headers say, and an answer in another content coding cannot be
// read (the network layer, left to inflate it, takes a cut stream as whole). A Content-Length is
// one decimal number, or several fields that agree; any other makes the answer unreadable, and so
// does a list in one field, which the network layer does not read as a length (it reads such an
// answer to the close). An answer with a length must bring exactly it; one without is read to the
// close. The bytes after the announced length are no part of the answer. A chunked answer is
// framed by its chunks alone: a length beside them, or a transfer coding besides chunked, makes
// it unreadable; one cut before its last chunk, or with a chunk size the network layer cannot
// parse (it takes it for the last chunk), ends where the network layer says, failed or taken as
// far as it came, and never with more than came. An interim answer (1xx) is no answer: the
// network layer, but for 100 Continue, takes it for the final one, and the exchange fails. Into
// memory and into the temp file alike; a download that fails leaves no part.
TEST_F(HttpClientEnds, AnAnswerIsTakenOnlyWhenItsFramingProvesItWhole)
{
    QByteArray whole;
    for (int line = 0; whole.size() < 10240; ++line)
        whole += "line " + QByteArray::number(line) + " of the answer, in plain text\n";
    whole.truncate(10240);
    const QByteArray n = QByteArray::number(whole.size());
    const auto framingOf = [](const QByteArray& coding, const QList<QByteArray>& lengths, qint64 withheld = 0,
                              const QByteArray& after = QByteArray()) {
        MockFraming f;
        f.contentEncoding = coding;
        f.lengths = lengths;
        f.withheld = withheld;
        f.after = after;
        return f;
    };
    const auto framing = [&](const QByteArray& coding, const QList<QByteArray>& lengths, qint64 withheld = 0,
                             const QByteArray& after = QByteArray()) {
        return MockFault::framed(framingOf(coding, lengths, withheld, after));
    };
    const auto chunked = [&](const QByteArray& codings, const QList<QByteArray>& lengths, qint64 withheld = 0) {
        MockFraming f = framingOf("", lengths, withheld);
        f.transferEncoding = codings;
        return MockFault::framed(f);
    };
    const auto chunkSized = [&](const QByteArray& sizeLine) {
        MockFraming f = framingOf("", {});
        f.transferEncoding = "chunked";
        f.chunkSizeLine = sizeLine;
        return MockFault::framed(f);
    };
    const auto afterInterim = [&](const QByteArray& interim) {
        MockFraming f = framingOf("", {"%n"});
        f.interim = interim;
        return MockFault::framed(f);
    };
    const QByteArray earlyHints = "HTTP/1.1 103 Early Hints\r\nLink: </fw.css>; rel=preload\r\n\r\n";
    constexpr qint64 half = MockFraming::Half;
    constexpr int cannotBeRead = -1;
    // The network layer decodes the chunks and may take the close as the end: the exchange fails,
    // or what came is taken, a part of the answer only.
    constexpr int layersWord = -2;
    const struct {
        const char* name;
        MockFault fault;
        int taken;  // the bytes of the answer taken, or cannotBeRead, or layersWord
    } cases[] = {
        {"plain, whole", framing("", {"%n"}), whole.size()},
        {"plain, the identity coding named", framing("identity", {"%n"}), whole.size()},
        {"plain, two lengths alike", framing("", {"%n", "%n"}), whole.size()},
        {"plain, no length, read to the close", framing("", {}), whole.size()},
        {"plain, bytes after its length", framing("", {"%n"}, 0, QByteArray(50, 'x')), whole.size()},
        {"plain, cut in half", framing("", {"%n"}, half), cannotBeRead},
        {"gzip, whole", framing("gzip", {"%n"}), cannotBeRead},
        {"deflate, whole", framing("deflate", {"%n"}), cannotBeRead},
        {"gzip, cut in half", framing("gzip", {"%n"}, half), cannotBeRead},
        {"gzip, cut in half, no length", framing("gzip", {}, half), cannotBeRead},
        {"deflate, cut in half", framing("deflate", {"%n"}, half), cannotBeRead},
        {"gzip, trailer cut", framing("gzip", {"%n"}, 4), cannotBeRead},
        {"gzip, trailer cut, no length", framing("gzip", {}, 4), cannotBeRead},
        {"gzip, whole, a length 50 bytes longer", framing("gzip", {"%n+50"}), cannotBeRead},
        {"two lengths, the body's first", framing("", {"%n", "%n+10"}), cannotBeRead},
        {"two lengths, the body's last", framing("", {"%n+10", "%n"}), cannotBeRead},
        {"two lengths, both short of the body", framing("", {"%n-10", "%n-20"}), cannotBeRead},
        {"a list of two lengths alike in one field, shorter than the body", framing("", {"%n-80, %n-80"}), cannotBeRead},
        {"a list of two lengths alike in one field, longer than the body", framing("", {"%n+80, %n+80"}), cannotBeRead},
        {"a list of three lengths in one field, as long as the body", framing("", {"%n,%n,%n"}), cannotBeRead},
        {"a list of two zero lengths in one field", framing("", {"0, 0"}), cannotBeRead},
        {"a hexadecimal length", framing("", {"0x" + QByteArray::number(whole.size(), 16)}), cannotBeRead},
        {"a length with letters after it", framing("", {n + "abc"}), cannotBeRead},
        {"a length with a sign", framing("", {"+" + n}), cannotBeRead},
        {"a length of twenty digits", framing("", {QByteArray(20, '9')}), cannotBeRead},
        {"an empty length", framing("", {""}), cannotBeRead},
        {"chunked, whole", chunked("chunked", {}), whole.size()},
        {"chunked, cut before its last chunk", chunked("chunked", {}, 2000), layersWord},
        {"chunked, a chunk size of letters", chunkSized("zz"), layersWord},
        {"chunked, an empty chunk size", chunkSized(""), layersWord},
        {"chunked, a negative chunk size", chunkSized("-1"), layersWord},
        {"chunked, a chunk size of 2^64", chunkSized("10000000000000000"), layersWord},
        {"chunked, a chunk size of eighteen f", chunkSized(QByteArray(18, 'f')), layersWord},
        {"103 Early Hints, then the answer", afterInterim(earlyHints), cannotBeRead},
        {"102 Processing, then the answer", afterInterim("HTTP/1.1 102 Processing\r\n\r\n"), cannotBeRead},
        {"199, then the answer", afterInterim("HTTP/1.1 199 Whatever\r\n\r\n"), cannotBeRead},
        {"100 Continue, then the answer", afterInterim("HTTP/1.1 100 Continue\r\n\r\n"), whole.size()},
        {"a lone 103 Early Hints", MockFault::raw(earlyHints), cannotBeRead},
        {"a lone 101 Switching Protocols", MockFault::raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n"),
         cannotBeRead},
        {"chunked, with a length too", chunked("chunked", {"%n"}), cannotBeRead},
        {"gzip, then chunked", chunked("gzip, chunked", {}), cannotBeRead},
    };
    const struct {
        const char* name;
        int method;
    } targets[] = {{"in memory", HttpClient::Post}, {"temp file", HttpClient::GetToTempFile}};
    for (const auto& t : targets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.name);
            const QString path = casePath(whole, "application/octet-stream");
            mock->addFault(path.toLatin1(), c.fault);
            // A caller's own Accept-Encoding does not change what the client asks for.
            const int code = run(t.method, mock->url(path), {QStringLiteral("Accept-Encoding: gzip, deflate")},
                                 QStringLiteral("<request/>"));
            ASSERT_NE(code, noFinish);
            ASSERT_FALSE(mock->requests().isEmpty());
            EXPECT_EQ(mock->requests().last().header("Accept-Encoding"), "identity");
            const auto taken = [&] { return t.method == HttpClient::Post ? finishes.back().body : tempFile(); };
            if (c.taken == layersWord && code == 0) {
                EXPECT_LT(taken().size(), whole.size());
                EXPECT_TRUE(whole.startsWith(taken())) << taken().size() << " bytes taken";
                continue;
            }
            if (c.taken == cannotBeRead || c.taken == layersWord) {
                EXPECT_TRUE(code == QNetworkReply::ProtocolFailure || code == QNetworkReply::RemoteHostClosedError)
                    << "code " << code << ", served:" << served(path);
                EXPECT_FALSE(tempFileExists());
                continue;
            }
            ASSERT_EQ(code, 0) << "served:" << served(path);
            EXPECT_EQ(taken(), whole.left(c.taken));
        }
    }
    EXPECT_FALSE(selfcheckpass);
}

// An answer in very many tiny chunks is taken whole, in memory and into the temp file alike, and
// piece by piece as it comes: the network layer keeps the pieces that wait as a list and moves
// the rest of the list for each one read, so taking very many at once costs time quadratic in
// their number (the time 300,000 of them take is shown in bench/). However slowly a busy
// machine takes them, no take holds more than a few of the one-byte chunks. The answer is
// smaller than the block that pushes the idle time-out back, so the time-out is made as long
// as the wait: how fast the machine is decides nothing here.
TEST_F(HttpClientEnds, AnAnswerInVeryManyTinyChunksArrivesWholeAPieceAtATime)
{
    constexpr int chunks = 10000;
    constexpr qint64 fewPieces = 16;
    constexpr int generousMs = 120000;
    client->setInactivityInterval(generousMs);
    const struct {
        const char* name;
        int method;
    } cases[] = {{"in memory", HttpClient::Post}, {"temp file", HttpClient::GetToTempFile}};
    QByteArray answer(chunks, '\0');
    for (int i = 0; i < answer.size(); ++i)
        answer[i] = char('a' + i % 26);
    int nth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mock->addFault("/", MockFault::chunked(1, answer), ++nth);
        const int code = run(c.method, mock->url(), {}, QStringLiteral("<stamps/>"), generousMs);
        ASSERT_NE(code, noFinish) << "the answer of " << chunks << " one-byte chunks did not end within 2 min";
        ASSERT_EQ(code, 0);
        EXPECT_EQ(c.method == HttpClient::Post ? finishes.back().body : tempFile(), answer);
        EXPECT_LE(client->largestTake(), fewPieces) << "bytes taken from the reply at once";
    }
}

// A peer that keeps sending a little at a time still meets the exchange's overall deadline,
// which ends it as the idle time-out does. The monotonic clock is stepped; the pieces go out
// only once the last one was reported.
TEST_F(HttpClientEnds, AnExchangeEndsByItsDeadlineHoweverSteadilyThePeerSends)
{
    FakeClock clock;
    // Small enough that each piece is reported whole (the network layer reports progress at
    // most every 100 ms).
    constexpr qint64 piece = 32 * 1024;
    const struct {
        const char* name;
        int method;
        qint64 announced;  // the stall fault announces one byte more than it has
        qint64 deadlineMs;
    } cases[] = {
        {"in memory", HttpClient::Get, 32 * piece, HttpClient::AnswerDeadlineMs},
        {"temp file", HttpClient::GetToTempFile, 256 * piece,
         HttpClient::AnswerDeadlineMs + (256 * piece + 1) * 1000 / HttpClient::SlowRateBytesPerSecond},
    };
    int nth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<MockGate>();
        mock->addFault("/", MockFault::stall(c.announced, gate, int(piece)), ++nth);
        client->setInactivityInterval(heldIdleTimeOutMs);
        qint64 received = 0;
        QObject progress;
        QObject::connect(client.get(), &HttpClient::downProgress, &progress, [&](int r, int) { received = r; });
        const size_t before = finishes.size();
        const int requestsBefore = mock->requests().size();
        const auto ended = [&] { return finishes.size() > before; };
        ASSERT_EQ(client->httpRequest(HttpClient::MethodNum(c.method), mock->url(), {}, QString()), 0);
        ASSERT_TRUE(waitUntil([&] { return mock->requests().size() > requestsBefore; }, 60000));
        // One piece at each step: just before the deadline the exchange goes on, just after it ends.
        const qint64 steps[] = {0, c.deadlineMs - 1000, 2000};
        qint64 sent = 0;
        for (qint64 step : steps) {
            clock.advanceMs(step);
            waitUntil([] { return false; }, 150);
            gate->open();
            sent += piece;
            waitUntil([&] { return received >= sent || ended(); }, 60000);
            if (step != 2000) {
                EXPECT_FALSE(ended()) << "ended before the deadline, after " << received << " bytes, code "
                                      << (ended() ? finishes.back().code : 0);
            }
        }
        EXPECT_TRUE(waitUntil(ended, 10000)) << "no end by the deadline";
        if (!ended())
            endStallByIdleTimeOut(client.get(), heldIdleTimeOutMs, [] { return true; }, ended);
        ASSERT_TRUE(ended());
        EXPECT_EQ(finishes.back().code, HttpClient::TimedOut);
        EXPECT_EQ(log.matching(QStringLiteral("exchange deadline passed")).size(), nth);
        EXPECT_EQ(client->deadlineMs(), c.deadlineMs);
    }
}

// An exchange announces itself to the watchdog for as long as it runs, and its end leaves the
// announcement of the work that waits on it (a backup, a screen's) standing.
TEST_F(HttpClientEnds, AnExchangesEndLeavesAnEnclosingWatchdogAnnouncement)
{
    mock->setHandler("/", [](const MockRequest&) { return MockAnswer{200, "text/plain", "ok"}; });
    {
        vnq::WatchdogPause enclosing;
        EXPECT_EQ(run(HttpClient::Get, mock->url()), 0);
        const RefusingPort refusing;
        EXPECT_EQ(run(HttpClient::Get, refusing.url()),
                  QNetworkReply::ConnectionRefusedError);
        EXPECT_TRUE(selfcheckpass);
        EXPECT_EQ(vnq::WatchdogPause::depth(), 1);
    }
    EXPECT_FALSE(selfcheckpass);
}

}  // namespace
}  // namespace vnq::test
