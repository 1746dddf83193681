// The SQL of fill, run under an allow-list: the layout's SQL (sim/demo) inserts rows into empty
// tables of the store and does nothing else, so nothing else runs, and no row is replaced.
#include "storecommands.h"

#include <QMap>

#include <algorithm>

#include <sqlite3.h>

namespace storetool {

namespace {

// The steps of SQLite's machine a fill may take: 100 for each byte of its SQL, and a million at
// least. Inserting the rows of a VALUES list takes less than one a byte; a join of VALUES lists,
// which multiplies their rows, is stopped within its bound.
constexpr qint64 stepsPerByte = 100;
constexpr qint64 leastSteps = 1000000;
// The steps between two calls of the progress handler.
constexpr int stepsPerCall = 1000;

// What the authorizer was asked about the statement being prepared: how often, whether it
// refused anything, and the tables it let the statement (or a trigger it fires) insert into.
struct Asked {
    int actions = 0;
    bool refused = false;
    QStringList insertedInto;
};

// SQLite's authorizer for a statement of fill. It allows an INSERT into a table of the store
// (main) and the SELECT of a VALUES list of several rows. It refuses every other action: one that
// reaches another file (ATTACH, a PRAGMA that names one), ends or nests the transaction, adds to
// the store an entry its shipped schema lacks (CREATE of a table, index, view, trigger or virtual
// table, temporary ones too, ALTER TABLE, ANALYZE's table), drops one, or reads, changes or calls
// anything else. A trigger's statements are asked about too, as the statement that fires it is
// prepared.
int insertsOnly(void* data, int action, const char* table, const char*, const char* database, const char*)
{
    auto* asked = static_cast<Asked*>(data);
    ++asked->actions;
    if (action == SQLITE_INSERT && qstrcmp(database, "main") == 0) {
        asked->insertedInto << QString::fromUtf8(table);
        return SQLITE_OK;
    }
    if (action == SQLITE_SELECT)
        return SQLITE_OK;
    asked->refused = true;
    return SQLITE_DENY;
}

// The rows inserted into each table, as SQLite's update hook reports each row a statement or a
// trigger inserts, and the tables of any other change it reports. A row deleted by a conflict
// that replaces it is reported by no hook: the table then holds fewer rows than were inserted.
struct Written {
    QMap<QString, qint64> inserted;
    QStringList changed;
    // The count of the table of the last row, which the rows of one statement mostly share.
    QByteArray lastTable;
    qint64* lastCount = nullptr;
};

void noteRow(void* data, int operation, const char*, const char* table, sqlite3_int64)
{
    auto* written = static_cast<Written*>(data);
    if (operation != SQLITE_INSERT) {
        written->changed << QString::fromUtf8(table);
        return;
    }
    if (!written->lastCount || written->lastTable != table) {
        written->lastTable = table;
        written->lastCount = &written->inserted[QString::fromUtf8(table)];
    }
    ++*written->lastCount;
}

// The calls of the progress handler the fill has left; the statement running is stopped
// (SQLITE_INTERRUPT) once none is left.
int outOfSteps(void* data)
{
    auto* callsLeft = static_cast<qint64*>(data);
    return --*callsLeft < 0 ? 1 : 0;
}

// The rows the table holds, read without the authorizer; -1 when they cannot be counted.
qint64 rowsIn(vnq::SqliteConnection& store, const QString& table, Asked* asked)
{
    sqlite3_set_authorizer(store.handle(), nullptr, nullptr);
    const QString rows =
        store.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    sqlite3_set_authorizer(store.handle(), insertsOnly, asked);
    return rows.isNull() ? -1 : rows.toLongLong();
}

}  // namespace

FillRun runInsertsOnly(vnq::SqliteConnection& store, const QString& statements, QString* reason)
{
    const QByteArray sql = statements.toUtf8();
    const char* next = sql.constData();
    const char* const end = next + sql.size();
    const qint64 steps = std::max(leastSteps, stepsPerByte * sql.size());
    qint64 callsLeft = steps / stepsPerCall;
    Asked asked;
    Written written;
    QStringList tables;  // the tables inserted into, each found empty before the fill wrote it
    sqlite3_set_authorizer(store.handle(), insertsOnly, &asked);
    sqlite3_update_hook(store.handle(), noteRow, &written);
    sqlite3_progress_handler(store.handle(), stepsPerCall, outOfSteps, &callsLeft);
    FillRun ran = FillRun::Done;
    while (ran == FillRun::Done && next < end) {
        asked = {};
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(store.handle(), next, int(end - next), &statement, &next);
        // SQLite asks nothing about some statements, VACUUM among them: one it asked nothing
        // about is none the allow-list saw.
        if (rc == SQLITE_OK && statement && asked.actions == 0)
            asked.refused = true;
        // Each table it inserts into held no row before the fill: so every row there is one the
        // fill inserted, and none that was there is replaced.
        for (const QString& table : asked.insertedInto) {
            if (asked.refused || tables.contains(table))
                continue;
            if (rowsIn(store, table, &asked) != 0) {
                asked.refused = true;
                *reason = QStringLiteral("it inserts into %1, which holds rows").arg(table);
            }
            tables << table;
        }
        while (rc == SQLITE_OK && statement && !asked.refused && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        if (asked.refused) {
            ran = FillRun::Refused;
        } else if ((rc & 0xff) == SQLITE_INTERRUPT) {
            *reason = QStringLiteral("stopped after %1 steps of SQLite, %2 for each byte of its SQL").arg(steps).arg(stepsPerByte);
            ran = FillRun::Stopped;
        } else if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            store.failed(rc);
            ran = FillRun::Failed;
        }
    }
    sqlite3_progress_handler(store.handle(), 0, nullptr, nullptr);
    // No row was replaced: each table holds the rows inserted into it, and no other change was
    // made.
    for (auto table = tables.cbegin(); ran == FillRun::Done && table != tables.cend(); ++table) {
        if (written.changed.contains(*table) || rowsIn(store, *table, &asked) != written.inserted.value(*table)) {
            *reason = QStringLiteral("it replaces a row of %1").arg(*table);
            ran = FillRun::Refused;
        }
    }
    sqlite3_update_hook(store.handle(), nullptr, nullptr);
    sqlite3_set_authorizer(store.handle(), nullptr, nullptr);
    return ran;
}

}  // namespace storetool
