// The scripts' read tool, vnq_board_read, reads no more of a file than its bound: a file of a few
// lines unless the caller gives a larger one, from the offset asked. A file past it is refused at
// once, by its size, in one line that names it; so is a NUL byte in the text it would print. A
// huge file (8 GiB, sparse) held a script for minutes, its NUL bytes dropped by bash one by one.
#include "filecopy.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace {

struct ToolRun {
    int status;  // -1: it did not end in 60 s
    QByteArray out, err;
};

ToolRun boardRead(const QStringList& args)
{
    QProcess tool;
    tool.start(vnq::test::builtFile(VNQ_BOARD_READ), args);
    const bool ended = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit;
    if (!ended) {
        tool.kill();
        tool.waitForFinished();
    }
    return {ended ? tool.exitCode() : -1, tool.readAllStandardOutput(), tool.readAllStandardError()};
}

TEST(BoardReadTool, ReadsNoMoreThanItsBound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto made = [&](const char* name, const QByteArray& content, qint64 size = -1) {
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(vnq::test::writeUnsynced(path, content, size)) << path.toStdString();
        return path;
    };
    const qint64 huge = qint64(8) << 30;
    const QString value = made("value", "1\n");
    const QString hugeValue = made("huge-value", "1\n", huge);
    const QString nul = made("nul", QByteArray("1\0\n", 3));
    const QString laterNul = made("later-nul", QByteArray("ok\nx\0y\n", 7));
    const QString full = made("full", QByteArray(65536, 'x'));
    const QString past = made("past", QByteArray(65537, 'x'));
    const QString log = made("log", "0123456789found\n");
    const QString hugeLog = made("huge-log", "", huge);
    {
        QFile grown(hugeLog);
        ASSERT_TRUE(grown.open(QIODevice::Append) && grown.write("found\n") == 6);
    }
    const QString from = QString::number(huge);
    const struct {
        const char* what;
        QStringList args;
        int status;
        QByteArray out;
        QString err;  // %1: the file
    } cases[] = {
        {"a value's first line", {"--first-line", value}, 0, "1\n", {}},
        {"a file as large as the bound", {full}, 0, QByteArray(65536, 'x'), {}},
        {"a byte past the bound", {past}, 3, {}, "vnq_board_read: %1 not read: it is larger than 65536 bytes\n"},
        {"a huge value's first line", {"--says", "iwlist", "--first-line", hugeValue}, 3, {},
         "iwlist: %1 not read: it is larger than 65536 bytes\n"},
        {"a huge value, looked through", {"--has", "1", hugeValue}, 3, {}, "vnq_board_read: %1 not read: it is larger than 65536 bytes\n"},
        {"a larger bound the caller gives", {"--at-most", "65537", past}, 0, QByteArray(65537, 'x'), {}},
        {"a NUL byte in the first line", {"--first-line", nul}, 3, {}, "vnq_board_read: %1 not read: it holds a NUL byte\n"},
        {"a NUL byte in the file", {nul}, 3, {}, "vnq_board_read: %1 not read: it holds a NUL byte\n"},
        {"a NUL byte past the first line", {"--first-line", laterNul}, 0, "ok\n", {}},
        {"a NUL byte in a file looked through", {"--has", "y", laterNul}, 0, {}, {}},
        {"a log's part past an offset", {"--at-most", "6", "--from", "10", log}, 0, "found\n", {}},
        {"a log's part past an offset past the bound", {"--at-most", "5", "--from", "10", log}, 3, {},
         "vnq_board_read: %1 not read: it is larger than 5 bytes past its offset\n"},
        {"a huge log's new lines", {"--at-most", "16777216", "--from", from, "--has", "found", hugeLog}, 0, {}, {}},
        {"a huge log from its start", {"--at-most", "16777216", "--has", "found", hugeLog}, 3, {},
         "vnq_board_read: %1 not read: it is larger than 16777216 bytes\n"},
        {"no bound", {"--at-most", "0", value}, 2, {}, {}},
        {"a bound past the largest", {"--at-most", "1073741825", value}, 2, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = boardRead(c.args);
        EXPECT_EQ(run.status, c.status) << run.err.constData();
        EXPECT_EQ(run.out, c.out);
        if (c.status != 2) {
            EXPECT_EQ(QString::fromUtf8(run.err), c.err.isEmpty() ? QString() : c.err.arg(c.args.last()));
        }
    }
}

}  // namespace
