/*
 * Static accessors for the settings store: every call names the same file and hands a statement
 * with positional binds to the DB singleton, which fills up to three out-values from the result.
 * Integer reads whose caller must tell "no row" from "cannot read" go through readIntegers, which
 * turns DB::readRows' rows into the three-way Stored result. Writes of several rows go to
 * DB::execTransaction as one transaction. The whole-table scan opens its own DBSession and walks
 * the rows itself. In the Merid edition every setting write also binds an update_time.
 */
#include "dbsetting.h"

#include "db.h"
#include "dbsession.h"
#include "debugline.h"
#include "mydebug.h"
#include "nowseconds.h"
#include "zsystem.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {

// Every method here passes this one path to DB, so all reads and writes of the class address the
// same store.
const QString settingDb = QStringLiteral("../DB/setting.db");

bool isMerid()
{
    return ZSystem::mode() == ZSystem::Merid;
}

// Keys no cloud service is told about, in every edition.
bool isExcludedKey(const QString& key)
{
    // Built once, on the first call, and shared by every later one; contains() compares each entry
    // exactly and case-sensitively.
    static const QStringList excluded{
        QStringLiteral("bento_uketsuke_jikantai0_start"), QStringLiteral("bento_uketsuke_jikantai0_end"),
        QStringLiteral("bento_uketsuke_jikantai1_start"), QStringLiteral("bento_uketsuke_jikantai1_end"),
        QStringLiteral("bento_uketsuke_jikantai2_start"), QStringLiteral("bento_uketsuke_jikantai2_end"),
        QStringLiteral("bento_uketsuke_jikantai3_start"), QStringLiteral("bento_uketsuke_jikantai3_end"),
        QStringLiteral("bento_uketsuke_nissuu"),          QStringLiteral("shimekirimae_data_soushin"),
        QStringLiteral("shokken_insatsu"),                QStringLiteral("pair_print"),
        QStringLiteral("shokken_youshigire"),             QStringLiteral("modem_method"),
        QStringLiteral("modem_time_start"),               QStringLiteral("modem_time_end"),
        QStringLiteral("ntp_use"),                        QStringLiteral("ntp_server0"),
        QStringLiteral("ntp_server1"),                    QStringLiteral("ntp_server2"),
        QStringLiteral("ntp_server3"),                    QStringLiteral("ntp_time"),
        QStringLiteral("port_number"),                    QStringLiteral("start_sec"),
        QStringLiteral("cycle_sec"),                      QStringLiteral("kojin_dakoku_shoukai"),
        QStringLiteral("kojin_dakoku_insatsu"),           QStringLiteral("unserviced_start"),
        QStringLiteral("unserviced_end"),                 QStringLiteral("modem_method_kirikae"),
    };
    return excluded.contains(key);
}

// The day-change times, which the Merid service does not take.
bool isMeridExcludedKey(const QString& key)
{
    return key == QLatin1String("shukkin_higawari") || key == QLatin1String("taikin_higawari")
        || key == QLatin1String("gaishutsu_sainyuu_higawari");
}

}  // namespace

DBSetting::DBSetting(QObject* parent)
    : QObject(parent)
{
}

// The DB overload taking text out-values has a fourth one, which this class always leaves null.
bool DBSetting::execQuery(const QString& sql, QString* a, QString* b, QString* c, const QVariantList& binds)
{
    return DB::getInstance()->execQuery(settingDb, sql, a, b, c, nullptr, binds);
}

bool DBSetting::execQuery(const QString& sql, int* a, int* b, int* c, const QVariantList& binds)
{
    return DB::getInstance()->execQuery(settingDb, sql, a, b, c, binds);
}

DBSetting::Stored DBSetting::readIntegers(const QString& sql, const QVariantList& binds, int columns,
                                         QList<qint64>* integers)
{
    // Every matching row comes back as text; when several rows match, the last one decides.
    QList<QStringList> rows;
    if (!DB::getInstance()->readRows(settingDb, sql, &rows, binds))
        return Stored::Unreadable;
    if (rows.isEmpty())
        return Stored::Absent;
    const QStringList& row = rows.last();
    // A column the row lacks comes back from value() as an empty string, which fails the parse. On
    // failure *integers may already hold the earlier columns, so callers look at it only on Read.
    for (int c = 0; c < columns; ++c) {
        bool ok = false;
        const qint64 value = row.value(c).toLongLong(&ok);
        if (!ok) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "整数でない値" << sql << c;
            return Stored::Unreadable;
        }
        integers->append(value);
    }
    return Stored::Read;
}

bool DBSetting::health()
{
    // Each count overwrites the same variable; only whether each of the four tables can be queried
    // matters, and the first failure stops the chain.
    int count = 0;
    return execQuery(QStringLiteral("SELECT count(*) FROM setting"), &count, nullptr, nullptr)
        && execQuery(QStringLiteral("SELECT count(*) FROM manual"), &count, nullptr, nullptr)
        && execQuery(QStringLiteral("SELECT count(*) FROM tsushin"), &count, nullptr, nullptr)
        && execQuery(QStringLiteral("SELECT count(*) FROM wifi"), &count, nullptr, nullptr);
}

bool DBSetting::getSetting(const QString& jname, int* value)
{
    return execQuery(QStringLiteral("SELECT t.value FROM setting t WHERE t.jname = ?"), value, nullptr,
                     nullptr, {jname});
}

bool DBSetting::getSetting(const QString& jname, int* value, int* min, int* max)
{
    return execQuery(QStringLiteral("SELECT t.value, t.min, t.max FROM setting t WHERE t.jname = ? "), value,
                     min, max, {jname});
}

bool DBSetting::getParamRange(const QString& item, int* min, int* max)
{
    QString low, high, key;
    // A NULL bound arrives as an empty string and becomes no limit: min NULL and max "99" give
    // INT_MIN and 99. Text that is no number becomes 0 through toInt().
    if (!execQuery(QStringLiteral("SELECT t.min, t.max, t.item FROM setting t WHERE t.item = ? "), &low, &high, &key,
                   {item}))
        return false;
    *min = low.isEmpty() ? std::numeric_limits<int>::min() : low.toInt();
    *max = high.isEmpty() ? std::numeric_limits<int>::max() : high.toInt();
    return true;
}

int DBSetting::getParamJ(const QString& jname, int* value)
{
    // 0 on success, -1 otherwise, in the style of a C status code.
    return getSetting(jname, value) ? 0 : -1;
}

int DBSetting::getParamJ(const QString& jname, int* value, int* min, int* max)
{
    return getSetting(jname, value, min, max) ? 0 : -1;
}

bool DBSetting::setSetting(const QString& jname, int value)
{
    int* none = nullptr;
    // The Merid edition stamps the current time with the value; the other editions leave
    // update_time untouched.
    if (isMerid()) {
        return execQuery(QStringLiteral("UPDATE setting SET value = ?, update_time = ? WHERE jname = ?"), none,
                         none, none, {QString::number(value), nowSecondsText(), jname});
    }
    return execQuery(QStringLiteral("UPDATE setting SET value = ? WHERE jname = ?"), none, none, none,
                     {QString::number(value), jname});
}

bool DBSetting::setSettings(const QList<QPair<QString, int>>& rows)
{
    QList<DB::Statement> statements;
    for (const auto& row : rows) {
        if (isMerid()) {
            statements.append({QStringLiteral("UPDATE setting SET value = ?, update_time = ? WHERE jname = ?"),
                               {QString::number(row.second), nowSecondsText(), row.first}, true});
        } else {
            statements.append({QStringLiteral("UPDATE setting SET value = ? WHERE jname = ?"),
                               {QString::number(row.second), row.first}, true});
        }
    }
    if (!DB::getInstance()->execTransaction(settingDb, statements))
        return false;
    // An UPDATE that matches no row still succeeds, so only this read-back makes an unknown jname,
    // or a value that does not come back the same, return false. Rows {("A", 5)} with 5 read back
    // give true.
    for (const auto& row : rows) {
        int stored = 0;
        if (!getSetting(row.first, &stored) || stored != row.second)
            return false;
    }
    return true;
}

namespace {

// The statement and binds that write one setting by its English key.
DB::Statement paramStatement(const DBSetting::ParamWrite& write)
{
    if (isMerid()) {
        // An untimed write takes the current time, so the row looks newer than any server stamp
        // taken before it.
        const QString time = write.timed ? QString::number(write.updateTime) : nowSecondsText();
        return {QStringLiteral("UPDATE setting SET value = ?, update_time = ? WHERE item = ?"),
                {QString::number(write.value), time, write.item}};
    }
    return {QStringLiteral("UPDATE setting SET value = ? WHERE item = ?"), {QString::number(write.value), write.item}};
}

}  // namespace

bool DBSetting::setParam(const QString& item, int* value, qint64* updateTime)
{
    // A null value is refused before any statement is built.
    if (!value)
        return false;
    ParamWrite write;
    write.item = item;
    write.value = *value;
    // Only a given pointer makes the write timed; without one, updateTime stays 0 and is not used.
    write.timed = updateTime != nullptr;
    write.updateTime = updateTime ? *updateTime : 0;
    const DB::Statement statement = paramStatement(write);
    int* none = nullptr;
    return execQuery(statement.sql, none, none, none, statement.binds);
}

bool DBSetting::setParams(const QList<ParamWrite>& writes)
{
    QList<DB::Statement> statements;
    for (const ParamWrite& write : writes)
        statements.append(paramStatement(write));
    // An empty list succeeds without opening the store.
    return statements.isEmpty() || DB::getInstance()->execTransaction(settingDb, statements);
}

DBSetting::Stored DBSetting::updatableParam(const QString& item, qint64 updateTime, bool* newer)
{
    QList<qint64> stored;
    const Stored read = readIntegers(QStringLiteral("SELECT t.update_time FROM setting t WHERE t.item = ? "), {item}, 1,
                                     &stored);
    if (read != Stored::Read) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新日時 取得失敗";
        return read;
    }
    *newer = stored.at(0) < updateTime;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << (*newer ? "設定更新 必要" : "設定更新 不要");
    return Stored::Read;
}

DBSetting::Stored DBSetting::getParamAllForMerid(QString* items, int* values, qint64* updateTimes, int capacity)
{
    // Stays Unreadable unless the query runs; an opened store whose table yields no listable row
    // then becomes Absent.
    Stored result = Stored::Unreadable;
    {
        // Held for the whole scan; a short one, so the watchdog flag stays as it is.
        DBSession session(settingDb, false);
        if (!session.isOpen()) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB open NG";
        } else {
            QSqlQuery query(session.database());
            if (!query.exec(QStringLiteral("select * from setting"))) {
                MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB query exec NG";
            } else {
                const bool merid = isMerid();
                int stored = 0;
                result = Stored::Absent;
                // Capacity is checked before next(), so no row past the array's end is fetched;
                // once it is full, later rows are left unread.
                while (stored < capacity && query.next()) {
                    // Columns are taken by position from select *: key, value, update time, in the
                    // table's own column order.
                    const QString key = query.value(0).toString();
                    if (key.isEmpty() || isExcludedKey(key) || (merid && isMeridExcludedKey(key)))
                        continue;
                    items[stored] = key;
                    values[stored] = query.value(1).toInt();
                    // A null updateTimes means the caller wants no times; the other two arrays are
                    // always written.
                    if (updateTimes)
                        updateTimes[stored] = query.value(2).toLongLong();
                    ++stored;
                    result = Stored::Read;
                }
                // A row that could not be read ends the scan as the last row does.
                if (query.lastError().isValid()) {
                    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB read NG";
                    result = Stored::Unreadable;
                }
            }
        }
        // Logged on every path, before the session's destructor closes the connection and releases
        // the mutex.
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB close path";
    }
    return result;
}

DBSetting::Stored DBSetting::getParamAllForCloud(QString* items, int* values, int capacity)
{
    // The edition still decides the filter: in the Merid edition this list also drops the
    // day-change keys.
    return getParamAllForMerid(items, values, nullptr, capacity);
}

bool DBSetting::getManualAndSetting(const QString& name, QString* keyType, QString* value)
{
    // A manual row with no matching setting still matches through the LEFT JOIN, with no setting
    // value.
    return execQuery(QStringLiteral("SELECT t.keytype, s.value FROM manual t LEFT JOIN setting s ON t.name = "
                                    "s.jname WHERE t.name = ? "),
                     keyType, value, nullptr, {name});
}

bool DBSetting::getManual(const QString& jname, QString* report, QString* method, QString* keyType)
{
    return execQuery(QStringLiteral("SELECT t.report, t.method, t.keytype FROM manual t WHERE t.jname = ? "),
                     report, method, keyType, {jname});
}

bool DBSetting::getKeyType(const QString& name, QString* keyType)
{
    return execQuery(QStringLiteral("SELECT t.keytype FROM manual t WHERE t.name = ? "), keyType, nullptr,
                     nullptr, {name});
}

DBSetting::Stored DBSetting::getDataUpdate(int kind, int* count, qint64* updateTime)
{
    QList<qint64> stored;
    const Stored read = readIntegers(QStringLiteral("SELECT t.count, t.update_time FROM data_update t WHERE t.kind_num = ?"),
                                     {QString::number(kind)}, 2, &stored);
    if (read != Stored::Read)
        return read;
    // The count is read as 64 bits and must fit an int: a stored 3000000000 is above INT_MAX and
    // reads as Unreadable rather than wrapping.
    if (stored.at(0) < std::numeric_limits<int>::min() || stored.at(0) > std::numeric_limits<int>::max())
        return Stored::Unreadable;
    if (count)
        *count = int(stored.at(0));
    if (updateTime)
        *updateTime = stored.at(1);
    return Stored::Read;
}

bool DBSetting::setDataUpdate(int kind, int count, qint64 updateTime)
{
    int* none = nullptr;
    // The binds follow the placeholders: update time, count, then kind.
    return execQuery(QStringLiteral("UPDATE data_update SET update_time = ? , count = ? WHERE kind_num = ?"),
                     none, none, none,
                     {QString::number(updateTime), QString::number(count), QString::number(kind)});
}

bool DBSetting::getUniqueInfo(QString* uniqueKey, QString* servUrl)
{
    // No WHERE clause: the values come from whichever row of info DB::execQuery takes.
    return execQuery(QStringLiteral("SELECT t.unique_key, t.serv_url FROM info t "), uniqueKey, servUrl, nullptr);
}

bool DBSetting::getTsushin(const QString& jname, int* updatedTime)
{
    return execQuery(QStringLiteral("SELECT t.updated_time FROM tsushin t WHERE t.jname = ? "), updatedTime,
                     nullptr, nullptr, {jname});
}

bool DBSetting::setTsushin(const QString& jname, int updatedTime)
{
    int* none = nullptr;
    return execQuery(QStringLiteral("UPDATE tsushin SET updated_time = ? WHERE jname = ?"), none, none, none,
                     {QString::number(updatedTime), jname});
}
