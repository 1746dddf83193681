/*
 * Runs the tikwarden tool on a simulated clock board and checks its printed comparison, exit
 * status and whether it set the system clock. The RTC file holds an offset from the world time.
 * The system clock log gets a "set" line for each change. Most world times start 0.4 s into a
 * whole second, so the seconds the tool sees and the logged set time are known exactly.
 * Parameterised cases cover the allowed-difference threshold, bad command lines, read and set
 * failures, and reading RTC fields as local time with daylight saving.
 */
#include "simclockboard.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDateTime>

#include <ctime>

namespace vnq::test {
namespace tikwarden_test {
namespace {

constexpr qint64 kUs = 1000000;

// "now" on whole seconds, so each case knows the system seconds exactly; the world starts
// 0.4 s into that second.
qint64 nowSeconds()
{
    // Reads the host's real clock; each test takes it once and derives every expected value from
    // it.
    return QDateTime::currentSecsSinceEpoch();
}

// An RTC that is behindS seconds behind the system clock (on top of its 9 h zone offset).
QByteArray rtcBehind(qint64 behindS)
{
    // The 9 h offset is 32400 s, so behindS 200 writes "offset -32600".
    return "offset " + QByteArray::number(-32400 - behindS) + "\n";
}

// behindS is negative for an RTC ahead of the clock; status and verdict are the expected exit code
// and last output line.
struct CorrectionCase {
    const char* option;
    qint64 behindS;
    int status;
    const char* verdict;
};

// Gives each parameter a readable name in test output, such as "-D 180, RTC 200 s behind".
void PrintTo(const CorrectionCase& c, std::ostream* os)
{
    *os << c.option << " 180, RTC " << qAbs(c.behindS) << (c.behindS < 0 ? " s ahead" : " s behind");
}

class TikwardenCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(TikwardenCorrection, SetsTheClockOnlyBeyondTheAllowedDifference)
{
    const CorrectionCase c = GetParam();
    SimClockBoard board;
    const qint64 now = nowSeconds();
    // With now = 1000 the world starts at 1000.400000, so the tool's system seconds are 1000.
    const qint64 world = now * kUs + 400000;
    board.setRtc(rtcBehind(c.behindS));

    const ToolRun run = board.run(VNQ_TIKWARDEN, {c.option, "180"}, world);

    // The RTC reads now minus behindS: 1000 - 200 = 800, printed as "800 - 1000 = 200(180)" with
    // the verdict on the next line.
    const qint64 rtc = now - c.behindS;
    EXPECT_EQ(run.status, c.status) << run.err.constData();
    EXPECT_EQ(run.out, QStringLiteral("%1 - %2 = %3(180)\n%4\n")
                           .arg(rtc).arg(now).arg(qAbs(c.behindS)).arg(c.verdict)
                           .toLatin1());
    // A difference within the limit must leave the log untouched.
    if (c.status == 0) {
        EXPECT_TRUE(board.systemClockLog().isEmpty());
        return;
    }
    // The clock was set to the RTC's whole second, and the next check finds them equal.
    EXPECT_EQ(board.systemClockLog(),
              ("set " + SimClockBoard::seconds(rtc * kUs) + " at " +
               SimClockBoard::seconds(world) + "\n").toLatin1());
    // A second run from the same world start must report zero difference and status 0.
    const ToolRun again = board.run(VNQ_TIKWARDEN, {c.option, "180"}, world);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.endsWith("= 0(180)\nOK\n")) << again.out.constData();
}

// The limit is inclusive: 180 behind passes and 181 fails. An RTC ahead by 200 prints the absolute
// difference and fails. Both -D and -d are accepted.
INSTANTIATE_TEST_SUITE_P(Differences, TikwardenCorrection, ::testing::Values(
    CorrectionCase{"-D", 200, 1, "NG"},
    CorrectionCase{"-D", 100, 0, "OK"},
    CorrectionCase{"-D", 180, 0, "OK"},
    CorrectionCase{"-d", -200, 1, "NG"},
    CorrectionCase{"-d", 181, 1, "NG"}));

TEST(Tikwarden, RefusesCommandLinesOtherThanOneDashDWithAValue)
{
    // The cases are no arguments, a flag without a value, a wrong flag, a doubled flag, no dash, a
    // lone dash and an extra value.
    const QList<QStringList> commandLines = {
        {}, {"-D"}, {"-q", "5"}, {"-DD", "5"}, {"D", "5"}, {"-", "5"}, {"-D", "5", "6"},
    };
    SimClockBoard board;
    board.setRtc(rtcBehind(500));
    for (const QStringList& args : commandLines) {
        const ToolRun run = board.run(VNQ_TIKWARDEN, args, nowSeconds() * kUs);
        // Each must print the CRLF usage text on stdout only and exit with 255.
        EXPECT_EQ(run.status, 255) << args.join(' ').toStdString();
        EXPECT_EQ(run.out, "Argument error\r\n -D <sec>: allowable range\r\n");
        EXPECT_TRUE(run.err.isEmpty());
    }
    // An RTC 500 s behind would be set on a valid run, so an empty log shows no run got that far.
    EXPECT_TRUE(board.systemClockLog().isEmpty());
}

// An absent RTC comes from rtcPresent false. Lines in the systemClock log such as "fail
// gettimeofday" are what make a clock call fail. An empty errPrefix or outEnd matches any output.
struct FailureCase {
    const char* name;
    bool rtcPresent;
    QByteArray rtc;
    QByteArray systemClock;
    const char* errPrefix;
    const char* outEnd;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class TikwardenFailure : public ::testing::TestWithParam<FailureCase> {};

// Every failure ends with a non-zero status and leaves the system clock alone.
TEST_P(TikwardenFailure, EndsNonZeroWithoutSettingTheClock)
{
    const FailureCase c = GetParam();
    SimClockBoard board;
    if (c.rtcPresent)
        board.setRtc(c.rtc);
    // The log is filled before the run and must be byte-for-byte the same after it, so no "set"
    // line was added.
    board.setSystemClockLog(c.systemClock);

    const ToolRun run = board.run(VNQ_TIKWARDEN, {"-D", "180"}, nowSeconds() * kUs + 400000);

    // 255 is the parent's view of an exit status of -1.
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.startsWith(c.errPrefix)) << run.err.constData();
    EXPECT_TRUE(run.out.endsWith(c.outEnd)) << run.out.constData();
    EXPECT_EQ(board.systemClockLog(), c.systemClock);
}

// An RTC that restarted at 2000-01-01 after losing its battery.
QByteArray resetRtc()
{
    // 946684800 is 2000-01-01 00:00 UTC in epoch seconds, so the offset puts the RTC there
    // relative to now.
    return "offset " + QByteArray::number(946684800 - nowSeconds()) + "\n";
}

// ClockSetFails is 200 s behind, so the tool prints NG and then fails to set the clock.
// RtcBeforeBuildDate prints NG and a refusal line without setting it.
INSTANTIATE_TEST_SUITE_P(Failures, TikwardenFailure, ::testing::Values(
    FailureCase{"NoRtc", false, "", "", "Failed open rtc: ", ""},
    FailureCase{"RtcReadFails", true, "fail read\n", "", "Failed ioctl: ", ""},
    FailureCase{"RtcFileEmpty", true, "", "", "Failed ioctl: Input/output error", ""},
    FailureCase{"RtcFileGarbage", true, "\x7f" "ELF\x01\x02\n", "", "Failed ioctl: Input/output error", ""},
    FailureCase{"ClockReadFails", true, rtcBehind(0), "fail gettimeofday\n",
                "Failed gettimeofday: ", ""},
    FailureCase{"ClockSetFails", true, rtcBehind(200), "fail settimeofday\n",
                "Failed settimeofday: ", "NG\n"},
    FailureCase{"RtcBeforeBuildDate", true, resetRtc(), "", "",
                "NG\nRTC time is before the build date: system clock not set\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The RTC's fields are local time to mktime, which decides daylight saving itself: in summer
// an hour more is subtracted than in winter.
TEST(Tikwarden, ReadsTheRtcInTheLocalZoneWithDaylightSaving)
{
    // zoneS is the zone's offset in the given month: CEST's 7200 s in July and CET's 3600 s in
    // January.
    struct Case {
        int month;
        qint64 zoneS;
    };
    const Case cases[] = {{7, 7200}, {1, 3600}};
    for (const Case& c : cases) {
        SimClockBoard board;
        const qint64 now = nowSeconds();
        // The RTC shows 12:00 on the 15th of that month in 2030; the offset maps now onto those
        // fields.
        const qint64 fields = QDateTime(QDate(2030, c.month, 15), QTime(12, 0), Qt::UTC)
                                  .toSecsSinceEpoch();
        board.setRtc("offset " + QByteArray::number(fields - now) + "\n");

        // A limit of 2000000000 s lets any difference pass. The POSIX TZ string is CET at UTC+1
        // and CEST from the last Sunday of March to the last Sunday of October at 03:00.
        const ToolRun run = board.run(VNQ_TIKWARDEN, {"-D", "2000000000"}, now * kUs,
                                      QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3"));

        EXPECT_EQ(run.status, 0);
        // In July the RTC value printed is fields - 7200 + 32400, which is fields + 25200. In
        // January it is fields + 28800, one hour later.
        EXPECT_TRUE(run.out.startsWith(QByteArray::number(fields - c.zoneS + 32400) + " - "))
            << "month " << c.month << ": " << run.out.constData();
    }
}

}  // namespace
}  // namespace tikwarden_test
}  // namespace vnq::test
