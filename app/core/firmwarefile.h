#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// What makes a firmware download whole, one check for the cloud clients, which report a download
// received only when it passes, and for the firmware screen, which installs only what passes.
namespace firmwarefile {

// The image the version answer announced.
struct Expected {
    qint64 size = 0;  // bytes; 0 or less: unknown, refused
    QString md5;      // hexadecimal, case ignored; empty: unknown, refused
};

// True when the image file has the expected size (above 0) and MD5.
bool matches(const QString& imagePath, const Expected& expected);

// The SOAP service's firmware answer holds "<result>", the result code as decimal text and
// "</result>", then "<firmware_data>", the image in base64 and "</firmware_data>". It is read in
// pieces, each as text up to its first NUL byte; the result and the start of the data are found
// in the first piece.
constexpr qint64 DefaultPieceBytes = 262144;

struct SoapHead {
    bool hasResult = false;  // "<result>" and "</result>" are in the first piece
    int result = 0;          // text that is no number reads as 0
    bool hasData = false;    // "<firmware_data>" is in the first piece
};

// Reads a SOAP firmware answer as the firmware screen decodes it: its head, then its base64 text
// piece by piece up to the closing tag, which may be split by a piece boundary.
class SoapAnswerText {
public:
    // Reads the first piece.
    explicit SoapAnswerText(QIODevice* answer, qint64 pieceBytes = DefaultPieceBytes);

    const SoapHead& head() const { return m_head; }
    // The base64 text of the next piece (the first: after "<firmware_data>"), up to the closing
    // tag; false when there is no more: the closing tag was found, or the answer ended, or it has
    // no data.
    bool next(QByteArray* text);
    // Whether the closing tag was found.
    bool closed() const { return m_closed; }

private:
    QIODevice* m_answer;
    qint64 m_pieceBytes;
    SoapHead m_head;
    // The piece next() hands on next, when already read (the first).
    QByteArray m_piece;
    bool m_pieceRead = false;
    // The end of the text before this piece that could begin a closing tag.
    QByteArray m_tail;
    bool m_closed = false;
};

// True when the SOAP answer in the file holds the closing tags the firmware screen needs before
// it decodes and installs: the result's, and, with result 0, the image data's after its start.
// An answer with a result other than 0 is the service's refusal, which the screen shows.
bool soapAnswerClosed(const QString& answerPath);

}  // namespace firmwarefile
