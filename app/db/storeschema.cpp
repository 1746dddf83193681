#include "storeschema.h"

#include "sqliteconnection.h"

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

// Names are one namespace but for the triggers', and SQLite takes them in any case.
QString entryKey(const SchemaEntry& entry)
{
    return (entry.type == QLatin1String("trigger") ? QStringLiteral("trigger ") : QString()) + entry.name.toLower();
}

// Where the quoted text that starts at sql[at] ends, just past its closing quote (a doubled quote
// is one in the text).
int quotedEnd(const QString& sql, int at)
{
    const QChar close = sql.at(at) == QLatin1Char('[') ? QLatin1Char(']') : sql.at(at);
    int i = at + 1;
    while (i < sql.size()) {
        if (sql.at(i) != close)
            ++i;
        else if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close)
            i += 2;
        else
            return i + 1;
    }
    return i;
}

// Where the comment that starts at sql[at] ends, or at when none starts there.
int commentEnd(const QString& sql, int at)
{
    const QStringRef two = sql.midRef(at, 2);
    if (two == QLatin1String("--")) {
        const int line = sql.indexOf(QLatin1Char('\n'), at);
        return line < 0 ? sql.size() : line + 1;
    }
    if (two == QLatin1String("/*")) {
        const int end = sql.indexOf(QLatin1String("*/"), at + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return at;
}

// The kind of entry with its article: "a table", "an index".
QString aKind(const QString& type)
{
    return (type.startsWith(QLatin1Char('i')) ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

bool isPunctuation(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// The SQL as SQLite reads it, written alike however it was spaced, commented or cased: its
// comments left out, a run of spaces one space (none beside a parenthesis, comma or semicolon),
// and letters upper case, but for quoted text and names, which are kept as they are.
QString normalisedSql(const QString& sql)
{
    QString out;
    bool spaced = false;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const int afterComment = commentEnd(sql, i);
        if (afterComment != i || c.isSpace()) {
            spaced = true;
            i = afterComment != i ? afterComment : i + 1;
            continue;
        }
        if (spaced && !out.isEmpty() && !isPunctuation(out.back()) && !isPunctuation(c))
            out += QLatin1Char(' ');
        spaced = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const int end = quotedEnd(sql, i);
            out += sql.midRef(i, end - i);
            i = end;
            continue;
        }
        out += c.unicode() < 128 ? c.toUpper() : c;
        ++i;
    }
    return out;
}

// The entries of the database's schema in the order they were made; none when it cannot be read.
std::optional<QList<SchemaEntry>> schemaOf(SqliteConnection& db)
{
    QList<QStringList> rows;
    if (!db.query(QStringLiteral("SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY rowid"), {}, &rows))
        return std::nullopt;
    QList<SchemaEntry> entries;
    for (const QStringList& row : rows)
        entries.append({row.at(0), row.at(1), row.at(2), normalisedSql(row.at(3))});
    return entries;
}

// How a table of copy differs from the one of that name shipped makes.
QString tableDifference(SqliteConnection& shipped, SqliteConnection& copy, const QString& table)
{
    const QString columnsOf = QStringLiteral("SELECT name FROM pragma_table_info(?)");
    QList<QStringList> wanted, held;
    shipped.query(columnsOf, {table}, &wanted);
    copy.query(columnsOf, {table}, &held);
    for (const QStringList& column : wanted) {
        if (!held.contains(column))
            return QStringLiteral("no column %1 in table %2").arg(column.first(), table);
    }
    return QStringLiteral("table %1 differs").arg(table);
}

}  // namespace

QString schemaMismatch(SqliteConnection& copy, const QString& schema)
{
    SqliteConnection shipped = SqliteConnection::inMemory();
    if (!shipped.exec(schema))
        return QStringLiteral("its schema cannot be made: ") + shipped.error();
    const std::optional<QList<SchemaEntry>> wanted = schemaOf(shipped);
    const std::optional<QList<SchemaEntry>> held = schemaOf(copy);
    if (!wanted || !held)
        return QStringLiteral("its schema cannot be read: ") + (wanted ? copy.error() : shipped.error());
    QMap<QString, SchemaEntry> heldByKey;
    for (const SchemaEntry& entry : *held)
        heldByKey.insert(entryKey(entry), entry);
    for (const SchemaEntry& entry : *wanted) {
        const auto found = heldByKey.constFind(entryKey(entry));
        if (found == heldByKey.constEnd())
            return QStringLiteral("no %1 %2").arg(entry.type, entry.name);
        if (found->type != entry.type)
            return QStringLiteral("%1 %2 in place of its %3").arg(aKind(found->type), found->name, entry.type);
        if (found->table.compare(entry.table, Qt::CaseInsensitive) != 0 || found->sql != entry.sql) {
            return entry.type == QLatin1String("table") ? tableDifference(shipped, copy, entry.name)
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
