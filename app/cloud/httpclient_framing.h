#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QNetworkReply;

// How an answer's head frames its body, by HTTP/1.1's rules (RFC 9112, section 6), for an HTTP
// client that asks for the identity content coding and no transfer coding but chunked, and
// whether the bytes taken of a body are the whole answer its framing proves.
namespace httpframing {

struct Framing {
    // The head frames a body the client can read and count. False for an interim answer (1xx,
    // which the network layer takes for the final one), a content coding other than identity
    // (the client asked for none), a transfer coding other than chunked alone, a
    // Transfer-Encoding beside a Content-Length, or a Content-Length that is not one
    // non-negative decimal number (or several fields of the same one) the network layer read as
    // the body's length: a list in one field it does not read, and reads the body to the close.
    bool readable = true;
    // The body's length as announced; -1 when the head announces none the bytes taken can be
    // held to (no Content-Length, chunked, or a status that has no body).
    qint64 length = -1;
    // Why the head is not readable, for the log.
    QByteArray why;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The framing of an answer with this status and these header fields, in the order they came.
// A field may stand for several of the same name joined with ", ", as the network layer hands
// them on. layerLength is the body's length as the network layer read it from the head (-1:
// none).
Framing of(int status, const Headers& headers, qint64 layerLength);

// How an answer the network layer ended without an error ends for the client.
struct Ending {
    // 0 (QNetworkReply::NoError) when the bytes taken are the whole answer; otherwise the
    // network error the exchange ends with.
    int code = 0;
    // Why it was not taken, for the log.
    QByteArray why;
};

// The body bytes taken from one answer, held at its end to what the answer's framing proves:
// a readable head, and exactly the announced length when it announced one (the network layer
// may take an answer whose connection closed before that as whole).
class BodyCount {
public:
    void restart() { m_taken = 0; }
    void add(qint64 bytes) { m_taken += bytes; }

    Ending endOf(const Framing& framing) const;
    // The same for the answer the reply holds.
    Ending endOf(const QNetworkReply& reply) const;

private:
    qint64 m_taken = 0;
};

}  // namespace httpframing
