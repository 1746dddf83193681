/*
 * Lists the ways a store can be changed while it still resembles a shipped one, and applies one of
 * them to a file. Each StoreDisguise either rebuilds its store from SQL (inPlace) or runs SQL on a
 * copy, then may overwrite header bytes at an offset. disguiseStore carries out that order through
 * executeOn. The helpers derive their SQL from the schema in db/ that shippedSchema reads.
 */
#include "storedisguises.h"

#include "treepaths.h"

#include <QFile>

#include <sqlite3.h>

namespace vnq::test {

namespace {

// kubun's definition in db/dakoku.sql, its name and type spaced by the one given instead.
QString kubunSpacedBy(int space)
{
    // The %1 goes in as a decimal number for SQLite's char(), which takes code points, so
    // kubunSpacedBy(0xa0) writes char(160), a no-break space. writable_schema lets UPDATE rewrite
    // the stored CREATE text. The replace matches only the shipped run of spaces between kubun and
    // INTEGER; where it finds none, the UPDATE still succeeds with the text unchanged.
    return QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'kubun           INTEGER', "
                          "'kubun' || char(%1) || 'INTEGER') WHERE name = 'dakoku'")
        .arg(space);
}

// A unique index on flag (which every stamp holds alike) of that name, made between the shipped
// index of the name it looks like and that index made again, as the shipped SQL makes it.
QString uniqueIndexBefore(const QString& shippedIndex, const QString& columns, const QString& name)
{
    return QStringLiteral("DROP INDEX %1; CREATE UNIQUE INDEX \"%3\" ON dakoku (flag); CREATE INDEX %1 ON dakoku (%2)")
        .arg(shippedIndex, columns, name);
}

QString replaced(const QString& store, const char* shipped, const QString& instead)
{
    // QString::replace swaps every occurrence of shipped. Where none is found, the schema comes
    // back unchanged, and an unreadable schema gives an empty string.
    return shippedSchema(store).replace(QLatin1String(shipped), instead);
}

// A store whose header holds the bytes (in hex) at that offset, and no other change.
StoreDisguise headerSet(const char* what, const QString& store, int at, const char* hex, const char* mismatch)
{
    // Empty SQL with inPlace false leaves the copied store as shipped, so only the bytes change:
    // headerSet(..., 44, "00000005", ...) writes the four bytes 00 00 00 05 starting at offset 44.
    return {what, store, false, {}, QString::fromLatin1(mismatch), at, QByteArray::fromHex(hex)};
}

}  // namespace

QList<StoreDisguise> storeDisguises()
{
    // These are the store names and shipped index names used by several cases below, and the
    // mismatch texts that more than one case expects.
    const QString dakoku = QStringLiteral("dakoku.db");
    const QString master = QStringLiteral("master.db");
    const QString setting = QStringLiteral("setting.db");
    const QString userIdIndex = QStringLiteral("dakoku_user_id");
    const QString userIdColumns = QStringLiteral("user_id, insert_datetime");
    const QString sendIndex = QStringLiteral("dakoku_send");
    const QString noColumnKubun = QStringLiteral("no column kubun in table dakoku");
    const QString tableDiffers = QStringLiteral("table dakoku differs");
    // Cases with inPlace true give a whole schema. The UTF-16 case must be one of them, because
    // SQLite takes an encoding only before the file's first table exists. The page_size and
    // auto_vacuum cases end in VACUUM, which rebuilds the file so the new setting takes hold. The
    // tab case expects tableDiffers rather than noColumnKubun: SQLite reads a tab as a space, so
    // the column stays kubun.
    return {
        // The schema's entries.
        {"the shipped SQL written otherwise", dakoku, true,
         QStringLiteral("create table dakoku(user_id integer not null, -- the holder\n insert_datetime  INTEGER NOT NULL,"
                        "date INTEGER NOT NULL, /* the day */ stamptime INTEGER NOT NULL, kubun INTEGER NOT NULL,"
                        "flag TEXT NOT NULL DEFAULT ' ', send INTEGER NOT NULL DEFAULT 0);"
                        "CREATE INDEX dakoku_insert_datetime ON dakoku(insert_datetime);"
                        "CREATE INDEX dakoku_send ON dakoku (send); create index dakoku_user_id on dakoku (user_id,insert_datetime)"),
         tableDiffers},
        {"a trigger", dakoku, false,
         QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON dakoku BEGIN DELETE FROM dakoku WHERE rowid = NEW.rowid; END"),
         QStringLiteral("an extra trigger wipe")},
        {"a view in place of the table", dakoku, false,
         QStringLiteral("ALTER TABLE dakoku RENAME TO kept; CREATE VIEW dakoku AS SELECT * FROM kept"),
         QStringLiteral("a view dakoku in place of its table")},
        {"no table", dakoku, false, QStringLiteral("DROP TABLE dakoku"), QStringLiteral("no table dakoku")},
        {"an index missing", dakoku, false, QStringLiteral("DROP INDEX dakoku_send"), QStringLiteral("no index dakoku_send")},
        {"an index added", dakoku, false, QStringLiteral("CREATE INDEX added ON dakoku (kubun)"), QStringLiteral("an extra index added")},
        {"an index on other columns", dakoku, false, QStringLiteral("DROP INDEX dakoku_send; CREATE INDEX dakoku_send ON dakoku (kubun)"),
         QStringLiteral("index dakoku_send differs")},
        {"an index made partial", dakoku, false,
         QStringLiteral("DROP INDEX dakoku_send; CREATE INDEX dakoku_send ON dakoku (send) WHERE send = 0"),
         QStringLiteral("index dakoku_send differs")},
        {"an index on an expression", dakoku, false,
         QStringLiteral("DROP INDEX dakoku_send; CREATE INDEX dakoku_send ON dakoku (send + 0)"),
         QStringLiteral("index dakoku_send differs")},
        {"a column missing", dakoku, false, QStringLiteral("ALTER TABLE dakoku DROP COLUMN kubun"), noColumnKubun},
        {"a column added", dakoku, false, QStringLiteral("ALTER TABLE dakoku ADD COLUMN more INTEGER"), tableDiffers},
        {"another default", dakoku, true, replaced(dakoku, "DEFAULT ' '", QStringLiteral("DEFAULT 'D'")), tableDiffers},
        {"a check that refuses every row", dakoku, true, replaced(dakoku, "DEFAULT 0\n)", QStringLiteral("DEFAULT 0 CHECK (0)\n)")),
         tableDiffers},
        {"a column compared in any case", dakoku, true, replaced(dakoku, "DEFAULT ' '", QStringLiteral("DEFAULT ' ' COLLATE NOCASE")),
         tableDiffers},
        {"analysed", dakoku, false, QStringLiteral("INSERT INTO dakoku VALUES (1, 1, 1, 1, 1, ' ', 0); ANALYZE"),
         QStringLiteral("an extra table sqlite_stat1")},
        // Spaces SQLite does not take for one: it reads kubun and its type as one name.
        {"a no-break space inside kubun's definition", dakoku, false, kubunSpacedBy(0xa0), noColumnKubun},
        {"an ideographic space inside kubun's definition", dakoku, false, kubunSpacedBy(0x3000), noColumnKubun},
        {"a line separator inside kubun's definition", dakoku, false, kubunSpacedBy(0x2028), noColumnKubun},
        {"a tab inside kubun's definition", dakoku, false, kubunSpacedBy('\t'), tableDiffers},
        {"a no-break space inside NOT NULL, which makes it part of the type", dakoku, false,
         QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'kubun           INTEGER NOT NULL', "
                        "'kubun           INTEGER NOT' || char(160) || 'NULL') WHERE name = 'dakoku'"),
         tableDiffers},
        // Names that case folding beyond ASCII, which SQLite does not do, takes for a shipped one.
        {"a unique index named with a KELVIN SIGN", dakoku, false,
         uniqueIndexBefore(userIdIndex, userIdColumns, QStringLiteral("da\u212Aoku_user_id")),
         QStringLiteral("an extra index da\u212Aoku_user_id")},
        {"a unique index named with a capital dotted I", dakoku, false,
         uniqueIndexBefore(userIdIndex, userIdColumns, QStringLiteral("dakoku_user_\u0130d")),
         QStringLiteral("an extra index dakoku_user_\u0130d")},
        {"a unique index named with a dotless i", dakoku, false,
         uniqueIndexBefore(userIdIndex, userIdColumns, QStringLiteral("dakoku_user_\u0131d")),
         QStringLiteral("an extra index dakoku_user_\u0131d")},
        {"a unique index named with a long s", dakoku, false,
         uniqueIndexBefore(sendIndex, QStringLiteral("send"), QStringLiteral("dakoku_\u017Fend")),
         QStringLiteral("an extra index dakoku_\u017Fend")},
        // The header's settings.
        {"pages of 512 bytes", dakoku, false, QStringLiteral("PRAGMA page_size = 512; VACUUM"),
         QStringLiteral("its page_size is 512, not 4096")},
        {"pages of 65536 bytes", dakoku, false, QStringLiteral("PRAGMA page_size = 65536; VACUUM"),
         QStringLiteral("its page_size is 65536, not 4096")},
        {"auto_vacuum", dakoku, false, QStringLiteral("PRAGMA auto_vacuum = FULL; VACUUM"),
         QStringLiteral("its auto_vacuum root page is 6, not 0")},
        {"a write-ahead log", dakoku, false, QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("its write version is 2, not 1")},
        {"a user_version", dakoku, false, QStringLiteral("PRAGMA user_version = 7"), QStringLiteral("its user_version is 7, not 0")},
        {"an application_id", dakoku, false, QStringLiteral("PRAGMA application_id = 7"),
         QStringLiteral("its application_id is 7, not 0")},
        {"UTF-16", dakoku, true, QStringLiteral("PRAGMA encoding = 'UTF-16le';") + shippedSchema(dakoku),
         QStringLiteral("its encoding is UTF-16le, not UTF-8")},
        // The header's bytes that SQLite reads as properties of the file, each set alone.
        headerSet("a write version of 3, which SQLite opens read-only", dakoku, 18, "03", "its write version is 3, not 1"),
        headerSet("write and read versions of 2 and 1", master, 18, "0201", "its write version is 2, not 1"),
        headerSet("a read version of 2", setting, 19, "02", "its read version is 2, not 1"),
        headerSet("32 reserved bytes per page", setting, 20, "20", "its reserved bytes per page is 32, not 0"),
        headerSet("255 reserved bytes per page", dakoku, 20, "ff", "its reserved bytes per page is 255, not 0"),
        headerSet("schema format 1", dakoku, 44, "00000001", "its schema format is 1, not 4"),
        headerSet("schema format 5, which SQLite does not read", setting, 44, "00000005", "its schema format is 5, not 4"),
        headerSet("a default cache size", master, 48, "00000800", "its default cache size is 2048, not 0"),
        headerSet("text encoding 0", dakoku, 56, "00000000", "its encoding is 0, not UTF-8"),
        headerSet("incremental vacuum", setting, 64, "00000001", "its incremental vacuum is 1, not 0"),
        headerSet("a byte kept for later formats", master, 80, "01", "its header byte 80 is 1, not 0"),
    };
}

bool disguiseStore(const QString& file, const StoreDisguise& disguise)
{
    // A case made in place needs no file at all, so removing it lets executeOn create the store
    // afresh. A file that cannot be removed fails the call before any SQL runs.
    if (disguise.inPlace && QFile::exists(file) && !QFile::remove(file))
        return false;
    // headerSet cases have no SQL and go straight to the header.
    if (!disguise.sql.isEmpty() && !executeOn(file, disguise.sql.toUtf8()))
        return false;
    if (disguise.headerAt < 0)
        return true;
    // The header bytes go in last, after executeOn has closed the database. ReadWrite opens
    // without truncating, so only those bytes change, and a short write returns false.
    QFile store(file);
    return store.open(QIODevice::ReadWrite) && store.seek(disguise.headerAt)
           && store.write(disguise.headerBytes) == disguise.headerBytes.size();
}

QString shippedSchema(const QString& store)
{
    // The store's name up to its first dot picks the SQL: dakoku.db reads db/dakoku.sql in the
    // source tree. An unreadable file gives an empty schema rather than an error.
    QFile sql(QString::fromStdString(inSourceTree("db/" + store.section(QLatin1Char('.'), 0, 0).toStdString() + ".sql")));
    return sql.open(QIODevice::ReadOnly) ? QString::fromUtf8(sql.readAll()) : QString();
}

bool executeOn(const QString& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first that fails, leaving the
    // earlier ones applied, so a false result can still leave the file changed. synchronous = OFF
    // goes first so the writes skip syncing to storage.
    const bool done = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                          == SQLITE_OK
                      && sqlite3_exec(db, ("PRAGMA synchronous = OFF; " + sql).constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The handle is closed on every path: a failed open can still set db, and closing a null
    // handle does nothing.
    sqlite3_close(db);
    return done;
}

}  // namespace vnq::test
