/*
 * Checks ZSystem's static helpers and its construction. These cover the version string built from
 * a compiler-style build date and an edition mode, version comparison for updates, and reading the
 * cloud, merid and termid files. They also cover the web-service lock file, the storage-presence
 * checks and the status file written on construction. File-based tests use the ZSystemFiles
 * fixture, whose temporary board root holds the paths ZSystem touches, whose runner's recorded
 * commands and calls are inspected, and whose log capture collects messages. Mode is shared state,
 * so a test that changes it restores Basic before ending.
 */
#include "fakeclock.h"
#include "messagecapture.h"
#include "recordingrunner.h"
#include "tempboardroot.h"
#include "zsystem.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

struct VersionCase {
    const char* buildDate;
    int mode;
    const char* expected;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.buildDate << " mode " << c.mode;
}

class VersionString : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionString, EncodesYearMonthDayAndEdition)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(ZSystem::versionString(QLatin1String(c.buildDate), c.mode), QLatin1String(c.expected));
}

// The cases show the encoding. 'Sep  7 2020' gives year digit 0, month 9 and day 07. Months 10 to
// 12 appear as X, Y and Z, as in 'Oct 15 2021' giving '1X15'. Cloud appends '-C' and Merid appends
// '-M'.
INSTANTIATE_TEST_SUITE_P(
    BuildDates, VersionString,
    ::testing::Values(VersionCase{"Sep  7 2020", ZSystem::Basic, "Qo02-0907"},
                      VersionCase{"Sep  7 2020", ZSystem::Cloud, "Qo02-0907-C"},
                      VersionCase{"Sep  7 2020", ZSystem::Merid, "Qo02-0907-M"},
                      VersionCase{"Oct 15 2021", ZSystem::Basic, "Qo02-1X15"},
                      VersionCase{"Nov 30 2023", ZSystem::Merid, "Qo02-3Y30-M"},
                      VersionCase{"Dec  1 2019", ZSystem::Cloud, "Qo02-9Z01-C"},
                      VersionCase{"Jan  9 2020", ZSystem::Basic, "Qo02-0109"},
                      VersionCase{"Feb 29 2024", ZSystem::Basic, "Qo02-4229"}));

TEST(ApplicationVersion, ComesFromTheBuildDateInCompilerFormAndTheMode)
{
    const QString date = ZSystem::buildDate();
    // The build date has the __DATE__ layout: a three-letter month, then a space-padded day, so '[
    // 123]' accepts ' 7' as well as '15'.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}$")).match(date).hasMatch())
        << date.toStdString();
    EXPECT_EQ(ZSystem::applicationVersion(), ZSystem::versionString(date, ZSystem::Basic));
    // setMode changes what applicationVersion returns for every later caller, hence the reset to
    // Basic at the end.
    ZSystem::setMode(ZSystem::Merid);
    EXPECT_TRUE(ZSystem::applicationVersion().endsWith(QLatin1String("-M")));
    ZSystem::setMode(ZSystem::Basic);
}

struct UpdateCase {
    const char* offered;
    const char* own;
    bool newer;
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << '"' << c.offered << "\" against " << c.own;
}

class NeedUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(NeedUpdate, OnlyAStrictlyLaterVersionIsNewer)
{
    const UpdateCase& c = GetParam();
    EXPECT_EQ(ZSystem::isNewerVersion(QLatin1String(c.offered), QLatin1String(c.own)), c.newer);
}

// A change of letter case alone is never newer, while an edition suffix on the same date is.
// 'Qo02-0X01' beats 'Qo02-0930', and an empty offer is never newer.
INSTANTIATE_TEST_SUITE_P(Versions, NeedUpdate,
                         ::testing::Values(UpdateCase{"qo02-0908", "Qo02-0907", true},
                                           UpdateCase{"Qo02-0907", "Qo02-0907", false},
                                           UpdateCase{"qo02-0907", "Qo02-0907", false},
                                           UpdateCase{"Qo02-0907-C", "Qo02-0907", true},
                                           UpdateCase{"Qo02-0906-C", "Qo02-0907-C", false},
                                           UpdateCase{"Qo02-0X01", "Qo02-0930", true},
                                           UpdateCase{"", "Qo02-0907", false}));

TEST(NeedUpdate, ComparesWithTheProgramsOwnVersion)
{
    const QString own = ZSystem::applicationVersion();
    EXPECT_FALSE(ZSystem::needUpdate(own));
    EXPECT_FALSE(ZSystem::needUpdate(own.toLower()));
    // Appending an edition suffix to the program's own version must count as an update.
    EXPECT_TRUE(ZSystem::needUpdate(own + QStringLiteral("-C")));
}

class ZSystemFiles : public ::testing::Test {
protected:
    vnq::test::TempBoardRoot board;
    vnq::test::RecordingRunner runner;
    vnq::test::MessageCapture log;
};

TEST_F(ZSystemFiles, ParameterFilesFillTheLinesThatExist)
{
    // Outputs start as 'old' to show that values missing from the file are cleared rather than
    // left untouched.
    QString url = "old", key = "old", cloudKey = "old";
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/var/cloud.param"), "https://c.example/ws\n"));
    EXPECT_TRUE(ZSystem::getCloudInfo(&url, &key, &cloudKey));
    EXPECT_EQ(url, QStringLiteral("https://c.example/ws"));
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(cloudKey.isEmpty());

    // The CRLF ending is dropped from the first line, and the third line is ignored.
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/var/merid.param"), "https://m.example/\r\nキー1\nunused\n"));
    EXPECT_TRUE(ZSystem::getMeridInfo(&url, &key));
    EXPECT_EQ(url, QStringLiteral("https://m.example/"));
    EXPECT_EQ(key, QStringLiteral("キー1"));
}

TEST_F(ZSystemFiles, MissingParameterFileGivesFalseAndEmptyOutputs)
{
    QString url = "old", key = "old", cloudKey = "old";
    EXPECT_FALSE(ZSystem::getCloudInfo(&url, &key, &cloudKey));
    EXPECT_TRUE(url.isEmpty() && key.isEmpty() && cloudKey.isEmpty());
    EXPECT_FALSE(ZSystem::getMeridInfo(&url, &key));
}

struct SerialCase {
    const char* name;
    const char* content;  // nullptr: no file
    QString expected;
    bool logsError;
};

void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialNumber : public ZSystemFiles, public ::testing::WithParamInterface<SerialCase> {};

// The serial number is the file's text, read by the board's read rule, not by a command.
TEST_P(SerialNumber, ReadsTermidAsAFileOfAFewLines)
{
    const SerialCase& c = GetParam();
    // Without content the file is not written at all, which gives the missing-file case.
    if (c.content) {
        ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/spi_user/termid"), c.content));
    }

    EXPECT_EQ(ZSystem::termSerialNumber(), c.expected);
    // No command may be run to get the serial, and the ' not read: ' message must not appear even
    // when termid is absent.
    EXPECT_TRUE(runner.calls().isEmpty()) << runner.commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.matching(QStringLiteral("シリアルナンバーが見つかりません:")).size(), c.logsError ? 1 : 0);
    EXPECT_TRUE(log.matching(QStringLiteral(" not read: ")).isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A lone line feed yields an empty string with no error. A zero-byte or absent file yields the
// placeholder and exactly one error line.
INSTANTIATE_TEST_SUITE_P(
    Termid, SerialNumber,
    ::testing::Values(SerialCase{"Plain", "VQ-001234\n", QStringLiteral("VQ-001234"), false},
                      SerialCase{"WhiteSpaceSimplified", "  VQ 00\t12 \n\n", QStringLiteral("VQ 00 12"), false},
                      SerialCase{"OnlyALineFeed", "\n", QString(""), false},
                      SerialCase{"EmptyFile", "", QStringLiteral("未設定"), true},
                      SerialCase{"MissingFile", nullptr, QStringLiteral("未設定"), true}),
    [](const ::testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.name); });

TEST_F(ZSystemFiles, WebServiceLockHoldsTheTimeAndUnlockAlwaysSucceeds)
{
    // The fake clock fixes the time, so the lock file content is known exactly: 2024-03-05
    // 07:08:09 is written as '2024/03/05 07:08:09' with no line ending.
    vnq::test::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/tmp")));

    EXPECT_TRUE(ZSystem::lockWebSerive());
    EXPECT_EQ(board.readFile(QStringLiteral("/tmp/webservice.lock")), QByteArray("2024/03/05 07:08:09"));
    EXPECT_EQ(log.matching(QStringLiteral("webservice.lock 作成")).size(), 1);

    EXPECT_TRUE(ZSystem::unlockWebSerive());
    EXPECT_FALSE(board.exists(QStringLiteral("/tmp/webservice.lock")));
    // Unlocking with no lock file still returns true, and the deletion message is expected twice
    // across the two unlocks.
    EXPECT_TRUE(ZSystem::unlockWebSerive());
    EXPECT_EQ(log.matching(QStringLiteral("webservice.lock 削除")).size(), 2);
}

// A lock that cannot be written is said once, with its path and the reason, and nothing else.
TEST_F(ZSystemFiles, WebServiceLockFailsWithItsReasonSaidOnce)
{
    EXPECT_FALSE(ZSystem::lockWebSerive());  // no /tmp under the board root
    EXPECT_FALSE(ZSystem::lockWebSerive());
    const QStringList said = log.messages();
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.first().contains(board.path(QStringLiteral("/tmp/webservice.lock")) + QStringLiteral(" not written: ")
                                      + QString::fromLocal8Bit(std::strerror(ENOENT))))
        << said.first().toStdString();
    EXPECT_TRUE(log.matching(QStringLiteral("webservice.lock 作成")).isEmpty());
}

TEST_F(ZSystemFiles, StoragePresenceNeedsBothFlashDirectories)
{
    // Both flash directories are needed, so DB alone still gives false.
    EXPECT_FALSE(ZSystem::mountUserSpiFlush());
    EXPECT_FALSE(ZSystem::mountSystemUsbmem());
    ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/spi_user/DB")));
    EXPECT_FALSE(ZSystem::mountUserSpiFlush());
    ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/spi_user/Log")));
    EXPECT_TRUE(ZSystem::mountUserSpiFlush());
    // An empty regular file at /dev/sda is enough for the USB check.
    ASSERT_TRUE(board.writeFile(QStringLiteral("/dev/sda"), ""));
    EXPECT_TRUE(ZSystem::mountSystemUsbmem());
}

TEST_F(ZSystemFiles, ConstructionWritesTheVersionStatusFile)
{
    ASSERT_TRUE(board.makeDir(QStringLiteral("/var/tmp")));
    ZSystem z;
    // The status file holds exactly the version text, with no line ending.
    EXPECT_EQ(board.readFile(QStringLiteral("/var/tmp/vantroqo.status")), ZSystem::applicationVersion().toUtf8());
    EXPECT_TRUE(log.matching(QStringLiteral("システムバージョン書き出し失敗")).isEmpty());
}

TEST_F(ZSystemFiles, UnwritableStatusFileIsLoggedAndConstructionGoesOn)
{
    ZSystem z;  // no /var/tmp under the board root
    // The failure is logged as one error, and construction carries on.
    EXPECT_EQ(log.matching(QStringLiteral("<ERR>")).filter(QStringLiteral("システムバージョン書き出し失敗")).size(), 1);
    EXPECT_EQ(runner.commands().size(), 2);  // the two inputs were still set up
}

}  // namespace
