#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vnq {

// The files SQLite opens beside a store by its name, as their names end: its rollback journal,
// its write-ahead log and the log's shared memory. The one list of them.
inline constexpr const char* besideAStore[] = {"-journal", "-wal", "-shm"};

// The rollback journal of the store at file, the first of besideAStore.
QString journalOf(const QString& file);

// What a use of a store reaches, beside the folders between the board root and it.
enum class StoreUse {
    // Names in the store's folder only: a file there removed or made new (the master reload's
    // copy).
    Folder,
    // The store's file itself, read as a file (the template the master reload copies).
    File,
    // The store opened by SQLite, which also opens files beside it by their names: its rollback
    // journal ("-journal", opened to see whether it is hot, which waits for a writer when a FIFO
    // stands there), the write-ahead log and its shared memory ("-wal", "-shm"), and a
    // super-journal that a hot journal names, anywhere (opened, and deleted).
    Sqlite,
};

// The rule of every store the programs use, looked at just before the use: the store's path has
// no "." or ".." part past the board root (VNQ_ROOT; "/" on the board, so there none at all:
// the system takes ".." where a link before it leads); each folder between the board root and
// the store is a real folder, no link; the store is a regular file of one name, no link nor hard
// link (another name of the file may be outside the root, and a write would reach it); and for
// SQLite, each file beside it is such a file or not there, and no journal names a super-journal
// where anything stands (the programs never write one). A link, hard link, FIFO, folder or any
// other file where that does not hold refuses the use, logged once for each store, path and
// reason; a store or folder that is not there refuses it too, unlogged. Returns 0 when the use
// may go ahead, else the errno that says why not (VNQ_EHARDLINKED for a hard link, EINVAL for a
// "." or ".." part). What is put there between this look and the use is not guarded.
int storeRefusal(const QString& file, StoreUse use);

// Reads a store's file whole into *content where the rule allows StoreUse::File, looked at as
// storeRefusal() looks; the file is then opened without following a link or waiting
// (vnq::readFile), so that what was put there since the look is refused all the same, never
// read through or waited on. Returns 0, or the errno that refused or failed the read, logged as
// storeRefusal() logs a refusal.
int readStoreFile(const QString& file, QByteArray* content);

// What the rule finds at a store, without logging it: error is 0 when the use may go ahead, else
// the errno that says why not (ENOENT for a store or folder that is not there), at the path at
// fault (the store, a folder on its way or a file beside it), and reason says it as the log does
// ("a FIFO stands there", "names a super-journal, <file>").
struct StoreFault {
    QString at;
    int error = 0;
    QString reason;
};
StoreFault storeFault(const QString& file, StoreUse use);

class SqliteStore;

// The store at file for SQLite when the rule allows it, the refusal logged as storeRefusal()
// logs it; none otherwise, with fault (when given) saying why. Where no store stands at file, or
// one hard-linked, its folder is settled first (settleFolderOf()): an old store a cut-off copy
// kept is put back, a leftover linked to it removed.
std::optional<SqliteStore> sqliteStore(const QString& file, StoreFault* fault = nullptr);

// A store the rule lets SQLite open, and the one way to name it to SQLite: every open of a store
// (DBSession's, SqliteConnection's) takes one, and only sqliteStore() makes one.
class SqliteStore {
public:
    const QString& file() const { return m_file; }
    // The URI SQLite opens it by: read-write, never made where it is not (mode=rw), through the
    // stores' VFS (storevfs.h), so that a commit whose journal is gone stands.
    QString uri() const;

private:
    explicit SqliteStore(const QString& file)
        : m_file(file)
    {
    }
    friend std::optional<SqliteStore> sqliteStore(const QString& file, StoreFault* fault);

    QString m_file;
};

}  // namespace vnq
