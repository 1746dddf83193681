// The terminal ends at its daily reboot time, and the simulated board starts it no more: a
// terminal a test runs takes the reboot time the test main chose, 12 hours from the test
// program's start, in every setting.db the layout lays out for it (./vq run's too).
#include "liveboard.h"
#include "tempboardroot.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTime>

#include <sqlite3.h>

#include <cstdlib>

namespace vnq::test {
namespace vq_reboot_minute_test {

// The リブート時刻 of that setting.db, or -1 where it cannot be read.
int rebootMinuteOf(const QString& settingDb)
{
    sqlite3* db = nullptr;
    int minute = -1;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(settingDb).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT value FROM setting WHERE jname = 'リブート時刻'", -1, &query, nullptr) == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        minute = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return minute;
}

// How far that minute of the day lies from now, either way round the clock, in minutes.
int minutesFromNow(int minute)
{
    const int now = QTime::currentTime().msecsSinceStartOfDay() / 60000;
    const int apart = std::abs(minute - now) % (24 * 60);
    return std::min(apart, 24 * 60 - apart);
}

TEST(VqScript, EverySettingDbOfATestTakesARebootTimeFarFromItsRun)
{
    bool given = false;
    const int chosen = qEnvironmentVariableIntValue("VNQ_REBOOT_MINUTE", &given);
    ASSERT_TRUE(given) << "the test main sets VNQ_REBOOT_MINUTE";
    // Chosen as this program started, which a long program leaves some minutes behind.
    EXPECT_GE(minutesFromNow(chosen), 10 * 60) << chosen;

    TempBoardRoot laidOut(QStringLiteral("/tmp/vnq-reboot-XXXXXX"));
    ASSERT_TRUE(laidOut.isValid());
    ASSERT_TRUE(layOutBoardRoot(laidOut.root()));
    EXPECT_EQ(rebootMinuteOf(laidOut.path(QStringLiteral("/VnQo/app/DB/setting.db"))), chosen);
}

// A minute the day has not is refused before the layout writes anything.
TEST(VqScript, TheLayoutRefusesARebootMinuteTheDayHasNot)
{
    for (const char* minute : {"1440", "-1", "3:00", "x"}) {
        SCOPED_TRACE(minute);
        TempBoardRoot root(QStringLiteral("/tmp/vnq-reboot-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        QProcess layout;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VNQ_REBOOT_MINUTE"), QLatin1String(minute));
        layout.setProcessEnvironment(env);
        layout.setProcessChannelMode(QProcess::MergedChannels);
        layout.start(QString::fromStdString(inSourceTree("sim/make-board-root.sh")), {root.root(), qEnvironmentVariable("VNQ_BUILD_DIR")});
        ASSERT_TRUE(layout.waitForFinished(120000));
        EXPECT_EQ(layout.exitCode(), 2);
        EXPECT_EQ(QString::fromUtf8(layout.readAll()),
                  QStringLiteral("make-board-root: VNQ_REBOOT_MINUTE takes a minute of the day, 0 to 1439; '%1' is none\n")
                      .arg(QLatin1String(minute)));
        EXPECT_FALSE(root.exists(QStringLiteral("/VnQo")));
    }
}

}  // namespace vq_reboot_minute_test
}  // namespace vnq::test
