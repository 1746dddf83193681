/*
 * Stores and reads the terminal's stamp records in dakoku.db through DB. A stamp is inserted with
 * its user, insert time, business day, stamp time and kind, flag ' ' and send 0; an attendance
 * stamp first marks the user's uncancelled stamps inside the double-stamp window as cancelled
 * ('D'), in the same transaction. Uploads read unsent or all rows in insert order, mark them '1'
 * while sending, then either write the current seconds into send on success or put them back to
 * '0'; trimDakokuSent later deletes sent rows older than a kept number. toDakokuDate picks the
 * business day from the day-change settings.
 */
#include "dbdakoku.h"

#include "db.h"
#include "dbsetting.h"
#include "debugline.h"
#include "mydebug.h"
#include "nowseconds.h"
#include "zsystem.h"

#include <algorithm>

namespace {

// Relative to the terminal's working directory; DB::filePath resolves it under the board root.
const QString dakokuDb = QStringLiteral("../DB/dakoku.db");
// The stored kind of every door-unlock touch: the kinds storedKind lists are all written as this
// one.
const int doorUnlock = 821;

// Seven values: the five bound ones, then flag ' ' (not cancelled) and send 0 (not yet uploaded).
const QString insertStamp = QStringLiteral("INSERT INTO dakoku VALUES (?, ?, ?, ?, ?, ' ', 0);");
// Binds user, window start and now; the half-open range leaves out rows inserted at now itself.
// Example: window 60, now 1000 cancels rows inserted 940 to 999. Door unlocks and rows already
// flagged are kept, and send returns to '0' so the Unsend reads take the cancelled rows again.
const QString cancelRecent = QStringLiteral(
    "UPDATE dakoku    SET flag = 'D', send = '0'  WHERE user_id = ?    AND flag = ' '    AND kubun != '821'"
    "    AND (insert_datetime >= ? AND insert_datetime < ?) ;");

QString text(qint64 value)
{
    return QString::number(value);
}

// The double-stamp window in seconds; 0 (nothing cancelled, nothing held back) when unreadable.
int doubleStampWindow()
{
    // With 0 the cancel range [now, now) is empty and the held-back cutoff equals now.
    int seconds = 0;
    DBSetting::getSetting(QStringLiteral("二重打刻の有効秒数"), &seconds);
    return seconds;
}

int storedKind(int kubun)
{
    switch (kubun) {
    case 822:
    case 825:
    case 923:
    case 924:
    case 935:
        return doorUnlock;
    default:
        return kubun;
    }
}

DB::Statement insertStatement(int userId, float kubun, const QDateTime& stamp, qint64 now)
{
    // The day uses the kind as given, the stored value the mapped one. Example: 822.0 takes its
    // day-change setting from 822 but is stored as "821"; 1.5 maps to itself, so 1.5 is stored as
    // "1.5".
    const uint day = DBDakoku::toDakokuDate(stamp, int(kubun));
    const int kind = int(kubun);
    const double stored = storedKind(kind) == kind ? double(kubun) : double(doorUnlock);
    // All values are bound as text; the kind uses the shortest 'g' form, so 1.0 is written "1".
    return {insertStamp,
            {text(userId), text(now), text(day), text(stamp.toSecsSinceEpoch()),
             QStringLiteral("%1").arg(stored, 0, 'g', -1)}};
}

QString rowidList(const QList<int>& rowids)
{
    // Example: {3, 7} gives "3,7" for an IN (...) list; callers return early on an empty list,
    // which would give "IN ()".
    QStringList ids;
    for (int id : rowids)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// Callers read the columns by position in this order; the trailing space lets a clause follow
// directly.
const QString stampColumns = QStringLiteral("SELECT t.user_id, t.date, t.stamptime, t.kubun, t.flag, t.rowid FROM dakoku t ");

// The statement of an upload's read. The held-back reads leave out the stamps inserted within
// the double-stamp window before now.
DB::Statement uploadStatement(DBDakoku::Upload read, int limit, int offset)
{
    // Evaluated only by the two held-back reads, at the moment the statement is built, so only
    // they read the window setting.
    const auto held = [] { return text(nowSeconds() - doubleStampWindow()); };
    switch (read) {
    case DBDakoku::Upload::Unsend:
        // Unsend and Unsend2 take no offset.
        return {stampColumns + QStringLiteral("WHERE t.send = '0' ORDER BY t.insert_datetime ASC, t.rowid ASC LIMIT ?;"),
                {limit}};
    case DBDakoku::Upload::Unsend2:
        return {stampColumns
                    + QStringLiteral("WHERE t.send = '0'    AND t.insert_datetime < ? "
                                     "ORDER BY t.insert_datetime ASC, t.rowid ASC LIMIT ?;"),
                {held(), limit}};
    // No WHERE: cancelled and already-sent rows are included.
    case DBDakoku::Upload::All:
        return {stampColumns + QStringLiteral("ORDER BY t.insert_datetime, t.rowid LIMIT ? OFFSET ?;"), {limit, offset}};
    case DBDakoku::Upload::All2:
        // All2 falls through to the statement after the switch, as any value outside the enum
        // would.
        break;
    }
    return {stampColumns
                + QStringLiteral("WHERE t.insert_datetime < ? ORDER BY t.insert_datetime, t.rowid LIMIT ? OFFSET ?;"),
            {held(), limit, offset}};
}

}  // namespace

DBDakoku::DBDakoku(QObject* parent)
    : QObject(parent)
{
}

DBDakoku::~DBDakoku() = default;

bool DBDakoku::execQuery(const QString& sql, QString* col1, QString* col2, QString* col3, QString* col4,
                         const QVariantList& binds)
{
    return DB::getInstance()->execQuery(dakokuDb, sql, col1, col2, col3, col4, binds);
}

bool DBDakoku::execQuery(const QString& sql, int* col1, int* col2, int* col3, const QVariantList& binds)
{
    return DB::getInstance()->execQuery(dakokuDb, sql, col1, col2, col3, binds);
}

bool DBDakoku::selectQuery(const QString& sql, QList<QStringList>* rows, const QVariantList& binds)
{
    return DB::getInstance()->selectQueryBase(dakokuDb, sql, rows, binds);
}

bool DBDakoku::health()
{
    int count = 0;
    // COUNT always returns one row, so this is true whenever the table can be queried, even when
    // it is empty.
    return execQuery(QStringLiteral("SELECT count(stamptime) FROM dakoku;"), &count, nullptr, nullptr);
}

bool DBDakoku::deleteAllDakoku()
{
    int* none = nullptr;
    // A DELETE is no SELECT, so an empty table still gives true.
    return execQuery(QStringLiteral("DELETE FROM dakoku;"), none, none, none);
}

bool DBDakoku::setDakoku(int userId, float kubun, const QDateTime& stamp)
{
    // No cancellation: only the new row is written.
    const DB::Statement insert = insertStatement(userId, kubun, stamp, nowSeconds());
    int* none = nullptr;
    return execQuery(insert.sql, none, none, none, insert.binds);
}

bool DBDakoku::setDakokuWithCancel(int userId, const QList<float>& kubuns, const QDateTime& stamp)
{
    // Settings are read before the transaction takes the database lock.
    const qint64 now = nowSeconds();
    QList<DB::Statement> statements;
    // A door unlock is no attendance record: a touch that only opens the door takes back
    // none of the user's stamps.
    const bool attendance = std::any_of(kubuns.begin(), kubuns.end(),
                                        [](float kubun) { return storedKind(int(kubun)) != doorUnlock; });
    if (attendance)
        statements << DB::Statement{cancelRecent, {text(userId), text(now - doubleStampWindow()), text(now)}};
    for (float kubun : kubuns)
        statements << insertStatement(userId, kubun, stamp, now);
    return DB::getInstance()->execTransaction(dakokuDb, statements);
}

uint DBDakoku::toDakokuDate(const QDateTime& stamp, int kubun)
{
    // The Merid edition ignores the day-change settings: every stamp belongs to its own local
    // date.
    const bool merid = ZSystem::mode() == ZSystem::Merid;
    int minutes = 0;
    if (!merid) {
        QString item;
        switch (kubun) {
        case 1:
        case 822:
            item = QStringLiteral("出勤日替時刻");
            break;
        case 102:
        case 923:
            item = QStringLiteral("退勤日替時刻");
            break;
        case 4:
        case 825:
        case 103:
        case 924:
            item = QStringLiteral("外出再入日替時刻");
            break;
        default:
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "日替わりなし kubun:" << kubun;
            break;
        }
        // A setting that cannot be read is logged and treated as 0, so the day changes at
        // midnight; kinds with no setting keep 0 too.
        if (!item.isEmpty() && !DBSetting::getSetting(item, &minutes)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:"
                      << "## クリティカル ##日替わり設定時刻が取得できませんでした。";
            minutes = 0;
        }
    }

    const QDate day = stamp.toLocalTime().date();
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    const QDateTime previousMidnight(day.addDays(-1), QTime(0, 0), Qt::LocalTime);
    if (merid)
        return uint(midnight.toSecsSinceEpoch());
    // Outside Merid these two kinds always count to the previous day, whatever the time.
    if (kubun == 114 || kubun == 935)
        return uint(previousMidnight.toSecsSinceEpoch());
    // Example: a setting of 300 minutes puts the change at 05:00; a stamp at 03:00 belongs to the
    // previous day, one at 06:00 to its own.
    const qint64 change = midnight.toSecsSinceEpoch() + qint64(minutes) * 60;
    return uint(stamp.toSecsSinceEpoch() >= change ? midnight.toSecsSinceEpoch()
                                                   : previousMidnight.toSecsSinceEpoch());
}

bool DBDakoku::deleteDakokuLast(int userId)
{
    const int window = doubleStampWindow();
    const qint64 now = nowSeconds();
    int* none = nullptr;
    // Cancels the user's attendance stamps inside the window without inserting one.
    return execQuery(cancelRecent, none, none, none, {text(userId), text(now - window), text(now)});
}

// These reads go through selectQueryBase, so an empty result reports false.
bool DBDakoku::getDakokuUnsend(QList<QStringList>* rows, int limit)
{
    const DB::Statement read = uploadStatement(Upload::Unsend, limit, 0);
    return selectQuery(read.sql, rows, read.binds);
}

bool DBDakoku::getDakokuUnsend2(QList<QStringList>* rows, int limit)
{
    const DB::Statement read = uploadStatement(Upload::Unsend2, limit, 0);
    return selectQuery(read.sql, rows, read.binds);
}

bool DBDakoku::getDakokuAll(QList<QStringList>* rows, int limit, int offset)
{
    const DB::Statement read = uploadStatement(Upload::All, limit, offset);
    return selectQuery(read.sql, rows, read.binds);
}

bool DBDakoku::getDakokuAll2(QList<QStringList>* rows, int limit, int offset)
{
    const DB::Statement read = uploadStatement(Upload::All2, limit, offset);
    return selectQuery(read.sql, rows, read.binds);
}

bool DBDakoku::readUploadBatch(Upload read, QList<QStringList>* rows, int limit, int offset)
{
    const DB::Statement statement = uploadStatement(read, limit, offset);
    // Through readRows, so an empty result is true and false means the store could not be read.
    return DB::getInstance()->readRows(dakokuDb, statement.sql, rows, statement.binds);
}

bool DBDakoku::getDakokuUnsentCount(uint* count)
{
    int unsent = 0;
    if (!execQuery(QStringLiteral("SELECT Count(t.user_id) FROM dakoku t WHERE t.send = '0' ;"), &unsent, nullptr,
                   nullptr))
        return false;
    if (count)
        *count = uint(unsent);
    return true;
}

bool DBDakoku::getDakokuCountMaxMin(int* count, QDateTime* minDate, QDateTime* maxDate, const QString& clause)
{
    // The clause goes into the text as given; an empty one counts every row. On an empty selection
    // COUNT gives 0 and MIN and MAX give NULL, read as "" and then epoch 0.
    const QString sql = QStringLiteral("SELECT COUNT(*), MIN(date), MAX(date) FROM dakoku %1 ;").arg(clause);
    QString total, oldest, newest;
    if (!execQuery(sql, &total, &oldest, &newest, nullptr)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "打刻件数取得失敗：" << sql;
        return false;
    }
    if (count)
        *count = total.toInt();
    if (minDate)
        minDate->setSecsSinceEpoch(oldest.toLongLong());
    if (maxDate)
        maxDate->setSecsSinceEpoch(newest.toLongLong());
    return true;
}

bool DBDakoku::setDakokuCloudSending(const QList<int>& rowids)
{
    // Returns early so no statement with an empty IN list runs.
    if (rowids.isEmpty())
        return true;
    int* none = nullptr;
    return execQuery(QStringLiteral("UPDATE dakoku SET send = '1' WHERE rowid IN (%1) ;").arg(rowidList(rowids)), none,
                     none, none);
}

bool DBDakoku::setDakokuCloudSending(const QString& userId, int stamptime, const QString& kubun)
{
    int* none = nullptr;
    return execQuery(QStringLiteral("UPDATE dakoku SET send = '1' WHERE user_id = ? AND stamptime = ? AND kubun = ? ;"),
                     none, none, none, {userId, text(stamptime), kubun});
}

bool DBDakoku::setDakokuCloudSendSuccess()
{
    int* none = nullptr;
    // The current seconds in send mark a row as sent; only such rows (send above 1) are deleted by
    // trimDakokuSent.
    return execQuery(QStringLiteral("UPDATE dakoku SET send = ? WHERE send = '1' ;"), none, none, none,
                     {text(nowSeconds())});
}

bool DBDakoku::setDakokuCloudSendSuccess(const QList<int>& rowids)
{
    if (rowids.isEmpty())
        return true;
    int* none = nullptr;
    return execQuery(QStringLiteral("UPDATE dakoku SET send = ? WHERE rowid IN (%1) ;").arg(rowidList(rowids)), none,
                     none, none, {text(nowSeconds())});
}

bool DBDakoku::resetDakokuCloudSendStatus()
{
    int* none = nullptr;
    // Only rows still being sent go back; rows already marked sent keep their time.
    return execQuery(QStringLiteral("UPDATE dakoku SET send = '0' WHERE send = '1' ;"), none, none, none);
}

bool DBDakoku::resetDakokuCloudSendStatus(const QList<int>& rowids)
{
    if (rowids.isEmpty())
        return true;
    int* none = nullptr;
    return execQuery(QStringLiteral("UPDATE dakoku SET send = '0' WHERE send = '1' AND rowid IN (%1) ;").arg(rowidList(rowids)),
                     none, none, none);
}

bool DBDakoku::trimDakokuSent(uint keep)
{
    QString boundary;
    // The boundary is the oldest insert time among the newest keep rows; sent rows inserted before
    // it are deleted and rows sharing it are kept. With keep 0 the inner list is empty, MIN gives
    // NULL, read as 0, and nothing is deleted.
    if (!execQuery(QStringLiteral("SELECT MIN(sub.insert_datetime) FROM (SELECT t.insert_datetime FROM dakoku t "
                                  "ORDER BY t.insert_datetime DESC LIMIT ?) AS sub ;"),
                   &boundary, nullptr, nullptr, nullptr, {qint64(keep)}))
        return false;
    int* none = nullptr;
    return execQuery(QStringLiteral("DELETE FROM dakoku WHERE send > 1 AND insert_datetime < ?;"), none, none, none,
                     {text(boundary.toLongLong())});
}

QString DBDakoku::toDakokuSendStamptime(const QString& date, const QString& stamptime)
{
    const qint64 day = date.toLongLong();
    // Seconds since the day's start; a stamp counted to the previous day passes 24 hours, so a
    // difference of 97200 gives "270000".
    const quint32 diff = quint32(stamptime.toLongLong() - day);
    const QChar zero(QLatin1Char('0'));
    return QDateTime::fromSecsSinceEpoch(day).toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("%1%2%3")
              .arg(diff / 3600, 2, 10, zero)
              .arg((diff / 60) % 60, 2, 10, zero)
              .arg(diff % 60, 2, 10, zero);
}
