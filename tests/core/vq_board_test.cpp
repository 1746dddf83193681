// What ./vq shows of the simulated board: the screen-shot command on a board whose display the
// display stand-in plays.
#include "displaystandin.h"
#include "framebufferroot.h"
#include "presscontrol.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace vq_board_test {

struct VqRun {
    int status;  // -1 when it did not end by itself
    QByteArray out, err;
};

// ./vq of the checkout under test with these arguments on the board root.
VqRun vq(const QString& root, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), root);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(qEnvironmentVariable("VNQ_SOURCE_DIR"));
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq")} + args);
    const bool ended = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

// Under `VNQ_DISPLAY=stand-in ./vq run` no display server draws: ./vq shot says so and where the
// screens are kept as text, and saves no PNG, which would show a black screen.
TEST(VqBoard, ShotUnderTheDisplayStandInSaysNothingDrawsAndSavesNothing)
{
    vnq::test::FramebufferBoardRoot root;
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    vnq::sim::DisplayStandIn display;
    vnq::sim::PressControl control(&display);
    ASSERT_TRUE(control.isListening());

    const QString png = root.path(QStringLiteral("/screen.png"));
    const VqRun shot = vq(root.root(), {QStringLiteral("shot"), png});
    EXPECT_EQ(shot.status, 1);
    EXPECT_EQ(shot.err.toStdString(),
              "vnq_fbshot: no display server draws on this board: the display stand-in runs in its place and writes "
              "each screen as text to "
                  + root.root().toStdString() + "/var/log/screen-protocol.txt; no PNG written\n");
    EXPECT_FALSE(QFile::exists(png));
}

}  // namespace vq_board_test
