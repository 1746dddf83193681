#include "storeheader.h"

#include <QtEndian>

namespace vnq {

namespace {

constexpr int headerSize = 100;

// How a field's bytes are said: a whole number (big-endian, four bytes signed as SQLite reads
// them), a page size (1 for 65536), a text encoding by its name, or text.
enum class Reading { Number, PageSize, Encoding, Text };

struct HeaderField {
    int at;
    int size;
    const char* name;
    Reading reading;
};

// The fields of the header that are properties of the file, in the order of the file. Bytes 24
// to 43 (change counter, page count, free list, schema cookie) and 92 to 99 (version-valid-for,
// SQLite's version) are the counters a write moves; bytes 72 to 91, kept for later formats, are
// named one by one after these.
constexpr HeaderField fields[] = {
    {0, 16, "header string", Reading::Text},
    {16, 2, "page_size", Reading::PageSize},
    {18, 1, "write version", Reading::Number},
    {19, 1, "read version", Reading::Number},
    {20, 1, "reserved bytes per page", Reading::Number},
    {21, 1, "maximum payload fraction", Reading::Number},
    {22, 1, "minimum payload fraction", Reading::Number},
    {23, 1, "leaf payload fraction", Reading::Number},
    {44, 4, "schema format", Reading::Number},
    {48, 4, "default cache size", Reading::Number},
    {52, 4, "auto_vacuum root page", Reading::Number},
    {56, 4, "encoding", Reading::Encoding},
    {60, 4, "user_version", Reading::Number},
    {64, 4, "incremental vacuum", Reading::Number},
    {68, 4, "application_id", Reading::Number},
};
constexpr int laterFormatsAt = 72;
constexpr int laterFormatsEnd = 92;

qint64 number(const QByteArray& header, int at, int size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData()) + at;
    switch (size) {
    case 1:
        return bytes[0];
    case 2:
        return qFromBigEndian<quint16>(bytes);
    default:
        return qFromBigEndian<qint32>(bytes);
    }
}

QString said(const QByteArray& header, const HeaderField& field)
{
    const qint64 value = field.reading == Reading::Text ? 0 : number(header, field.at, field.size);
    switch (field.reading) {
    case Reading::Text:
        return QString::fromLatin1(header.mid(field.at, field.size)).section(QChar(0), 0, 0);
    case Reading::PageSize:
        return QString::number(value == 1 ? 65536 : value);
    case Reading::Encoding:
        if (value >= 1 && value <= 3)
            return QString::fromLatin1(value == 1 ? "UTF-8" : value == 2 ? "UTF-16le" : "UTF-16be");
        return QString::number(value);
    case Reading::Number:
        break;
    }
    return QString::number(value);
}

QString differs(const QString& name, const QString& held, const QString& wanted)
{
    return QStringLiteral("its %1 is %2, not %3").arg(name, held, wanted);
}

}  // namespace

QString headerDifference(const QByteArray& held, const QByteArray& wanted)
{
    if (held.size() < headerSize || wanted.size() < headerSize)
        return QStringLiteral("its header is cut short");
    for (const HeaderField& field : fields) {
        if (held.mid(field.at, field.size) != wanted.mid(field.at, field.size))
            return differs(QLatin1String(field.name), said(held, field), said(wanted, field));
    }
    for (int at = laterFormatsAt; at < laterFormatsEnd; ++at) {
        if (held.at(at) != wanted.at(at)) {
            return differs(QStringLiteral("header byte %1").arg(at), QString::number(uchar(held.at(at))),
                           QString::number(uchar(wanted.at(at))));
        }
    }
    return QString();
}

}  // namespace vnq
