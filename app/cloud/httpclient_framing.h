#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QNetworkReply;

// How an answer's head frames its body, by HTTP/1.1's rules (RFC 9112, section 6), for an HTTP
// client that asks for the identity content coding and no transfer coding but chunked.
namespace httpframing {

struct Framing {
    // The head frames a body the client can read and count. False for a content coding other
    // than identity (the client asked for none), a transfer coding other than chunked alone, a
    // Transfer-Encoding beside a Content-Length, or a Content-Length that is not one
    // non-negative decimal number (or several copies of the same one).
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
// them on.
Framing of(int status, const Headers& headers);

// The framing of the answer the reply holds.
Framing of(const QNetworkReply& reply);

}  // namespace httpframing
