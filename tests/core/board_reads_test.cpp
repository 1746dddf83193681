// Every file of the board the terminal reads is read through the board's rule: a FIFO, a link
// or a folder where the file belongs is refused at once, never waited on or followed; the read
// ends as it ends for a file it cannot read, and the refusal is logged once with the file's path
// and reason.
#include "boardobstacle.h"
#include "firmwareconverter.h"
#include "firmwarefile.h"
#include "httpclient.h"
#include "iccardmodule.h"
#include "messagecapture.h"
#include "networkmanager.h"
#include "qtprinting.h"
#include "tempboardroot.h"
#include "zsystem.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace board_reads_test {
namespace {

using vnq::test::Obstacle;
using vnq::test::PlacedObstacle;

const QByteArray kImage = "image";
const QString kReceive = QStringLiteral("/VnQo/var/fwup/cloudrecv.tmp");
const QString kImageFile = QStringLiteral("/VnQo/var/fwup/firm.bin");

firmwarefile::Expected imageExpected()
{
    return {kImage.size(), QString::fromLatin1(QCryptographicHash::hash(kImage, QCryptographicHash::Md5).toHex())};
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// The real path of a board path under the root the test set.
QString onBoard(const QString& file)
{
    return QString::fromLocal8Bit(qgetenv("VNQ_ROOT")) + file;
}

// One read of the terminal: the file it reads, a content it takes, and its outcome as text,
// with that content there and with the file refused.
struct Read {
    const char* name;
    const char* file;
    QByteArray content;
    std::function<QString()> read;
    const char* withFile;  // nullptr: not looked at here
    const char* refused;
};

void PrintTo(const Read& r, std::ostream* os)
{
    *os << r.name;
}

const Read kReads[] = {
    {"NetworkStatus", "/var/tmp/network.status", "up\neth0\n",
     [] { return NetworkManager::getNetStatus(QString(), 1); }, "eth0", "初期化中..."},
    {"MacAddress", "/sys/class/net/eth0/address", "02:00:00:00:00:0a\n",
     [] { return NetworkManager::getNetMacaddress(QStringLiteral("eth0")); }, "02:00:00:00:00:0A", "未検出"},
    {"NameServer", "/etc/resolv.conf", "nameserver 10.0.0.53 # eth0\n",
     [] { return NetworkManager::getDnsAddrDhcp(QStringLiteral("eth0")); }, "10.0.0.53", "初期化中..."},
    {"WirelessLevel", "/sys/class/net/wlan0/wireless/level", "-30\n",
     [] { return QString::number(NetworkManager::getApSignalLevelOnce()); }, "4", "0"},
    {"GpioValue", "/sys/class/gpio/gpio136/value", "1\n",
     [] { return QString::number(ZSystem::gpio(ZSystem::GPIO136)); }, "1", "0"},
    {"SerialNumber", "/mnt/spi_user/termid", "VQ-001234\n", [] { return ZSystem::termSerialNumber(); }, "VQ-001234",
     "未設定"},
    {"ReaderVersion", "/tmp/iccard.status", "01-0100\n", [] { return ICCardModule::getVersion(); }, "01-0100", "未接続"},
    {"CloudParameters", "/VnQo/var/cloud.param", "https://cloud.example/\nkey\n",
     [] {
         QString url, unique, cloud;
         return yesNo(ZSystem::getCloudInfo(&url, &unique, &cloud)) + QLatin1Char(' ') + url;
     },
     "yes https://cloud.example/", "no "},
    {"FirmwareImage", "/VnQo/var/fwup/firm.bin", kImage,
     [] { return yesNo(firmwarefile::matches(onBoard(kImageFile), imageExpected())); }, "yes", "no"},
    {"SoapAnswer", "/VnQo/var/fwup/cloudrecv.tmp", "<result>0</result><firmware_data>aW1hZ2U=</firmware_data>",
     [] { return yesNo(firmwarefile::soapAnswerClosed(onBoard(kReceive))); }, "yes", "no"},
    {"SoapAnswerConverted", "/VnQo/var/fwup/cloudrecv.tmp", "<result>0</result><firmware_data>aW1hZ2U=</firmware_data>",
     [] {
         FirmwareConverter converter(onBoard(kReceive), onBoard(kImageFile), imageExpected());
         return QString::number(converter.convert());
     },
     "0", "-1"},
    {"DownloadSize", "/VnQo/var/fwup/cloudrecv.tmp", "downloaded",
     [] { return QString::number(HttpClient().getTempFileSize()); }, "10", "-1"},
    {"DownloadData", "/VnQo/var/fwup/cloudrecv.tmp", "downloaded",
     [] {
         HttpClient client;
         const int got = client.getTempFileData(4, 6);
         return QString::number(got) + QLatin1Char(' ') + QString::fromLatin1(*client.getRecvData());
     },
     "6 loaded", "-1 "},
    {"DownloadMoved", "/VnQo/var/fwup/cloudrecv.tmp", "downloaded",
     [] {
         const int moved = HttpClient().moveTempFile(onBoard(kImageFile));
         QFile image(onBoard(kImageFile));
         return QString::number(moved) + QLatin1Char(' ') + QString::fromLatin1(image.open(QIODevice::ReadOnly) ? image.readAll() : "-");
     },
     "0 downloaded", "-1 -"},
    // With a file there the request goes out (tests/cloud send bodies of files).
    {"UploadBody", "/VnQo/var/upload.xml", "<stamps/>",
     [] {
         return QString::number(HttpClient().httpRequest(HttpClient::PostSendFile, QStringLiteral("http://127.0.0.1:9/"),
                                                          {}, onBoard(QStringLiteral("/VnQo/var/upload.xml"))));
     },
     nullptr, "-1"},
};

// The reads of the table named.
std::vector<Read> readsNamed(std::initializer_list<const char*> names)
{
    std::vector<Read> reads;
    for (const Read& r : kReads) {
        for (const char* name : names) {
            if (std::string(r.name) == name)
                reads.push_back(r);
        }
    }
    return reads;
}

// The reads of the table that take a file of a few lines whole (the others read a firmware image
// or a download, or the first bytes of a value).
std::vector<Read> fewLinesReads()
{
    return readsNamed({"NetworkStatus", "MacAddress", "NameServer", "SerialNumber", "ReaderVersion", "CloudParameters"});
}

// The reads of the table that take text: those, and the first bytes of a value.
std::vector<Read> textReads()
{
    return readsNamed({"NetworkStatus", "MacAddress", "NameServer", "SerialNumber", "ReaderVersion", "CloudParameters",
                       "WirelessLevel", "GpioValue"});
}

class BoardReads : public ::testing::TestWithParam<std::tuple<Read, Obstacle>> {
protected:
    vnq::test::TempBoardRoot board;
    vnq::test::MessageCapture log;
};

TEST(BoardReadsTable, EachReadTakesItsFile)
{
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        if (!r.withFile)
            continue;
        vnq::test::TempBoardRoot board;
        ASSERT_TRUE(board.writeFile(QLatin1String(r.file), r.content));
        EXPECT_EQ(r.read(), QString::fromUtf8(r.withFile));
    }
}

// Read twice: each read ends at once as it ends for a file it cannot read, the refusal is
// logged the first time only, a FIFO is never opened and a link never followed (the file it
// leads to holds a content the read would take). A read of text refuses a text that holds a NUL
// byte so too, as the scripts' read tool does: it is never shown cut or with the byte in it.
TEST_P(BoardReads, AnythingButARegularFileIsRefusedAtOnce)
{
    const Read& r = std::get<0>(GetParam());
    const Obstacle obstacle = std::get<1>(GetParam());
    const QString file = board.path(QLatin1String(r.file));
    PlacedObstacle placed(obstacle, file, r.content);
    ASSERT_TRUE(placed.placed());

    EXPECT_EQ(r.read(), QString::fromUtf8(r.refused));
    EXPECT_EQ(r.read(), QString::fromUtf8(r.refused));
    EXPECT_FALSE(placed.readerCame()) << "the FIFO was opened: a read waited on it";
    const QStringList refusals = log.matching(file + QStringLiteral(" not read: "));
    ASSERT_EQ(refusals.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refusals.first().contains(QLatin1String(vnq::test::obstacleReason(obstacle)))) << refusals.first().toStdString();
}

// The files of a few lines are read whole within the rule's bound for them, 64 KiB, not the 1 GiB
// of a file that may be large: one a byte past it, however well its lines read, is refused by its
// size at once, as a file the read cannot read, and said once.
class FewLinesReads : public ::testing::TestWithParam<Read> {
protected:
    vnq::test::TempBoardRoot board;
    vnq::test::MessageCapture log;
};

TEST_P(FewLinesReads, AFileLargerThanAFewLinesIsRefusedAtOnce)
{
    const Read& r = GetParam();
    const QString file = board.path(QLatin1String(r.file));
    ASSERT_TRUE(board.writeFile(QLatin1String(r.file), r.content + QByteArray(65537 - r.content.size(), '\n')));

    EXPECT_EQ(r.read(), QString::fromUtf8(r.refused));
    EXPECT_EQ(r.read(), QString::fromUtf8(r.refused));
    EXPECT_EQ(log.matching(file + QStringLiteral(" not read: it is larger than 65536 bytes")).size(), 1)
        << log.messages().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Terminal, BoardReads,
                         ::testing::Combine(::testing::ValuesIn(kReads),
                                            ::testing::Values(Obstacle::Fifo, Obstacle::Link, Obstacle::Folder)),
                         [](const ::testing::TestParamInfo<std::tuple<Read, Obstacle>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + vnq::test::obstacleName(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Text, BoardReads,
                         ::testing::Combine(::testing::ValuesIn(textReads()), ::testing::Values(Obstacle::NulByte)),
                         [](const ::testing::TestParamInfo<std::tuple<Read, Obstacle>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + vnq::test::obstacleName(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Terminal, FewLinesReads, ::testing::ValuesIn(fewLinesReads()),
                         [](const ::testing::TestParamInfo<Read>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_reads_test
