#pragma once

#include <QMap>
#include <QString>

namespace vnq {

class SqliteConnection;

// The SQL that makes a new store of each name ("dakoku.db": its shipped schema and rows): a copy
// of a store of that name must have that schema, whole.
using StoreSchemas = QMap<QString, QString>;

// How the database of copy differs from the one that schema makes, entry by entry of their
// schemas (each table, index, view and trigger, with the SQL that makes it, compared without its
// comments, spacing or the case of its keywords), for the first entry that differs: "no table
// <t>", "no column <c> in table <t>", "no index <i>", "a view <v> in place of its table", "table
// <t> differs", "an extra trigger <t>"; empty when it has that schema and nothing more. SQLite's
// own tables count as entries too: a database that was analysed has one more.
QString schemaMismatch(SqliteConnection& copy, const QString& schema);

}  // namespace vnq
