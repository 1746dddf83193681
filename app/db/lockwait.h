#pragma once

#include <QtGlobal>

struct sqlite3;

namespace vnq {

// How long a connection waits for a lock that another connection holds on its store (a writer's
// commit, a copy of the set), on the monotonic clock of vnq::clock(): a test's fake clock is
// stepped through the wait, never waited on.
class LockWait {
public:
    // One wait for the whole of a step, however many statements and connections it takes: every
    // lock it meets is waited for up to ms from now, and no longer.
    static LockWait forStep(int ms);
    // Each lock met is waited for up to ms from when it was met.
    static LockWait forEachLock(int ms);

    // Makes db wait for a lock as this says (SQLite's busy handler, in place of any wait set
    // before); this must stay where it is for as long as db runs statements.
    void applyTo(sqlite3* db);

private:
    LockWait(int ms, bool eachLock);
    // SQLite's busy handler: 1 to try the lock again after a pause, 0 to give up.
    static int retry(void* wait, int attempts);

    qint64 m_endMs;
    int m_ms;
    bool m_eachLock;
};

}  // namespace vnq
