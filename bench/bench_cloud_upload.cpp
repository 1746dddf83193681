// What the cloud clients cost over a bare network client: N unsent stamps (10,000) uploaded
// over TLS to the mock services running on their own thread, then the same request bodies
// posted in the same order by a plain QNetworkAccessManager over the one connection it keeps
// alive: the fastest bare way to send them. SOAP: mode 3, each body with a fresh seed, found by a
// text search, and its token recomputed. JSON: mode 2, one token for every body. The time of an
// iteration is the client's upload; the counters give the bare client's time (bare_ms), the
// ratio of the two (ratio, goal: at most 1.2) and the number of requests, batches of stamps
// among them. The client opens a connection of its own for every exchange, so that a request is
// never sent again on a connection the peer closed; what that costs shows in the same bodies
// sent bare over a connection per exchange (bare_fresh_ms, and ratio_fresh against it).
// A third case shows how the time of an answer grows with the number of pieces it comes in: a
// SOAP upload (mode 3) of one stamp whose PutStampRaw answer, as many bytes as the argument,
// comes in one-byte chunks. The time should grow in a straight line with the count (the chain's
// own time plus a constant time per chunk), not with its square.
#include "cloudapi.h"
#include "cloudwarker.h"
#include "dbdakoku.h"
#include "meridapi.h"
#include "meridwarker.h"
#include "mockhttpserver.h"
#include "mockjsonservice.h"
#include "mocksoapservice.h"
#include "shippeddatabases.h"
#include "tempboardroot.h"
#include "testca.h"
#include "zsystem.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// The mock services on their own thread; made and destroyed there.
class ThreadedCloud {
public:
    explicit ThreadedCloud(const TestCa& ca)
    {
        thread.start();
        on([this, &ca] {
            MockServerOptions options;
            options.tls = true;
            options.leaf = ca.validLeaf();
            server = new MockHttpServer(options);
            service = new MockSoapService(server, server);
            json = new MockJsonService(server, server);
        });
    }
    ~ThreadedCloud()
    {
        on([this] { delete server; });
        thread.quit();
        thread.wait();
    }
    // Runs f on the services' thread and waits for it.
    template <typename F>
    void on(F f)
    {
        QMetaObject::invokeMethod(&anchor, f, Qt::BlockingQueuedConnection);
    }
    // The requests the server has had since the first `from`.
    QList<MockRequest> requestsFrom(int from)
    {
        QList<MockRequest> since;
        on([&] { since = server->requests().mid(from); });
        return since;
    }
    int requestCount()
    {
        int count = 0;
        on([&] { count = int(server->requests().size()); });
        return count;
    }

    QThread thread;
    QObject anchor;
    MockHttpServer* server = nullptr;
    MockSoapService* service = nullptr;
    MockJsonService* json = nullptr;

private:
    struct Mover {
        Mover(QObject* o, QThread* t) { o->moveToThread(t); }
    };
    Mover mover{&anchor, &thread};
};

// A board with the shipped databases, the terminal's id and the mock services over TLS, and
// `stamps` unsent stamps of as many users.
struct CloudBoard {
    explicit CloudBoard(int stamps)
        : ready(vnq::test::installShippedDatabases(board))
        , cloud(ca)
    {
        board.makeDir(QStringLiteral("/VnQo/var/fwup"));
        board.writeFile(QStringLiteral("/mnt/spi_user/termid"), "12345678\n");
        board.writeFile(QStringLiteral("/VnQo/etc/ssl/cloud-ca.pem"), ca.caPem());
        tls.setCaCertificates(QSslCertificate::fromData(ca.caPem()));
        const QDateTime stamp(QDate(2024, 1, 1), QTime(9, 0, 0));
        ready = ready
            && DBDakoku::execQuery(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                               "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun) "
                               "SELECT 1 + i, ?, ?, ?, 1 FROM n WHERE i < ?"),
                nullptr, nullptr, nullptr, nullptr,
                {stamps, stamp.toSecsSinceEpoch(), DBDakoku::toDakokuDate(stamp, 1), stamp.toSecsSinceEpoch(), stamps});
    }
    static void markAllUnsent()
    {
        DBDakoku::execQuery(QStringLiteral("UPDATE dakoku SET send = '0'"), nullptr, nullptr, nullptr, nullptr);
    }

    vnq::test::TempBoardRoot board;
    bool ready;
    TestCa ca;
    ThreadedCloud cloud;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
};

// Runs the event loop until `finished` is emitted, sleeping in the dispatcher meanwhile: a
// busy wait would take processor time from the client's and the mock's threads.
template <typename Sender, typename Signal>
void waitForSignal(Sender* sender, Signal finished)
{
    QEventLoop loop;
    QObject::connect(sender, finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// Like waitForSignal for a condition no signal announces; checked every millisecond.
void waitForCondition(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
}

// Runs a mode-3 chain of the SOAP worker: the seconds to its end signal, or -1 after skipping
// the benchmark with the error when the worker refused the chain or it did not succeed.
double timeSoapMode3(benchmark::State& state, CloudWarker& warker)
{
    QString end;
    QObject context;
    QObject::connect(&warker, &CloudLink::allUpdateFinish, &context, [&](int, const QString& option) { end = option; });
    QElapsedTimer timer;
    timer.start();
    if (!warker.startDataRequest(3)) {
        state.SkipWithError("the client refused the upload");
        return -1;
    }
    waitForSignal(&warker, &CloudLink::allUpdateFinish);
    // The client's clock stops when it has gone idle, as the JSON client's does: that is when
    // the terminal can start its next exchange.
    waitForCondition([&] { return !warker.busy(); });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (end != QLatin1String("success")) {
        state.SkipWithError("the client's upload did not succeed");
        return -1;
    }
    return seconds;
}

// A bare network client: one access manager whose connection is kept alive, or a manager and so
// a connection of its own for every exchange.
struct BareClient {
    bool connectionPerExchange = false;
    QNetworkAccessManager kept;

    QByteArray post(const QNetworkRequest& request, const QByteArray& body)
    {
        if (!connectionPerExchange)
            return postOn(kept, request, body);
        QNetworkAccessManager own;
        return postOn(own, request, body);
    }

private:
    static QByteArray postOn(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& body)
    {
        QNetworkReply* reply = manager.post(request, body);
        if (!reply->isFinished())
            waitForSignal(reply, &QNetworkReply::finished);
        const QByteArray answer = reply->readAll();
        delete reply;
        return answer;
    }
};

QByteArray post(BareClient& manager, const QSslConfiguration& tls, const QString& url, const QString& operation,
                const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(tls);
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", QStringLiteral("\"%1/%2\"").arg(url, operation).toUtf8());
    return manager.post(request, body);
}

QByteArray postJson(BareClient& manager, const QSslConfiguration& tls, const QString& url,
                    const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(tls);
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    return manager.post(request, body);
}

QByteArray between(const QByteArray& text, const QByteArray& open, const QByteArray& close)
{
    const int from = text.indexOf(open);
    const int to = from < 0 ? -1 : text.indexOf(close, from + open.size());
    return from < 0 || to < 0 ? QByteArray() : text.mid(from + open.size(), to - from - open.size());
}

// One run of the bare client over an iteration's bodies.
struct BareRun {
    double seconds = 0;
    bool allConfirmed = false;
};

// The client's and the bare client's time over all iterations, and one iteration's requests.
struct Totals {
    double clientSeconds = 0, bareSeconds = 0, bareFreshSeconds = 0;
    int requests = 0, batches = 0;

    // One iteration: the client's time is the benchmark's; false (the iteration skipped with an
    // error) when the service refused some of the bare client's requests.
    bool add(benchmark::State& state, double client, const BareRun& bare, const BareRun& bareFresh)
    {
        if (!bare.allConfirmed || !bareFresh.allConfirmed) {
            state.SkipWithError("the service refused some of the bare client's requests");
            return false;
        }
        state.SetIterationTime(client);
        clientSeconds += client;
        bareSeconds += bare.seconds;
        bareFreshSeconds += bareFresh.seconds;
        return true;
    }

    void report(benchmark::State& state) const
    {
        state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = bareSeconds > 0 ? clientSeconds / bareSeconds : 0.0;
        state.counters["bare_fresh_ms"]
            = benchmark::Counter(bareFreshSeconds * 1000, benchmark::Counter::kAvgIterations);
        state.counters["ratio_fresh"] = bareFreshSeconds > 0 ? clientSeconds / bareFreshSeconds : 0.0;
        state.counters["requests"] = requests;
        state.counters["batches"] = batches;
    }
};

void BM_SoapUploadMode3(benchmark::State& state)
{
    CloudBoard board(int(state.range(0)));
    if (!board.ready) {
        state.SkipWithError("shipped databases missing: build the db target first");
        return;
    }
    ZSystem::setMode(ZSystem::Cloud);
    QString url;
    board.cloud.on([&] {
        url = board.cloud.service->serviceUrl();
        board.cloud.service->addClient(QStringLiteral("QOC0125678"));
    });
    board.board.writeFile(QStringLiteral("/VnQo/var/cloud.param"), (url + QStringLiteral("\n\n\n")).toUtf8());
    const QByteArray seedRequest = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Header></soap:Header><soap:Body><GetTokenSeed xmlns=\"%1\"><client_unique_key>QOC0125678"
        "</client_unique_key></GetTokenSeed></soap:Body></soap:Envelope>").arg(url).toUtf8();

    CloudWarker warker(new CloudAPI);
    BareClient kept, perExchange;
    perExchange.connectionPerExchange = true;
    Totals totals;
    for (auto _ : state) {
        CloudBoard::markAllUnsent();
        const int firstRequest = board.cloud.requestCount();
        const double clientSeconds = timeSoapMode3(state, warker);
        if (clientSeconds < 0)
            break;

        // Every operation the client sent after its token step, in order.
        QList<QPair<QString, QByteArray>> bodies;
        totals.batches = 0;
        for (const MockRequest& r : board.cloud.requestsFrom(firstRequest)) {
            QByteArray action = r.header("SOAPAction");
            action = action.mid(action.lastIndexOf('/') + 1);
            action.chop(1);
            if (action == "GetTokenSeed")
                continue;
            bodies.append({QString::fromLatin1(action), r.body});
            if (action == "PutStampRaw")
                ++totals.batches;
        }
        totals.requests = int(bodies.size());

        const auto sendBare = [&](BareClient& manager) {
            QElapsedTimer timer;
            timer.start();
            int confirmed = 0;
            for (auto operation : bodies) {
                const QByteArray seed = between(
                    post(manager, board.tls, url, QStringLiteral("GetTokenSeed"), seedRequest), "<seed>", "</seed>");
                const QByteArray token = QCryptographicHash::hash(QByteArray(CloudAPI::defaultCloudKey) + seed,
                                                                  QCryptographicHash::Md5).toHex();
                QByteArray& body = operation.second;
                const QByteArray old = between(body, "<token>", "</token>");
                body.replace("<token>" + old + "</token>", "<token>" + token + "</token>");
                if (between(post(manager, board.tls, url, operation.first, body), "<result>", "</result>") == "0")
                    ++confirmed;
            }
            return BareRun{timer.nsecsElapsed() / 1e9, confirmed == bodies.size()};
        };
        const BareRun bare = sendBare(kept);
        if (!totals.add(state, clientSeconds, bare, sendBare(perExchange)))
            break;
    }
    totals.report(state);
}

void BM_JsonUploadMode2(benchmark::State& state)
{
    CloudBoard board(int(state.range(0)));
    if (!board.ready) {
        state.SkipWithError("shipped databases missing: build the db target first");
        return;
    }
    ZSystem::setMode(ZSystem::Merid);
    QString url;
    board.cloud.on([&] {
        url = board.cloud.json->serviceUrl();
        board.cloud.json->addClient(QStringLiteral("QOM1025678"));
    });
    board.board.writeFile(QStringLiteral("/VnQo/var/merid.param"), (url + QStringLiteral("\n\n")).toUtf8());

    MeridWarker merid(new MeridAPI);
    BareClient kept, perExchange;
    perExchange.connectionPerExchange = true;
    Totals totals;
    for (auto _ : state) {
        CloudBoard::markAllUnsent();
        const int firstRequest = board.cloud.requestCount();
        QElapsedTimer timer;
        timer.start();
        if (!merid.startDataRequest(2)) {
            state.SkipWithError("the client refused the upload");
            break;
        }
        waitForSignal(&merid, &CloudLink::allUpdateFinish);
        // Stopped once the client has gone idle, as the SOAP client's clock is.
        waitForCondition([&] { return !merid.busy(); });
        const double clientSeconds = timer.nsecsElapsed() / 1e9;
        unsigned unsent = 1;
        if (!DBDakoku::getDakokuUnsentCount(&unsent) || unsent != 0) {
            state.SkipWithError("the client's upload left stamps unsent");
            break;
        }

        QList<QByteArray> bodies;
        for (const MockRequest& r : board.cloud.requestsFrom(firstRequest)) {
            if (r.path.endsWith("/putStamp"))
                bodies << r.body;
        }
        totals.requests = int(bodies.size());
        totals.batches = int(bodies.size());

        const auto sendBare = [&](BareClient& manager) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray tokenAnswer = postJson(manager, board.tls, url + QStringLiteral("getToken"),
                                                    QByteArrayLiteral("{\"client_key\":\"QOM1025678\"}"));
            const QByteArray token = between(tokenAnswer, "\"token\":\"", "\"");
            int confirmed = 0;
            for (QByteArray body : bodies) {
                const QByteArray old = between(body, "\"token\":\"", "\"");
                body.replace("\"token\":\"" + old + "\"", "\"token\":\"" + token + "\"");
                if (postJson(manager, board.tls, url + QStringLiteral("/putStamp"), body).contains("\"result\":0"))
                    ++confirmed;
            }
            postJson(manager, board.tls, url + QStringLiteral("/releaseToken"),
                     "{\"client_key\":\"QOM1025678\",\"token\":\"" + token + "\"}");
            return BareRun{timer.nsecsElapsed() / 1e9, confirmed == bodies.size()};
        };
        const BareRun bare = sendBare(kept);
        if (!totals.add(state, clientSeconds, bare, sendBare(perExchange)))
            break;
    }
    totals.report(state);
}

void BM_SoapUploadAnsweredInTinyChunks(benchmark::State& state)
{
    const int chunks = int(state.range(0));
    CloudBoard board(1);
    if (!board.ready) {
        state.SkipWithError("shipped databases missing: build the db target first");
        return;
    }
    ZSystem::setMode(ZSystem::Cloud);
    QString url;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                            "soap/envelope/\"><soap:Body><PutStampRawResponse><result>0</result><note>";
    const QByteArray tail = "</note></PutStampRawResponse></soap:Body></soap:Envelope>";
    const QByteArray answer = head + QByteArray(qMax(0, chunks - head.size() - tail.size()), 'x') + tail;
    board.cloud.on([&] {
        url = board.cloud.service->serviceUrl();
        board.cloud.service->addClient(QStringLiteral("QOC0125678"));
        board.cloud.service->scriptFault(QStringLiteral("PutStampRaw"), MockFault::chunked(1, answer));
    });
    board.board.writeFile(QStringLiteral("/VnQo/var/cloud.param"), (url + QStringLiteral("\n\n\n")).toUtf8());

    CloudWarker warker(new CloudAPI);
    for (auto _ : state) {
        CloudBoard::markAllUnsent();
        const double seconds = timeSoapMode3(state, warker);
        if (seconds < 0)
            break;
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_SoapUploadMode3)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoapUploadAnsweredInTinyChunks)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonUploadMode2)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
