#include "vnq_boardfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The start of this boot's kernel boot id, as the rule puts it in a name: "<boot>" of
// "<file>.vnqtmp.<boot>.<pid>.XXXXXX".
QString thisBoot()
{
    char name[PATH_MAX];
    if (vnq_replacement_name("/f", name, sizeof name) != 0)
        return QString();
    return QString::fromLatin1(name).section(QLatin1Char('.'), 2, 2);
}

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

enum class Before { Nothing, File, LinkOutside, DanglingLinkOutside, Fifo, FifoRead, Folder };
enum class Write { Replace, Append, InPlace, Existing };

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

// A read takes no more than its bound: a file whose size says more is refused at once, before a
// byte of it is read (its descriptor's offset stays where it was), however huge; a file whose
// size says nothing (the kernel's) is refused once it has given more; from an offset, the bound
// is that of the part past it. A read refused leaves no content.
TEST(CBoardFile, AReadTakesNoMoreThanItsBound)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto made = [&](const char* name, const QByteArray& content, qint64 size = -1) {
        QFile file(root.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        if (size >= 0) {
            EXPECT_TRUE(file.resize(size));
        }
        return QFile::encodeName(file.fileName());
    };
    const QByteArray full(int(VNQ_SMALL_FILE_BOUND), 'x');
    const struct {
        const char* what;
        QByteArray path;
        off_t from;
        size_t bound;
        int error;
        QByteArray content;
    } cases[] = {
        {"a few lines", made("value", "1\n"), 0, VNQ_SMALL_FILE_BOUND, 0, "1\n"},
        {"as large as the bound", made("full", full), 0, VNQ_SMALL_FILE_BOUND, 0, full},
        {"a byte past the bound", made("past", full + 'x'), 0, VNQ_SMALL_FILE_BOUND, EFBIG, {}},
        {"8 GiB, sparse", made("huge", "1\n", qint64(8) << 30), 0, VNQ_SMALL_FILE_BOUND, EFBIG, {}},
        {"past the largest bound", made("huge2", "", qint64(VNQ_LARGE_FILE_BOUND) + 1), 0, VNQ_LARGE_FILE_BOUND, EFBIG, {}},
        {"the part past an offset within the bound", made("log", "0123456789tail"), 10, 4, 0, "tail"},
        {"the part past an offset past the bound", made("log2", "0123456789tail"), 10, 3, EFBIG, {}},
        {"an offset past the end", made("short", "ab"), 10, 1, 0, {}},
        {"a kernel's file within the bound", "/proc/self/stat", 0, VNQ_SMALL_FILE_BOUND, 0, "*"},
        {"a kernel's file past the bound", "/proc/self/stat", 0, 8, EFBIG, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = vnq_open_existing(c.path.constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, c.from, SEEK_SET), c.from);
        char* content = reinterpret_cast<char*>(&root);
        size_t size = 1;
        errno = 0;
        const int result = vnq_read_to_end(fd, c.bound, &content, &size);
        const int error = errno;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        ::close(fd);
        if (c.error != 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(content, nullptr);
            EXPECT_EQ(size, 0u);
            if (!c.path.startsWith("/proc/")) {
                EXPECT_EQ(at, c.from) << "read before it was refused";
            }
            continue;
        }
        ASSERT_EQ(result, 0) << std::strerror(error);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content[size], '\0');
        if (c.content == "*") {
            EXPECT_GT(size, 8u);
        } else {
            EXPECT_EQ(QByteArray(content, int(size)), c.content);
        }
        std::free(content);
    }

    // By path, as the rule opens a file: the same bound, and a FIFO is refused without a wait.
    char* content = nullptr;
    size_t size = 0;
    EXPECT_EQ(vnq_read_file(made("huge3", "", qint64(8) << 30).constData(), VNQ_SMALL_FILE_BOUND, &content, &size), -1);
    EXPECT_EQ(errno, EFBIG);
    const QByteArray fifo = QFile::encodeName(root.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0644), 0);
    EXPECT_EQ(vnq_read_file(fifo.constData(), VNQ_SMALL_FILE_BOUND, &content, &size), -1);
    EXPECT_EQ(errno, VNQ_ENOTREGULAR);
    ASSERT_EQ(vnq_read_file(made("value2", "0\n").constData(), VNQ_SMALL_FILE_BOUND, &content, &size), 0);
    EXPECT_EQ(QByteArray(content, int(size)), QByteArray("0\n"));
    std::free(content);

    // A file whose size is known is read into its container's room as first asked for: the
    // container is never grown, so nothing is copied.
    struct Counted {
        QByteArray bytes;
        int asked = 0;
    } counted;
    const vnq_read_room room = [](void* container, size_t bytes) {
        Counted& c = *static_cast<Counted*>(container);
        ++c.asked;
        c.bytes.resize(int(bytes));
        return c.bytes.data();
    };
    const int fd = vnq_open_existing(made("counted", full).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(vnq_read_into(fd, VNQ_LARGE_FILE_BOUND, VNQ_REFUSE_PAST_BOUND, room, &counted, &size), 0);
    ::close(fd);
    EXPECT_EQ(size, size_t(full.size()));
    EXPECT_EQ(counted.asked, 1);
    EXPECT_EQ(counted.bytes.left(int(size)), full);

    // Read as text, a NUL byte in it is refused; read as bytes, it is kept.
    const QByteArray nul = made("nul", QByteArray("0\0\n", 3));
    EXPECT_EQ(vnq_read_text_file(nul.constData(), VNQ_SMALL_FILE_BOUND, &content, &size), -1);
    EXPECT_EQ(errno, VNQ_ENOTTEXT);
    EXPECT_EQ(content, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(vnq_read_file(nul.constData(), VNQ_SMALL_FILE_BOUND, &content, &size), 0);
    EXPECT_EQ(QByteArray(content, int(size)), QByteArray("0\0\n", 3));
    std::free(content);
}

// What a read refused says: the bound it is past, a NUL byte in text, or what stands there.
TEST(CBoardFile, AReadRefusedSaysWhy)
{
    char reason[128];
    EXPECT_STREQ(vnq_read_failure_reason("/board/a", EFBIG, VNQ_SMALL_FILE_BOUND, reason, sizeof reason),
                 "it is larger than 65536 bytes");
    EXPECT_STREQ(vnq_read_failure_reason("/board/a", VNQ_ENOTTEXT, VNQ_SMALL_FILE_BOUND, reason, sizeof reason),
                 "it holds a NUL byte");
    EXPECT_STREQ(vnq_read_failure_reason("/board/a", ELOOP, VNQ_SMALL_FILE_BOUND, reason, sizeof reason),
                 "a link stands there");
    char line[64];
    EXPECT_STREQ(vnq_read_failure_line("/board/a", EFBIG, VNQ_SMALL_FILE_BOUND, line, sizeof line),
                 "/board/a not read: it is larger than 65536 bytes");
    EXPECT_STREQ(vnq_read_failure_line("/board/a", VNQ_ENOTTEXT, VNQ_SMALL_FILE_BOUND, line, 12), "/board/a no");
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
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("iccard_start.vnqtmp.%1.%2.").arg(thisBoot()).arg(child)))
        << left.first().toStdString();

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


// A name for a file written whole before it takes a file's place is a replacement's: random in
// its last part, so that two differ, and a leftover once its process ended, which the next start
// removes. A buffer too small for it is refused, not filled with part of one.
TEST(CBoardFile, AReplacementNameIsNewEachTimeAndALeftoverOnceItsProcessEnded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("dakoku.db")));
    char first[PATH_MAX];
    char second[PATH_MAX];
    ASSERT_EQ(vnq_replacement_name(path.constData(), first, sizeof first), 0);
    ASSERT_EQ(vnq_replacement_name(path.constData(), second, sizeof second), 0);
    const QRegularExpression named(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QString::fromLocal8Bit(path))
        + QStringLiteral("\\.vnqtmp\\.[0-9a-f]{8}\\.%1\\.[A-Za-z0-9]{6}").arg(getpid())));
    EXPECT_TRUE(named.match(QString::fromLocal8Bit(first)).hasMatch()) << first;
    EXPECT_TRUE(named.match(QString::fromLocal8Bit(second)).hasMatch()) << second;
    EXPECT_STRNE(first, second);
    char small[8];
    EXPECT_EQ(vnq_replacement_name(path.constData(), small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char name[PATH_MAX];
        const int fd = vnq_replacement_name(path.constData(), name, sizeof name) == 0
                           ? ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
                           : -1;
        _exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child made no file at the name";
    ASSERT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(vnq_remove_leftovers(QFile::encodeName(root.path()).constData()), 1);
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// A leftover is told by its process and its boot: one of an earlier boot goes whatever process
// runs now under its pid, as after a reboot, which hands pids out again. One of this boot goes
// once no process of its pid runs; a name without a boot, of the form before it was named, by
// its pid alone. An old file a replacement kept goes where its own file stands, and stays where
// nothing does: it is the one to put back, and named so.
TEST(CBoardFile, ALeftoverOfAnEarlierBootIsRemovedWhateverRunsUnderItsPid)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString boot = thisBoot();
    ASSERT_EQ(boot.size(), 8);
    QString earlier = boot;
    earlier[0] = boot.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const QString runs = QString::number(getpid());
    const QString gone = QString::number(child);
    const struct {
        QString name;
        bool own;      // a file stands at the name of the file it was made for
        bool removed;
        bool toPutBack;  // as vnq_kept_leftover() finds it
    } cases[] = {
        {QStringLiteral("a.vnqtmp.%1.%2.AbC123").arg(earlier, runs), false, true, false},
        {QStringLiteral("b.vnqtmp.%1.1.AbC123").arg(earlier), true, true, false},
        {QStringLiteral("c.vnqtmp.%1.%2.AbC123").arg(boot, runs), false, false, false},
        {QStringLiteral("d.vnqtmp.%1.%2.AbC123").arg(boot, gone), false, true, false},
        {QStringLiteral("e.vnqtmp.%1.AbC123").arg(runs), false, false, false},
        {QStringLiteral("f.vnqtmp.%1.AbC123").arg(gone), false, true, false},
        {QStringLiteral("dakoku.db.vnqkept.%1.%2.AbC123").arg(earlier, runs), true, true, true},
        {QStringLiteral("master.db.vnqkept.%1.%2.AbC123").arg(earlier, runs), false, false, true},
        {QStringLiteral("setting.db.vnqkept.%1.%2.AbC123").arg(boot, gone), false, false, true},
        {QStringLiteral("g.db.vnqkept.%1.%2.AbC123").arg(boot, runs), true, false, false},
        {QStringLiteral("h.db.vnqkept.%1.AbC123").arg(gone), true, false, false},
    };
    for (const auto& c : cases) {
        QFile made(root.filePath(c.name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << c.name.toStdString();
        QFile own(root.filePath(c.name.section(QStringLiteral(".vnq"), 0, 0)));
        ASSERT_TRUE(!c.own || own.open(QIODevice::WriteOnly));
    }
    vnq_remove_leftovers(QFile::encodeName(root.path()).constData());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(!QFileInfo::exists(root.filePath(c.name)), c.removed);
        size_t stem = 0;
        EXPECT_EQ(vnq_kept_leftover(QFile::encodeName(c.name).constData(), &stem), c.toPutBack ? 1 : 0);
        if (c.toPutBack) {
            EXPECT_EQ(c.name.left(int(stem)), c.name.section(QStringLiteral(".vnq"), 0, 0));
        }
    }
}

}  // namespace
