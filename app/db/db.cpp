/*
 * Implements DB: each call opens a DBSession on the given path, runs one prepared statement on the
 * calling thread's connection and hands results back as text. getDBBase gives every thread its own
 * QSQLITE connection, registered on the thread's first call and removed when the thread ends;
 * DBSession, a friend, is its one user. runStatement is the shared prepare-bind-exec step that
 * logs failures; execQueryBase keeps the last row of a SELECT, select collects every row for
 * selectQueryBase and readRows, and execTransaction wraps several statements in one commit or
 * rollback.
 */
#include "db.h"

#include "dbsession.h"
#include "debugline.h"
#include "mydebug.h"
#include "platform/boardroot.h"
#include "platform/commandrunner.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// One registered connection per thread, removed again when the thread ends.
class ThreadConnection {
public:
    // The atomic counter gives each thread's connection a distinct name, since threads may build
    // theirs at the same time and addDatabase with a name already in use replaces that connection.
    ThreadConnection()
        : m_name(QStringLiteral("vnq_db_%1").arg(++s_counter))
        , m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name))
    {
    }
    ~ThreadConnection()
    {
        // The handle is dropped before removeDatabase, which otherwise reports the connection as
        // still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase* database() { return &m_db; }

private:
    static std::atomic<int> s_counter;
    QString m_name;
    QSqlDatabase m_db;
};

std::atomic<int> ThreadConnection::s_counter{0};

void bindValues(QSqlQuery& query, const QVariantList& binds)
{
    for (const QVariant& value : binds) {
        // A null text is stored as '' (as a quoted literal would be), never as NULL.
        if (value.userType() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString(QLatin1String("")));
        else
            query.addBindValue(value);
    }
}

// Every value becomes text, so NULL gives an empty string and 42 gives "42"; the int overload of
// execQuery turns it back with toInt().
QVariantList textRow(const QSqlQuery& query, int columns)
{
    QVariantList row;
    for (int c = 0; c < columns; ++c)
        row.append(QVariant(query.value(c).toString()));
    return row;
}

}  // namespace

DB::DB()
    : QObject(nullptr)
{
}

DB* DB::getInstance()
{
    // Created on first use and never deleted, so it lasts until the process ends.
    static DB* instance = new DB();
    return instance;
}

QSqlDatabase* DB::getDBBase()
{
    // thread_local: built on each thread's first call and destroyed when that thread ends, which
    // unregisters its connection.
    thread_local ThreadConnection connection;
    return connection.database();
}

bool DB::runStatement(QSqlQuery& query, const QString& sql, const QVariantList& binds, const char* function,
                      int line)
{
    // A failed prepare skips binding and execution and is logged the same way as a failed exec.
    bool ok = query.prepare(sql);
    if (ok) {
        bindValues(query, binds);
        ok = query.exec();
    }
    if (!ok) {
        DebugLine() << "<DBG>" << function << "[" << line << "]:" << query.lastError().text();
        DebugLine() << "<DBG>" << function << "[" << line << "]:" << sql;
    }
    return ok;
}

QString DB::filePath(const QString& dbPath)
{
    if (QDir::isAbsolutePath(dbPath))
        return vnq::boardPath(dbPath);
    return QDir::cleanPath(vnq::boardPath(QStringLiteral("/VnQo/app/App")) + QLatin1Char('/') + dbPath);
}

bool DB::execQueryBase(const QString& dbPath, const QString& sql, QVariantList* row,
                       const QVariantList& binds)
{
    DBSession session(dbPath);
    if (!session.isOpen())
        return false;
    QSqlQuery query(session.database());
    if (!runStatement(query, sql, binds, Q_FUNC_INFO, __LINE__))
        return false;
    // A statement other than SELECT reports true once it ran, however many rows it changed, and
    // leaves row untouched.
    if (!query.isSelect())
        return true;
    const int columns = query.record().count();
    bool found = false;
    // Every row is stepped through but only the last is kept; unlike select, a read error mid-way
    // is not checked here, so found reflects only the rows that came.
    while (query.next()) {
        found = true;
        if (row)
            *row = textRow(query, columns);
    }
    return found;
}

bool DB::execQuery(const QString& dbPath, const QString& sql, int* col1, int* col2, int* col3,
                   const QVariantList& binds)
{
    QVariantList row;
    if (!execQueryBase(dbPath, sql, &row, binds))
        return false;
    // Example: a row ["3", "x"] with three outputs sets col1 to 3, col2 to 0 (not a number) and
    // leaves col3 alone because the row has no third column.
    int* out[] = {col1, col2, col3};
    for (int k = 0; k < 3; ++k) {
        if (out[k] && row.size() > k)
            *out[k] = row.at(k).toInt();
    }
    return true;
}

bool DB::execQuery(const QString& dbPath, const QString& sql, QString* col1, QString* col2,
                   QString* col3, QString* col4, const QVariantList& binds)
{
    QVariantList row;
    if (!execQueryBase(dbPath, sql, &row, binds))
        return false;
    QString* out[] = {col1, col2, col3, col4};
    for (int k = 0; k < 4; ++k) {
        if (out[k] && row.size() > k)
            *out[k] = row.at(k).toString();
    }
    return true;
}

bool DB::selectQueryBase(const QString& dbPath, const QString& sql, QList<QStringList>* rows,
                         const QVariantList& binds)
{
    bool found = false;
    // A SELECT read to its end with no row still fails here, unlike readRows.
    return select(dbPath, sql, rows, binds, &found) && found;
}

bool DB::readRows(const QString& dbPath, const QString& sql, QList<QStringList>* rows, const QVariantList& binds)
{
    bool found = false;
    return select(dbPath, sql, rows, binds, &found);
}

bool DB::select(const QString& dbPath, const QString& sql, QList<QStringList>* rows, const QVariantList& binds,
                bool* found)
{
    *found = false;
    // found is already false, so every early return below reports no row.
    DBSession session(dbPath);
    if (!session.isOpen()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB: open NG" << dbPath;
        return false;
    }
    QSqlQuery query(session.database());
    if (!runStatement(query, sql, binds, Q_FUNC_INFO, __LINE__))
        return false;
    // The statement has already run by now; a non-SELECT is only reported as a failure, not
    // undone.
    if (!query.isSelect()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DB: not select";
        return false;
    }
    const int columns = query.record().count();
    while (query.next()) {
        *found = true;
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts.append(query.value(c).toString());
        if (rows)
            rows->append(texts);
    }
    // A row that could not be read ends the loop as the last row does.
    if (query.lastError().isValid()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << query.lastError().text();
        return false;
    }
    return true;
}

bool DB::execTransaction(const QString& dbPath, const QList<Statement>& statements)
{
    DBSession session(dbPath);
    if (!session.isOpen())
        return false;
    QSqlDatabase& db = session.database();
    if (!db.transaction()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << db.lastError().text();
        return false;
    }
    for (const Statement& statement : statements) {
        QSqlQuery query(db);
        // Example: an UPDATE marked changesOneRow that matches no row reports 0 affected rows and
        // rolls back every earlier statement of the batch.
        if (!runStatement(query, statement.sql, statement.binds, Q_FUNC_INFO, __LINE__)
            || (statement.changesOneRow && query.numRowsAffected() != 1)) {
            // finish() releases the query's result so the rollback or the next statement does not
            // meet a statement still active.
            query.finish();
            db.rollback();
            return false;
        }
        query.finish();
    }
    // An empty statement list begins and commits an empty transaction and returns true.
    if (!db.commit()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << db.lastError().text();
        // Rolling back after a failed commit keeps the connection from staying inside the
        // transaction.
        db.rollback();
        return false;
    }
    return true;
}

void DB::sync()
{
    vnq::commandRunner().shell(QStringLiteral("sync"));
}
