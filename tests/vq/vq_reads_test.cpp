// The files of a board root that the layout (sim/make-board-root.sh) reads: the simulated
// screen's memory and its description, read as the programs read them. A FIFO there held a run
// in the layout for good, without a word.
#include "boardobstacle.h"
#include "liveboard.h"
#include "runningboard.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <string>

namespace vnq::test {
namespace vq_reads_test {

// The layout of the board root again, with the test's build; its status (-1 when it did not end
// in 120 s) and what it said.
struct Layout {
    int status;
    QString said;
};

Layout layOutAgain(const QString& root)
{
    QProcess layout;
    layout.setProcessChannelMode(QProcess::MergedChannels);
    layout.start(sourceTree() + QStringLiteral("/sim/make-board-root.sh"), {root, qEnvironmentVariable("VNQ_BUILD_DIR")});
    const bool ended = layout.waitForFinished(120000) && layout.exitStatus() == QProcess::NormalExit;
    return {ended ? layout.exitCode() : -1, QString::fromUtf8(layout.readAll())};
}

class ScreenFiles : public ::testing::TestWithParam<Obstacle> {};

// On a root laid out before, a FIFO or a folder in the place of the screen's memory or its
// description stops the layout before it writes anything, naming it, and so ./vq run ends in time
// with that line; a link there is no file of the root's own and is replaced, the file it leads to
// left as it was. Nothing waits on a FIFO there.
TEST_P(ScreenFiles, WhatIsNoFileOfTheRootStopsTheLayoutNamingIt)
{
    TempBoardRoot root(QStringLiteral("/tmp/vnq-screen-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(layOutBoardRoot(root.root()));
    const QByteArray outside = "xres 480\nyres 272\n";
    for (const char* file : {"/dev/fb0.info", "/dev/fb0"}) {
        SCOPED_TRACE(file);
        const QString path = root.path(QLatin1String(file));
        ASSERT_TRUE(QFile::remove(path));
        const QString treeBefore = treeOf(root.path(QStringLiteral("/var")));
        {
            const PlacedObstacle obstacle(GetParam(), path, outside);
            ASSERT_TRUE(obstacle.placed());
            const QString target = QFileInfo(path).symLinkTarget();
            const Layout layout = layOutAgain(root.root());
            if (GetParam() == Obstacle::Link) {
                EXPECT_EQ(layout.status, 0) << layout.said.toStdString();
                EXPECT_FALSE(QFileInfo(path).isSymLink());
                EXPECT_TRUE(QFileInfo(path).isFile());
                EXPECT_EQ(fileText(target).toUtf8(), outside) << "written through the link";
            } else {
                EXPECT_EQ(layout.status, 1) << layout.said.toStdString();
                EXPECT_EQ(layout.said.toStdString(),
                          "make-board-root: " + path.toStdString() + " is a " + (GetParam() == Obstacle::Fifo ? "FIFO" : "folder")
                              + " where the run puts its " + QFileInfo(path).fileName().toStdString()
                              + "; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)\n");
                EXPECT_EQ(treeOf(root.path(QStringLiteral("/var"))), treeBefore) << "the layout wrote before it refused";
            }
            EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
        }
        if (GetParam() != Obstacle::Link) {
            QFile::remove(path);
            QDir(path).removeRecursively();
            ASSERT_EQ(layOutAgain(root.root()).status, 0);
        }
        EXPECT_TRUE(fileText(root.path(QStringLiteral("/dev/fb0.info"))).contains(QStringLiteral("\nvsync_hz 60\n")));
    }
    if (GetParam() == Obstacle::Link)
        return;

    // ./vq run on that root ends with the layout's line.
    const QString sidecar = root.path(QStringLiteral("/dev/fb0.info"));
    ASSERT_TRUE(QFile::remove(sidecar));
    const PlacedObstacle obstacle(GetParam(), sidecar);
    ASSERT_TRUE(obstacle.placed());
    RunningBoard run(root.root());
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(pollUntil([&] { return run.ended(); }, 180000)) << run.output();
    EXPECT_EQ(run.exitStatus(), 1) << run.output();
    const QString said = QStringLiteral("make-board-root: ") + sidecar + QStringLiteral(" is a ");
    EXPECT_TRUE(run.printed().contains(said)) << run.output();
    EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
    EXPECT_TRUE(rootIsFree(root.root()));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ScreenFiles, ::testing::Values(Obstacle::Fifo, Obstacle::Link, Obstacle::Folder),
                         [](const ::testing::TestParamInfo<Obstacle>& info) { return std::string(obstacleName(info.param)); });

}  // namespace vq_reads_test
}  // namespace vnq::test
