// The store tool (tools/store) reads the SQL of `fill`, a file of the checkout, as the board file
// rule reads a file: a link there is followed, but only a regular file is read, never waited on.
#include "dbtestfixture.h"
#include "programrun.h"
#include "storefiles.h"
#include "treepaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>

namespace store_tool_test {

class StoreTool : public vnq::test::DbTest {
protected:
    // Runs the store tool with arguments, 120 s at most: a run that ends by itself ends far sooner
    // on a busy machine too.
    static vnq::test::ProgramRun run(const QStringList& arguments)
    {
        return vnq::test::runProgram(vnq::test::storeTool(), arguments, QProcessEnvironment::systemEnvironment(), 120000);
    }
};

// What stands in a folder and under it, each file with its content.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        entries << path + QLatin1Char(' ') + QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : QByteArray());
    }
    entries.sort();
    return entries;
}

// setting prints an item's range, the value a new setting.db holds and the value the store holds,
// "-" for none: ./vq set checks a value against the first three, and a script that changes an item
// for a while reads the last to set it back.
TEST_F(StoreTool, SettingPrintsTheRangeTheNewValueAndTheValueHeld)
{
    const struct {
        const char* what;
        QString update;  // run on setting.db before, none where empty
        const char* item;
        const char* printed;
    } cases[] = {
        {"as shipped", {}, "二重打刻の有効秒数", "0 999 60 60\n"},
        {"set to 2", QStringLiteral("UPDATE setting SET value = 2 WHERE jname = '二重打刻の有効秒数'"), "二重打刻の有効秒数", "0 999 60 2\n"},
        {"no value nor bounds", QStringLiteral("UPDATE setting SET value = NULL, min = NULL, max = NULL WHERE jname = '動作モード'"),
         "動作モード", "- - 1 -\n"},
    };
    const QString setting = dbFile(QStringLiteral("setting.db"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.update.isEmpty()) {
            ASSERT_TRUE(raw(QStringLiteral("setting.db"), {c.update}));
        }
        const vnq::test::ProgramRun ran = run({QStringLiteral("setting"), setting, QString::fromUtf8(c.item)});
        EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
        EXPECT_EQ(ran.output.toStdString(), c.printed);
    }
}

// The SQL of fill only inserts rows into the store's tables, in the tool's one transaction, as
// the layout's demo users do: a statement that would reach another file (ATTACH, VACUUM INTO,
// which attaches the file it writes, a PRAGMA, which may name one), end the transaction, add to
// the store an entry its shipped schema lacks, temporary ones that act on it too, drop one, or do
// anything but insert is refused, said (1), and the store is left as it was, with nothing made
// outside. Each row follows an INSERT, which the tool would commit were the row's statement let
// through.
TEST_F(StoreTool, FillRunsNoSqlButInsertsIntoTheStore)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString other = outside.filePath(QStringLiteral("other.db"));
    const QString insert = QStringLiteral("INSERT INTO master (user_id, name) VALUES (1, 'one');\n");
    const QString cases[] = {
        QStringLiteral("ATTACH DATABASE '%1' AS other;").arg(other),
        QStringLiteral("VACUUM INTO '%1';").arg(other),
        QStringLiteral("PRAGMA temp_store_directory = '%1';").arg(outside.path()),
        QStringLiteral("COMMIT; BEGIN;"),
        QStringLiteral("SAVEPOINT inner; RELEASE inner;"),
        QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON card BEGIN DELETE FROM card; END;"),
        QStringLiteral("CREATE TEMP TRIGGER wipe AFTER INSERT ON card BEGIN DELETE FROM card; END;"),
        QStringLiteral("CREATE VIEW users AS SELECT * FROM master;"),
        QStringLiteral("CREATE TEMP VIEW users AS SELECT * FROM master;"),
        QStringLiteral("ANALYZE;"),
        QStringLiteral("CREATE TABLE more (x);"),
        QStringLiteral("CREATE INDEX master_name ON master (name);"),
        QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(word);"),
        QStringLiteral("ALTER TABLE master ADD COLUMN more INTEGER;"),
        QStringLiteral("DROP INDEX card_user_id;"),
        QStringLiteral("DELETE FROM card;"),
        QStringLiteral("INSERT INTO card (card_id, user_id) VALUES (sqlite_version(), 1);"),
    };
    // A database outside, empty, which an attach would open and a VACUUM INTO would fill.
    ASSERT_TRUE(QFile(other).open(QIODevice::WriteOnly));
    const QString sql = outside.filePath(QStringLiteral("fill.sql"));
    const QString master = dbFile(QStringLiteral("master.db"));
    const QStringList before = vnq::test::storeContent(master);
    for (const QString& statement : cases) {
        SCOPED_TRACE(statement.toStdString());
        QFile file(sql);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write((insert + statement).toUtf8()) > 0);
        file.close();
        const vnq::test::ProgramRun ran = run({QStringLiteral("fill"), master, QStringLiteral("master"), sql});
        EXPECT_EQ(ran.status, 1) << ran.said.toStdString();
        EXPECT_EQ(ran.said, QStringLiteral("vnq_store: %1 (%2): not authorized\n").arg(master, sql));
        EXPECT_EQ(vnq::test::storeContent(master), before);
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("fill.sql"), QStringLiteral("other.db")}));
        EXPECT_EQ(QFileInfo(other).size(), 0) << "the database outside was written";
    }
}

// The SQL of fill inserts rows only into tables that held none, and replaces no row, however the
// conflict clause that replaces is written (INSERT OR REPLACE, REPLACE, any case, a comment inside)
// and whoever inserts (a statement, a trigger the store holds): the fill is refused, said (1),
// naming why, and setting.db is left as it was. The named table, manual, is emptied first.
TEST_F(StoreTool, FillReplacesNoRowAndInsertsOnlyIntoTablesThatHeldNone)
{
    const QString replacing = QStringLiteral("(item, value, jname) VALUES ('x', 1, '二重打刻の有効秒数');");
    const QString row = QStringLiteral("INSERT INTO manual (name, jname, keytype) VALUES ('a', 'b', 'c');");
    const QString holdsRows = QStringLiteral(": it inserts into setting, which holds rows");
    const QString replaces = QStringLiteral(": it replaces a row of manual");
    const struct {
        const char* what;
        QString trigger;  // one the store holds for the case
        QString sql;
        QString why;  // said after "not authorized"
    } cases[] = {
        {"INSERT OR REPLACE into another table", {}, QStringLiteral("INSERT OR REPLACE INTO setting ") + replacing, holdsRows},
        {"REPLACE into another table", {}, QStringLiteral("REPLACE INTO setting ") + replacing, holdsRows},
        {"a plain insert into another table", {}, row + QStringLiteral("INSERT INTO setting (item, value, jname) VALUES ('y', 1, '新しい項目');"),
         holdsRows},
        {"an upsert that updates", {}, QStringLiteral("INSERT INTO setting ") + replacing.chopped(1) + QStringLiteral(" ON CONFLICT (jname) DO UPDATE SET value = 1;"),
         {}},
        {"a row of its own replaced, in lower case with a comment", {},
         row + QStringLiteral("insert /* again */ or\nreplace into manual (name, jname, keytype) VALUES ('a', 'd', 'e');"), replaces},
        {"a row of its own replaced within one VALUES list", {},
         QStringLiteral("INSERT OR REPLACE INTO manual (name, jname, keytype) VALUES ('a', 'b', 'c'), ('a', 'd', 'e');"), replaces},
        {"a trigger's REPLACE into another table",
         QStringLiteral("CREATE TRIGGER kept AFTER INSERT ON manual BEGIN INSERT OR REPLACE INTO setting ") + replacing + QStringLiteral(" END"),
         row, holdsRows},
        {"a trigger's REPLACE of the row inserted",
         QStringLiteral("CREATE TRIGGER kept AFTER INSERT ON manual BEGIN INSERT OR REPLACE INTO manual (name, jname, keytype) "
                        "VALUES ('a', 'd', 'e'); END"),
         row, replaces},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sql = folder.filePath(QStringLiteral("fill.sql"));
    const QString setting = dbFile(QStringLiteral("setting.db"));
    ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("DELETE FROM manual")}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.trigger.isEmpty()) {
            ASSERT_TRUE(raw(QStringLiteral("setting.db"), {c.trigger}));
        }
        QFile file(sql);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(c.sql.toUtf8()) > 0);
        file.close();
        const QStringList before = vnq::test::storeContent(setting);
        const vnq::test::ProgramRun ran = run({QStringLiteral("fill"), setting, QStringLiteral("manual"), sql});
        EXPECT_EQ(ran.status, 1) << ran.said.toStdString();
        EXPECT_EQ(ran.said, QStringLiteral("vnq_store: %1 (%2): not authorized%3\n").arg(setting, sql, c.why));
        EXPECT_EQ(vnq::test::storeContent(setting), before);
        if (!c.trigger.isEmpty()) {
            ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("DROP TRIGGER kept")}));
        }
    }
}

// A fill that would run far longer than its SQL's inserts take (a join of VALUES lists, which
// multiplies their rows: here ten billion, each looked at) is stopped within its bound of SQLite's
// steps, said (1), and master.db is left as it was.
TEST_F(StoreTool, FillIsStoppedPastItsBoundOfSteps)
{
    QStringList lists, sum;
    for (const char name : QByteArray("abcdefghij")) {
        lists << QStringLiteral("(VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)) ") + QLatin1Char(name);
        sum << QLatin1Char(name) + QStringLiteral(".column1");
    }
    const QString statement = QStringLiteral("INSERT INTO master (user_id) SELECT 1 FROM ") + lists.join(QStringLiteral(", "))
                              + QStringLiteral(" WHERE ") + sum.join(QStringLiteral(" + ")) + QStringLiteral(" = 0;");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sql = folder.filePath(QStringLiteral("many.sql"));
    QFile file(sql);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(statement.toUtf8()) > 0);
    file.close();
    const QString master = dbFile(QStringLiteral("master.db"));
    const QStringList before = vnq::test::storeContent(master);
    const vnq::test::ProgramRun ran = run({QStringLiteral("fill"), master, QStringLiteral("master"), sql});
    ASSERT_TRUE(ran.ended) << "the fill ran on";
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.said, QStringLiteral("vnq_store: %1 (%2): stopped after 1000000 steps of SQLite, 100 for each byte of its SQL\n")
                            .arg(master, sql));
    EXPECT_EQ(vnq::test::storeContent(master), before);
}

// A path with a "." or ".." part past the board root is refused by every command, as the store
// rule refuses it, even where it names a store of the root once cleaned: the system takes ".."
// where the link before it leads, out of the root (here lnk, a link to a folder outside). What
// the rule refuses is printed (3), a copy says it (1); nothing outside is made or written.
TEST_F(StoreTool, APathWithADotPartIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid() && QDir().mkpath(outside.filePath(QStringLiteral("app/DB")))
                && QDir().mkpath(outside.filePath(QStringLiteral("inner"))));
    ASSERT_TRUE(QFile::copy(dbFile(QStringLiteral("setting.db")), outside.filePath(QStringLiteral("app/DB/setting.db"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("inner")), board.path(QStringLiteral("/VnQo/lnk"))));
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sim/factory")));
    ASSERT_TRUE(QFile::copy(dbFile(QStringLiteral("setting.db")), board.path(QStringLiteral("/sim/factory/setting.db"))));
    ASSERT_TRUE(raw(QStringLiteral("setting.db"), {QStringLiteral("UPDATE setting SET value = 3 WHERE jname = '動作モード'")}));
    const QString dotted = board.path(QStringLiteral("/VnQo/lnk/../app/DB"));
    const QString demo = QString::fromStdString(vnq::test::inSourceTree("sim/demo/master-demo.sql"));
    const QString refusal = QStringLiteral("\tits path has a . or .. part\n");
    const struct {
        QStringList arguments;
        int status;
        QString output;
        QString said;
    } cases[] = {
        {{QStringLiteral("copy"), board.path(QStringLiteral("/sim/factory")), dotted, QStringLiteral("setting.db")},
         1,
         {},
         QStringLiteral("vnq_store: %1/setting.db not written: its path has a . or .. part\n").arg(dotted)},
        {{QStringLiteral("set"), dotted + QStringLiteral("/setting.db"), QStringLiteral("動作モード"), QStringLiteral("2")},
         3,
         dotted + QStringLiteral("/setting.db") + refusal,
         {}},
        {{QStringLiteral("look"), board.path(QStringLiteral("/VnQo/./app/DB/setting.db"))},
         3,
         board.path(QStringLiteral("/VnQo/./app/DB/setting.db")) + refusal,
         {}},
        {{QStringLiteral("fill"), dotted + QStringLiteral("/master.db"), QStringLiteral("master"), demo},
         3,
         dotted + QStringLiteral("/master.db") + refusal,
         {}},
    };
    const QStringList outsideBefore = treeOf(outside.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const vnq::test::ProgramRun ran = run(c.arguments);
        EXPECT_EQ(ran.status, c.status) << ran.said.toStdString();
        EXPECT_EQ(ran.output, c.output);
        EXPECT_EQ(ran.said, c.said);
        EXPECT_EQ(treeOf(outside.path()), outsideBefore) << "a file outside was made or written";
        EXPECT_EQ(value(QStringLiteral("setting.db"), QStringLiteral("SELECT value FROM setting WHERE jname = '動作モード'")),
                  QStringLiteral("3"));
        EXPECT_EQ(value(QStringLiteral("master.db"), QStringLiteral("SELECT count(*) FROM master")), QStringLiteral("0"));
    }
}

TEST_F(StoreTool, FillReadsItsSqlOnlyFromARegularFile)
{
    enum class At { LinkToTheDemo, Fifo, Folder, TooLarge };
    const struct {
        const char* what;
        At at;
        QString said;  // empty: filled
    } cases[] = {
        {"a link to the checkout's demo users", At::LinkToTheDemo, {}},
        {"a FIFO nobody writes", At::Fifo, QStringLiteral("a FIFO stands there")},
        {"a folder", At::Folder, QStringLiteral("a folder stands there")},
        {"a file of 2.2 GB, more than a read takes whole", At::TooLarge, QStringLiteral("it is larger than 1073741824 bytes")},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sql = folder.filePath(QStringLiteral("users.sql"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(raw(QStringLiteral("master.db"), {QStringLiteral("DELETE FROM master")}));
        QFile::remove(sql);
        QDir(sql).removeRecursively();
        switch (c.at) {
        case At::LinkToTheDemo:
            ASSERT_TRUE(QFile::link(QString::fromStdString(vnq::test::inSourceTree("sim/demo/master-demo.sql")), sql));
            break;
        case At::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(sql).constData(), 0644), 0);
            break;
        case At::Folder:
            ASSERT_TRUE(QDir().mkdir(sql));
            break;
        case At::TooLarge: {
            QFile huge(sql);
            ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2200) * 1000 * 1000));
            break;
        }
        }
        const vnq::test::ProgramRun ran = run({QStringLiteral("fill"), dbFile(QStringLiteral("master.db")), QStringLiteral("master"), sql});
        ASSERT_TRUE(ran.ended) << "the tool waited on what stands there";
        const QString& said = ran.said;
        if (c.said.isEmpty()) {
            EXPECT_EQ(ran.status, 0) << said.toStdString();
            EXPECT_NE(value(QStringLiteral("master.db"), QStringLiteral("SELECT count(*) FROM master")), QStringLiteral("0"));
            continue;
        }
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(said, QStringLiteral("vnq_store: %1 not read: %2\n").arg(sql, c.said));
        EXPECT_EQ(value(QStringLiteral("master.db"), QStringLiteral("SELECT count(*) FROM master")), QStringLiteral("0"));
    }
}

}  // namespace store_tool_test
