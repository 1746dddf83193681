#include "boardobstacle.h"
#include "packagedfont.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "vistrelprocess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

using vnq::test::TempBoardRoot;

namespace {

// The program in a board root without a framebuffer, killed when the test ends.
class VistrelProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp"))); }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start()
    {
        // No pixels are looked at here: the recording port.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VNQ_VISTREL_DRAW"), QStringLiteral("record"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(root.root());
        program.start(vnq::test::builtFile(VISTREL_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // Whether the program answers on its socket within a few seconds.
    bool answers()
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QLocalSocket client;
            client.connectToServer(root.path(QStringLiteral("/tmp/vistrel.uds")));
            if (client.waitForConnected(200))
                return true;
            program.waitForReadyRead(50);
        }
        return false;
    }

    TempBoardRoot root;
    QProcess program;
};

TEST_F(VistrelProgram, ListensOverAStaleSocketFileAndKeepsRunningWithoutAFramebuffer)
{
    ASSERT_TRUE(makeStaleSocketFile(root.path(QStringLiteral("/tmp/vistrel.uds")).toUtf8()));

    start();
    ASSERT_TRUE(answers());
    EXPECT_EQ(program.state(), QProcess::Running);
    // Its start-up lines, however long the program takes to write them.
    QString output;
    const auto started = [&] {
        return output.contains("init_ovg: ") && output.contains("drawing: recording only, no pixels\n");
    };
    for (QDeadlineTimer deadline(10000); !started() && !deadline.hasExpired();) {
        program.waitForReadyRead(50);
        output += QString::fromUtf8(program.readAll());
    }
    EXPECT_TRUE(output.startsWith("FontPath: ./Font/ipag.ttf, FontSpace: 0, FontStroke:1.000000\n\n")) << qPrintable(output);
    EXPECT_TRUE(output.contains("init_ovg: No such file or directory\n")) << qPrintable(output);
    EXPECT_EQ(output.count("drawing: recording only, no pixels\n"), 1) << qPrintable(output);
    EXPECT_FALSE(output.contains("jobs_noop_prolog()")) << qPrintable(output);
}

// Where another server listens on its socket, the program leaves that server be and ends with
// status 1, saying why: no terminal could reach it.
TEST_F(VistrelProgram, EndsSayingWhyWhereAnotherServerListensOnItsSocket)
{
    const QString socket = root.path(QStringLiteral("/tmp/vistrel.uds"));
    RawSocketServer other(socket.toLocal8Bit(), false);
    ASSERT_TRUE(other.isListening());

    start();
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString output = QString::fromUtf8(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(program.exitCode(), 1) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("the display server ends (status 1): cannot listen on ") + socket
                                + QStringLiteral(": a live server's socket file is in the way\n")))
        << qPrintable(output);
    EXPECT_FALSE(other.connectionWaiting());
    EXPECT_TRUE(root.exists(QStringLiteral("/tmp/vistrel.uds")));
}

// A FIFO, a link or a folder at ./start.xml and at the font: the program comes up without its
// first screen and its font, never waiting on the FIFO nor reading what a link leads to (a
// first screen, the font), and says why once each.
class VistrelProgramReads : public VistrelProgram, public ::testing::WithParamInterface<vnq::test::Obstacle> {};

TEST_P(VistrelProgramReads, AStartScreenOrFontThatIsNoRegularFileIsRefused)
{
    QFile packaged(QString::fromStdString(packagedFont()));
    ASSERT_TRUE(packaged.open(QIODevice::ReadOnly)) << VNQ_NO_FONT_MESSAGE;
    const char* reason = vnq::test::obstacleReason(GetParam());
    vnq::test::PlacedObstacle startXml(GetParam(), root.path(QStringLiteral("/start.xml")),
                                       "<items><action>Clear</action></items>\n");
    vnq::test::PlacedObstacle font(GetParam(), root.path(QStringLiteral("/Font/ipag.ttf")), packaged.readAll());
    ASSERT_TRUE(startXml.placed() && font.placed());

    start();
    ASSERT_TRUE(answers());
    QString output;
    const auto said = [&] { return output.contains(QLatin1String("XML open failed")); };
    for (QDeadlineTimer deadline(10000); !said() && !deadline.hasExpired();) {
        program.waitForReadyRead(50);
        output += QString::fromUtf8(program.readAll());
    }
    EXPECT_TRUE(said()) << qPrintable(output);
    EXPECT_EQ(output.count(QStringLiteral("./start.xml not read: ") + reason), 1) << qPrintable(output);
    EXPECT_EQ(output.count(QStringLiteral("./Font/ipag.ttf not read: ") + reason), 1) << qPrintable(output);
    EXPECT_TRUE(output.contains(QLatin1String("failed to load"))) << qPrintable(output);
    EXPECT_FALSE(startXml.readerCame() || font.readerCame()) << "a FIFO was opened: the start waited on it";
    EXPECT_EQ(program.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, VistrelProgramReads,
                         ::testing::Values(vnq::test::Obstacle::Fifo, vnq::test::Obstacle::Link,
                                           vnq::test::Obstacle::Folder),
                         [](const ::testing::TestParamInfo<vnq::test::Obstacle>& info) {
                             return std::string(vnq::test::obstacleName(info.param));
                         });

// A huge file (8 GiB of NUL bytes, sparse) at the framebuffer's description or at ./start.xml,
// each a file of a few lines: the program reads neither, says so at once in a line that names
// it, and comes up as without a framebuffer or a first screen.
TEST(VistrelProgramHugeFiles, AreRefusedAtOnceNamingThem)
{
    const struct {
        const char* file;
        const char* named;  // as the line names it; nullptr: its path under the root
        const char* then;   // what the program says once it went on without it
    } cases[] = {
        {"/dev/fb0.info", nullptr, "init_ovg: No such file or directory\n"},
        {"/VnQo/app/App/start.xml", "./start.xml", "XML open failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempBoardRoot root;
        vnq::test::VistrelProcess display(root, "<items><action>Clear</action></items>\n");
        const QString path = root.path(QLatin1String(c.file));
        ASSERT_TRUE(QFile::remove(path));
        const vnq::test::PlacedObstacle huge(vnq::test::Obstacle::Huge, path);
        ASSERT_TRUE(huge.placed());

        ASSERT_TRUE(display.start()) << qPrintable(display.output());
        EXPECT_TRUE(display.hasSaid(QLatin1String(c.then), 10000)) << qPrintable(display.output());
        const QString output = display.output();
        const QString line = (c.named ? QLatin1String(c.named) : path) + QStringLiteral(" not read: ")
                           + QLatin1String(vnq::test::obstacleReason(vnq::test::Obstacle::Huge));
        EXPECT_EQ(output.count(line), 1) << qPrintable(output);
        EXPECT_TRUE(display.isRunning());
    }
}

// A framebuffer file cut short (a copy cut off): the program says so once, naming it, before it
// maps a byte of it, and comes up as without a framebuffer; its first draw does not end it.
TEST(VistrelProgramShortFramebuffer, SaysSoOnceAndRunsWithoutIt)
{
    TempBoardRoot root;
    vnq::test::VistrelProcess display(root, "<items><action>Clear</action><action>Flash</action></items>\n");
    display.setDrawPort(QStringLiteral("ovg"));
    const QString device = root.path(QStringLiteral("/dev/fb0"));
    ASSERT_TRUE(QFile::resize(device, 4096));

    ASSERT_TRUE(display.start()) << qPrintable(display.output());
    EXPECT_TRUE(display.hasSaid(QStringLiteral("init_ovg: No such device or address\n"), 10000)) << qPrintable(display.output());
    // Its first draw has gone to no screen.
    EXPECT_TRUE(display.hasSaid(QStringLiteral("ovg_swap_buffer()"), 10000)) << qPrintable(display.output());
    const QString output = display.output();
    EXPECT_EQ(output.count(QStringLiteral("framebuffer file shorter than its description: ") + device + '\n'), 1)
        << qPrintable(output);
    EXPECT_TRUE(display.isRunning()) << qPrintable(output);
}

}  // namespace
