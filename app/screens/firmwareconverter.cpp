/*
 * Decodes the firmware download from the receive file into the image file without holding the
 * answer whole. convert() opens the receive file and reads its head through
 * firmwarefile::SoapAnswerText. Only when the result is 0 and the data tag is present does it
 * recreate the image file. decodeInto() then pulls pieces from the text, feeds each one to a
 * Base64Stream, which carries an incomplete group from one piece to the next, and writes the bytes
 * it returns. The finished image is removed unless the text was closed and firmwarefile::matches()
 * accepts it.
 */
#include "firmwareconverter.h"

#include "debugline.h"
#include "heartbeat.h"
#include "mydebug.h"
#include "platform/boardfile.h"

#include <QFile>

namespace {

// Gives the 6-bit value, 0 to 63, of a character of the base64 alphabet, or -1 for anything else,
// such as padding '=' or a line break, which feed() then skips.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

QByteArray Base64Stream::feed(const QByteArray& text)
{
    QByteArray out;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0)
            continue;
        // Only alphabet characters are counted, so consumed() counts decoded characters rather
        // than bytes of the receive file.
        ++taken;
        pending.append(char(value));
        if (pending.size() == 4) {
            // Four 6-bit values make 24 bits, split into three bytes with the high byte first:
            // "TWFu" gives 19, 22, 5 and 46, then the bytes 'M', 'a' and 'n'.
            const quint32 group = (quint32(quint8(pending[0])) << 18) | (quint32(quint8(pending[1])) << 12)
                | (quint32(quint8(pending[2])) << 6) | quint32(quint8(pending[3]));
            out.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
            pending.clear();
        }
    }
    return out;
}

QByteArray Base64Stream::finish()
{
    QByteArray out;
    // Two leftover values carry one byte and three carry two; a single leftover value holds only 6
    // bits, too few for a byte, and is dropped.
    if (pending.size() >= 2) {
        const quint32 group = (quint32(quint8(pending[0])) << 18) | (quint32(quint8(pending[1])) << 12)
            | (pending.size() > 2 ? quint32(quint8(pending[2])) << 6 : 0);
        out.append(char(group >> 16));
        if (pending.size() == 3)
            out.append(char(group >> 8));
    }
    pending.clear();
    return out;
}

FirmwareConverter::FirmwareConverter(QString receivePath, QString imagePath, Expected expected)
    : receivePath(std::move(receivePath))
    , imagePath(std::move(imagePath))
    , expected(std::move(expected))
{
}

int FirmwareConverter::convert()
{
    QFile receive(receivePath);
    if (const int error = vnq::openForReading(&receive)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "一時ファームファイル オープン失敗";
        logReadFailure(Q_FUNC_INFO, __LINE__, receivePath, error);
        return Refused;
    }
    firmwarefile::SoapAnswerText text(&receive, pieceBytes);
    const firmwarefile::SoapHead& head = text.head();
    if (!head.hasResult) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームダウンロード失敗";
        return Refused;
    }
    if (head.result != 0) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "サーバエラー" << head.result;
        return head.result;
    }
    if (!head.hasData) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "BASE64データがない";
        return Refused;
    }
    // The old image is removed only here, so a refusal from this point on leaves no image file,
    // while one before it leaves the old file untouched.
    QFile::remove(imagePath);
    QFile image(imagePath);
    QString failure;
    if (!vnq::openForWriting(&image, &failure)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームファイル オープン失敗";
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
        return Refused;
    }

    const int written = decodeInto(&text, &image, receive.size());
    image.close();
    // When the text is not closed, the closing tag never came, so a cut-off download is refused
    // even though every write succeeded.
    if (written != 0 || !text.closed()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームイメージ異常(途中終了)";
        QFile::remove(imagePath);
        return Refused;
    }

    // Only the image the version answer announced is installed.
    if (!firmwarefile::matches(imagePath, expected)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームイメージ異常";
        QFile::remove(imagePath);
        return Refused;
    }
    return 0;
}

// Decodes the data between the tags, piece after piece. 0 when every write succeeded.
int FirmwareConverter::decodeInto(firmwarefile::SoapAnswerText* text, QFile* image, qint64 total)
{
    Base64Stream stream;
    QByteArray data;
    for (int pieces = 0; text->next(&data); ++pieces) {
        // Because it is skipped for the first piece, afterPiece runs between pieces, once after
        // every piece but the last.
        if (pieces > 0 && afterPiece)
            afterPiece();
        // Each piece counts as a heartbeat, so a long decode still ticks.
        ++selftick;
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Convert:" << stream.consumed() << total;
        if (onPiece)
            onPiece(stream.consumed(), total);
        const QByteArray bytes = stream.feed(data);
        // A short write ends the decode at once, and convert() then removes the image.
        if (image->write(bytes) != bytes.size())
            return Refused;
    }
    const QByteArray last = stream.finish();
    return image->write(last) == last.size() ? 0 : Refused;
}
