#include "vnq_boardfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

enum class Before { Nothing, File, LinkOutside, DanglingLinkOutside };

struct BoardFileCase {
    const char* what;
    Before before;
    bool append;
    bool written;          // the call succeeds and the path holds its own file afterwards
    const char* content;   // what the path holds afterwards (when written)
};

// Whatever stands at the path, nothing outside the folder is written or made: a link is replaced
// by a new file or refused, never followed.
TEST(CBoardFile, NoWriteFollowsALink)
{
    const BoardFileCase cases[] = {
        {"replace: nothing there", Before::Nothing, false, true, "new"},
        {"replace: a file", Before::File, false, true, "new"},
        {"replace: a link to a file outside", Before::LinkOutside, false, true, "new"},
        {"replace: a dangling link outside", Before::DanglingLinkOutside, false, true, "new"},
        {"append: nothing there", Before::Nothing, true, true, "new"},
        {"append: a file", Before::File, true, true, "oldnew"},
        {"append: a link to a file outside", Before::LinkOutside, true, false, ""},
        {"append: a dangling link outside", Before::DanglingLinkOutside, true, false, ""},
    };
    for (const BoardFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QTemporaryDir outside;
        ASSERT_TRUE(root.isValid() && outside.isValid());
        const QString path = root.filePath(QStringLiteral("status"));
        const QString target = outside.filePath(QStringLiteral("victim"));
        if (c.before == Before::File || c.before == Before::LinkOutside) {
            QFile f(c.before == Before::File ? path : target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        if (c.before == Before::LinkOutside || c.before == Before::DanglingLinkOutside) {
            ASSERT_TRUE(QFile::link(target, path));
        }

        const int result = c.append ? vnq_append_file(QFile::encodeName(path).constData(), "new", 3)
                                    : vnq_replace_file(QFile::encodeName(path).constData(), "new", 3);
        const int error = errno;

        if (c.before == Before::LinkOutside) {
            EXPECT_EQ(contentOf(target), QByteArray("old")) << "the file outside was written";
        }
        if (c.before == Before::DanglingLinkOutside) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
        }
        if (c.written) {
            EXPECT_EQ(result, 0) << std::strerror(error);
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_EQ(contentOf(path), QByteArray(c.content));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(vnq_refused_link(error)) << std::strerror(error);
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << "a refused link stays as it was";
        }
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1)
            << "a new file was left beside the path";
    }
}

TEST(CBoardFile, AReplacedFileIsReadableByAll)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("status")));
    ASSERT_EQ(vnq_replace_file(path.constData(), "x", 1), 0);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(path)).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

TEST(CBoardFile, AFailedReplaceLeavesThePathAsItWas)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder at the path cannot be renamed over: the call fails and leaves no part behind.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("status")));
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("status")));
    EXPECT_EQ(vnq_replace_file(path.constData(), "x", 1), -1);
    EXPECT_TRUE(QFileInfo(QString::fromLocal8Bit(path)).isDir());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

}  // namespace
