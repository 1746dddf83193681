#include "vnq_boardfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

enum class Before { Nothing, File, LinkOutside, DanglingLinkOutside, Fifo, FifoRead, Folder };
enum class Write { Replace, Append, InPlace, Existing, OverExisting };

struct BoardFileCase {
    const char* what;
    Before before;
    Write write;
    const char* content;  // what the path holds afterwards, or nullptr when the write is refused
    const char* reason;   // the refusal as a log line gives it
};

int writeAs(Write write, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (write) {
    case Write::Replace:
        return vnq_replace_file(name.constData(), "new", 3);
    case Write::Append:
        return vnq_append_file(name.constData(), "new", 3);
    case Write::InPlace:
        return vnq_write_in_place(name.constData(), "new", 3);
    case Write::Existing: {
        const int fd = vnq_open_existing(name.constData(), O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0)
            return -1;
        const bool done = ::pwrite(fd, "N", 1, 0) == 1;
        ::close(fd);
        return done ? 0 : -1;
    }
    case Write::OverExisting:
        return vnq_write_existing_synced(name.constData(), "new", 3);
    }
    return -1;
}

// Whatever stands at the path, nothing outside the folder is written or made, and no write
// waits: a link is replaced by a new file or refused, never followed; a FIFO (read or not) and a
// folder are refused; only a regular file is written.
TEST(CBoardFile, OnlyARegularFileOfItsOwnIsWritten)
{
    const BoardFileCase cases[] = {
        {"replace: nothing there", Before::Nothing, Write::Replace, "new", nullptr},
        {"replace: a file", Before::File, Write::Replace, "new", nullptr},
        {"replace: a link to a file outside", Before::LinkOutside, Write::Replace, "new", nullptr},
        {"replace: a dangling link outside", Before::DanglingLinkOutside, Write::Replace, "new", nullptr},
        {"replace: a FIFO nobody reads", Before::Fifo, Write::Replace, nullptr, "a FIFO stands there"},
        {"replace: a folder", Before::Folder, Write::Replace, nullptr, "a folder stands there"},
        {"append: nothing there", Before::Nothing, Write::Append, "new", nullptr},
        {"append: a file", Before::File, Write::Append, "oldnew", nullptr},
        {"append: a link to a file outside", Before::LinkOutside, Write::Append, nullptr, "a link stands there"},
        {"append: a dangling link outside", Before::DanglingLinkOutside, Write::Append, nullptr, "a link stands there"},
        {"append: a FIFO nobody reads", Before::Fifo, Write::Append, nullptr, "a FIFO stands there"},
        {"append: a FIFO that is read", Before::FifoRead, Write::Append, nullptr, "a FIFO stands there"},
        {"append: a folder", Before::Folder, Write::Append, nullptr, "a folder stands there"},
        {"in place: nothing there", Before::Nothing, Write::InPlace, "new", nullptr},
        {"in place: a file", Before::File, Write::InPlace, "new", nullptr},
        {"in place: a link to a file outside", Before::LinkOutside, Write::InPlace, nullptr, "a link stands there"},
        {"in place: a dangling link outside", Before::DanglingLinkOutside, Write::InPlace, nullptr,
         "a link stands there"},
        {"in place: a FIFO nobody reads", Before::Fifo, Write::InPlace, nullptr, "a FIFO stands there"},
        {"in place: a FIFO that is read", Before::FifoRead, Write::InPlace, nullptr, "a FIFO stands there"},
        // Opened as it stands: neither made nor emptied (the flags beyond the access mode count
        // for nothing).
        {"existing: nothing there", Before::Nothing, Write::Existing, nullptr, "No such file or directory"},
        {"existing: a file", Before::File, Write::Existing, "Nld", nullptr},
        {"existing: a link to a file outside", Before::LinkOutside, Write::Existing, nullptr, "a link stands there"},
        {"existing: a dangling link outside", Before::DanglingLinkOutside, Write::Existing, nullptr,
         "a link stands there"},
        {"existing: a FIFO nobody reads", Before::Fifo, Write::Existing, nullptr, "a FIFO stands there"},
        {"existing: a folder", Before::Folder, Write::Existing, nullptr, "a folder stands there"},
        {"over existing: nothing there", Before::Nothing, Write::OverExisting, nullptr, "No such file or directory"},
        {"over existing: a file", Before::File, Write::OverExisting, "new", nullptr},
        {"over existing: a link to a file outside", Before::LinkOutside, Write::OverExisting, nullptr, "a link stands there"},
        {"over existing: a FIFO nobody reads", Before::Fifo, Write::OverExisting, nullptr, "a FIFO stands there"},
        {"over existing: a folder", Before::Folder, Write::OverExisting, nullptr, "a folder stands there"},
    };
    for (const BoardFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QTemporaryDir outside;
        ASSERT_TRUE(root.isValid() && outside.isValid());
        const QString path = root.filePath(QStringLiteral("status"));
        const QByteArray name = QFile::encodeName(path);
        const QString target = outside.filePath(QStringLiteral("victim"));
        const bool link = c.before == Before::LinkOutside || c.before == Before::DanglingLinkOutside;
        if (c.before == Before::File || c.before == Before::LinkOutside) {
            QFile f(c.before == Before::File ? path : target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        if (link) {
            ASSERT_TRUE(QFile::link(target, path));
        }
        if (c.before == Before::Fifo || c.before == Before::FifoRead) {
            ASSERT_EQ(mkfifo(name.constData(), 0644), 0);
        }
        if (c.before == Before::Folder) {
            ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("status")));
        }
        const int reader = c.before == Before::FifoRead ? ::open(name.constData(), O_RDONLY | O_NONBLOCK) : -1;

        const int result = writeAs(c.write, path);
        const int error = errno;

        if (c.before == Before::LinkOutside) {
            EXPECT_EQ(contentOf(target), QByteArray("old")) << "the file outside was written";
        }
        if (c.before == Before::DanglingLinkOutside) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
        }
        if (c.content) {
            EXPECT_EQ(result, 0) << std::strerror(error);
            EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
            EXPECT_EQ(contentOf(path), QByteArray(c.content));
        } else {
            EXPECT_EQ(result, -1);
            char reason[128];
            EXPECT_STREQ(vnq_write_failure_reason(name.constData(), error, reason, sizeof reason), c.reason);
            EXPECT_EQ(vnq_refused_link(error) != 0, link);
            if (link) {
                EXPECT_TRUE(QFileInfo(path).isSymLink()) << "a refused link stays as it was";
            }
        }
        if (reader >= 0) {
            char got[8];
            EXPECT_LE(::read(reader, got, sizeof got), 0) << "the FIFO's reader got data";
            ::close(reader);
        }
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
                  c.before == Before::Nothing && !c.content ? 0 : 1)
            << "a new file was left beside the path";
    }
}

TEST(CBoardFile, AReplacedFileIsReadableByAll)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("status")));
    ASSERT_EQ(vnq_replace_file(path.constData(), "x", 1), 0);
    ASSERT_EQ(vnq_replace_file_synced(path.constData(), "yz", 2), 0);
    EXPECT_EQ(contentOf(QString::fromLocal8Bit(path)), QByteArray("yz"));
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(path)).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

TEST(CBoardFile, AFailureIsFirstOncePerFileAndReason)
{
    EXPECT_TRUE(vnq_first_write_failure("/board/a", EROFS));
    EXPECT_FALSE(vnq_first_write_failure("/board/a", EROFS));
    EXPECT_TRUE(vnq_first_write_failure("/board/a", ENOSPC));
    EXPECT_TRUE(vnq_first_write_failure("/board/b", EROFS));
    EXPECT_FALSE(vnq_first_write_failure("/board/b", EROFS));
    char reason[128];
    EXPECT_STREQ(vnq_write_failure_reason("/board/a", EROFS, reason, sizeof reason), std::strerror(EROFS));
}

// A replacement whose process is ended before the rename (here by the file size limit, in the
// middle of its write) leaves its new file; the next start removes it, and only such files.
TEST(CBoardFile, ALeftoverOfAnEndedReplacementIsRemovedAtTheNextStart)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("iccard_start")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit small{4, 4};
        setrlimit(RLIMIT_FSIZE, &small);
        vnq_replace_file(path.constData(), "longer than four bytes", 22);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the replacement was not ended in its write";
    QStringList left = QDir(root.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("iccard_start.vnqtmp.%1.").arg(child))) << left.first().toStdString();

    // Beside it: a file of a process that runs (this one), names that only look alike, and a
    // folder, a link and a FIFO with a leftover's name, which a racer may have put there. The
    // link and the FIFO go too (the link, not the file it leads to); the folder stays.
    const QString dead = QStringLiteral(".vnqtmp.%1.").arg(child);
    const QStringList kept{QStringLiteral("status.vnqtmp.%1.AbC123").arg(getpid()), QStringLiteral("status.vnqtmp.x1.AbC123"),
                           QStringLiteral("status.ixF6ZT"), QStringLiteral("status") + dead + QStringLiteral("AbC12"),
                           QStringLiteral("status") + dead + QStringLiteral("AbC1234")};
    for (const QString& name : kept) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("folder") + dead + QStringLiteral("AbC123")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("status.ixF6ZT")),
                            root.filePath(QStringLiteral("link") + dead + QStringLiteral("AbC123"))));
    ASSERT_EQ(mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo") + dead + QStringLiteral("AbC123"))).constData(),
                     0644),
              0);

    EXPECT_EQ(vnq_remove_leftovers(QFile::encodeName(root.path()).constData()), 3);
    left = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(left.size(), kept.size() + 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("folder") + dead + QStringLiteral("AbC123")));
    for (const QString& name : kept) {
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(vnq_remove_leftovers(QFile::encodeName(root.filePath(QStringLiteral("none"))).constData()), -1);
}

}  // namespace
