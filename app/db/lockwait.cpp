#include "lockwait.h"

#include "platform/clock.h"

#include <sqlite3.h>

namespace vnq {

namespace {

// The pause before the lock is tried again: short at first, as most locks are held for a
// commit's moment, then a steady 50 ms.
qint64 pauseMs(int attempts)
{
    return attempts < 6 ? qint64(1) << attempts : 50;
}

}  // namespace

LockWait::LockWait(int ms, bool eachLock)
    : m_endMs(clock().monotonicMs() + ms)
    , m_ms(ms)
    , m_eachLock(eachLock)
{
}

LockWait LockWait::forStep(int ms)
{
    return LockWait(ms, false);
}

LockWait LockWait::forEachLock(int ms)
{
    return LockWait(ms, true);
}

void LockWait::applyTo(sqlite3* db)
{
    sqlite3_busy_handler(db, &LockWait::retry, this);
}

int LockWait::retry(void* context, int attempts)
{
    auto* wait = static_cast<LockWait*>(context);
    const qint64 now = clock().monotonicMs();
    if (wait->m_eachLock && attempts == 0)
        wait->m_endMs = now + wait->m_ms;
    const qint64 left = wait->m_endMs - now;
    if (left <= 0)
        return 0;
    clock().sleepMs(qMin(left, pauseMs(attempts)));
    return 1;
}

}  // namespace vnq
