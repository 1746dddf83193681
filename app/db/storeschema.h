#pragma once

#include <QMap>
#include <QString>

namespace vnq {

class SqliteConnection;

// The SQL that makes a new store of each name ("dakoku.db": its shipped schema and rows): a copy
// of a store of that name must be the store that SQL makes, whole.
using StoreSchemas = QMap<QString, QString>;

// How the store differs from the one that schema makes, for the first thing that differs; empty
// when it is that store and nothing more:
// - the header of its file, byte for byte but for the counters SQLite moves as it writes
//   (headerDifference(), storeheader.h): its page size, file format versions, reserved bytes,
//   schema format, default cache size, auto_vacuum, encoding, user_version, application_id and
//   the bytes kept for later formats ("its page_size is 512, not 4096", "its write version is 3,
//   not 1": a store SQLite opens read-only);
// - the entries of its schema, each table, index, view and trigger, SQLite's own tables too (a
//   store that was analysed has one more). Each stands under its name as SQLite compares names
//   (ASCII letters in any case, every other character as it is) and is made by the schema's SQL
//   byte for byte: the terminal makes its stores from that SQL only and copies them as they are,
//   so any other SQL, however SQLite reads it, is no store of the terminal's. "no table <t>", "no
//   column <c> in table <t>", "no index <i>", "a view <v> in place of its table", "table <t>
//   differs", "index <i> differs", "an extra trigger <t>".
// The header is read as store's file holds it: a copy in memory (SqliteConnection::inMemory())
// is checked as the very bytes a copy of it writes.
QString storeMismatch(SqliteConnection& store, const QString& schema);

// The header's part of storeMismatch() alone, which needs no schema SQLite can read.
QString headerMismatch(const SqliteConnection& store, const QString& schema);

}  // namespace vnq
