// vnq_fbshot turns the simulated framebuffer into a PNG: known pixels at 16 and 32 bits per
// pixel come back exactly, --osd reads the OSD plane, and missing files end with status 1, as
// does a board whose screen the display stand-in keeps as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>

#include <array>
#include <cstdint>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "boardobstacle.h"
#include "boardroottool.h"
#include "displaystandin.h"
#include "framebufferroot.h"
#include "presscontrol.h"
#include "stalesocket.h"
#include "treepaths.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

struct ToolRun {
    int status;
    QByteArray out, err;
};

ToolRun fbshot(const QStringList& args)
{
    QProcess p;
    p.start(vnq::test::builtFile(VNQ_FBSHOT), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The board stub /VnQo/bin/vnq_screenshot <seconds>, as the terminal runs it, with the tool and
// the board root tool, through which it makes its folder, installed where make-board-root.sh
// puts them.
ToolRun screenshotStub(const vnq::test::TempBoardRoot& root, const QString& seconds)
{
    if (!root.exists("/sim/tools/vnq_fbshot")) {
        root.makeDir("/sim/tools");
        QFile::copy(vnq::test::builtFile(VNQ_FBSHOT), root.path("/sim/tools/vnq_fbshot"));
    }
    EXPECT_TRUE(vnq::test::installBoardRootTool(root));
    QProcess p;
    p.start(qEnvironmentVariable("VNQ_SOURCE_DIR") + "/sim/board/VnQo/bin/vnq_screenshot", {seconds});
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class Screenshot : public ::testing::Test {
protected:
    // Writes one pixel value (little-endian) into the framebuffer file.
    static void poke(vnq::test::FramebufferBoardRoot& root, uint32_t plane, uint32_t x, uint32_t y, uint32_t value)
    {
        QByteArray file = root.readFile("/dev/fb0");
        const simfb::FbInfo& info = root.info();
        uint32_t bytes = info.bitsPerPixel / 8;
        std::memcpy(file.data() + plane + y * info.lineLength + x * bytes, &value, bytes);
        root.writeFile("/dev/fb0", file);
    }

    // The pixel of the PNG at (x, y).
    static Rgb pixel(const QString& png, int x, int y, int* width = nullptr, int* height = nullptr)
    {
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(png.toLocal8Bit().constData(), &w, &h, &channels, 3);
        EXPECT_NE(data, nullptr) << png.toStdString();
        if (!data)
            return {};
        EXPECT_EQ(channels, 3);
        if (width)
            *width = w;
        if (height)
            *height = h;
        Rgb out{data[(y * w + x) * 3], data[(y * w + x) * 3 + 1], data[(y * w + x) * 3 + 2]};
        stbi_image_free(data);
        return out;
    }
};

TEST_F(Screenshot, KnownPixelsComeBackExactly)
{
    struct Case {
        uint32_t bpp;
        uint32_t value;
        Rgb rgb;
    } const cases[] = {
        {16, 0xF800, {255, 0, 0}},     {16, 0x07E0, {0, 255, 0}},   {16, 0x001F, {0, 0, 255}},
        {16, 0x8410, {132, 130, 132}}, {16, 0x0821, {8, 4, 8}},     {32, 0xFF123456, {0x12, 0x34, 0x56}},
        {32, 0x00FFFFFF, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp 0x" << std::hex << c.value);
        vnq::test::FramebufferBoardRoot root(32, 8, c.bpp);
        poke(root, 0, 5, 3, c.value);
        const QString png = root.path("/shot.png");
        ToolRun run = fbshot({png});
        ASSERT_EQ(run.status, 0) << run.err.constData();
        EXPECT_EQ(run.out, "vnq_fbshot: wrote " + png.toLocal8Bit() + " (32x8)\n");
        int w = 0, h = 0;
        EXPECT_EQ(pixel(png, 5, 3, &w, &h), c.rgb);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(pixel(png, 4, 3), (Rgb{0, 0, 0}));
    }
}

TEST_F(Screenshot, OsdOptionReadsTheOsdPlane)
{
    vnq::test::FramebufferBoardRoot root(16, 4, 16);
    poke(root, root.info().osdOffset, 1, 2, 0xF800);
    poke(root, 0, 1, 2, 0x001F);
    const QString png = root.path("/osd.png");
    ASSERT_EQ(fbshot({"--osd", png}).status, 0);
    EXPECT_EQ(pixel(png, 1, 2), (Rgb{255, 0, 0}));
    ASSERT_EQ(fbshot({png}).status, 0);
    EXPECT_EQ(pixel(png, 1, 2), (Rgb{0, 0, 255}));
}

// The PNG is what a person sees: while the backlight (GPIO line 0, as the board's backlight
// script leaves it) is off, the screen is dark whatever the frame holds; lit, or on a root
// without the line, the frame.
TEST_F(Screenshot, ADarkBacklightGivesADarkScreen)
{
    struct Case {
        const char* backlight;  // the line's value file, nullptr: no line
        bool osd;
        Rgb rgb;
        const char* note;
    } const cases[] = {
        {"0\n", false, {0, 0, 0}, ", backlight off: dark"},
        {"0\n", true, {0, 0, 0}, ", OSD plane, backlight off: dark"},
        {"1\n", false, {255, 0, 0}, ""},
        {nullptr, false, {255, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.backlight ? c.backlight : "no line") << (c.osd ? " OSD" : ""));
        vnq::test::FramebufferBoardRoot root(32, 8, 16);
        poke(root, 0, 5, 3, 0xF800);
        poke(root, root.info().osdOffset, 5, 3, 0xF800);
        if (c.backlight) {
            ASSERT_TRUE(root.writeFile("/sys/class/gpio/gpio0/value", c.backlight));
        }
        const QString png = root.path("/shot.png");
        const QStringList args = c.osd ? QStringList{"--osd", png} : QStringList{png};
        ToolRun run = fbshot(args);
        ASSERT_EQ(run.status, 0) << run.err.constData();
        EXPECT_EQ(run.out.toStdString(), ("vnq_fbshot: wrote " + png.toLocal8Bit() + " (32x8" + c.note + ")\n").toStdString());
        int w = 0, h = 0;
        EXPECT_EQ(pixel(png, 5, 3, &w, &h), c.rgb);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 8);
    }
}

// The board stub /VnQo/bin/vnq_screenshot <seconds> logs its call and saves the screen as
// /var/tmp/screenshot-<seconds>.png with the tool installed under the root's sim/tools; a
// time that is not plain digits names no file.
TEST_F(Screenshot, BoardStubSavesTheScreenUnderVarTmp)
{
    vnq::test::FramebufferBoardRoot root(16, 4, 16);
    ASSERT_TRUE(root.makeDir("/var/log"));
    ASSERT_TRUE(root.makeDir("/sim/tools"));
    ASSERT_TRUE(QFile::copy(vnq::test::builtFile(VNQ_FBSHOT), root.path("/sim/tools/vnq_fbshot")));
    ASSERT_TRUE(vnq::test::installBoardRootTool(root));
    poke(root, 0, 3, 1, 0xF800);
    const QString stub = qEnvironmentVariable("VNQ_SOURCE_DIR") + "/sim/board/VnQo/bin/vnq_screenshot";
    const auto runStub = [&](const QString& seconds) {
        QProcess p;
        p.start(stub, {seconds});
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    ASSERT_EQ(runStub("1700000000"), 0);
    const QString png = root.path("/var/tmp/screenshot-1700000000.png");
    EXPECT_EQ(pixel(png, 3, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(png, 0, 0), (Rgb{0, 0, 0}));

    for (const char* refused : {"", "12a", "../../x", "-1"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(runStub(refused), 1);
    }
    EXPECT_EQ(QDir(root.path("/var/tmp")).entryList(QDir::Files), QStringList{"screenshot-1700000000.png"});
    EXPECT_EQ(root.readFile("/var/log/sim-commands.log"),
              "/VnQo/bin/vnq_screenshot 1700000000\n/VnQo/bin/vnq_screenshot \n/VnQo/bin/vnq_screenshot 12a\n"
              "/VnQo/bin/vnq_screenshot ../../x\n/VnQo/bin/vnq_screenshot -1\n");
}

// While the display stand-in runs in place of the display server nothing draws on the screen:
// the tool and the board stub say so, naming the stand-in's text of the screens, and write no
// PNG (a black one would pass for the screen). The control socket an ended stand-in left
// behind does not count.
TEST_F(Screenshot, NoPngWhileTheDisplayStandInRunsInsteadOfTheDisplayServer)
{
    vnq::test::FramebufferBoardRoot root(32, 8, 16);
    ASSERT_TRUE(root.makeDir("/tmp"));
    ASSERT_TRUE(root.makeDir("/var/log"));
    poke(root, 0, 5, 3, 0xF800);
    const QString png = root.path("/shot.png");
    const std::string saying = "vnq_fbshot: no display server draws on this board: the display stand-in runs in its "
                               "place and writes each screen as text to "
        + root.root().toStdString() + "/var/log/screen-protocol.txt; no PNG written\n";
    {
        vnq::sim::DisplayStandIn display;
        vnq::sim::PressControl control(&display);
        ASSERT_TRUE(control.isListening());
        ToolRun tool = fbshot({png});
        EXPECT_EQ(tool.status, 1);
        EXPECT_EQ(tool.err.toStdString(), saying);
        EXPECT_EQ(tool.out, "");
        ToolRun stub = screenshotStub(root, "1700000000");
        EXPECT_EQ(stub.status, 1);
        EXPECT_EQ(stub.err.toStdString(), saying);
        EXPECT_FALSE(QFile::exists(png));
        EXPECT_FALSE(root.exists("/var/tmp/screenshot-1700000000.png"));
    }

    ASSERT_TRUE(makeStaleSocketFile(QFile::encodeName(root.path("/tmp/vistrel-stand-in.ctl"))));
    ToolRun tool = fbshot({png});
    ASSERT_EQ(tool.status, 0) << tool.err.constData();
    EXPECT_EQ(pixel(png, 5, 3), (Rgb{255, 0, 0}));
    EXPECT_EQ(screenshotStub(root, "1700000001").status, 0);
    EXPECT_EQ(pixel(root.path("/var/tmp/screenshot-1700000001.png"), 5, 3), (Rgb{255, 0, 0}));
}

// The shot is written as every file of the board is: a link at its name, by the tool or by
// the board stub, is replaced by the shot, and the file it led to stays as it was.
TEST_F(Screenshot, ALinkAtTheShotsNameIsReplacedNotWrittenThrough)
{
    vnq::test::FramebufferBoardRoot root(16, 4, 16);
    poke(root, 0, 3, 1, 0xF800);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("victim");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly) && victim.write("outside\n") == 8);
    victim.close();
    const QString png = root.path("/shot.png");
    const QString shot = root.path("/var/tmp/screenshot-1700000000.png");
    ASSERT_TRUE(root.makeDir("/var/tmp") && QFile::link(target, png) && QFile::link(target, shot));
    ToolRun tool = fbshot({png});
    EXPECT_EQ(tool.status, 0) << tool.err.constData();
    EXPECT_EQ(screenshotStub(root, "1700000000").status, 0);
    for (const QString& file : {png, shot}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(pixel(file, 3, 1), (Rgb{255, 0, 0}));
    }
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "outside\n") << "the file outside was written";
}

TEST_F(Screenshot, MissingFilesEndWithStatusOne)
{
    vnq::test::FramebufferBoardRoot root(16, 4, 16);
    const QString png = root.path("/x.png");
    root.writeFile("/dev/fb0", QByteArray(10, '\0'));  // shorter than described
    ToolRun shortFile = fbshot({png});
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_TRUE(shortFile.err.contains("shorter than its description")) << shortFile.err.constData();
    QFile::remove(root.path("/dev/fb0"));
    ToolRun noFile = fbshot({png});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_TRUE(noFile.err.contains("no framebuffer file")) << noFile.err.constData();
    QFile::remove(root.path("/dev/fb0.info"));
    EXPECT_EQ(fbshot({png}).status, 1);
    EXPECT_FALSE(QFile::exists(png));
}

// A FIFO, a link or a folder at a file the tool reads is read as no file there: the screen's
// description and its memory end the tool with status 1, naming the file and why, the
// backlight's line leaves the screen lit; nothing waits on the FIFO, nor is the file a link leads
// to read (a dark backlight, a description of another screen). A huge file (8 GiB of NUL bytes,
// sparse) is refused so too, at once, by its size: the description and the backlight's line are
// a few lines, the memory is the size its description gives.
TEST_F(Screenshot, AFileThatIsNoRegularFileIsReadAsNone)
{
    const struct {
        const char* file;
        const char* linked;  // the content the link leads to; nullptr: the board's own file
        int status;
        const char* said;    // the note of the PNG written; nullptr: the line that names the file
    } cases[] = {
        {"/dev/fb0.info", nullptr, 1, nullptr},
        {"/dev/fb0", nullptr, 1, nullptr},
        {"/sys/class/gpio/gpio0/value", "0\n", 0, " (16x4)\n"},
    };
    for (const auto& c : cases) {
        for (const vnq::test::Obstacle obstacle : {vnq::test::Obstacle::Fifo, vnq::test::Obstacle::Link,
                                                   vnq::test::Obstacle::Folder, vnq::test::Obstacle::Huge}) {
            SCOPED_TRACE(std::string(c.file) + " " + vnq::test::obstacleName(obstacle));
            vnq::test::FramebufferBoardRoot root(16, 4, 16);
            const QString at = root.path(QLatin1String(c.file));
            const QByteArray linked = c.linked ? QByteArray(c.linked) : root.readFile(QLatin1String(c.file));
            QFile::remove(at);
            vnq::test::PlacedObstacle placed(obstacle, at, linked);
            ASSERT_TRUE(placed.placed());
            const QString png = root.path("/shot.png");
            const ToolRun run = fbshot({png});
            EXPECT_EQ(run.status, c.status) << run.err.constData();
            const bool memory = QByteArray(c.file) == "/dev/fb0";
            const QByteArray reason = obstacle == vnq::test::Obstacle::Huge && memory
                                          ? "it is larger than " + QByteArray::number(root.info().smemLen) + " bytes"
                                          : QByteArray(vnq::test::obstacleReason(obstacle));
            if (c.said) {
                EXPECT_TRUE(run.out.contains(c.said)) << run.out.constData() << run.err.constData();
            } else {
                EXPECT_EQ(run.err, "vnq_fbshot: " + QFile::encodeName(at) + " not read: " + reason + "\n");
            }
            EXPECT_EQ(QFile::exists(png), c.status == 0);
            EXPECT_FALSE(placed.readerCame()) << "the FIFO was opened: the tool waited on it";
        }
    }
}

}  // namespace
