/*
 * Tests the start-up of the cloud edition's clock: its network waits, progress texts, kernel-image
 * download, first data request, and ending on a signal. startCloudClock installs a fake cloud link
 * that holds its answers. It then builds Form1Clock while the fake clock's sleep hook writes one
 * wireless level reading per waited second and calls afterSecond. It measures whole seconds slept
 * and heartbeats from the fake monotonic clock and the selftick counter around the constructor.
 * prepareStart deletes the previous clock, clears the runner and sets the network settings and
 * kernel image before each case, so each start-up starts fresh.
 */
#include "clockfixture.h"

#include "dbproxy.h"
#include "fakecloudlink.h"
#include "heartbeat.h"
#include "networkmanager.h"
#include "quitsignalcatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QVector>

#include <csignal>

namespace {

using vnq::test::FakeCloudLink;
using vnq::test::RecordingRunner;

// Both scripts are found as substrings of the commands the runner recorded.
const QString netUp = QStringLiteral("/VnQo/etc/network/net_up.sh");
const QString download = QStringLiteral("/VnQo/var/opt/zImageDownload.sh");

class ClockCloudStart : public ClockFixture {
protected:
    // The level file's content for an antenna level.
    static QByteArray levelReading(int level)
    {
        // Levels 0 to 4 index this table, so level 3 writes "-50\n".
        static const char* const dbm[] = {"0", "-80", "-70", "-50", "-30"};
        return QByteArray(dbm[level]) + "\n";
    }

    // Builds the clock of the cloud edition; each wait second the next reading is on the
    // level file.
    void startCloudClock(const QList<int>& readings = {})
    {
        ZSystem::setMode(ZSystem::Cloud);
        link = FakeCloudLink::install(ZSystem::Cloud);
        // Answers wait until answerPending, so a test can look at the clock while its first
        // request is still open.
        link->setAnswerAtOnce(false);
        link->setAllUpdateOption(QStringLiteral("failed"));
        int second = 0;
        // second is a local captured by reference. It is valid only because the hook is cleared
        // before this function returns.
        fakeClock.onSleep = [this, readings, &second](qint64) {
            // Once the readings run out, the file keeps the last one written.
            if (second < readings.size())
                board.writeFile(QStringLiteral("/sys/class/net/wlan0/wireless/level"), levelReading(readings.at(second)));
            ++second;
            if (afterSecond)
                afterSecond(second);
        };
        // Time and tick count are taken just before the constructor, so only its start-up is
        // measured.
        const qint64 startMs = fakeClock.monotonicMs();
        const int ticks = selftick;
        clock = new Form1Clock();
        probe = std::make_unique<Form1ClockProbe>(clock);
        fakeClock.onSleep = nullptr;
        // Integer division drops any part-second, giving whole seconds waited.
        sleptSeconds = (fakeClock.monotonicMs() - startMs) / 1000;
        heartbeats = selftick - ticks;
    }

    // Clears the clock and what the last start-up ran, and sets the network as the next one
    // finds it, with or without the kernel image in place (without it, the start-up downloads one).
    bool prepareStart(bool wireless, int dhcp, bool kernelImage)
    {
        // Deleting the old clock lets the next construction run the whole start-up again.
        delete clock;
        clock = nullptr;
        runner.clear();
        setSetting("無線LAN", wireless ? 1 : 0);
        setSetting("DHCPの設定", dhcp);
        // With this file absent, the start-up runs the download script.
        const QString image = QStringLiteral("/root/zImage.20171127");
        if (kernelImage)
            return board.writeFile(image, "image");
        QFile::remove(board.path(image));
        return true;
    }

    QStringList openingTexts() const
    {
        QStringList texts;
        for (const QString& update : peer.updates())
            texts << vnq::test::transcriptOf(update).section(QStringLiteral("<text>"), 1, 1).section(QLatin1Char('<'), 0, 0);
        return texts;
    }

    FakeCloudLink* link = nullptr;
    // Runs after each second the start-up waits, with the count of seconds waited.
    std::function<void(int second)> afterSecond;
    qint64 sleptSeconds = 0;
    int heartbeats = 0;
};

TEST_F(ClockCloudStart, WaitsTextsAndTheFirstRequest)
{
    const struct {
        const char* name;
        bool wireless;
        QList<int> readings;
        int dhcp;
        bool kernelImage;
        qint64 seconds;
        int renewals;
    } cases[] = {
        {"wired", false, {}, 1, true, 8, 0},
        {"wireless, three good in a row at the fifth", true, {2, 0, 3, 3, 4}, 1, false, 16, 1},
        {"wireless, static address", true, {1, 1, 1}, 0, true, 14, 0},
        {"wireless, never a signal", true, QVector<int>(20, 0).toList(), 1, true, 28, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(prepareStart(c.wireless, c.dhcp, c.kernelImage));
        peer.clearUpdates();

        startCloudClock(c.readings);
        QStringList texts{QStringLiteral("ネットワーク初期化中")};
        if (!c.kernelImage)
            texts << QStringLiteral("更新ファイルダウンロード中");
        // One progress update per text, plus a second when the image is missing.
        ASSERT_TRUE(peer.waitForUpdates(texts.size()));
        EXPECT_EQ(openingTexts(), texts);
        EXPECT_EQ(sleptSeconds, c.seconds);
        // For the wired case, 8 waited seconds + 1 text + 1 at the end give 10 heartbeats.
        EXPECT_EQ(heartbeats, c.seconds + texts.size() + 1) << "one a second, one a progress text, one at the end";
        EXPECT_EQ(runner.commands().filter(netUp).size(), c.renewals);
        EXPECT_EQ(runner.commands().filter(download).size(), c.kernelImage ? 0 : 1);
        EXPECT_EQ(link->operations(), QStringList{"startDataRequest"});
        // Exactly one call so far, a data request whose only argument is 1.
        EXPECT_EQ(link->calls().value(0).args, QVariantList{1});
        // While that request is open the clock is not active.
        EXPECT_EQ(probe->formActive(), 0);

        // The clock comes up when the first request ends, failed or not.
        QSignalSpy deadlines(MyTimer::getInstance(), &MyTimer::timeoutDataRequest);
        const int before = peer.updates().size();
        link->answerPending();
        ASSERT_TRUE(peer.waitForUpdates(before + 1));
        EXPECT_TRUE(vnq::test::transcriptOf(peer.updates().at(before)).contains(QStringLiteral("時計画面_背景.png")));
        EXPECT_NE(probe->formActive(), 0) << "the clock is shown";
        // Moves an hour on and runs the ticker once, unlocking it first, so any deadline armed
        // after the answer fires.
        fakeClock.advanceMs(3600 * 1000);
        MyTimer::getInstance()->unlockTimer();
        MyTimer::getInstance()->tickerTask();
        EXPECT_EQ(deadlines.count(), 1) << "the next data request is armed";
        // Clearing calls lets the next case expect a single request again.
        link->clearCalls();
    }
}

// SIGINT or SIGTERM in any of the start-up's waits ends the terminal at that moment, as the
// event loop's end does (status 0), before anything the start-up does after the wait.
TEST_F(ClockCloudStart, ASignalInAWaitEndsTheTerminalAtOnce)
{
    const struct {
        const char* name;
        bool wireless;
        QList<int> readings;
        int signal;
        int atSecond;
    } cases[] = {
        {"SIGTERM in the settle wait", false, {}, SIGTERM, 3},
        {"SIGINT in the wait for the access point", true, {0, 0, 0, 0, 0, 0}, SIGINT, 5},
        {"SIGTERM in the wait after the lease's renewal", true, {3, 3, 3}, SIGTERM, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(prepareStart(c.wireless, 1, false));

        vnq::test::QuitSignalCatch quit;
        const qint64 startMs = fakeClock.monotonicMs();
        qint64 endedAtMs = -1;
        QStringList commandsBeforeTheEnd;
        // The time and the commands run so far are taken at the moment the terminal ends.
        quit.onExit = [&] {
            endedAtMs = fakeClock.monotonicMs() - startMs;
            commandsBeforeTheEnd = runner.commands();
        };
        // c is the loop's case by reference, so the hook is cleared right after the start-up it
        // serves.
        afterSecond = [&c](int second) {
            if (second == c.atSecond)
                ::raise(c.signal);
        };
        startCloudClock(c.readings);
        afterSecond = nullptr;

        EXPECT_EQ(quit.exits, QList<int>{0});
        // A signal after the third second ends the run exactly 3000 ms after start.
        EXPECT_EQ(endedAtMs, c.atSecond * 1000);
        EXPECT_TRUE(commandsBeforeTheEnd.filter(download).isEmpty()) << commandsBeforeTheEnd.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ClockCloudStart, TheDownloadGetsTheProxyOptionsAsOneArgumentWithoutAShell)
{
    setSetting("プロキシ設定", 1);
    setSetting("プロキシ認証", 1);
    for (const char* octet : {"プロキシアドレス0", "プロキシアドレス1", "プロキシアドレス2", "プロキシアドレス3"})
        setSetting(octet, 10);
    setSetting("プロキシポート番号", 8080);
    ASSERT_TRUE(DBProxy::setId(QStringLiteral("プロキシ認証"), QStringLiteral("a'b")));
    // The id and password hold quotes and a shell command substitution; these must reach the
    // script as plain text.
    ASSERT_TRUE(DBProxy::setPass(QStringLiteral("プロキシ認証"), QStringLiteral("x\"$(reboot)")));
    const QString options = NetworkManager::curlProxyOpt();
    ASSERT_TRUE(options.contains(QStringLiteral("x\"$(reboot)")));
    // The download is reported as timed out, so the error and selfcheckpass paths run.
    runner.scriptTimedOut(board.path(download));
    // Clearing the log leaves only what this start-up writes.
    log.clear();

    startCloudClock();

    QList<RecordingRunner::Call> downloads;
    for (const RecordingRunner::Call& call : runner.calls())
        if (call.command.contains(download))
            downloads << call;
    ASSERT_EQ(downloads.size(), 1);
    // A plain run, with no shell to expand the password.
    EXPECT_EQ(downloads[0].form, RecordingRunner::Form::Run);
    EXPECT_EQ(downloads[0].timeoutMs, 600 * 1000);
    // Splitting the command gives exactly two arguments, the script path and the whole option
    // string.
    EXPECT_EQ(QProcess::splitCommand(downloads[0].command), (QStringList{board.path(download), options}));
    EXPECT_TRUE(log.matching(QStringLiteral("$(reboot)")).isEmpty()) << "the password stays out of the log";
    // The logged download command shows the password masked as "****".
    EXPECT_FALSE(log.matching(download).filter(QStringLiteral("****")).isEmpty());
    EXPECT_FALSE(log.matching(QStringLiteral("<ERR>")).filter(QStringLiteral("ダウンロード時間切れ")).isEmpty());
    EXPECT_FALSE(selfcheckpass) << "cleared after the call that outlasted its bound";
}

TEST_F(ClockCloudStart, WithoutAWorkerTheClockComesUpAllTheSame)
{
    // No fake link is installed, so the cloud edition starts without a worker.
    ZSystem::setMode(ZSystem::Cloud);
    QSignalSpy deadlines(MyTimer::getInstance(), &MyTimer::timeoutDataRequest);
    clock = new Form1Clock();
    probe = std::make_unique<Form1ClockProbe>(clock);
    // The missing connection is logged once as an error, and the clock still becomes active.
    EXPECT_EQ(log.matching(QStringLiteral("<ERR>")).filter(QStringLiteral("クラウド接続なし")).size(), 1);
    EXPECT_EQ(probe->formActive(), 1);
    ASSERT_TRUE(peer.waitForUpdates(2));
    EXPECT_TRUE(vnq::test::transcriptOf(peer.lastUpdate()).contains(QStringLiteral("時計画面_背景.png")));
    fakeClock.advanceMs(3600 * 1000);
    MyTimer::getInstance()->unlockTimer();
    MyTimer::getInstance()->tickerTask();
    EXPECT_EQ(deadlines.count(), 1);
}

}  // namespace
