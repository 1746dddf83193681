/*
 * Runs the single card, service and firmware operations of CloudWarker one at a time against the
 * mock service and checks the end string each one records. The fixture logs every finished signal
 * into ends and keeps the last download progress in downloaded. single() starts an operation,
 * waits for a new end, and then waits until the worker is idle so the next call is not refused as
 * busy. The tests cover successful answers, escaping, refusal codes, broken transport, a stalled
 * download and refusals that arrive while another operation runs.
 */
#include "cloudchain.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace vnq::test {
namespace {

// The card, service and firmware operations outside the chains.
class CloudApiSingle : public CloudChainTest {
protected:
    void SetUp() override
    {
        CloudChainTest::SetUp();
        recordSingleOperationEnds();
        // The progress callback records the latest count of body bytes, which the stalled-download
        // test waits on.
        QObject::connect(&worker(), &CloudLink::downProgress, [this](int received, int) { downloaded = received; });
    }

    // Runs one single operation to its finished signal. An operation with an answer stalled on
    // purpose ends by the idle time-out once stalled() holds.
    QString single(const std::function<bool(CloudWarker&)>& start, const std::function<bool()>& stalled = {})
    {
        // Counting the ends beforehand means only an end added by this operation satisfies the
        // wait.
        const int before = ends.size();
        start(*warker);
        // Returns an empty string when no end arrives, so the caller's EXPECT_EQ fails instead of
        // reading a stale end.
        if (!waitForEnd(before, stalled))
            return QString();
        // Without this wait a following operation could be refused with the busy codes checked in
        // FailuresAndRefusals.
        waitUntil([&] { return !warker->busy(); }, 10000);
        return ends.last();
    }

    static QString now(int offsetSeconds = 0)
    {
        // Formats a fixed base time shifted by offsetSeconds; for example, now(301) gives
        // 20240101090501.
        return QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0)).addSecs(offsetSeconds).toString(QStringLiteral("yyyyMMddhhmmss"));
    }

    int downloaded = 0;  // the body bytes of the download in progress, as last reported
};

TEST_F(CloudApiSingle, EachOperationReportsWhatTheServiceAnswered)
{
    // 12 bytes repeated 5000 times gives a 60000-byte image that includes bytes outside ASCII.
    const QByteArray image = QByteArray("firmware \x01\x02\xff", 12).repeated(5000);
    cloud->service->setFirmware(QStringLiteral("QO02-9Z01"), image);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());

    EXPECT_EQ(single([](CloudWarker& w) { return w.getServiceName(); }), QStringLiteral("GetServiceName 0"));
    // The version answer is reported as result, version, size in bytes and hex MD5 of the image.
    EXPECT_EQ(single([](CloudWarker& w) { return w.getFirmwareVersion(); }),
              QStringLiteral("FirmwareVersion 0 QO02-9Z01 %1 %2").arg(image.size()).arg(hash));

    EXPECT_EQ(single([](CloudWarker& w) { return w.getFirmwareFile(); }), QStringLiteral("GetFirmware 0"));
    EXPECT_EQ(infos.value(infos.size() - 1), QStringLiteral("ファームウェア更新データ 受信完了"));
    // The downloaded answer stays in the temporary file as raw XML, with the image in base64
    // inside firmware_data.
    const QString file = QString::fromUtf8(board.readFile(QString::fromLatin1(HttpClient::tempFilePath)));
    const QRegularExpression data(QStringLiteral("<result>0</result><firmware_data>([^<]*)</firmware_data>"));
    const auto match = data.match(file);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(QByteArray::fromBase64(match.captured(1).toLatin1()), image);

    EXPECT_EQ(single([](CloudWarker& w) { return w.putUserIDm(1234, QStringLiteral("0123<&>"), now()); }),
              QStringLiteral("PutUserIDm 0"));
    EXPECT_EQ(cloud->service->idms().value(QStringLiteral("0123<&>")), QStringLiteral("1234"));
    // The user number is padded to nine digits, so 1234 becomes 000001234, and the IDm's special
    // characters are escaped in the request.
    EXPECT_TRUE(cloud->server->requests().last().body.contains("<id_code>000001234</id_code><idm>0123&lt;&amp;&gt;</idm>"));
    // The same IDm sent for a different user is answered with -60.
    EXPECT_EQ(single([](CloudWarker& w) { return w.putUserIDm(99, QStringLiteral("0123<&>"), now()); }),
              QStringLiteral("PutUserIDm -60"));
    // A different IDm at a time 301 seconds past the base is answered with -61.
    EXPECT_EQ(single([](CloudWarker& w) { return w.putUserIDm(99, QStringLiteral("0A0B"), now(301)); }),
              QStringLiteral("PutUserIDm -61"));
}

TEST_F(CloudApiSingle, FailuresAndRefusals)
{
    cloud->service->scriptFault(QStringLiteral("GetFirmwareVersion"),
                                MockFault::answer(200, "<a><result>0</result><version>V</version><size>abc</size></a>"), 1);
    // A size that is not a number is reported as 0, and with no hash the string ends in a bare
    // space.
    EXPECT_EQ(single([](CloudWarker& w) { return w.getFirmwareVersion(); }), QStringLiteral("FirmwareVersion 0 V 0 "));

    cloud->service->scriptFault(QStringLiteral("GetServiceName"), MockFault::close());
    // A closed connection yields no result at all, reported as -9999.
    EXPECT_EQ(single([](CloudWarker& w) { return w.getServiceName(); }), QStringLiteral("GetServiceName -9999"));

    // A refused token ends the firmware download with its own signal, not a chain's.
    cloud->service->scriptResult(QStringLiteral("GetTokenSeed"), QStringLiteral("-20"),
                                 cloud->service->callCount(QStringLiteral("GetTokenSeed")) + 1);
    EXPECT_EQ(single([](CloudWarker& w) { return w.getFirmwareFile(); }), QStringLiteral("GetFirmware -20"));
    EXPECT_FALSE(ends.join(QLatin1Char('\n')).contains(QStringLiteral("allUpdateFinish")));
    EXPECT_EQ(infos.value(infos.size() - 1), QStringLiteral("トークン 取得失敗"));

    // A download that stops part way ends when the connection has been idle too long: the
    // time-out is cut short once the part has come.
    cloud->service->scriptFault(QStringLiteral("GetFirmwareFile"), MockFault::stall(4096),
                                cloud->service->callCount(QStringLiteral("GetFirmwareFile")) + 1);
    // Reset so that a count left over from the earlier download cannot satisfy the stall
    // predicate.
    downloaded = 0;
    EXPECT_EQ(single([](CloudWarker& w) { return w.getFirmwareFile(); }, [this] { return downloaded >= 4096; }),
              QStringLiteral("GetFirmware -9999"));
    EXPECT_EQ(infos.value(infos.size() - 1), QStringLiteral("ファームウェア更新データ 受信失敗"));
    // Exactly the stalled part arrived, no more.
    EXPECT_EQ(downloaded, 4096);
    EXPECT_FALSE(board.exists(QString::fromLatin1(HttpClient::tempFilePath))) << "no part of it stays";

    // While one operation runs, every other request is refused at once.
    cloud->service->scriptFault(QStringLiteral("GetFirmwareVersion"), MockFault::delay(500));
    ASSERT_TRUE(worker().getFirmwareVersion());
    EXPECT_TRUE(worker().busy());
    const int before = ends.size();
    EXPECT_FALSE(worker().getServiceName());
    EXPECT_FALSE(worker().getFirmwareFile());
    EXPECT_FALSE(worker().putUserIDm(1, QStringLiteral("01"), now()));
    EXPECT_FALSE(worker().startDataRequest(4));
    // Each refused request still records an end at once: -8888 for the service name, -9999 for the
    // others, and the stamp upload reports 0 stamps.
    EXPECT_EQ(ends.mid(before), (QStringList{QStringLiteral("GetServiceName -8888"), QStringLiteral("GetFirmware -9999"),
                                             QStringLiteral("PutUserIDm -9999"),
                                             QStringLiteral("finishedDakokuSending -9999 0")}));
    // The delayed version call then finishes as the fifth new end, with a successful result.
    ASSERT_TRUE(waitUntil([&] { return ends.size() == before + 5; }, 120000));
    EXPECT_TRUE(ends.last().startsWith(QStringLiteral("FirmwareVersion 0 ")));
}

}  // namespace
}  // namespace vnq::test
