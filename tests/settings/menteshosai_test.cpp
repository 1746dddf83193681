// The maintenance detail: system information, factory reset, stamp deletion and the
// touch-panel calibration.

#include "fakecloudlink.h"
#include "form4menteshosai.h"
#include "dbsetting.h"
#include "heartbeat.h"
#include "mytimer.h"
#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <QPointer>

namespace {

class MenteShosai : public SettingsFixture {
protected:
    // path maps a board path to the real path under the fixture's root; quoted wraps that path in
    // single quotes, as the screen's shell commands are expected to write it.
    QString path(const char* boardPath) const { return board.path(QString::fromLatin1(boardPath)); }
    QString quoted(const char* boardPath) const { return QLatin1Char('\'') + path(boardPath) + QLatin1Char('\''); }

    // Each command as "run", "shell" or "detached" and its text, with the board root as "@".
    QStringList calls() const
    {
        // Indexed by int(call.form), so this order must follow the order of the runner's form
        // values: shell, run, detached.
        static const char* const forms[] = {"shell", "run", "detached"};
        QStringList list;
        for (const auto& call : runner.calls())
            list << QString::fromLatin1(forms[int(call.form)]) + QLatin1Char(' ')
                        + QString(call.command).replace(board.path(QStringLiteral("/")), QStringLiteral("@/"));
        return list;
    }

    // A calibration run up to its done screen, the backup of the old calibration in place.
    QPointer<Form4MenteShosai> calibrated()
    {
        // The file in use and its backup hold different calibrations, so a test can tell which one
        // ends up at /etc/pointercal.
        EXPECT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal"), "2 0 0 0 2 0 1\n"));
        EXPECT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal.bak"), "1 0 0 0 1 0 1\n"));
        QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("03"));
        click(QStringLiteral("Start"));
        // The runner and the host calls are cleared after Start, so callers see only what happens
        // once the done screen is up.
        runner.clear();
        host.clearCalls();
        // A QPointer is returned, so the caller can see whether leaving deleted the screen.
        return detail;
    }

    QStringList restoreCommands() const
    {
        // These are the commands expected when an unconfirmed calibration is undone: the backup is
        // moved over the file in use, then sync runs.
        return {QStringLiteral("mv ") + quoted("/etc/pointercal.bak") + QLatin1Char(' ') + quoted("/etc/pointercal"),
                QStringLiteral("sync")};
    }
};

TEST_F(MenteShosai, SystemInformationOfEachEdition)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/net/eth0/address"), "02:00:00:0a:0b:0c\n"));
    // Each edition's information screen is compared with its golden file; the eth0 address file
    // written above is on the board for all three.
    const struct {
        ZSystem::_zmode edition;
        const char* golden;
    } cases[] = {{ZSystem::Basic, "menteshosai_info_basic"},
                 {ZSystem::Cloud, "menteshosai_info_cloud"},
                 {ZSystem::Merid, "menteshosai_info_merid"}};
    for (const auto& c : cases) {
        useEdition(c.edition);
        if (c.edition != ZSystem::Basic)
            vnq::test::FakeCloudLink::install(c.edition)->setClientKey(QStringLiteral("QOC01KEY"));
        const int before = mark();
        // The screen lives on the stack and is destroyed at the end of each pass, so each edition
        // starts with a fresh one.
        Form4MenteShosai detail(&host, QStringLiteral("00"));
        expectScreen(QString::fromLatin1(c.golden), updatesSince(before));
    }
}

// Item "07" draws nothing, yet each of the three leaving keys still moves to menu 27 and deletes
// the screen.
TEST_F(MenteShosai, AnUnknownItemSendsNothingButStillGoesBack)
{
    for (const char* id : {"Back", "Pop_No", "Pop_back"}) {
        // Host calls are cleared on each pass, so the check sees exactly one move for that key.
        host.clearCalls();
        const int before = mark();
        QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("07"));
        EXPECT_TRUE(updatesSince(before).isEmpty());
        click(QString::fromLatin1(id));
        EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu 27")}) << id;
        EXPECT_TRUE(detail.isNull());
    }
}

TEST_F(MenteShosai, FactoryResetRunsItsStepsAndTellsTheOutcome)
{
    // The four outcomes of the restore script: a clean exit, a non-zero exit, a killed run and a
    // timeout. The three failing outcomes share one failure text, which differs from the text
    // shown for exit 0.
    const struct {
        const char* name;
        std::function<void(vnq::test::RecordingRunner&, const QString&)> script;
        const char* shown;
    } cases[] = {
        {"exit 0", [](vnq::test::RecordingRunner& r, const QString& s) { r.script(s, 0); }, "完了しました"},
        {"exit 1", [](vnq::test::RecordingRunner& r, const QString& s) { r.script(s, 1); }, "初期化に失敗しました"},
        {"killed", [](vnq::test::RecordingRunner& r, const QString& s) { r.script(s, -1); }, "初期化に失敗しました"},
        {"timed out", [](vnq::test::RecordingRunner& r, const QString& s) { r.scriptTimedOut(s); }, "初期化に失敗しました"},
    };
    const QString script = path("/VnQo/bin/vnq_restore");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case scripts a RecordingRunner of its own with that case's outcome for the restore
        // script.
        vnq::test::RecordingRunner runner;
        c.script(runner, script);
        int pausedCommands = 0;
        // Counts the commands that run while selfcheckpass is set; the count must equal the total,
        // so every command of the reset runs with it set.
        runner.onCommand = [&](const QString&) { pausedCommands += selfcheckpass.load() ? 1 : 0; };
        // The screen has the host as its parent and is left through Pop_back at the end of the
        // pass.
        new Form4MenteShosai(&host, QStringLiteral("01"));
        const int before = mark();
        click(QStringLiteral("Pop_Yes"));
        const QStringList commands = runner.commands();
        ASSERT_FALSE(commands.isEmpty());
        // The restore script must be the first command, ahead of the lighttpd restart and the
        // network shutdown script.
        EXPECT_EQ(commands.first(), script);
        EXPECT_FALSE(commands.filter(QStringLiteral("vnq_lighttpd_reboot")).isEmpty());
        EXPECT_FALSE(commands.filter(QStringLiteral("net_down.sh")).isEmpty());
        EXPECT_EQ(pausedCommands, commands.size());
        // selfcheckpass is set while the commands run and must be cleared once the reset is over.
        EXPECT_FALSE(selfcheckpass.load());
        EXPECT_TRUE(updatesSince(before).join(QString()).contains(expect::enc(QString::fromUtf8(c.shown))));
        // The log holds an exit line for the restore script only when it failed: the line is
        // absent for exit 0 and present for the other three cases.
        EXPECT_EQ(log.matching(QStringLiteral("vnq_restore\" exit:")).isEmpty(), QByteArray(c.name) == "exit 0");
        // The log is cleared so the next case counts only its own lines.
        log.clear();
        click(QStringLiteral("Pop_back"));
    }
}

// Stamp deletion runs the reset script and nothing else; exit 1 from it brings up the failure
// text.
TEST_F(MenteShosai, StampDeletionRunsOnlyItsScript)
{
    runner.clear();
    new Form4MenteShosai(&host, QStringLiteral("02"));
    runner.script(path("/VnQo/bin/vnq_dakoku_reset"), 1);
    const int before = mark();
    click(QStringLiteral("Pop_Yes"));
    EXPECT_EQ(runner.commands(), QStringList{path("/VnQo/bin/vnq_dakoku_reset")});
    EXPECT_TRUE(updatesSince(before).join(QString()).contains(expect::enc(QStringLiteral("削除に失敗しました"))));
}

// Item "03" starts with Start and the others with Pop_Yes; each of these first touches is compared
// with its own golden file.
TEST_F(MenteShosai, TheScreensOfEachFunction)
{
    for (const char* id : {"01", "02", "03"}) {
        QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QString::fromLatin1(id));
        const int before = mark();
        click(QString::fromLatin1(QByteArray(id) == "03" ? "Start" : "Pop_Yes"));
        const QStringList shown = updatesSince(before);
        expectScreen(QStringLiteral("menteshosai_run_%1").arg(QString::fromLatin1(id)), shown);
        delete detail;
    }
}

TEST_F(MenteShosai, ConfirmedCalibrationDropsTheBackup)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal"), "1 0 0 0 1 0 1\n"));
    new Form4MenteShosai(&host, QStringLiteral("03"));
    runner.clear();
    bool pausedDuringCalibration = false;
    // The hook records selfcheckpass at the moment ts_calibrate runs, and it removes the backup
    // when the rm command runs, standing in for the shell.
    runner.onCommand = [&](const QString& command) {
        if (command == QStringLiteral("ts_calibrate"))
            pausedDuringCalibration = selfcheckpass.load();
        // The shell's removal of the backup, done as the shell would.
        if (command == QStringLiteral("rm ") + quoted("/etc/pointercal.bak"))
            QFile::remove(path("/etc/pointercal.bak"));
    };
    const int before = mark();
    click(QStringLiteral("Start"));
    EXPECT_TRUE(pausedDuringCalibration);
    EXPECT_FALSE(selfcheckpass.load());
    EXPECT_TRUE(updatesSince(before).join(QString()).contains(QStringLiteral("<action>Reinit</action>")));
    const QStringList expected{
        QStringLiteral("rm ") + quoted("/etc/pointercal.bak"),
        QStringLiteral("ts_calibrate"),
    };
    // Only the first two commands are fixed here: the stale backup is removed before the
    // calibration tool runs.
    EXPECT_EQ(runner.commands().mid(0, 2), expected);
    // The hook deletes the backup when rm runs, so the backup found here was written after that
    // command, from the calibration that was in use.
    EXPECT_EQ(board.readFile(QStringLiteral("/etc/pointercal.bak")), QByteArray("1 0 0 0 1 0 1\n"))
        << "the calibration in use was not kept";
    runner.clear();
    click(QStringLiteral("Pop_back"));
    // Confirming with Pop_back drops the backup and syncs, then goes back to menu 27.
    EXPECT_EQ(runner.commands(), (QStringList{QStringLiteral("rm ") + quoted("/etc/pointercal.bak"), QStringLiteral("sync")}));
    EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu 27")});
}

// The backup of the calibration in use is written as every file of the board is: a link at
// its name is replaced, never written through; a calibration that is no regular file (a FIFO)
// is not waited on, and no backup is made of it, said in the log.
TEST_F(MenteShosai, TheCalibrationBackupFollowsNoLinkAndWaitsOnNothing)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("victim"));
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly) && victim.write("outside\n") == 8);
    }
    ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal"), "1 0 0 0 1 0 1\n"));
    // A symbolic link at the backup's name points at a file outside the board; the file must keep
    // its own content.
    ASSERT_TRUE(QFile::link(target, path("/etc/pointercal.bak")));
    QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("03"));
    click(QStringLiteral("Start"));
    EXPECT_FALSE(QFileInfo(path("/etc/pointercal.bak")).isSymLink());
    EXPECT_EQ(board.readFile(QStringLiteral("/etc/pointercal.bak")), QByteArray("1 0 0 0 1 0 1\n"));
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("outside\n")) << "the file outside was written";
    delete detail;

    ASSERT_TRUE(QFile::remove(path("/etc/pointercal")) && QFile::remove(path("/etc/pointercal.bak")));
    // A FIFO now takes the place of the calibration file, so reading it would block with no
    // writer; mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("/etc/pointercal")).constData(), 0644), 0);
    detail = new Form4MenteShosai(&host, QStringLiteral("03"));
    click(QStringLiteral("Start"));
    EXPECT_FALSE(QFileInfo::exists(path("/etc/pointercal.bak")));
    // The refusal to back up the FIFO must be logged exactly once.
    EXPECT_EQ(log.matching(path("/etc/pointercal.bak") + QStringLiteral(" not written: ") + path("/etc/pointercal")
                           + QStringLiteral(": a FIFO stands there"))
                  .size(),
              1);
    delete detail;
}

TEST_F(MenteShosai, LeavingWithoutConfirmationPutsTheOldCalibrationBack)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal.bak"), "1 0 0 0 1 0 1\n"));
    QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("03"));
    runner.clear();
    // Leaving without confirming moves the backup back over the file and syncs; the interruption
    // is logged once.
    host.returnPage(detail, false);
    EXPECT_EQ(runner.commands(), (QStringList{QStringLiteral("mv ") + quoted("/etc/pointercal.bak") + QLatin1Char(' ')
                                                  + quoted("/etc/pointercal"),
                                              QStringLiteral("sync")}));
    EXPECT_EQ(log.matching(QStringLiteral("キャリブレーション中断")).size(), 1);
}

TEST_F(MenteShosai, ACalibrationThatTimesOutIsUndone)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal.bak"), "1 0 0 0 1 0 1\n"));
    // A timed-out calibration tool is undone with exactly one mv of the backup.
    runner.scriptTimedOut(QStringLiteral("ts_calibrate"));
    new Form4MenteShosai(&host, QStringLiteral("03"));
    runner.clear();
    click(QStringLiteral("Start"));
    EXPECT_EQ(runner.commands().filter(QStringLiteral("mv ")).size(), 1);
}


TEST_F(MenteShosai, FactoryResetCommandsOfEachEdition)
{
    // With NTP off the basic edition starts no synchronisation and the cloud editions the
    // HTTP one; with NTP on every edition synchronises with the stored server.
    const QStringList down{QStringLiteral("run killall vnq_netif_watch"), QStringLiteral("run @/VnQo/etc/network/net_down.sh")};
    const QString script = QStringLiteral("run @/VnQo/bin/vnq_restore");
    const QString watch = QStringLiteral("detached @/VnQo/bin/vnq_netif_watch_starter");
    const QString lighttpd = QStringLiteral("shell @/VnQo/bin/vnq_lighttpd_reboot 80");
    const QString httpSync = QStringLiteral("shell @/VnQo/bin/vnq_sync_ntp_http  &");
    const QString ntpSync = QStringLiteral("shell @/VnQo/bin/vnq_sync_ntp 192.168.0.1 &");
    const struct {
        ZSystem::_zmode edition;
        bool ntpOn;
        bool networkFilesWritable;
        QStringList expected;
    } cases[] = {
        {ZSystem::Basic, false, true, QStringList{script, lighttpd} + down + QStringList{watch}},
        {ZSystem::Basic, true, true, QStringList{script, lighttpd, ntpSync} + down + QStringList{watch}},
        {ZSystem::Cloud, false, true, QStringList{script, httpSync} + down + QStringList{watch}},
        {ZSystem::Cloud, false, false, QStringList{script, httpSync} + down},
    };
    for (const auto& c : cases) {
        // The trace number packs the case: edition times 100, NTP on times 10, writable files
        // times 1. For example, NTP on with writable files adds 11 to the edition part.
        SCOPED_TRACE(int(c.edition) * 100 + int(c.ntpOn) * 10 + int(c.networkFilesWritable));
        useEdition(c.edition);
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("NTPサーバーを使用"), c.ntpOn ? 1 : 0));
        // These four octets are stored as the NTP server settings 0 to 3, and the expected NTP
        // sync command carries them joined with dots.
        const int octets[4] = {192, 168, 0, 1};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("NTPサーバー%1").arg(i), octets[i]));
        // The network directory is recreated only in the writable cases; without it, the watch
        // starter is missing from the expected commands.
        ASSERT_TRUE(QDir(path("/VnQo/etc/network")).removeRecursively());
        if (c.networkFilesWritable) {
            ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/etc/network/config/eth0")));
        }
        // The return-to-clock time is set and the timer stopped, so the check after the reset
        // shows that the reset armed the timer again.
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("時計に戻る時間"), 1));
        MyTimer::getInstance()->stopClockModori();
        bool pausedThroughout = true;
        runner.onCommand = [&](const QString&) { pausedThroughout = pausedThroughout && selfcheckpass.load(); };
        new Form4MenteShosai(&host, QStringLiteral("01"));
        runner.clear();
        click(QStringLiteral("Pop_Yes"));
        EXPECT_EQ(calls(), c.expected);
        EXPECT_TRUE(pausedThroughout);
        EXPECT_FALSE(selfcheckpass.load());
        EXPECT_TRUE(MyTimer::getInstance()->clockModoriArmed());
        // Only the first call, the restore script, is checked for the screen's script timeout.
        EXPECT_EQ(runner.calls().first().timeoutMs, Form4MenteShosai::ScriptTimeoutMs);
        click(QStringLiteral("Pop_back"));
    }
}

TEST_F(MenteShosai, TheQuestionAndStartScreens)
{
    for (const char* id : {"01", "02", "03"}) {
        const int before = mark();
        QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QString::fromLatin1(id));
        expectScreen(QStringLiteral("menteshosai_first_%1").arg(QString::fromLatin1(id)), updatesSince(before));
        delete detail;
    }
}

// A reset script that never starts brings up the failure window and logs exactly one error line.
TEST_F(MenteShosai, AFailedScriptShowsTheFailureWindow)
{
    runner.scriptNotStarted(path("/VnQo/bin/vnq_dakoku_reset"));
    new Form4MenteShosai(&host, QStringLiteral("02"));
    const int before = mark();
    click(QStringLiteral("Pop_Yes"));
    expectScreen(QStringLiteral("menteshosai_failed_02"), updatesSince(before));
    EXPECT_EQ(log.matching(QStringLiteral("<ERR>")).size(), 1);
}

TEST_F(MenteShosai, LeavingTheCalibrationUnconfirmedRestoresTheOldOne)
{
    const struct {
        const char* name;
        std::function<void(QPointer<Form4MenteShosai>&)> leave;
    } cases[] = {
        {"page change on the done screen",
         [this](QPointer<Form4MenteShosai>& d) {
             // The assignment gives the loop's QPointer the screen, so the check that follows can
             // see the screen was deleted.
             d = calibrated();
             host.returnPage(d, false);
         }},
        {"Back on the start screen with a stale backup",
         [this](QPointer<Form4MenteShosai>& d) {
             ASSERT_TRUE(board.writeFile(QStringLiteral("/etc/pointercal.bak"), "1 0 0 0 1 0 1\n"));
             d = new Form4MenteShosai(&host, QStringLiteral("03"));
             runner.clear();
             // Even on the start screen, before any calibration, Back restores a backup that is
             // already there.
             click(QStringLiteral("Back"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<Form4MenteShosai> detail;
        const int before = mark();
        c.leave(detail);
        EXPECT_TRUE(detail.isNull());
        EXPECT_EQ(runner.commands(), restoreCommands());
        EXPECT_TRUE(updatesSince(before).join(QString()).contains(QStringLiteral("<action>Reinit</action>")));
        EXPECT_FALSE(selfcheckpass.load());
        // Any backup left behind is removed so it cannot carry into the next case.
        QFile::remove(path("/etc/pointercal.bak"));
    }
}

// With no calibration file on the board, a timed-out calibration followed by an unconfirmed leave
// moves nothing back.
TEST_F(MenteShosai, WithoutACalibrationFileNothingIsBackedUpOrRestored)
{
    runner.scriptTimedOut(QStringLiteral("ts_calibrate"));
    QPointer<Form4MenteShosai> detail = new Form4MenteShosai(&host, QStringLiteral("03"));
    click(QStringLiteral("Start"));
    host.returnPage(detail, false);
    EXPECT_TRUE(runner.commands().filter(QStringLiteral("mv ")).isEmpty());
}

TEST_F(MenteShosai, WithoutAReturnToClockAnUnconfirmedCalibrationIsUndoneAfterAMinute)
{
    // A return-to-clock time of 0 leaves the one-minute confirmation deadline as the only way out
    // of the done screen.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("時計に戻る時間"), 0));
    QPointer<Form4MenteShosai> detail = calibrated();
    // At 59000 ms the deadline has not passed; one more 1000 ms reaches 60000, and only then is
    // the calibration restored and menu 27 opened.
    fakeClock.advanceMs(59000);
    detail->checkConfirmationDeadline();
    EXPECT_TRUE(runner.commands().isEmpty());
    EXPECT_TRUE(host.calls().isEmpty());
    fakeClock.advanceMs(1000);
    detail->checkConfirmationDeadline();
    EXPECT_TRUE(detail.isNull());
    EXPECT_EQ(runner.commands(), restoreCommands());
    EXPECT_EQ(host.calls(), QStringList{QStringLiteral("moveToMenu 27")});
}

}  // namespace
