#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

struct sqlite3;

// The stores' files as the tests of the store tool and the store rule make and read them.
namespace vnq::test {

class TempBoardRoot;

// The build's store tool (tools/store/main.cpp), linked where the layout installs it,
// <root>/sim/tools/vnq_store, for the stand-ins that copy the databases. False when it could not.
bool installStoreTool(const TempBoardRoot& board);

// The build's store tool itself.
QString storeTool();

// A rollback journal whose end names superJournal, as SQLite writes one for a transaction over
// several databases: a header that rolls nothing back, then the name, its length, its checksum
// and the journal's magic. SQLite, finding it hot, opens the file of that name and deletes it.
QByteArray journalNaming(const QByteArray& superJournal, quint32 pages);

// A hot rollback journal that puts a database back as before holds it (a whole database): every
// page of it, as a write that was killed after its cache spilled leaves the old pages beside the
// database it changed. SQLite rolls it back at the database's next open.
QByteArray journalRestoring(const QByteArray& before);

// What the database at file holds, as SQLite opens it (a hot journal beside it rolled back, a
// writer's commit under way waited for):
// its integrity check, its schema and each table's rows, one line each, so that two copies of a
// store compare alike whatever their headers count; one line saying why for a file that cannot
// be read.
QStringList storeContent(const QString& file);

// A writer that commits in a loop to the stamp store at file (a dakoku.db of the shipped schema),
// from a thread of its own, until it is destroyed: a pair of stamps of kind 9 (no stamp's kind)
// at a time, under one user id for each pair (the oldest pairs go as new ones come, so the
// database keeps its size), its cache spilling into the file before each commit, a moment apart,
// as the terminal's writers leave one (SQLite hands a lock to no waiter in turn, and a writer that
// took it again at once would keep the others out). It waits for another connection's lock up to
// 20 s.
class PairWriter {
public:
    explicit PairWriter(const QString& file);
    ~PairWriter();
    PairWriter(const PairWriter&) = delete;
    PairWriter& operator=(const PairWriter&) = delete;

    // Stops the loop and waits for it.
    void stop();
    int commits() const { return m_commits; }
    // The transactions that failed (a lock held past the wait, a database gone).
    int failures() const { return m_failures; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::atomic<int> m_failures{0};
    std::thread m_thread;
};

// Another connection's write lock on the database at file, as a writer that has begun to commit
// holds it (no other connection reads or writes it meanwhile): from construction until release()
// or destruction. held() says whether it was taken.
class HeldLock {
public:
    explicit HeldLock(const QString& file);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// Whether the database at file holds a committed state of a PairWriter's, whole: it passes
// SQLite's integrity check and its stamps of kind 9 come in pairs.
bool holdsWholePairs(const QString& file);

}  // namespace vnq::test
