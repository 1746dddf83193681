#pragma once

#include "lockwait.h"
#include "storerule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace vnq {

// A connection through SQLite's own interface, for the work Qt's driver leaves out: a copy of a
// whole store (the online backup) and a wait of set length for the lock of another connection.
// The tools' way to a store; the terminal's is DBSession. A store is opened as DBSession opens
// one: only where the rule lets SQLite open it, read-write, never made, no link followed, its
// commits on storage when they return (synchronous=EXTRA): an open that cannot set that (a lock
// held past the wait, no database there) fails, as isOpen(), error() and errorCode() say.
class SqliteConnection {
public:
    // Opens the store; a lock another connection holds is waited for as wait says.
    SqliteConnection(const SqliteStore& store, const LockWait& wait);
    // Opens the store for a copy of it to be read, page by page: as the constructor opens it, but
    // for the sync of its commits, which SQLite reads the schema to set. So a store whose schema
    // SQLite does not read (a schema format it does not know) is copied all the same, for its
    // check to name what differs.
    static SqliteConnection toRead(const SqliteStore& store, const LockWait& wait);
    // A database of the connection's own, in memory only, whose image header() reads.
    static SqliteConnection inMemory();
    ~SqliteConnection();
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // What the last failure was, as SQLite says it ("database is locked").
    const QString& error() const { return m_error; }
    // SQLite's code of the last failure (SQLITE_BUSY, ...), 0 after none.
    int errorCode() const { return m_code; }

    // Runs one or more statements that return no rows.
    bool exec(const QString& sql);
    // Runs one statement, the values bound to its "?" in order (whole numbers, text or null),
    // and appends its rows, each value as text (null as an empty string), to rows when given.
    bool query(const QString& sql, const QVariantList& binds = {}, QList<QStringList>* rows = nullptr);
    // The first value of the first row of a query, or a null string when it gave no row or failed.
    QString value(const QString& sql, const QVariantList& binds = {});

    // The 100 bytes of the header of its main database as its file holds them (for a database in
    // memory, its image), read through SQLite's own open file, whatever SQLite makes of them;
    // empty when the file is shorter (an empty database) or cannot be read. A file in WAL mode
    // may have a newer header in its log.
    QByteArray header() const;
    // Whether SQLite lets it write nothing to its main database: a file it may not write, or one
    // whose header says a later format than SQLite writes (as SQLite finds once it has read it).
    bool readOnly() const;

    // Notes a failure of SQLite's code rc on this connection (error() and errorCode() say it).
    bool failed(int rc);

private:
    explicit SqliteConnection(sqlite3* db);
    SqliteConnection(const SqliteStore& store, const LockWait& wait, bool syncedCommits);

    sqlite3* m_db = nullptr;
    std::unique_ptr<LockWait> m_wait;  // where m_db's busy handler finds it, moved with it
    QString m_error;
    int m_code = 0;
};

}  // namespace vnq
