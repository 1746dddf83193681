#pragma once

#include "sqliteconnection.h"

#include <QString>
#include <QStringList>

#include <optional>

// The commands of vnq_store (main.cpp) and what they share.
namespace storetool {

// The exit statuses.
enum Status {
    Done = 0,
    Failed = 1,      // said on standard error
    Usage = 2,
    Refused = 3,     // by the store rule: "<path at fault>\t<reason>" on standard output
    Locked = 4,      // another program held the store past the wait
    NoSuchItem = 5,  // no setting of that name
};

// How long a lock another program holds on a store is waited for, once for the whole command:
// VNQ_STORE_WAIT_MS milliseconds, 10 s by default.
int waitMs();

// Says text on standard error as the tool's line ("vnq_store: <text>").
void say(const QString& text);

// Says the store's folder not synced where this thread's last commit stood without it
// (storevfs.h): "<file> written, but its folder not synced: <reason>".
void sayIfUnsynced(const QString& file);

// Opens the store through the store rule; on a refusal the fault is printed (Refused), on a
// failure said (Failed), and none is returned with status set.
std::optional<vnq::SqliteConnection> openStore(const QString& file, Status* status);

// Whether SQLite lets the store be written: one it opens read-only (a header of a later format
// than it writes, a file it may not write) is said, "<file> not written: SQLite opens it
// read-only (its write version is 3, not 1)", with what of its header differs from the shipped
// store's where anything does. Nothing can write into such a store; only a copy over it, which
// makes it anew, puts it right.
bool writable(const vnq::SqliteConnection& store, const QString& file);

// The status of a statement that failed on connection: Locked for a lock held past the wait,
// else Failed, said.
Status failure(const vnq::SqliteConnection& connection, const QString& what);

// How the SQL of fill ran: every statement done; one refused by the allow-list, or a row it
// would replace; stopped past its bound of steps; one failed, as the store's error() says.
enum class FillRun { Done, Refused, Stopped, Failed };

// Runs the SQL of fill on the store, statement by statement, in the transaction the store is in
// (insertsonly.cpp): only INSERTs into the store's tables that held no row run, up to the first
// statement that is refused or fails, within a bound of SQLite's steps that the SQL's size sets,
// and none of them replaces a row. reason (of a refusal beyond the allow-list, or a stop) says why
// ("it inserts into setting, which holds rows", "it replaces a row of manual").
FillRun runInsertsOnly(vnq::SqliteConnection& store, const QString& statements, QString* reason);

// setting <setting.db> <item>: "<min> <max> <new> <value>" on standard output, the item's range
// ("-" for no bound), the value a new setting.db holds and the value it holds ("-" for none).
Status printSetting(const QStringList& arguments);
// set <setting.db> <item> <value>: the item's value, a whole number.
Status setSetting(const QStringList& arguments);

}  // namespace storetool
