#pragma once

#include "heartbeat.h"
#include "lockwait.h"

#include <QMutexLocker>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One stretch of work on one database file: takes the DB mutex, points the calling thread's
// connection at the file and opens it; the destructor closes it and releases the mutex.
// Declare it before any QSqlQuery of the stretch so the queries are gone before the close.
//
// A file that does not exist is an open failure: nothing is ever created. So is whatever the
// store rule refuses (vnq::storeRefusal): a link at the path or at a folder on its way, anything
// else but a regular file there, or a link, FIFO or folder at a file SQLite opens beside it. So is
// a store another program holds locked for more than 5 s on the clock (vnq::clock()); each lock a
// statement of the session meets is waited for that long. Every store of the programs is opened
// here, on the connection only this class reaches (DB::getDBBase()). A commit whose journal is gone
// stands, though its folder could not be synced then (storevfs.h): the session's end logs that.
class DBSession {
public:
    // pauseWatchdog holds a watchdog pause for the session's life (every single statement
    // does; the bulk loads and the settings scan do not).
    explicit DBSession(const QString& dbPath, bool pauseWatchdog = true);
    ~DBSession();
    DBSession(const DBSession&) = delete;
    DBSession& operator=(const DBSession&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase& database() { return *m_db; }

private:
    static constexpr int lockWaitMs = 5000;

    std::optional<vnq::WatchdogPause> m_pause;
    QMutexLocker m_lock;
    QSqlDatabase* m_db;
    QString m_file;
    vnq::LockWait m_wait = vnq::LockWait::forEachLock(lockWaitMs);  // SQLite's busy handler's, until the close
    bool m_open = false;
};
