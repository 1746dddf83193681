#include "vnq_socketfile.h"

#include "stalesocket.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

enum class Left { Removed, Kept, Absent };

struct SocketFileCase {
    const char* what;
    enum vnq_socket_file found;
    Left file;
};

// What each kind of file at a server's path is taken for, and whether it stays; a live
// server, busy or not, is never seen to be probed. A path relative to the working directory is
// judged as the kernel binds it, from there.
TEST(CSocketFile, OnlyASocketFileNoSocketHoldsIsRemoved)
{
    const SocketFileCase cases[] = {
        {"nothing", VNQ_SOCKET_FILE_NONE, Left::Absent},
        {"stale socket", VNQ_SOCKET_FILE_STALE, Left::Removed},
        {"listening server", VNQ_SOCKET_FILE_LIVE, Left::Kept},
        {"busy server", VNQ_SOCKET_FILE_LIVE, Left::Kept},
        {"regular file", VNQ_SOCKET_FILE_OTHER, Left::Kept},
        {"directory", VNQ_SOCKET_FILE_OTHER, Left::Kept},
        {"link to a stale socket", VNQ_SOCKET_FILE_OTHER, Left::Kept},
    };
    const QString before = QDir::currentPath();
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative to the working directory" : "absolute");
        for (const SocketFileCase& c : cases) {
            SCOPED_TRACE(c.what);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ASSERT_TRUE(QDir::setCurrent(relative ? dir.path() : before));
            const QByteArray path = relative ? QByteArray("s.uds") : QFile::encodeName(dir.filePath(QStringLiteral("s.uds")));
            const QString what = QString::fromLatin1(c.what);
            std::unique_ptr<RawSocketServer> server;
            if (what == QLatin1String("stale socket")) {
                ASSERT_TRUE(makeStaleSocketFile(path));
            } else if (what.endsWith(QLatin1String("server"))) {
                server = std::make_unique<RawSocketServer>(path, what.startsWith(QLatin1String("busy")));
                ASSERT_TRUE(server->isListening());
            } else if (what == QLatin1String("regular file")) {
                ASSERT_TRUE(QFile(QString::fromLocal8Bit(path)).open(QIODevice::WriteOnly));
            } else if (what == QLatin1String("directory")) {
                ASSERT_TRUE(QDir().mkdir(QString::fromLocal8Bit(path)));
            } else if (what.startsWith(QLatin1String("link"))) {
                const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("target.uds")));
                ASSERT_TRUE(makeStaleSocketFile(target));
                ASSERT_EQ(::symlink(target.constData(), path.constData()), 0);
            }

            EXPECT_EQ(vnq_socket_file_at(path.constData()), c.found);
            EXPECT_EQ(vnq_remove_stale_socket_file(path.constData()), c.found);
            struct stat info {};
            EXPECT_EQ(::lstat(path.constData(), &info) == 0, c.file == Left::Kept);
            // A listening server would find a connection the probe made waiting; a busy one's full
            // backlog takes none, and a probe that waited for it would not have returned.
            if (what == QLatin1String("listening server")) {
                EXPECT_FALSE(server->connectionWaiting()) << "the probe left a connection to accept";
            }
            ASSERT_TRUE(QDir::setCurrent(before));
        }
    }
}

}  // namespace
