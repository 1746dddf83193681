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
#include <QTemporaryDir>

#include <memory>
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

// A run that the layout refuses leaves its root as it was: on a root laid out before, which holds
// no mark, with the files an earlier run left (the card service's start gate), a FIFO at the
// screen's description or a link at a folder the layout writes in ends ./vq run with status 1 and
// the layout's line, and the root holds what it held: no mark written, nothing cleared, no record.
TEST(VqScript, ARunTheLayoutRefusesLeavesItsRootAsItWas)
{
    const struct {
        const char* at;
        Obstacle obstacle;
        const char* said;  // after the path
    } cases[] = {
        {"/dev/fb0.info", Obstacle::Fifo, " is a FIFO where the run puts its fb0.info"},
        {"/VnQo/app/Sound", Obstacle::Link, " is a link where the run puts its own VnQo/app/Sound folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        TempBoardRoot root(QStringLiteral("/tmp/vnq-refused-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(layOutBoardRoot(root.root()));
        ASSERT_TRUE(QFile::remove(root.path(QStringLiteral("/.vnq-board-root"))));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/var/log/iccard_start"), ""));
        const QString at = root.path(QLatin1String(c.at));
        QTemporaryDir away;
        std::unique_ptr<PlacedObstacle> fifo;
        if (c.obstacle == Obstacle::Link) {
            ASSERT_TRUE(QDir().rename(at, away.filePath(QStringLiteral("Sound"))));
            ASSERT_TRUE(QFile::link(away.filePath(QStringLiteral("Sound")), at));
        } else {
            ASSERT_TRUE(QFile::remove(at));
            fifo = std::make_unique<PlacedObstacle>(Obstacle::Fifo, at);
            ASSERT_TRUE(fifo->placed());
        }
        const QString before = treeOf(root.root());
        const QString awayBefore = treeOf(away.path());

        RunningBoard run(root.root());
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(pollUntil([&] { return run.ended(); }, 180000)) << run.output();
        EXPECT_EQ(run.exitStatus(), 1) << run.output();
        EXPECT_TRUE(run.printed().contains(QStringLiteral("make-board-root: ") + at + QLatin1String(c.said))) << run.output();
        EXPECT_EQ(treeOf(root.root()).toStdString(), before.toStdString()) << "the refused run changed its root";
        EXPECT_EQ(treeOf(away.path()).toStdString(), awayBefore.toStdString());
        EXPECT_TRUE(rootIsFree(root.root()));
        EXPECT_FALSE(fifo && fifo->readerCame()) << "the FIFO was opened";
    }
}

}  // namespace vq_reads_test
}  // namespace vnq::test
