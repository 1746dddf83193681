// The commands of vnq_store on setting.db: ./vq set reads an item's range, then sets it.
#include "shippedschemas.h"
#include "storecommands.h"

#include <cstdio>

namespace storetool {

namespace {

// What vq prints for a value: the whole number, or "-" for none.
const QString bound = QStringLiteral("ifnull(CAST(%1 AS INTEGER), '-')");

// The value the item holds in a new setting.db, made in memory from its shipped SQL: "-" for
// none (or no such item there).
QString newValue(const QString& item)
{
    vnq::SqliteConnection fresh = vnq::SqliteConnection::inMemory();
    if (!fresh.exec(shippedSchemas().value(QStringLiteral("setting.db"))))
        return QStringLiteral("-");
    const QString value = fresh.value(QStringLiteral("SELECT ") + bound.arg(QStringLiteral("value"))
                                          + QStringLiteral(" FROM setting WHERE jname = ?"),
                                      {item});
    return value.isEmpty() ? QStringLiteral("-") : value;
}

}  // namespace

Status printSetting(const QStringList& arguments)
{
    const QString& file = arguments.at(0);
    const QString& item = arguments.at(1);
    Status status = Done;
    std::optional<vnq::SqliteConnection> store = openStore(file, &status);
    if (!store)
        return status;
    QList<QStringList> rows;
    if (!store->query(QStringLiteral("SELECT %1, %2, %3 FROM setting WHERE jname = ?")
                          .arg(bound.arg(QStringLiteral("min")), bound.arg(QStringLiteral("max")), bound.arg(QStringLiteral("value"))),
                      {item}, &rows))
        return failure(*store, file);
    if (rows.isEmpty())
        return NoSuchItem;
    const QStringList& row = rows.first();
    const QString line = QStringList{row.at(0), row.at(1), newValue(item), row.at(2)}.join(QLatin1Char(' ')) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    return Done;
}

Status setSetting(const QStringList& arguments)
{
    const QString& file = arguments.at(0);
    bool number = false;
    const qlonglong value = arguments.at(2).toLongLong(&number);
    if (!number)
        return Usage;
    Status status = Done;
    std::optional<vnq::SqliteConnection> store = openStore(file, &status);
    if (!store)
        return status;
    if (!writable(*store, file))
        return Failed;
    if (!store->query(QStringLiteral("UPDATE setting SET value = ? WHERE jname = ?"), {value, arguments.at(1)}))
        return failure(*store, file);
    sayIfUnsynced(file);
    return store->value(QStringLiteral("SELECT changes()")) == QLatin1String("1") ? Done : NoSuchItem;
}

}  // namespace storetool
