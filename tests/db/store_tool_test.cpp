// The store tool (tools/store) reads the SQL of `fill`, a file of the checkout, as the board file
// rule reads a file: a link there is followed, but only a regular file is read, never waited on.
#include "dbtestfixture.h"
#include "storefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace store_tool_test {

class StoreTool : public vnq::test::DbTest {};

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
