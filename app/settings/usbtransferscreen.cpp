/*
 * Runs a USB transfer script behind confirmation windows. Texts supplies the title, the question,
 * the wait text, the script path, the done and failed texts, and the row used for the time record.
 * Construction connects clicks and shows the yes/no window. Pop_Yes draws the wait window, runs
 * the script to its end and then shows the result window with a back button. Pop_No and Pop_back
 * go back to the menu. Form4AdminUsbOut and Form4AdminRestore differ only in their Texts.
 */
#include "usbtransferscreen.h"

#include "commandquote.h"
#include "dbsetting.h"
#include "form3popup.h"
#include "heartbeat.h"
#include "mydebug.h"
#include "mylabel.h"
#include "mytimer.h"
#include "pagehost.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "platform/commandrunner.h"
#include "screenparts.h"
#include "settingshost.h"

#include <QDateTime>

namespace {

// Folder of the window frame pictures used by all three windows.
const QString usbWindowFolder = QStringLiteral("../Parts/07メッセージウインドウ画面/");

}  // namespace

UsbTransferScreen::UsbTransferScreen(QObject* parent, const Texts& texts)
    : QObject(parent)
    , texts(texts)
    , label(MyLabel::getInstance())
{
    connect(label, &MyLabel::clicked, this, &UsbTransferScreen::clickMyLabel);
    updateScreenYesNo();
}

UsbTransferScreen::~UsbTransferScreen()
{
    // Only the pointer is cleared; the singleton label itself stays, and QObject's destructor
    // drops the click connection.
    label = nullptr;
}

void UsbTransferScreen::setBgImage()
{
    setFullScreenImage(label, &item, QStringLiteral("../Parts/03設定画面背景/設定画面_パターン4.png"));
}

void UsbTransferScreen::setBgTitle()
{
    setScreenTitle(label, &item, texts.title);
}

void UsbTransferScreen::beginScreen()
{
    // Each window starts a new generation, so a late touch on the previous window arrives stale
    // and is dropped.
    label->setNew();
    label->setClear();
    setBgImage();
    setBgTitle();
}

void UsbTransferScreen::updateScreenYesNo()
{
    beginScreen();
    // Two-button frame holding the question, answered by Pop_Yes or Pop_No.
    Form3Popup::setFrame(usbWindowFolder + QStringLiteral("メッセージウインドウ_ボタン数2.png"), QStringLiteral("確認"),
                         QString(), texts.question, QString(), QString(), 0, 0, 0);
    Form3Popup::setButton(QStringLiteral("Pop_Yes"), 130, 185, QStringLiteral("はい"));
    Form3Popup::setButton(QStringLiteral("Pop_No"), 270, 185, QStringLiteral("いいえ"));
    label->setFlash();
}

void UsbTransferScreen::updateScreenWait()
{
    beginScreen();
    // Frame without buttons, so the wait window offers nothing to press while the script runs.
    Form3Popup::setFrame(usbWindowFolder + QStringLiteral("メッセージウインドウ_ボタン数0.png"), QStringLiteral("確認"),
                         QString(), texts.waiting, QString(), QString(), 0, 0, 0);
    label->setFlash();
}

void UsbTransferScreen::updateScreenFinish(int exitCode)
{
    // Exit code 0 shows the done text and NoUsbMemory shows a fixed message; any other code,
    // including -1, shows the failed text.
    const QString result = exitCode == 0 ? texts.done
        : exitCode == NoUsbMemory        ? QStringLiteral("USBメモリが見つかりません")
                                         : texts.failed;
    beginScreen();
    Form3Popup::setFrame(usbWindowFolder + QStringLiteral("メッセージウインドウ_ボタン数1.png"), QStringLiteral("確認"),
                         QString(), result, QString(), QString(), 0, 0, 0);
    Form3Popup::setButton(QStringLiteral("Pop_back"), 200, 185, QStringLiteral("戻る"));
    // The time is recorded only after a successful run.
    if (exitCode == 0)
        saveTimestamp();
    label->setFlash();
}

void UsbTransferScreen::trySave()
{
    // The wait window is sent before the blocking run so that it is on screen during it.
    updateScreenWait();
    vnq::CommandResult run;
    {
        // For this block only, the watchdog is paused and the clock-return and backlight timers
        // are stopped, because the script can run long.
        vnq::WatchdogPause longWork;
        MyTimer::getInstance()->stopClockModori();
        MyTimer::getInstance()->stopBacklight();
        // The script path goes through boardPath and commandWord, and the run waits at most
        // ScriptTimeoutMs.
        run = vnq::commandRunner().run(vnq::commandWord(vnq::boardPath(texts.script)), ScriptTimeoutMs);
    }
    // Both timers are restarted after the run, whatever its result.
    MyTimer::getInstance()->setClockModori();
    MyTimer::getInstance()->setBacklight(true);
    // Only a normal exit counts; a script that did not start, was killed or hung has none.
    const int exitCode = run.started && run.finished ? run.exitCode : -1;
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << texts.script << "exit:" << exitCode;
    updateScreenFinish(exitCode);
}

void UsbTransferScreen::saveTimestamp()
{
    // Seconds since the epoch, cast to int.
    DBSetting::setTsushin(texts.timeRow, int(vnq::clock().now().toSecsSinceEpoch()));
}

void UsbTransferScreen::moveToBack()
{
    // The move happens only when a settings host is found; otherwise the click does nothing.
    if (PageHost* host = settingsHostOf(this, "moveToMenu"))
        host->moveToMenu(22, this);
}

void UsbTransferScreen::clickMyLabel(MyLabel* obj, QString id)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "id: " << id;
    if (!obj)
        return;
    // Any other id is ignored.
    if (id == QStringLiteral("Pop_Yes"))
        trySave();
    else if (id == QStringLiteral("Pop_No") || id == QStringLiteral("Pop_back"))
        moveToBack();
}

// Backup variant: runs the backup script and records under its own time row.
Form4AdminUsbOut::Form4AdminUsbOut(QObject* parent)
    : UsbTransferScreen(parent,
                        {QStringLiteral("バックアップ"), QStringLiteral("バックアップを開始します"),
                         QStringLiteral("バックアップ中です....."), QStringLiteral("/VnQo/bin/vnqo_usb_backup"),
                         QStringLiteral("バックアップが完了しました"), QStringLiteral("バックアップに失敗しました"),
                         QStringLiteral("バックアップ")})
{
}

// Restore variant, with the same flow as backup but its own script and texts.
Form4AdminRestore::Form4AdminRestore(QObject* parent)
    : UsbTransferScreen(parent,
                        {QStringLiteral("リストア"), QStringLiteral("リストアを開始します"),
                         QStringLiteral("リストア中です....."), QStringLiteral("/VnQo/bin/vnqo_usb_restore"),
                         QStringLiteral("リストアが完了しました"), QStringLiteral("リストアに失敗しました"),
                         QStringLiteral("リストア")})
{
}
