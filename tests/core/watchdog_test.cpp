/*
 * Runs a watchdog probe program once per scripted step string and judges, from its exit code,
 * standard output and freeze lines on standard error, whether the watchdog ended it. A second test
 * scans the source tree so that only the files listed in its exceptions map write selfcheckpass
 * directly.
 */
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

namespace {

// One probe run. The name becomes the test name, steps is passed verbatim as the probe's only
// argument, and rebooted selects which of the two outcomes must appear.
struct ProbeCase {
    const char* name;
    const char* steps;  // see tests/core/probe/watchdog_probe.cpp
    bool rebooted;
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.steps << ")";
}

class Watchdog : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Watchdog, EndsTheProcessOnlyWhenTheHeartbeatStops)
{
    const ProbeCase& c = GetParam();
    QProcess probe;
    probe.start(vnq::test::builtFile(VNQ_WATCHDOG_PROBE), {QString::fromLatin1(c.steps)});
    // The 20-second bound makes a probe that never ends fail instead of hanging the suite.
    // NormalExit keeps a crash from passing as a reboot.
    ASSERT_TRUE(probe.waitForFinished(20000));
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const QString err = QString::fromUtf8(probe.readAllStandardError());

    // Each freeze report carries two signed integers that must match. Exactly one report is
    // expected when the watchdog fires, and none otherwise.
    const QRegularExpression freezeLine(
        QStringLiteral(R"re( <ERR> void\* self_watcher\(void\*\) \[ \d+ \]: アプリフリーズ？: (-?\d+) (-?\d+)")re"));
    QRegularExpressionMatchIterator freezes = freezeLine.globalMatch(err);
    int freezeCount = 0;
    while (freezes.hasNext()) {
        const QRegularExpressionMatch m = freezes.next();
        EXPECT_EQ(m.captured(1), m.captured(2));
        ++freezeCount;
    }

    // A reboot shows as exit code 1 with sync, a 1000 pause and a background reboot printed in
    // that order. Survival shows as exit code 0 and the single SURVIVED line.
    if (c.rebooted) {
        EXPECT_EQ(probe.exitCode(), 1);
        EXPECT_EQ(out, QStringLiteral("RUN sync\nPAUSE 1000\nRUN reboot &\n"));
        EXPECT_EQ(freezeCount, 1) << err.toStdString();
    } else {
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(out, QStringLiteral("SURVIVED\n"));
        EXPECT_EQ(freezeCount, 0) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probe, Watchdog,
    ::testing::Values(ProbeCase{"MainThreadStops", "ttt-", true},
                      ProbeCase{"NoHeartbeatInTheFirstPeriod", "-", true},
                      ProbeCase{"MainThreadTicks", "tttt", false},
                      ProbeCase{"PassFlagHeldThenHeartbeat", "thhhhhct", false},
                      ProbeCase{"PassFlagClearedWithoutHeartbeat", "thhC", true},
                      ProbeCase{"PassFlagFeedsAcrossTheHeartbeatsWrap", "mhhct", false},
                      ProbeCase{"InterruptedSleepsNeverRebootAlone", "tiiii", false},
                      ProbeCase{"AStartUpAnnouncedBeforeTheWatchdogRunsStaysAnnounced", "A---", false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// Long operations are announced to the watchdog through vnq::WatchdogPause, which nests: an
// operation that ends leaves an enclosing one (the start-up, a screen's) announced. Code that
// sets or clears the flag itself ends every other announcement with its own.
TEST(WatchdogAnnouncements, GoThroughThePauseGuard)
{
    // Each with its reason.
    const QMap<QString, QString> exceptions = {
        {QStringLiteral("app/core/heartbeat.cpp"), QStringLiteral("the guard itself")},
        {QStringLiteral("app/core/mytimer_tick.cpp"),
         QStringLiteral("set for good just before the daily reboot ends the process")},
    };
    const QString source = qEnvironmentVariable("VNQ_SOURCE_DIR") + QLatin1Char('/');
    // Matches writes but not comparisons: 'selfcheckpass = 1' and 'selfcheckpass.store(' match,
    // while 'selfcheckpass == 1' does not, because the character after '=' must not be another
    // '='.
    const QRegularExpression writes(QStringLiteral(R"(\bselfcheckpass\s*(=[^=]|\.store\b|\.exchange\b))"));
    QStringList offenders;
    int scanned = 0;
    for (const char* area : {"app", "tools", "reader", "Vistrel", "sim", "common"}) {
        QDirIterator files(source + QLatin1String(area), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Strips the source prefix so paths compare with the exception keys, e.g.
            // '<dir>/app/core/heartbeat.cpp' becomes 'app/core/heartbeat.cpp'.
            const QString relative = path.mid(source.size());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
            ++scanned;
            if (!exceptions.contains(relative) && QString::fromUtf8(file.readAll()).contains(writes))
                offenders << relative;
        }
    }
    // With a wrong or unset VNQ_SOURCE_DIR nothing would be scanned and the empty offender list
    // would pass without checking anything.
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(offenders.isEmpty()) << "set selfcheckpass themselves: " << offenders.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
