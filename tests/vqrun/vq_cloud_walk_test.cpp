// The walks of docs/cloud.md: a stamp sent to the mock cloud at once from the 通信 screen.
#include "dbdakoku.h"
#include "liveboard.h"
#include "runningboard.h"
#include "screenpresses.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ostream>
#include <string>

namespace vnq::test {
namespace vq_cloud_walk_test {

// The walk of a cloud edition in docs/cloud.md: once the terminal's start-up request has ended,
// a stamp, then Menu, 次へ, 通信 and 未送信データ送信 send it to the mock cloud at once instead
// of at the next scheduled upload. The Merid edition holds a stamp back for the double-stamp
// window, which the walk shortens to 5 s. The 出勤 pick is held as long as the setting allows,
// for the card that follows it (holdKindPicksLongest).
struct CloudWalk {
    const char* edition;
    bool shortensTheWindow;
    const char* storedStamp;  // the stamp's part of its line in the mock's stamps.csv
};

void PrintTo(const CloudWalk& walk, std::ostream* out)
{
    *out << walk.edition;
}

class VqCloudWalk : public ::testing::TestWithParam<CloudWalk> {};

TEST_P(VqCloudWalk, AStampReachesTheMockThroughTheTsushinScreen)
{
    const CloudWalk& walk = GetParam();
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-cloud-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(vnq::test::layOutBoardRoot(root.root()));
    ASSERT_TRUE(vnq::test::holdKindPicksLongest(root.root()));
    RunningBoard board(root.root(), {QString::fromLatin1(walk.edition)});
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    const QString log = root.path(QStringLiteral("/var/log/VantroQo.log"));
    // The start-up request ends by arming the next upload.
    ASSERT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("周期時間！！")); }, 60000))
        << tailOf(log) << board.output();
    // The terminal's worker is the board's one: ./vq cloud runs with the terminal stopped.
    QByteArray errors;
    EXPECT_EQ(runVq(root.root(), QString::fromLatin1(walk.edition) == QLatin1String("-Merid")
                                     ? QStringList{QStringLiteral("cloud"), QStringLiteral("-Merid"), QStringLiteral("1")}
                                     : QStringList{QStringLiteral("cloud"), QStringLiteral("1")},
                    &errors),
              1);
    EXPECT_TRUE(errors.contains("./vq cloud runs with the terminal stopped")) << errors.toStdString();
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/cloudreq.log"))) << "a second worker ran";
    if (walk.shortensTheWindow) {
        ASSERT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("二重打刻の有効秒数"), QStringLiteral("5")}), 0);
        // Ended once the terminal has taken it up: it reloaded its settings and is back on the
        // clock, so that no later reload closes what the walk opens next.
        EXPECT_FALSE(root.exists(QStringLiteral("/tmp/vantroq.unlock")));
        EXPECT_TRUE(fileText(log).contains(QStringLiteral("TransVNQ後、更新"))) << tailOf(log);
    }

    ASSERT_TRUE(pollUntil([&] { return onScreen(root.root(), QStringLiteral("_BG_1")); }, 20000));
    ASSERT_TRUE(waitForAQuietHalfMinute());
    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("_BG_1"), QStringLiteral("区分採用 : 1"))) << tailOf(log);
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    QList<QStringList> stamps;
    ASSERT_TRUE(pollUntil([&] { stamps.clear(); return DBDakoku::getDakokuUnsend(&stamps, 10) && stamps.size() == 1; }, 10000))
        << tailOf(log);
    if (walk.shortensTheWindow) {
        const qint64 heldUntil = stamps.at(0).at(2).toLongLong() + 5;
        pollUntil([&] { return QDateTime::currentSecsSinceEpoch() > heldUntil; }, 10000);
    }

    // The greeting covers the clock screen for 2 s, and the clock takes no touch meanwhile.
    ASSERT_TRUE(pollUntil(
        [&] {
            const QString text = fileText(log);
            const int greetings = text.count(QStringLiteral("Form3PopAlart::set("));
            return greetings > 0 && text.count(QStringLiteral("Form3PopAlart::timeout()")) >= greetings;
        },
        30000))
        << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("_BG_10000"), QStringLiteral("Next"))) << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("Next"), QStringLiteral("11"))) << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("11"), QStringLiteral("Dakoku"))) << tailOf(log);
    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("Dakoku"), QStringLiteral("\"Dakoku\" true"))) << tailOf(log);

    const QString stored = root.path(QStringLiteral("/var/mock-cloud/stamps.csv"));
    EXPECT_TRUE(pollUntil([&] { return fileText(stored).contains(QLatin1String(walk.storedStamp)); }, 30000))
        << fileText(stored).toStdString() << tailOf(log);
    // The mock stores the stamp before it answers; the terminal marks it sent on the answer.
    unsigned unsent = 1;
    EXPECT_TRUE(pollUntil([&] { return DBDakoku::getDakokuUnsentCount(&unsent) && unsent == 0; }, 10000))
        << unsent << " unsent\n" << tailOf(log);
    board.stop();
}

INSTANTIATE_TEST_SUITE_P(Editions, VqCloudWalk,
                         ::testing::Values(CloudWalk{"-Cloud", false, ",1001,001,"}, CloudWalk{"-Merid", true, ",1001,1,"}),
                         [](const ::testing::TestParamInfo<CloudWalk>& info) { return std::string(info.param.edition + 1); });

}  // namespace vq_cloud_walk_test
}  // namespace vnq::test
