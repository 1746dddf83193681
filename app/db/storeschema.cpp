#include "storeschema.h"

#include "sqliteconnection.h"
#include "storeheader.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace vnq {

namespace {

// One entry of a database's schema: what it is ("table", "index", "view", "trigger"), its name,
// the table it belongs to and the SQL that makes it (none for an index SQLite makes itself).
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// A name as SQLite compares names: its ASCII letters in lower case, every other character as it
// is (SQLite folds no other).
QString sqliteFolded(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

// Names are one namespace but for the triggers'.
QString entryKey(const SchemaEntry& entry)
{
    return (entry.type == QLatin1String("trigger") ? QStringLiteral("trigger ") : QString()) + sqliteFolded(entry.name);
}

// The kind of entry with its article: "a table", "an index".
QString aKind(const QString& type)
{
    return (type.startsWith(QLatin1Char('i')) ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

// The entries of the database's schema in the order they were made; none when it cannot be read.
std::optional<QList<SchemaEntry>> schemaOf(SqliteConnection& db)
{
    QList<QStringList> rows;
    if (!db.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"), {}, &rows))
        return std::nullopt;
    QList<SchemaEntry> entries;
    for (const QStringList& row : rows)
        entries.append({row.at(0), row.at(1), row.at(2), row.at(3)});
    return entries;
}

// How a table of the store differs from the one of that name shipped makes.
QString tableDifference(SqliteConnection& shipped, SqliteConnection& store, const QString& table)
{
    const QString columnsOf = QStringLiteral("SELECT name FROM pragma_table_xinfo(?)");
    QList<QStringList> wanted, held;
    shipped.query(columnsOf, {table}, &wanted);
    store.query(columnsOf, {table}, &held);
    QStringList heldNames;
    for (const QStringList& column : held)
        heldNames << sqliteFolded(column.value(0));
    for (const QStringList& column : wanted) {
        if (!heldNames.contains(sqliteFolded(column.value(0))))
            return QStringLiteral("no column %1 in table %2").arg(column.value(0), table);
    }
    return QStringLiteral("table %1 differs").arg(table);
}

// The store the schema makes, in memory; none, with why in *reason, when it cannot be made (or
// the store it is compared with was not opened).
std::optional<SqliteConnection> shippedStore(const SqliteConnection& store, const QString& schema, QString* reason)
{
    if (!store.isOpen()) {
        *reason = QStringLiteral("it cannot be read: ") + store.error();
        return std::nullopt;
    }
    SqliteConnection shipped = SqliteConnection::inMemory();
    if (shipped.exec(schema))
        return shipped;
    *reason = QStringLiteral("its schema cannot be made: ") + shipped.error();
    return std::nullopt;
}

}  // namespace

QString headerMismatch(const SqliteConnection& store, const QString& schema)
{
    QString reason;
    std::optional<SqliteConnection> shipped = shippedStore(store, schema, &reason);
    return shipped ? headerDifference(store.header(), shipped->header()) : reason;
}

QString storeMismatch(SqliteConnection& store, const QString& schema)
{
    QString reason;
    std::optional<SqliteConnection> made = shippedStore(store, schema, &reason);
    if (!made)
        return reason;
    SqliteConnection& shipped = *made;
    const QString header = headerDifference(store.header(), shipped.header());
    if (!header.isEmpty())
        return header;
    const std::optional<QList<SchemaEntry>> wanted = schemaOf(shipped);
    const std::optional<QList<SchemaEntry>> held = schemaOf(store);
    if (!wanted || !held)
        return QStringLiteral("its schema cannot be read: ") + (wanted ? store.error() : shipped.error());
    // SQLite loads no schema with two entries of one name; were one loaded, no entry goes unseen.
    QMap<QString, SchemaEntry> heldByKey;
    for (const SchemaEntry& entry : *held) {
        const auto first = heldByKey.constFind(entryKey(entry));
        if (first != heldByKey.constEnd())
            return QStringLiteral("two entries named %1 and %2").arg(first->name, entry.name);
        heldByKey.insert(entryKey(entry), entry);
    }
    for (const SchemaEntry& entry : *wanted) {
        const auto found = heldByKey.constFind(entryKey(entry));
        if (found == heldByKey.constEnd())
            return QStringLiteral("no %1 %2").arg(entry.type, entry.name);
        if (found->type != entry.type)
            return QStringLiteral("%1 %2 in place of its %3").arg(aKind(found->type), found->name, entry.type);
        if (found->name != entry.name || found->table != entry.table || found->sql != entry.sql) {
            return entry.type == QLatin1String("table") ? tableDifference(shipped, store, entry.name)
                                                        : QStringLiteral("%1 %2 differs").arg(entry.type, entry.name);
        }
        heldByKey.remove(entryKey(entry));
    }
    for (const SchemaEntry& entry : *held) {
        if (heldByKey.contains(entryKey(entry)))
            return QStringLiteral("an extra %1 %2").arg(entry.type, entry.name);
    }
    return QString();
}

}  // namespace vnq
