// The SQL of fill, run under an allow-list: the layout's SQL (sim/demo) inserts rows into the
// store's tables and does nothing else, so nothing else runs.
#include "storecommands.h"

#include <sqlite3.h>

namespace storetool {

namespace {

// What the authorizer was asked about the statement being prepared, and whether it refused any.
struct Asked {
    int actions = 0;
    bool refused = false;
};

// SQLite's authorizer for a statement of fill. It allows an INSERT into a table of the store
// (main) and the SELECT of a VALUES list of several rows. It refuses every other action: one that
// reaches another file (ATTACH, a PRAGMA that names one), ends or nests the transaction, adds to
// the store an entry its shipped schema lacks (CREATE of a table, index, view, trigger or virtual
// table, temporary ones too, ALTER TABLE, ANALYZE's table), drops one, or reads, changes or calls
// anything else.
int insertsOnly(void* data, int action, const char*, const char*, const char* database, const char*)
{
    auto* asked = static_cast<Asked*>(data);
    ++asked->actions;
    if ((action == SQLITE_INSERT && qstrcmp(database, "main") == 0) || action == SQLITE_SELECT)
        return SQLITE_OK;
    asked->refused = true;
    return SQLITE_DENY;
}

}  // namespace

FillRun runInsertsOnly(vnq::SqliteConnection& store, const QString& statements)
{
    const QByteArray sql = statements.toUtf8();
    const char* next = sql.constData();
    const char* const end = next + sql.size();
    Asked asked;
    sqlite3_set_authorizer(store.handle(), insertsOnly, &asked);
    FillRun ran = FillRun::Done;
    while (ran == FillRun::Done && next < end) {
        asked = {};
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(store.handle(), next, int(end - next), &statement, &next);
        // SQLite asks nothing about some statements, VACUUM among them: one it asked nothing
        // about is none the allow-list saw.
        if (rc == SQLITE_OK && statement && asked.actions == 0)
            asked.refused = true;
        while (rc == SQLITE_OK && statement && !asked.refused && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        if (asked.refused) {
            ran = FillRun::Refused;
        } else if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            store.failed(rc);
            ran = FillRun::Failed;
        }
    }
    sqlite3_set_authorizer(store.handle(), nullptr, nullptr);
    return ran;
}

}  // namespace storetool
