// Checking, saving and deleting the value of a detail screen, and setting the system clock
// when the value is the date or the time.

#include "form4settei0shosaibase2.h"

#include "commandquote.h"
#include "dbsetting.h"
#include "form3popup.h"
#include "keypad.h"
#include "keypadkeytypes.h"
#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "platform/commandrunner.h"
#include "soundmodule.h"

#include <QDate>
#include <QDateTime>

namespace {

// Timeout in milliseconds for each clock command; a command that has not finished by then counts
// as failed.
constexpr int ClockCommandTimeoutMs = 10000;

QString startName(const QString& title)
{
    // Start and end rows of a band are title plus a fixed suffix.
    return title + QStringLiteral("(開始)");
}

QString endName(const QString& title)
{
    return title + QStringLiteral("(終了)");
}

QString numbered(const QString& title, int index)
{
    // For example, numbered("A", 2) gives "A2".
    return QStringLiteral("%1%2").arg(title).arg(index);
}

bool commandSucceeded(const vnq::CommandResult& result)
{
    // Only a command that started, finished and exited with 0 counts as success.
    return result.started && result.finished && result.exitCode == 0;
}

}  // namespace

bool Form4Settei0ShosaiBase2::saveDataValue(QString name, int value)
{
    // For the password key type, the value is masked in the log.
    const QString logged = keyType == QStringLiteral("パスワード") ? QStringLiteral("******") : QString::number(value);
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
              << QStringLiteral("title: %1, val: %2").arg(name, logged);
    // setSetting's own result is not used; success is decided by reading the row back, and a
    // failed read also counts as failure.
    DBSetting::setSetting(name, value);
    int read = 0;
    return DBSetting::getSetting(name, &read) && read == value;
}

bool Form4Settei0ShosaiBase2::saveDataValue(QString name, int value, int index)
{
    // For example, name "A" with index 3 writes row "A3".
    return saveDataValue(numbered(name, index), value);
}

bool Form4Settei0ShosaiBase2::saveDataValues(const QList<QPair<QString, int>>& rows)
{
    // Every row is logged first, then all rows are written in one setSettings call whose result is
    // returned.
    for (const auto& row : rows) {
        const QString logged = keyType == QStringLiteral("パスワード") ? QStringLiteral("******") : QString::number(row.second);
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
                  << QStringLiteral("title: %1, val: %2").arg(row.first, logged);
    }
    return DBSetting::setSettings(rows);
}

bool Form4Settei0ShosaiBase2::saveDataHHMM2()
{
    // values[0] is the start and values[1] is the end; values.value gives 0 for a missing index.
    return saveDataValues({{startName(title), values.value(0)}, {endName(title), values.value(1)}});
}

bool Form4Settei0ShosaiBase2::saveDataYYYYMMDD()
{
    const int year = values.value(0);
    const int month = values.value(1);
    const int day = values.value(2);
    // Rows title1 to title3 are written first; if that fails, the system clock is not touched.
    if (!saveDataValues({{numbered(title, 1), year}, {numbered(title, 2), month}, {numbered(title, 3), day}}))
        return false;
    // The current time of day is kept, so only the date changes; values {Y, M, D} become date -s
    // "Y-M-D hh:mm:ss".
    const QString time = vnq::clock().now().time().toString(QStringLiteral("hh:mm:ss"));
    return setSystemClock(QStringLiteral("date -s \"%1-%2-%3 %4\"").arg(year).arg(month).arg(day).arg(time));
}

bool Form4Settei0ShosaiBase2::saveDataHHMM()
{
    // The single value is a count of minutes, stored under title itself and passed to date as
    // Keypad::toTextFromMinute's text.
    const int minutes = values.value(0);
    if (!saveDataValue(title, minutes))
        return false;
    return setSystemClock(QStringLiteral("date -s %1").arg(Keypad::toTextFromMinute(minutes)));
}

bool Form4Settei0ShosaiBase2::saveDataAddr()
{
    QList<QPair<QString, int>> rows;
    // Address rows are numbered from 0 (title0 to title3), unlike date rows, which start at 1.
    for (int i = 0; i < 4; ++i)
        rows.append({numbered(title, i), values.value(i)});
    return saveDataValues(rows);
}

bool Form4Settei0ShosaiBase2::setSystemClock(const QString& dateCommand)
{
    vnq::CommandRunner& runner = vnq::commandRunner();
    // The timer event is stopped for the clock change and restarted on every way out of this
    // method.
    stopTimerEvent();
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << dateCommand;
    // If date fails, neither the RTC nor the record files are written.
    if (!commandSucceeded(runner.run(dateCommand, ClockCommandTimeoutMs))) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "時刻設定失敗" << dateCommand;
        startTimerEvent();
        return false;
    }
    // Writes the system time into the board's rtc0 as UTC. A failure is only remembered here, so
    // the record files are still written.
    const bool rtcSet = commandSucceeded(
        runner.run(QStringLiteral("hwclock -u -w -f ") + vnq::commandWord(vnq::boardPath(QStringLiteral("/dev/rtc0"))),
                   ClockCommandTimeoutMs));
    // The system clock did move: the time it was set is recorded ("date +%s" into sync.time),
    // and the scheduler is told so with the marker file even when the RTC kept its time. Both
    // are written here rather than by the shell, which would write through a link at either.
    QString failure;
    // Seconds since the epoch followed by a newline, read after the clock change.
    const QByteArray seconds = QByteArray::number(vnq::clock().now().toSecsSinceEpoch()) + '\n';
    // Write failures of either record file are logged only and do not change the result.
    if (!vnq::replaceFile(vnq::boardPath(QStringLiteral("/mnt/spi_user/Log/sync.time")), seconds, &failure))
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
    if (!vnq::replaceFile(vnq::boardPath(QStringLiteral("/var/log/timesync")), QByteArray(), &failure))
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
    startTimerEvent();
    if (!rtcSet) {
        // The next clock check would put the old RTC time back.
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "RTC設定失敗";
        return false;
    }
    return true;
}

bool Form4Settei0ShosaiBase2::saveData()
{
    // The first matching key type wins: band, date, time, address, and otherwise a single value
    // stored under title.
    bool saved = false;
    if (keypadkeytype::isBand(keyType))
        saved = saveDataHHMM2();
    else if (keypadkeytype::isDate(keyType))
        saved = saveDataYYYYMMDD();
    else if (keyType == QStringLiteral("時刻設定"))
        saved = saveDataHHMM();
    else if (keypadkeytype::isAddress(keyType))
        saved = saveDataAddr();
    else
        saved = saveDataValue(title, values.value(0));

    // A failed save shows a keypad message and skips the sound and applySettings.
    if (!saved) {
        showKeypadMessage(QStringLiteral("保存失敗"));
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "保存できませんでした" << title;
        return false;
    }
    // For the volume setting, SoundModule::systemVolume is called before the confirmation sound
    // plays.
    if (keyType == QStringLiteral("音量"))
        SoundModule::systemVolume();
    SoundModule::play(QStringLiteral("/VnQo/app/Sound/%1/BUTTON.wav"), SoundModule::touchVolume);
    applySettings();
    return true;
}

bool Form4Settei0ShosaiBase2::deleteData()
{
    // Only address settings have anything to delete; any other key type returns true without
    // touching storage.
    if (!keypadkeytype::isAddress(keyType))
        return true;
    QList<QPair<QString, int>> rows;
    for (int i = 0; i < 4; ++i)
        rows.append({numbered(title, i), -1});
    if (saveDataValues(rows))
        return true;
    // A failed delete plays the error touch sound and shows an error window.
    SoundModule::playTouchNG();
    showError(QStringLiteral("削除できませんでした。"), QString());
    return false;
}

bool Form4Settei0ShosaiBase2::isOutOfRange()
{
    if (keypadkeytype::isDate(keyType)) {
        const int year = values.value(0);
        const int month = values.value(1);
        const int day = values.value(2);
        // QDate::isValid rejects, for example, month 2 with day 30; the year must also lie within
        // min to max.
        const bool valid = QDate::isValid(year, month, day) && year >= min && year <= max && month >= 1
            && month <= 12 && day >= 1 && day <= 31;
        return !valid;
    }
    // Every value must lie within min to max inclusive; an empty values list is never out of
    // range.
    for (const int value : qAsConst(values)) {
        if (value < min || value > max)
            return true;
    }
    return false;
}
