// The terminal's side of the board's rule for the files it writes: a write that fails or is
// refused is said once, with its path and the real reason, and what stands at the path is never
// followed or waited on; the page cache switch is written in place.
#include "filecopy.h"
#include "messagecapture.h"
#include "pagecache.h"
#include "platform/boardfile.h"
#include "platform/logfile.h"
#include "recordingrunner.h"
#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FIFO at the board path, with a reader while the object lives when read is true.
class Fifo {
public:
    Fifo(const vnq::test::TempBoardRoot& board, const QString& boardPath, bool read)
    {
        const QByteArray name = QFile::encodeName(board.path(boardPath));
        made = board.makeDir(QFileInfo(board.path(boardPath)).path().mid(board.root().size()))
               && mkfifo(name.constData(), 0644) == 0;
        reader = made && read ? ::open(name.constData(), O_RDONLY | O_NONBLOCK) : -1;
    }
    ~Fifo()
    {
        if (reader >= 0)
            ::close(reader);
    }
    // Whether a writer put anything into it.
    bool written() const
    {
        char byte;
        return reader >= 0 && ::read(reader, &byte, 1) > 0;
    }
    bool made = false;
    int reader = -1;
};

TEST(BoardFile, AFailureIsSaidOnceWithItsPathAndReason)
{
    vnq::test::TempBoardRoot board;
    const QString missing = board.path(QStringLiteral("/none/status"));
    QString failure;
    EXPECT_FALSE(vnq::replaceFile(missing, "x", &failure));
    EXPECT_EQ(failure, missing + QStringLiteral(" not written: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    failure = QStringLiteral("unchanged");
    EXPECT_FALSE(vnq::replaceFile(missing, "x", &failure));
    EXPECT_TRUE(failure.isEmpty()) << "said twice";

    // A FIFO that is read, where a log is appended to: refused, named, nothing written into it.
    const Fifo fifo(board, QStringLiteral("/var/log/VantroQo.log"), true);
    ASSERT_TRUE(fifo.made && fifo.reader >= 0);
    QFile log(board.path(QStringLiteral("/var/log/VantroQo.log")));
    EXPECT_FALSE(vnq::openForAppending(&log, &failure));
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(failure, log.fileName() + QStringLiteral(" not written: a FIFO stands there"));
    EXPECT_FALSE(fifo.written());
}

// A read takes a file whole or fails: one larger than its bound (a file of a few lines: 64 KiB;
// any file: 1 GiB, here a sparse file of 2.2 GB) is refused as too large, never read as empty or
// cut, and leaves what the caller holds as it was; a file whose size says nothing of its content
// (the kernel's) is read to its end. A read of text refuses a NUL byte in it, as bytes hold any;
// a read of a text file's first bytes looks at those alone.
TEST(BoardFile, AReadIsWholeOrFails)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto made = [&](const char* name, const QByteArray& content, qint64 size = -1) {
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(vnq::test::writeUnsynced(path, content, size)) << path.toStdString();
        return path;
    };
    using Read = int (*)(const QString& file, QByteArray* content);
    const Read text = [](const QString& file, QByteArray* content) {
        return vnq::readText(file, vnq::TextBound::smallFile(), content);
    };
    const Read bytes = [](const QString& file, QByteArray* content) {
        return vnq::readFile(file, vnq::ReadBound::largeFile(), content);
    };
    const Read start = [](const QString& file, QByteArray* content) { return vnq::readTextStart(file, 3, content); };
    const QByteArray full(int(vnq::TextBound::smallFile().bytes()), 'x');
    const QByteArray address("02:00\0:00:00:00:09\n", 19);
    QFile version(QStringLiteral("/proc/version"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    const QByteArray kernel = version.readAll();
    ASSERT_FALSE(kernel.isEmpty());
    const struct {
        QString file;
        Read read;
        int error;
        QByteArray content;
    } cases[] = {
        {made("small", "line\n"), text, 0, "line\n"},
        {made("empty", ""), text, 0, {}},
        {made("full", full), text, 0, full},
        {QStringLiteral("/proc/version"), text, 0, kernel},
        {made("one-more", full + 'x'), text, EFBIG, "kept"},
        {made("huge-for-small", "1\n", qint64(8) << 30), text, EFBIG, "kept"},
        {made("huge", "", qint64(2200) * 1000 * 1000), bytes, EFBIG, "kept"},
        {made("nul", address), text, VNQ_ENOTTEXT, "kept"},
        {made("nul-bytes", address), bytes, 0, address},
        {made("huge-start", "1\nxyz", qint64(8) << 30), start, 0, "1\nx"},
        {made("nul-start", address), start, 0, "02:"},
        {made("nul-in-start", QByteArray("1\0\n", 3)), start, VNQ_ENOTTEXT, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QByteArray content("kept");
        EXPECT_EQ(c.read(c.file, &content), c.error);
        EXPECT_EQ(content, c.content);
    }
    const QString onePast = folder.filePath(QStringLiteral("one-more"));
    EXPECT_EQ(vnq::readFailure(onePast, EFBIG, vnq::TextBound::smallFile()),
              onePast + QStringLiteral(" not read: it is larger than 65536 bytes"));
    const QString nul = folder.filePath(QStringLiteral("nul"));
    EXPECT_EQ(vnq::readFailure(nul, VNQ_ENOTTEXT, vnq::TextBound::smallFile()),
              nul + QStringLiteral(" not read: it holds a NUL byte"));
}

// The terminal's own log: a FIFO in its place, read or not, is refused at once with the log's
// path and the reason; the lines then go to standard error only.
TEST(BoardFile, TheLogFileRefusesAFifoByName)
{
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "a FIFO that is read" : "a FIFO nobody reads");
        vnq::test::TempBoardRoot board;
        const Fifo fifo(board, QStringLiteral("/var/log/VantroQo.log"), read);
        ASSERT_TRUE(fifo.made);
        testing::internal::CaptureStderr();
        vnq::installBoardLogFile(QStringLiteral("/var/log/VantroQo.log"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  (board.path(QStringLiteral("/var/log/VantroQo.log")) + QStringLiteral(" not written: a FIFO stands there\n"))
                      .toStdString());
        EXPECT_FALSE(fifo.written());
    }
}

// "sync" through the command runner, then 3 into the kernel's switch, in place: a link there is
// refused (the file it leads to stays as it was), a FIFO is neither written nor waited on, and
// a refusal is logged once.
TEST(PageCache, TheSwitchIsWrittenInPlaceAndNeverThroughALink)
{
    enum class At { Nothing, File, Link, DanglingLink, Fifo };
    const struct {
        const char* what;
        At at;
        const char* reason;  // of the logged refusal; nullptr when written
    } cases[] = {
        {"nothing there yet", At::Nothing, nullptr},
        {"the switch", At::File, nullptr},
        {"a link to a file outside", At::Link, "a link stands there"},
        {"a dangling link", At::DanglingLink, "a link stands there"},
        {"a FIFO nobody reads", At::Fifo, "a FIFO stands there"},
    };
    const QString file = QStringLiteral("/proc/sys/vm/drop_caches");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vnq::test::TempBoardRoot board;
        vnq::test::RecordingRunner runner;
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid() && board.makeDir(QStringLiteral("/proc/sys/vm")));
        const QString target = outside.filePath(QStringLiteral("victim"));
        if (c.at == At::File) {
            ASSERT_TRUE(board.writeFile(file, "0\n"));
        }
        if (c.at == At::Link) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("outside\n") == 8);
        }
        if (c.at == At::Link || c.at == At::DanglingLink) {
            ASSERT_TRUE(QFile::link(target, board.path(file)));
        }
        if (c.at == At::Fifo) {
            ASSERT_EQ(mkfifo(QFile::encodeName(board.path(file)).constData(), 0644), 0);
        }

        vnq::test::MessageCapture log;
        vnq::dropPageCache();
        vnq::dropPageCache();

        EXPECT_EQ(runner.commands(), (QStringList{QStringLiteral("sync"), QStringLiteral("sync")}));
        const QStringList refusals = log.matching(QStringLiteral(" not written: "));
        if (!c.reason) {
            EXPECT_EQ(board.readFile(file), QByteArray("3\n"));
            EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(refusals.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(refusals.first().contains(board.path(file) + QStringLiteral(" not written: ") + c.reason))
            << refusals.first().toStdString();
        if (c.at == At::Link) {
            EXPECT_EQ(QFileInfo(target).size(), 8) << "the file outside was written";
        }
        if (c.at == At::DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
        }
    }
}

}  // namespace
