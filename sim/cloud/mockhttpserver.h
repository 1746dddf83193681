#pragma once

#include "mockrecord.h"
#include "testca.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;

// One request as the mock server read it, with the status it answered (0: none).
struct MockRequest {
    QByteArray method;
    QByteArray target;  // as sent: origin form, with the query
    QByteArray path;    // the target without its query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int status = 0;
    QByteArray answer;
    // The body bytes that went out when a fault cut the answer short (-1: all of it).
    qint64 sent = -1;
    int connection = 0;    // the connection it came on, counted from 1 in the order accepted
    int onConnection = 0;  // its place among that connection's requests, from 1

    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray& name) const;
};

struct MockAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
};

// Lets a stalled answer out one piece at a time, when its holder says so.
class MockGate : public QObject {
    Q_OBJECT
public:
    void open() { ++m_pieces; emit opened(); }
    int pieces() const { return m_pieces; }

signals:
    void opened();

private:
    int m_pieces = 0;
};

// How the Framed fault puts an answer on the wire: its body in a content coding, its
// Content-Length headers as written, an interim answer before it, and how much of the coded body
// goes out before the connection closes.
struct MockFraming {
    // "gzip" or "deflate": the body so coded, sent with that Content-Encoding; empty: as it
    // stands, with no Content-Encoding.
    QByteArray contentEncoding;
    // The transfer codings ("chunked", "gzip, chunked"), applied in that order after the content
    // coding and sent as Transfer-Encoding; empty: none.
    QByteArray transferEncoding;
    // The Content-Length headers, one each, as written and in this order; none when empty. In
    // each, wherever it stands ("%n, %n" is a list in one field), "%n" stands for the coded body's
    // length, and "%n+k" or "%n-k" for k bytes more or less than that.
    QList<QByteArray> lengths{"%n"};
    // With the chunked transfer coding: the size line the chunks of the body's second half go
    // out under, as one chunk, instead of their own ("zz", "-1"); null: every chunk as it is.
    QByteArray chunkSizeLine;
    // An interim answer's head ("HTTP/1.1 103 Early Hints\r\n\r\n"), sent as it stands before
    // the answer; none when empty.
    QByteArray interim;
    // The bytes of the coded body's end held back: this many, or half of the body (Half).
    qint64 withheld = 0;
    static constexpr qint64 Half = -1;
    // What goes out after the body, before the close.
    QByteArray after;
};

// A scripted misbehaviour of the server for one request.
struct MockFault {
    enum Kind {
        Answer,            // status and body instead of the handler's answer
        Delay,             // the handler's answer after delayMs
        Stall,             // never answer (or, with `bytes`, only that much of a longer body)
        Close,             // reset the connection without an answer
        HangUp,            // close the connection in order (FIN) without an answer
        Truncate,          // announce the whole body, send `bytes` of it (half when negative), close
        Drip,              // the body in pieces of chunkBytes every intervalMs
        Oversize,          // status 200 and `bytes` bytes of body, streamed
        WrongContentType,  // the handler's answer with contentType
        Chunked,           // the handler's answer, or body when given, in chunks of chunkBytes
                           // (chunked transfer coding)
        Encoded,           // status 200 and body as it stands, with Content-Encoding: contentEncoding
        CutShort,          // the handler's answer without its last `bytes` bytes, announced at that
                           // length: a whole exchange that brings a broken answer
        Framed,            // the handler's answer as `framing` says, then the connection closes
        Raw,               // body as it stands instead of an answer, then the connection closes
    };
    Kind kind = Answer;
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    int chunkBytes = 1;
    int intervalMs = 10;
    qint64 bytes = 0;
    QByteArray contentType;
    QByteArray contentEncoding;
    std::shared_ptr<MockGate> gate;  // a Stall with bytes: pieces of chunkBytes as it opens
    MockFraming framing;

    static MockFault answer(int status, const QByteArray& body) { return make(Answer, [&](MockFault& f) { f.status = status; f.body = body; }); }
    static MockFault delay(int ms) { return make(Delay, [&](MockFault& f) { f.delayMs = ms; }); }
    static MockFault stall(qint64 bytes = 0) { return make(Stall, [&](MockFault& f) { f.bytes = bytes; }); }
    static MockFault stall(qint64 bytes, std::shared_ptr<MockGate> gate, int pieceBytes)
    {
        return make(Stall, [&](MockFault& f) {
            f.bytes = bytes;
            f.gate = std::move(gate);
            f.chunkBytes = pieceBytes;
        });
    }
    static MockFault close() { return make(Close, [](MockFault&) {}); }
    static MockFault hangUp() { return make(HangUp, [](MockFault&) {}); }
    static MockFault truncate(qint64 sentBytes = -1) { return make(Truncate, [&](MockFault& f) { f.bytes = sentBytes; }); }
    static MockFault drip(int chunkBytes, int intervalMs)
    {
        return make(Drip, [&](MockFault& f) { f.chunkBytes = chunkBytes; f.intervalMs = intervalMs; });
    }
    static MockFault chunked(int chunkBytes, const QByteArray& body = QByteArray())
    {
        return make(Chunked, [&](MockFault& f) { f.chunkBytes = chunkBytes; f.body = body; });
    }
    static MockFault encoded(const QByteArray& encoding, const QByteArray& body)
    {
        return make(Encoded, [&](MockFault& f) { f.contentEncoding = encoding; f.body = body; });
    }
    static MockFault framed(const MockFraming& framing)
    {
        return make(Framed, [&](MockFault& f) { f.framing = framing; });
    }
    static MockFault raw(const QByteArray& bytes) { return make(Raw, [&](MockFault& f) { f.body = bytes; }); }
    static MockFault cutShort(qint64 bytes) { return make(CutShort, [&](MockFault& f) { f.bytes = bytes; }); }
    static MockFault oversize(qint64 bytes) { return make(Oversize, [&](MockFault& f) { f.bytes = bytes; }); }
    static MockFault wrongContentType(const QByteArray& type)
    {
        return make(WrongContentType, [&](MockFault& f) { f.contentType = type; });
    }

private:
    template <typename Set>
    static MockFault make(Kind kind, Set set)
    {
        MockFault f;
        f.kind = kind;
        set(f);
        return f;
    }
};

struct MockServerOptions {
    bool tls = false;
    TestCa::Leaf leaf;           // the server's certificate when tls
    bool legacyTlsOnly = false;  // offer TLS 1.1 and nothing else
    quint16 port = 0;            // 0: any free port
    // Whether the server and the services on it note their requests and calls for the tests
    // (MockRecord); the mock cloud program notes none.
    bool keepsRecords = true;
};

// An HTTP/1.1 server on 127.0.0.1 only, plain or over TLS, for the cloud clients' tests:
// persistent connections, bodies by Content-Length, one handler per path, a request log and
// scripted faults. Requests above the limits are refused (431, 413, 411) and the connection
// closed. It stops when it is destroyed.
class MockHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<MockAnswer(const MockRequest&)>;

    static constexpr int MaxHeadBytes = 8 * 1024;
    static constexpr qint64 MaxBodyBytes = 32 * 1024 * 1024;

    using Options = MockServerOptions;

    explicit MockHttpServer(const Options& options = Options(), QObject* parent = nullptr);
    ~MockHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port><path>" (https with TLS).
    QString url(const QString& path = QStringLiteral("/")) const;

    // The handler of a path; a path without one answers 404.
    void setHandler(const QByteArray& path, Handler handler);
    // A fault for the nth request to the path (counted from 1), or for every one when nth is 0.
    void addFault(const QByteArray& path, const MockFault& fault, int nth = 0);
    // Asked first for every request: true and a fault to misbehave.
    void setFaultChooser(std::function<bool(const MockRequest&, MockFault*)> chooser)
    {
        m_faultChooser = std::move(chooser);
    }

    const QList<MockRequest>& requests() const { return m_requests.entries(); }
    bool keepsRecords() const { return m_options.keepsRecords; }
    int connectionCount() const { return m_connections; }

signals:
    void requestReceived(const MockRequest& request);

private:
    friend class MockConnection;
    void accept(qintptr descriptor);
    // The answer plan for a request just read; records it in the log. Its place there, or -1.
    int record(const MockRequest& request);
    void setAnswerOf(int index, int status, const QByteArray& answer);
    void setSentOf(int index, qint64 sent);
    MockAnswer answerFor(const MockRequest& request) const;
    bool faultFor(const MockRequest& request, MockFault* fault) const;

    Options m_options;
    QTcpServer* m_listener = nullptr;
    QHash<QByteArray, Handler> m_handlers;
    std::function<bool(const MockRequest&, MockFault*)> m_faultChooser;
    QHash<QByteArray, QList<QPair<int, MockFault>>> m_faults;
    QHash<QByteArray, int> m_counts;
    MockRecord<QList<MockRequest>> m_requests;
    int m_connections = 0;
};
