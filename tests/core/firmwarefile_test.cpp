#include "firmwarefile.h"

#include "tempboardroot.h"

#include <gtest/gtest.h>

namespace {

// The SOAP firmware answer is taken as whole only when it holds the closing tags the firmware
// screen's converter needs, read as the converter reads it: the result's in the first piece, and
// with result 0 the data's after its start, wherever a piece boundary falls and only up to a
// piece's first NUL byte.
TEST(SoapFirmwareAnswer, IsClosedOnlyWithTheTagsTheConverterNeeds)
{
    constexpr int piece = int(firmwarefile::DefaultPieceBytes);
    const QByteArray open = "<soap:Envelope><soap:Body><result>0</result><firmware_data>";
    const QByteArray close = "</firmware_data></soap:Body></soap:Envelope>";
    const QByteArray data = QByteArray("QUJD").repeated(400);
    const QByteArray whole = open + data + close;
    // A body whose closing tag begins 7 bytes before the second piece.
    const QByteArray straddling = open + QByteArray("QUJD").repeated(piece).left(piece - open.size() - 7) + close;
    const struct {
        const char* name;
        QByteArray answer;
        bool closed;
    } cases[] = {
        {"whole", whole, true},
        {"the closing tag across the piece boundary", straddling, true},
        {"a refusal without data", "<soap:Envelope><result>-20</result></soap:Envelope>", true},
        {"cut in the data", whole.left(open.size() + 800), false},
        {"cut in the closing tag", whole.left(open.size() + data.size() + 10), false},
        {"cut after the result", whole.left(open.indexOf("<firmware_data>")), false},
        {"cut in the result", whole.left(open.indexOf("</result>") + 3), false},
        {"a NUL before the closing tag", open + data + '\0' + close, false},
        {"the result past the first piece", QByteArray(piece, ' ') + whole, false},
        {"an error page", "<html><body>Service Unavailable</body></html>", false},
        {"empty", QByteArray(), false},
    };
    vnq::test::TempBoardRoot board;
    const QString file = QStringLiteral("/VnQo/var/fwup/cloudrecv.tmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(board.writeFile(file, c.answer));
        EXPECT_EQ(firmwarefile::soapAnswerClosed(board.path(file)), c.closed);
    }
    EXPECT_FALSE(firmwarefile::soapAnswerClosed(board.path(QStringLiteral("/VnQo/var/fwup/none.tmp"))));
}

}  // namespace
