#include "mockhttphead.h"

#include <QAbstractSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace mockhttp {

QByteArray headerValue(const Headers& headers, const QByteArray& name)
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QByteArray Head::header(const QByteArray& name) const
{
    return headerValue(headers, name);
}

QByteArray readAcknowledged(QAbstractSocket* socket)
{
    const QByteArray data = socket->readAll();
    const qintptr descriptor = socket->socketDescriptor();
    const int on = 1;
    // A refusal leaves the kernel's own timing: the same bytes come, only later.
    if (descriptor >= 0)
        ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    return data;
}

HeadResult parseHead(const QByteArray& buffer, int maxBytes, Head* head, int* length)
{
    // A request line is text: anything else (a TLS greeting, say) is refused at once.
    const int lineEnd = buffer.indexOf("\r\n");
    for (int i = 0; i < (lineEnd < 0 ? buffer.size() : lineEnd); ++i) {
        const uchar c = uchar(buffer[i]);
        if (c < 0x20 || c == 0x7f)
            return HeadResult::Malformed;
    }
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return buffer.size() > maxBytes ? HeadResult::TooLarge : HeadResult::Incomplete;
    if (end + 4 > maxBytes)
        return HeadResult::TooLarge;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3)
        return HeadResult::Malformed;
    *head = Head{requestLine[0], requestLine[1], requestLine[2], {}};
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return HeadResult::Malformed;
        head->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    *length = end + 4;
    return HeadResult::Complete;
}

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

}  // namespace

QByteArray answerHead(int status, const Headers& headers, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto& h : headers)
        head += h.first + ": " + h.second + "\r\n";
    if (contentLength == chunkedBody)
        head += "Transfer-Encoding: chunked\r\n\r\n";
    else if (contentLength == framedByHeaders)
        head += "\r\n";
    else
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n\r\n";
    return head;
}

QByteArray chunked(const QByteArray& body, int chunkBytes)
{
    QByteArray coded;
    coded.reserve(body.size() + (body.size() / qMax(1, chunkBytes) + 1) * 12);
    for (int at = 0; at < body.size(); at += chunkBytes) {
        const int size = qMin(chunkBytes, body.size() - at);
        coded += QByteArray::number(size, 16) + "\r\n";
        coded.append(body.constData() + at, size);
        coded += "\r\n";
    }
    return coded + "0\r\n\r\n";
}

QByteArray chunkedUnder(const QByteArray& body, int chunkBytes, const QByteArray& sizeLine)
{
    const int half = body.size() / 2;
    QByteArray coded = chunked(body.left(half), chunkBytes);
    coded.chop(5);  // the last chunk, "0\r\n\r\n"
    return coded + sizeLine + "\r\n" + body.mid(half) + "\r\n0\r\n\r\n";
}

}  // namespace mockhttp
