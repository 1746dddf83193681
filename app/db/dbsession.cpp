#include "dbsession.h"

#include "db.h"
#include "debugline.h"
#include "mydebug.h"
#include "storerule.h"
#include "storevfs.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// SQLite's own connection under Qt's driver.
sqlite3* sqliteHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
}

// Sets the connection's commits to sync their folder too. A commit removes its rollback journal;
// EXTRA also syncs the directory after the removal, so a committed transaction is on storage
// before it is reported. Without that, a power loss can bring the journal back and roll an
// acknowledged stamp back. SQLite reads the schema for it: false, logged, for a store it cannot
// read or one locked past the wait.
bool syncFolders(QSqlDatabase& db)
{
    QSqlQuery synced(db);
    if (synced.exec(QStringLiteral("PRAGMA synchronous=EXTRA")))
        return true;
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << synced.lastError().text();
    return false;
}

// Opens an existing store read-write. The URI form with mode=rw makes SQLite refuse to create
// a missing file (plain open would create an empty database in its place). A store whose
// commits cannot be set to sync their folder is closed again: the session then runs no
// statement without it, nor waits a second time for a lock the setting waited for.
bool openExisting(QSqlDatabase& db, const QString& file, vnq::LockWait* wait)
{
    const std::optional<vnq::SqliteStore> store = vnq::sqliteStore(file);
    if (!store)
        return false;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(store->uri());
    if (!db.open())
        return false;
    sqlite3* handle = sqliteHandle(db);
    if (handle)
        wait->applyTo(handle);
    if (handle && syncFolders(db))
        return true;
    db.close();
    return false;
}

}  // namespace

DBSession::DBSession(const QString& dbPath, bool pauseWatchdog)
    : m_lock(&DB::getInstance()->mutex)
    , m_db(DB::getInstance()->getDBBase())
    , m_file(DB::filePath(dbPath))
{
    if (pauseWatchdog)
        m_pause.emplace();
    vnq::takeUnsyncedRemoval();
    m_open = openExisting(*m_db, m_file, &m_wait);
}

DBSession::~DBSession()
{
    m_db->close();
    const vnq::UnsyncedRemoval unsynced = vnq::takeUnsyncedRemoval();
    if (!unsynced.file.isEmpty())
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << vnq::unsyncedLine(m_file, unsynced.error);
}
