#include "httpclient_framing.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace httpframing {
namespace {

// The elements of a comma-separated list, trimmed, from every field of the name.
QList<QByteArray> listOf(const Headers& headers, const QByteArray& name, bool* present)
{
    QList<QByteArray> elements;
    *present = false;
    for (const auto& field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        *present = true;
        for (const QByteArray& element : field.second.split(','))
            elements << element.trimmed();
    }
    return elements;
}

// A Content-Length element: one or more decimal digits, nothing else, that fit a qint64; -1
// for anything else ("0x10", "+12", "12abc", "", twenty digits).
qint64 decimalLength(const QByteArray& text)
{
    if (text.isEmpty())
        return -1;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : -1;
}

Framing unreadable(const QByteArray& why)
{
    Framing framing;
    framing.readable = false;
    framing.why = why;
    return framing;
}

}  // namespace

Framing of(int status, const Headers& headers, qint64 layerLength)
{
    // The network layer reads past 100 Continue alone: any other interim answer it ends with, as
    // if it were the final one.
    if (status >= 100 && status < 200)
        return unreadable("interim answer " + QByteArray::number(status));
    // An answer of such a status ends with its head, whatever the head says.
    if (status == 204 || status == 304)
        return Framing();

    bool coded = false;
    for (const QByteArray& coding : listOf(headers, "Content-Encoding", &coded)) {
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            return unreadable("content coding " + coding);
    }

    bool transferCoded = false;
    const QList<QByteArray> transfer = listOf(headers, "Transfer-Encoding", &transferCoded);
    bool lengthGiven = false;
    const QList<QByteArray> lengths = listOf(headers, "Content-Length", &lengthGiven);
    if (transferCoded) {
        if (transfer.size() != 1 || transfer.first().compare("chunked", Qt::CaseInsensitive) != 0)
            return unreadable("transfer coding " + transfer.join(','));
        if (lengthGiven)
            return unreadable("Content-Length beside Transfer-Encoding");
        return Framing();
    }
    if (!lengthGiven)
        return Framing();

    Framing framing;
    for (const QByteArray& element : lengths) {
        const qint64 length = decimalLength(element);
        if (length < 0)
            return unreadable("Content-Length " + lengths.join(','));
        if (framing.length >= 0 && length != framing.length)
            return unreadable("Content-Length " + lengths.join(','));
        framing.length = length;
    }
    if (layerLength != framing.length)
        return unreadable("Content-Length " + lengths.join(',') + " not read by the network layer");
    return framing;
}

Ending BodyCount::endOf(const Framing& framing) const
{
    if (!framing.readable)
        return {QNetworkReply::ProtocolFailure, "framing unreadable: " + framing.why};
    const QByteArray counts = QByteArray::number(m_taken) + " of " + QByteArray::number(framing.length);
    if (framing.length >= 0 && m_taken < framing.length)
        return {QNetworkReply::RemoteHostClosedError, "cut short: " + counts};
    if (framing.length >= 0 && m_taken > framing.length)
        return {QNetworkReply::ProtocolFailure, "longer than its length: " + counts};
    return {};
}

Ending BodyCount::endOf(const QNetworkReply& reply) const
{
    const QVariant layerLength = reply.header(QNetworkRequest::ContentLengthHeader);
    return endOf(of(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply.rawHeaderPairs(),
                    layerLength.isValid() ? layerLength.toLongLong() : -1));
}

}  // namespace httpframing
