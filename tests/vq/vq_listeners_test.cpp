// A run's servers listen on their sockets themselves: ./vq run waits for each program's own
// listener, never for a socket file, which another server's file passes.
#include "runningboard.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "vnq_socketfile.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace vnq::test {
namespace vq_listeners_test {

// The inode of the file at path, itself (0 when there is none).
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A server that is none of the run's, listening on a socket of the run, is left to listen there:
// the program of the run that cannot listen on it ends the run, which says which program, the
// socket and why, with status 1, instead of waiting without a word for a clock that never comes.
TEST(VqScript, ARunWhoseServerCannotListenEndsSayingWhy)
{
    const struct {
        const char* socket;   // the board path that a server outside the run listens on
        const char* display;  // VNQ_DISPLAY, empty for the display server
        const char* said;     // after "vq run: "; <socket> is the socket's path
    } cases[] = {
        {"/tmp/vistrel.uds", "", "the display server could not start: cannot listen on <socket>: "},
        {"/tmp/vistrel.uds", "stand-in", "the display stand-in could not start: cannot listen on <socket>: "},
        {"/tmp/vistrel-stand-in.ctl", "stand-in", "the display stand-in could not start: cannot listen on <socket>: "},
        {"/tmp/vnq_sim_reader.ctl", "", "the simulated reader could not start: cannot listen on <socket>: "},
        {"/tmp/iccard.uds", "", "the terminal cannot listen on <socket>, where the card service sends the cards: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.socket) + (*c.display ? " with the display stand-in" : ""));
        TempBoardRoot root(QStringLiteral("/tmp/vnq-held-XXXXXX"));
        ASSERT_TRUE(root.isValid() && root.makeDir(QStringLiteral("/tmp")));
        const QString socket = root.path(QLatin1String(c.socket));
        RawSocketServer outside(socket.toLocal8Bit(), false);
        ASSERT_TRUE(outside.isListening());
        const ino_t bound = inodeOf(socket);

        RunningBoard run(root.root(), {}, QLatin1String(c.display));
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(pollUntil([&] { return run.ended(); }, 240000)) << "./vq run did not end";
        const QString printed = run.printed();
        EXPECT_EQ(run.exitStatus(), 1) << printed.toStdString();
        const QString said = QStringLiteral("vq run: ") + QString::fromUtf8(c.said).replace(QStringLiteral("<socket>"), socket)
                           + QStringLiteral("a live server's socket file is in the way; see ");
        EXPECT_TRUE(printed.contains(said)) << printed.toStdString();

        // The outside server's file is the one it bound, and it still listens there.
        EXPECT_EQ(inodeOf(socket), bound);
        EXPECT_EQ(vnq_socket_file_at(QFile::encodeName(socket).constData()), VNQ_SOCKET_FILE_LIVE);
    }
}

}  // namespace vq_listeners_test
}  // namespace vnq::test
