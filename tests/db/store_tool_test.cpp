// The store tool (tools/store) reads the SQL of `fill`, a file of the checkout, as the board file
// rule reads a file: a link there is followed, but only a regular file is read, never waited on.
#include "dbtestfixture.h"
#include "storefiles.h"
#include "treepaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace store_tool_test {

class StoreTool : public vnq::test::DbTest {
protected:
    struct Ran {
        bool ended = false;
        int status = -1;
        QString output;
        QString said;
    };

    // Runs the store tool with arguments, 20 s at most.
    static Ran run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(vnq::test::storeTool(), arguments);
        Ran ran;
        ran.ended = tool.waitForFinished(20000);
        if (!ran.ended) {
            tool.kill();
            tool.waitForFinished(5000);
        }
        ran.status = ran.ended && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        ran.output = QString::fromUtf8(tool.readAllStandardOutput());
        ran.said = QString::fromUtf8(tool.readAllStandardError());
        return ran;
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
        const Ran ran = run(c.arguments);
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
    enum class At { LinkToTheDemo, Fifo, Folder };
    const struct {
        const char* what;
        At at;
        const char* said;  // nullptr: filled
    } cases[] = {
        {"a link to the checkout's demo users", At::LinkToTheDemo, nullptr},
        {"a FIFO nobody writes", At::Fifo, "a FIFO stands there"},
        {"a folder", At::Folder, "a folder stands there"},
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
        }
        QProcess tool;
        tool.start(vnq::test::storeTool(), {QStringLiteral("fill"), dbFile(QStringLiteral("master.db")), QStringLiteral("master"), sql});
        const bool ended = tool.waitForFinished(20000);
        if (!ended) {
            tool.kill();
            tool.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the tool waited on what stands there";
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        if (!c.said) {
            EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
            EXPECT_NE(value(QStringLiteral("master.db"), QStringLiteral("SELECT count(*) FROM master")), QStringLiteral("0"));
            continue;
        }
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_EQ(said, QStringLiteral("vnq_store: %1 not read: %2\n").arg(sql, QLatin1String(c.said)));
        EXPECT_EQ(value(QStringLiteral("master.db"), QStringLiteral("SELECT count(*) FROM master")), QStringLiteral("0"));
    }
}

}  // namespace store_tool_test
