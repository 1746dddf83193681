#include "sqliteconnection.h"

#include <sqlite3.h>

#include <utility>

namespace vnq {

namespace {

// Opens name with flags; the connection, closed again and null when the open failed, with what
// SQLite said in error and its code in code.
sqlite3* openSqliteDatabase(const QByteArray& name, int flags, QString* error, int* code)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK)
        return db;
    *code = rc;
    *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
}

bool bindValue(sqlite3_stmt* statement, int at, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, at) == SQLITE_OK;
    if (value.type() == QVariant::Int || value.type() == QVariant::LongLong)
        return sqlite3_bind_int64(statement, at, value.toLongLong()) == SQLITE_OK;
    const QByteArray text = value.toString().toUtf8();
    return sqlite3_bind_text(statement, at, text.constData(), text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

SqliteConnection::SqliteConnection(const SqliteStore& store, const LockWait& wait)
    : SqliteConnection(store, wait, true)
{
}

SqliteConnection SqliteConnection::toRead(const SqliteStore& store, const LockWait& wait)
{
    return SqliteConnection(store, wait, false);
}

SqliteConnection::SqliteConnection(const SqliteStore& store, const LockWait& wait, bool syncedCommits)
    : m_wait(std::make_unique<LockWait>(wait))
{
    m_db = openSqliteDatabase(store.uri().toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, &m_error,
                        &m_code);
    if (!m_db)
        return;
    sqlite3_extended_result_codes(m_db, 1);
    m_wait->applyTo(m_db);
    if (!syncedCommits)
        return;
    // As DBSession's: a commit syncs the directory after it removed the journal. SQLite reads the
    // schema for it, so a lock held past the wait fails it, and no statement runs without it.
    if (!exec(QStringLiteral("PRAGMA synchronous=EXTRA"))) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

SqliteConnection::SqliteConnection(sqlite3* db)
    : m_db(db)
{
}

SqliteConnection SqliteConnection::inMemory()
{
    QString error;
    int code = 0;
    // SQLite's memdb file, of this connection alone (its name has no leading "/"): unlike
    // ":memory:", a file SQLite reads and writes, whose bytes header() reads.
    SqliteConnection connection(openSqliteDatabase("file:vnq-in-memory?vfs=memdb",
                                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, &error, &code));
    connection.m_error = error;
    connection.m_code = code;
    return connection;
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(m_db);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_wait(std::move(other.m_wait))
    , m_error(std::move(other.m_error))
    , m_code(other.m_code)
{
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(m_db);
        m_db = std::exchange(other.m_db, nullptr);
        m_wait = std::move(other.m_wait);
        m_error = std::move(other.m_error);
        m_code = other.m_code;
    }
    return *this;
}

bool SqliteConnection::failed(int rc)
{
    m_code = rc;
    m_error = m_db && sqlite3_errcode(m_db) == rc ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                  : QString::fromUtf8(sqlite3_errstr(rc));
    return false;
}

bool SqliteConnection::exec(const QString& sql)
{
    if (!m_db)
        return false;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || failed(rc);
}

bool SqliteConnection::query(const QString& sql, const QVariantList& binds, QList<QStringList>* rows)
{
    if (!m_db)
        return false;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, text.constData(), text.size(), &statement, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < binds.size(); ++i) {
        if (!bindValue(statement, i + 1, binds.at(i)))
            rc = sqlite3_errcode(m_db);
    }
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW || !rows)
            continue;
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row << QString::fromUtf8(data, sqlite3_column_bytes(statement, column));
        }
        rows->append(row);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE || failed(rc);
}

QString SqliteConnection::value(const QString& sql, const QVariantList& binds)
{
    QList<QStringList> rows;
    if (!query(sql, binds, &rows) || rows.isEmpty() || rows.first().isEmpty())
        return QString();
    return rows.first().first();
}

QByteArray SqliteConnection::header() const
{
    constexpr int headerSize = 100;
    sqlite3_file* file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return QByteArray();
    QByteArray bytes(headerSize, '\0');
    return file->pMethods->xRead(file, bytes.data(), headerSize, 0) == SQLITE_OK ? bytes : QByteArray();
}

bool SqliteConnection::readOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

}  // namespace vnq
