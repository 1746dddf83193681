#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpServer>

#include <functional>

// The pieces the mock server and the proxy share: reading from a peer, reading a request head
// and listening on loopback.
namespace mockhttp {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Head {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    Headers headers;
    QByteArray header(const QByteArray& name) const;
};

enum class HeadResult { Incomplete, TooLarge, Malformed, Complete };

// Reads the request head at the start of buffer; *length is its size with the blank line.
HeadResult parseHead(const QByteArray& buffer, int maxBytes, Head* head, int* length);

QByteArray headerValue(const Headers& headers, const QByteArray& name);

// Everything the socket holds, its acknowledgement sent at once. Every read from a peer goes
// through here. A peer that writes a request in two pieces without TCP_NODELAY (the network
// access manager writes the head, then the body) holds the second piece back until the first is
// acknowledged; once a connection has exchanged answers, Linux delays the acknowledgement of a
// piece no answer follows by 40 ms or more, and each such request would wait that long.
// TCP_QUICKACK holds only until the kernel's next choice, so it is asked again on every read.
QByteArray readAcknowledged(QAbstractSocket* socket);

// The content length of an answer whose body goes in chunks (Transfer-Encoding: chunked), and
// of one whose headers given say all there is of its framing.
constexpr qint64 chunkedBody = -1;
constexpr qint64 framedByHeaders = -2;

// "HTTP/1.1 404 Not Found\r\n", the headers given and Content-Length (or, for chunkedBody,
// Transfer-Encoding: chunked; for framedByHeaders, nothing more), then the blank line.
QByteArray answerHead(int status, const Headers& headers, qint64 contentLength);

// A body in the chunked transfer coding: chunks of chunkBytes (the last one shorter), then the
// closing empty chunk.
QByteArray chunked(const QByteArray& body, int chunkBytes);

// The same, but the second half of the body goes out as one chunk under sizeLine, as it stands,
// instead of its own size.
QByteArray chunkedUnder(const QByteArray& body, int chunkBytes, const QByteArray& sizeLine);

// A TCP listener on 127.0.0.1 that hands every new connection's descriptor to a function.
class LoopbackListener : public QTcpServer {
public:
    explicit LoopbackListener(std::function<void(qintptr)> onConnection, QObject* parent = nullptr)
        : QTcpServer(parent), m_onConnection(std::move(onConnection)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onConnection(descriptor); }

private:
    std::function<void(qintptr)> m_onConnection;
};

}  // namespace mockhttp
