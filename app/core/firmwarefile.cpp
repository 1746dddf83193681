#include "firmwarefile.h"

#include "mydebug.h"
#include "platform/boardfile.h"

#include <QCryptographicHash>
#include <QFile>

namespace firmwarefile {
namespace {

const QByteArray resultOpen = QByteArrayLiteral("<result>");
const QByteArray resultClose = QByteArrayLiteral("</result>");
const QByteArray dataOpen = QByteArrayLiteral("<firmware_data>");
const QByteArray dataClose = QByteArrayLiteral("</firmware_data>");

// The piece as text: up to its first NUL byte.
QByteArray asText(QByteArray piece)
{
    const int nul = piece.indexOf('\0');
    if (nul >= 0)
        piece.truncate(nul);
    return piece;
}

// Opens the file for reading through the board's rule; a refusal is logged once.
bool openToRead(QFile* file, const char* function, int line)
{
    const int error = vnq::openForReading(file);
    logReadFailure(function, line, file->fileName(), error);
    return error == 0;
}

}  // namespace

bool matches(const QString& imagePath, const Expected& expected)
{
    QFile image(imagePath);
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (expected.size <= 0 || expected.md5.isEmpty() || !openToRead(&image, Q_FUNC_INFO, __LINE__)
        || !md5.addData(&image))
        return false;
    return image.size() == expected.size
        && QString::fromLatin1(md5.result().toHex()).compare(expected.md5.trimmed(), Qt::CaseInsensitive) == 0;
}

SoapAnswerText::SoapAnswerText(QIODevice* answer, qint64 pieceBytes)
    : m_answer(answer)
    , m_pieceBytes(pieceBytes)
{
    const QByteArray first = asText(m_answer->read(m_pieceBytes));
    const int open = first.indexOf(resultOpen);
    const int close = first.indexOf(resultClose);
    m_head.hasResult = open >= 0 && close >= 0;
    if (m_head.hasResult)
        m_head.result = QString::fromLatin1(first.mid(open + resultOpen.size(), close - open - resultOpen.size())).toInt();
    const int data = first.indexOf(dataOpen);
    m_head.hasData = data >= 0;
    if (m_head.hasData) {
        m_piece = first.mid(data + dataOpen.size());
        m_pieceRead = true;
    }
}

bool SoapAnswerText::next(QByteArray* text)
{
    if (!m_head.hasData || m_closed)
        return false;
    if (!m_pieceRead) {
        m_piece = asText(m_answer->read(m_pieceBytes));
        if (m_piece.isEmpty())
            return false;
    }
    m_pieceRead = false;
    const QByteArray joined = m_tail + m_piece;
    const int end = joined.indexOf(dataClose);
    if (end >= 0) {
        *text = joined.left(end);
        m_closed = true;
        return true;
    }
    // Keep back what could be the start of the closing tag.
    const int keep = qMin(joined.size(), dataClose.size() - 1);
    *text = joined.left(joined.size() - keep);
    m_tail = joined.right(keep);
    return true;
}

bool soapAnswerClosed(const QString& answerPath)
{
    QFile answer(answerPath);
    if (!openToRead(&answer, Q_FUNC_INFO, __LINE__))
        return false;
    SoapAnswerText text(&answer);
    if (!text.head().hasResult)
        return false;
    if (text.head().result != 0)
        return true;
    QByteArray piece;
    while (text.next(&piece)) {
    }
    return text.closed();
}

}  // namespace firmwarefile
