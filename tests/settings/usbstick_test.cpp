// Backup and restore end to end: the screens run the simulated board's stand-in scripts on a
// temporary board root with a simulated USB stick.

#include "boardroottool.h"
#include "dbdakoku.h"
#include "dbsetting.h"
#include "filecopy.h"
#include "heldboardroot.h"
#include "platform/commandrunner.h"
#include "qtprinting.h"
#include "settingsfixture.h"
#include "storedisguises.h"
#include "storefiles.h"
#include "usbtransferscreen.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class UsbStick : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        const QString source = qEnvironmentVariable("VNQ_SOURCE_DIR");
        ASSERT_TRUE(board.makeDir(QStringLiteral("/VnQo/bin")));
        for (const char* script : {"vnqo_usb_backup", "vnqo_usb_restore", "_boardfile.sh", "_usbmemory.sh"}) {
            const QString target = board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(script));
            ASSERT_TRUE(QFile::copy(source + QStringLiteral("/sim/board/VnQo/bin/") + QLatin1String(script), target));
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        }
        ASSERT_TRUE(board.makeDir(QStringLiteral("/var/log")));
        // The store tool the scripts copy the databases with, and the board root tool they look at
        // their folders with, where the layout installs them.
        ASSERT_TRUE(vnq::test::installStoreTool(board));
        ASSERT_TRUE(vnq::test::installBoardRootTool(board));
        // The stand-ins of mount, umount and sync come first on the path.
        previousPath = qgetenv("PATH");
        qputenv("PATH", (source + QStringLiteral("/sim/bin:")).toUtf8() + previousPath);
        // Only the USB scripts really run; every other command stays recorded.
        runner.onCommand = [this](const QString& command) {
            if (command.startsWith(board.path(QStringLiteral("/VnQo/bin/vnqo_usb_")))) {
                const vnq::CommandResult result = vnq::ProcessCommandRunner().run(command, 120000);
                runner.script(command, result.started && result.finished ? result.exitCode : -1);
            }
        };
    }

    void TearDown() override
    {
        qputenv("PATH", previousPath);
        SettingsFixture::TearDown();
    }

    // Runs a screen from its question to the result window; the text it shows.
    QString run(UsbTransferScreen* screen)
    {
        const int before = mark();
        click(QStringLiteral("Pop_Yes"));
        const QString shown = updatesSince(before).join(QString());
        delete screen;
        return shown;
    }

    void insertStick() { ASSERT_TRUE(board.writeFile(QStringLiteral("/dev/sda"), {})); }

    QByteArray database(const QString& name) const { return board.readFile(QStringLiteral("/VnQo/app/DB/") + name); }
    // What a database holds: a copy holds what its store held, whatever the bytes of its header.
    QStringList content(const QString& name) const
    {
        return vnq::test::storeContent(board.path(QStringLiteral("/VnQo/app/DB/") + name));
    }
    QStringList onStick(const QString& name) const
    {
        return vnq::test::storeContent(board.path(QStringLiteral("/sim/usb-stick/VnQo_backup/") + name));
    }

    static int tsushin(const QString& name)
    {
        int seconds = -1;
        DBSetting::getTsushin(name, &seconds);
        return seconds;
    }

    QByteArray previousPath;
};

TEST_F(UsbStick, WithoutAStickNothingIsBackedUp)
{
    EXPECT_TRUE(run(new Form4AdminUsbOut(&host)).contains(expect::enc(QStringLiteral("USBメモリが見つかりません"))));
    EXPECT_EQ(tsushin(QStringLiteral("バックアップ")), 0);
}

TEST_F(UsbStick, BackupAndRestoreThroughTheStick)
{
    insertStick();
    EXPECT_TRUE(run(new Form4AdminUsbOut(&host)).contains(expect::enc(QStringLiteral("バックアップが完了しました"))));
    for (const char* name : {"dakoku.db", "master.db"})
        EXPECT_EQ(onStick(QLatin1String(name)), content(QLatin1String(name))) << name;
    EXPECT_EQ(onStick(QStringLiteral("setting.db")).value(0), QStringLiteral("ok"));
    EXPECT_FALSE(board.exists(QStringLiteral("/mnt/usb")));

    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("タッチ選択優先秒数"), 42));
    EXPECT_TRUE(run(new Form4AdminRestore(&host)).contains(expect::enc(QStringLiteral("リストアが完了しました"))));
    int seconds = 0;
    ASSERT_TRUE(DBSetting::getSetting(QStringLiteral("タッチ選択優先秒数"), &seconds));
    EXPECT_EQ(seconds, 10);
    // The restore time went into the restored database, after the copy.
    EXPECT_EQ(tsushin(QStringLiteral("リストア")), int(fakeClock.now().toSecsSinceEpoch()));
}

// A restore that fails changes no database: with a link at the backup's setting.db, the stamp
// made after the backup is still there, and the screen says the restore failed.
TEST_F(UsbStick, AFailedRestoreKeepsTheStampsMadeSinceTheBackup)
{
    insertStick();
    EXPECT_TRUE(run(new Form4AdminUsbOut(&host)).contains(expect::enc(QStringLiteral("バックアップが完了しました"))));
    unsigned int backedUp = 99;
    ASSERT_TRUE(DBDakoku::getDakokuUnsentCount(&backedUp));
    ASSERT_TRUE(DBDakoku::setDakoku(7, 1, fakeClock.now()));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString setting = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup/setting.db"));
    ASSERT_TRUE(QFile::rename(setting, outside.filePath(QStringLiteral("setting.db")))
                && QFile::link(outside.filePath(QStringLiteral("setting.db")), setting));
    QMap<QString, QByteArray> before;
    for (const char* name : {"dakoku.db", "master.db", "setting.db"})
        before[QLatin1String(name)] = database(QLatin1String(name));

    EXPECT_TRUE(run(new Form4AdminRestore(&host)).contains(expect::enc(QStringLiteral("リストアに失敗しました"))));
    for (const char* name : {"dakoku.db", "master.db", "setting.db"})
        EXPECT_EQ(database(QLatin1String(name)), before[QLatin1String(name)]) << name;
    unsigned int unsent = 0;
    ASSERT_TRUE(DBDakoku::getDakokuUnsentCount(&unsent));
    EXPECT_EQ(unsent, backedUp + 1);
    EXPECT_EQ(tsushin(QStringLiteral("リストア")), 0);
}

// A backup disguised after it was made (vnq::test::storeDisguises(): a space SQLite does not take
// for one, a name only case folding beyond ASCII takes for a shipped one, a setting of the
// header, ...) is refused: the screen says the restore failed, no database of the board is
// changed, the restore time is kept, and two stamps in a row are saved after it (a unique index on
// the flag every stamp holds alike refused the second).
TEST_F(UsbStick, ADisguisedBackupIsRefusedAndStampsAreSavedAfterIt)
{
    insertStick();
    EXPECT_TRUE(run(new Form4AdminUsbOut(&host)).contains(expect::enc(QStringLiteral("バックアップが完了しました"))));
    const QString stick = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup/"));
    QTemporaryDir backup;
    ASSERT_TRUE(backup.isValid() && vnq::test::copyFilesUnsynced(stick, backup.path()));
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        SCOPED_TRACE(disguise.what);
        for (const char* name : {"dakoku.db", "master.db", "setting.db"}) {
            ASSERT_TRUE(QFile::remove(stick + QLatin1String(name))
                        && vnq::test::copyUnsynced(backup.filePath(QLatin1String(name)), stick + QLatin1String(name)));
        }
        ASSERT_TRUE(vnq::test::disguiseStore(stick + disguise.store, disguise));
        QMap<QString, QByteArray> before;
        for (const char* name : {"dakoku.db", "master.db", "setting.db"})
            before[QLatin1String(name)] = database(QLatin1String(name));

        EXPECT_TRUE(run(new Form4AdminRestore(&host)).contains(expect::enc(QStringLiteral("リストアに失敗しました"))));
        for (const char* name : {"dakoku.db", "master.db", "setting.db"})
            EXPECT_EQ(database(QLatin1String(name)), before[QLatin1String(name)]) << name;
        EXPECT_EQ(tsushin(QStringLiteral("リストア")), 0);
        unsigned int unsent = 0;
        ASSERT_TRUE(DBDakoku::getDakokuUnsentCount(&unsent));
        EXPECT_TRUE(DBDakoku::setDakoku(7, 1, fakeClock.now()));
        EXPECT_TRUE(DBDakoku::setDakoku(8, 1, fakeClock.now()));
        unsigned int stamped = 0;
        ASSERT_TRUE(DBDakoku::getDakokuUnsentCount(&stamped));
        EXPECT_EQ(stamped, unsent + 2);
    }
}

// A backup or a restore started while another one runs is refused by its script (status 11): the
// screen says that it failed, not that no USB memory is there, and keeps the last time.
TEST_F(UsbStick, WhileAnotherScriptRunsTheScreenSaysItFailed)
{
    insertStick();
    vnq::test::HeldBoardRoot otherScript(board.path(QStringLiteral("/VnQo/bin")));
    ASSERT_TRUE(otherScript.isHeld());
    QString shown = run(new Form4AdminUsbOut(&host));
    EXPECT_TRUE(shown.contains(expect::enc(QStringLiteral("バックアップに失敗しました"))));
    EXPECT_FALSE(shown.contains(expect::enc(QStringLiteral("USBメモリが見つかりません"))));
    EXPECT_EQ(tsushin(QStringLiteral("バックアップ")), 0);
    shown = run(new Form4AdminRestore(&host));
    EXPECT_TRUE(shown.contains(expect::enc(QStringLiteral("リストアに失敗しました"))));
    EXPECT_EQ(tsushin(QStringLiteral("リストア")), 0);
}

TEST_F(UsbStick, WithoutABoardRootTheScriptsTouchNothing)
{
    insertStick();
    for (const char* script : {"vnqo_usb_backup", "vnqo_usb_restore"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("VNQ_ROOT"));
        process.setProcessEnvironment(environment);
        process.start(board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(script)), QStringList());
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 1) << script;
    }
    EXPECT_FALSE(board.exists(QStringLiteral("/sim/usb-stick")));
    EXPECT_FALSE(board.exists(QStringLiteral("/var/log/sim-commands.log")));
}

}  // namespace
