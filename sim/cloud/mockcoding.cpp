#include "mockcoding.h"

namespace mockhttp {
namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xffu);
    return bytes;
}

}  // namespace

QByteArray contentCoded(const QByteArray& coding, const QByteArray& body)
{
    // qCompress gives the body's size (4 bytes, big-endian) and then the zlib stream: a 2-byte
    // header, the raw deflate data and the Adler-32 of the body (4 bytes).
    const QByteArray zlib = qCompress(body).mid(4);
    if (coding == "deflate")
        return zlib;
    if (coding != "gzip")
        return body;
    // The gzip member: its 10-byte header (deflate, no name, no time, unknown system), the raw
    // deflate data, the CRC-32 and the size of the body.
    static const char header[] = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\xff'};
    return QByteArray(header, sizeof header) + zlib.mid(2, zlib.size() - 6) + littleEndian(crc32(body))
           + littleEndian(quint32(body.size()));
}

}  // namespace mockhttp
