// The framebuffer window system on the simulated framebuffer: display life cycle, windows and
// pixmaps, the OSD plane's driver requests, queries and the fatal diagnostics.
#include <gtest/gtest.h>

#include <VX/vxlib.h>

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framebuffermap.h"
#include "framebufferroot.h"
#include "heapinuse.h"
#include "windowsystemreset.h"
#include "simfb.h"
#include "simgpu.h"
#include "vnq_boardfile.h"

namespace {

using Lines = std::vector<std::string>;

using vnq::test::closeWindowSystemDisplay;

// Each test gets its own framebuffer board root and the shared simulated device. The window system
// keeps one display open across calls, so SetUp and TearDown both close it; otherwise a display
// left open by an earlier test would be handed back by the next open.
class WindowSystem : public ::testing::Test {
protected:
    vnq::test::FramebufferBoardRoot root;
    simfb::SimFb& fb = simfb::device();

    void SetUp() override { closeWindowSystemDisplay(); }
    void TearDown() override { closeWindowSystemDisplay(); }

    // Uses EXPECT rather than ASSERT, so a failed open is reported and the test goes on with a
    // null display.
    VXDisplay* open()
    {
        VXDisplay* dpy = VXOpenDisplay(nullptr);
        EXPECT_NE(dpy, nullptr);
        return dpy;
    }
};

TEST_F(WindowSystem, StorageSizeAndSizeLimits)
{
    VXDisplay* dpy = open();
    // The storage width is the width rounded up to a multiple of 8: 1 gives 8, 2047 gives 2048,
    // and 2048 and 0 stay as they are. The storage height is the height itself. Each dimension is
    // held to 0..2048, so 2049 and -1 are refused with VX_BAD_VALUE.
    struct Case {
        int width, height;
        int error, swidth, sheight;
    } const cases[] = {
        {1, 1, 0, 8, 1},        {0, 0, 0, 0, 0},     {2048, 2048, 0, 2048, 2048}, {2047, 5, 0, 2048, 5},
        {2049, 1, VX_BAD_VALUE, 0, 0}, {-1, 1, VX_BAD_VALUE, 0, 0}, {1, 2049, VX_BAD_VALUE, 0, 0},
        {1, -1, VX_BAD_VALUE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Windows and pixmaps are held to the same size limits. A pixmap takes depth 32 here and a
        // window depth 16, and only a window keeps the x it was given (3); a pixmap reports 0.
        for (bool pixmap : {false, true}) {
            VXWindow win = pixmap ? VXCreatePixmap(dpy, nullptr, c.width, c.height, 32)
                                  : VXCreateWindow(dpy, 3, 4, c.width, c.height, 16);
            // Reading the error clears it, so each create is judged on its own error.
            EXPECT_EQ(VXGetError(), c.error);
            if (c.error) {
                EXPECT_EQ(win, nullptr);
                continue;
            }
            ASSERT_NE(win, nullptr);
            int swidth = -1, sheight = -1, width = -1, x = -1;
            VXQueryWindow(dpy, win, VX_WINDOW_SWIDTH, &swidth);
            VXQueryWindow(dpy, win, VX_WINDOW_SHEIGHT, &sheight);
            VXQueryWindow(dpy, win, VX_WINDOW_WIDTH, &width);
            VXQueryWindow(dpy, win, VX_WINDOW_X, &x);
            EXPECT_EQ(swidth, c.swidth);
            EXPECT_EQ(sheight, c.sheight);
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(x, pixmap ? 0 : 3);
            // Four successful queries must leave no error behind.
            EXPECT_EQ(VXGetError(), 0);
        }
    }
}

TEST_F(WindowSystem, ErrorsAreFirstWinsAndHandlesAreChecked)
{
    VXDisplay* dpy = open();
    // The fixture's root object is not a display. Calls given this pointer must still report
    // VX_BAD_DISPLAY, so handles are checked against the open display and not only for null.
    VXDisplay* bogus = reinterpret_cast<VXDisplay*>(&root);
    // The first error is kept and later ones are dropped. The bad depth sets VX_BAD_VALUE, the
    // null display's VX_BAD_DISPLAY is lost, and the second read returns 0 because the first read
    // cleared it.
    EXPECT_EQ(VXCreatePixmap(dpy, nullptr, 8, 8, 24), nullptr);  // depth 24: bad value
    EXPECT_EQ(VXCreateWindow(nullptr, 0, 0, 8, 8, 16), nullptr);  // bad display
    EXPECT_EQ(VXGetError(), VX_BAD_VALUE);
    EXPECT_EQ(VXGetError(), 0);

    // A pixmap at depth 24 is refused above, yet a window at depth 24 is created. The next line
    // makes a pixmap with this window passed as its second argument.
    VXWindow win = VXCreateWindow(dpy, 0, 0, 8, 8, 24);  // a window's depth is not checked
    VXPixmap pix = VXCreatePixmap(dpy, win, 8, 8, 16);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(pix, nullptr);
    // Each row passes the wrong kind of handle, or a wrong display, to a destroy call. Every row
    // reads the error right away, so one row's error cannot hide the next.
    struct Case {
        void (*call)(VXDisplay*, VXWindow);
        VXDisplay* dpy;
        VXWindow target;
        int error;
    } const wrong[] = {
        {VXDestroyWindow, dpy, pix, VX_BAD_WINDOW},
        {VXFreePixmap, dpy, win, VX_BAD_PIXMAP},
        {VXDestroyWindow, bogus, win, VX_BAD_DISPLAY},
        {VXFreePixmap, nullptr, pix, VX_BAD_DISPLAY},
    };
    for (const Case& c : wrong) {
        c.call(c.dpy, c.target);
        EXPECT_EQ(VXGetError(), c.error);
    }
    // The refused destroys above must have left both objects valid.
    int valid = 0;
    VXQueryWindow(dpy, win, VX_WINDOW_VALID, &valid);
    EXPECT_EQ(valid, 1);
    VXQueryWindow(dpy, pix, VX_WINDOW_VALID, &valid);
    EXPECT_EQ(valid, 1);

    VXDestroyWindow(dpy, win);
    VXFreePixmap(dpy, pix);
    EXPECT_EQ(VXGetError(), 0);
    // The value is prefilled with 7 to show that a destroyed window's query writes 0 and also sets
    // VX_BAD_WINDOW.
    valid = 7;
    VXQueryWindow(dpy, win, VX_WINDOW_VALID, &valid);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(VXGetError(), VX_BAD_WINDOW);
}

// Opening prints the screen description. line_length 960 is 480 pixels at 2 bytes each for 16 bpp.
TEST_F(WindowSystem, OpeningTwiceOpensTheDeviceOnceAndCloseReleasesIt)
{
    testing::internal::CaptureStdout();
    VXDisplay* dpy = open();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("line_length = 960\n480x272, 16 bpp: "), std::string::npos) << out;
    // A second open returns the same display and sends no second open to the device.
    EXPECT_EQ(VXOpenDisplay(nullptr), dpy);
    EXPECT_EQ(fb.log(), (Lines{"open /dev/fb0"}));
    EXPECT_NE(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, root.info().smemLen), nullptr);

    int fd = -1;
    VXQueryDisplay(dpy, VX_DISPLAY_FBFD, &fd);
    EXPECT_GE(fd, 0);
    // The window is left undestroyed on purpose, to show that closing the display still succeeds
    // with no error.
    VXCreateWindow(dpy, 0, 0, 480, 272, 16);
    VXCloseDisplay(dpy);
    EXPECT_EQ(VXGetError(), 0);
    // After the close, the descriptor query on the closed display answers -1.
    VXQueryDisplay(dpy, VX_DISPLAY_FBFD, &fd);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(fb.log(), (Lines{"open /dev/fb0", "close"}));
    EXPECT_EQ(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, 4), nullptr);
    // The device's request log is also written to a file inside the root.
    EXPECT_EQ(root.readFile("/var/log/sim-fb.log"), "open /dev/fb0\nclose\n");

    // Reopening adds a third line ("open") to the log. Closing a null display is refused.
    VXOpenDisplay(nullptr);
    EXPECT_EQ(fb.log().size(), 3u);
    VXCloseDisplay(nullptr);
    EXPECT_EQ(VXGetError(), VX_BAD_DISPLAY);
}

TEST_F(WindowSystem, FrameBufferMappingIsTheScreenFile)
{
    VXDisplay* dpy = open();
    // The fixed screen info reports the described memory length and the default bus address.
    struct fb_fix_screeninfo finfo;
    VXQueryDisplay(dpy, VX_DISPLAY_FINFO, &finfo);
    EXPECT_EQ(finfo.smem_len, root.info().smemLen);
    EXPECT_EQ(finfo.smem_start, simfb::kDefaultSmemStart);
    // What the GPU writes at the bus address shows in the file and to the CPU's mapping alike.
    uint8_t* gpu = simgpu::device().gpuPointer(simfb::kDefaultSmemStart + 960, 2);
    // Offset 960 is the first byte of the second screen line, since the line length is 960.
    ASSERT_NE(gpu, nullptr);
    gpu[0] = 0x1f;
    gpu[1] = 0xf8;
    VXCloseDisplay(dpy);
    // The file is read after the close, so the bytes the GPU wrote must have been kept in the
    // file.
    QByteArray file = root.readFile("/dev/fb0");
    ASSERT_EQ(file.size(), static_cast<int>(root.info().smemLen));
    EXPECT_EQ(static_cast<uint8_t>(file[960]), 0x1f);
    EXPECT_EQ(static_cast<uint8_t>(file[961]), 0xf8);
}

TEST_F(WindowSystem, QueriesWriteTheirDocumentedWidth)
{
    // The plane name is matched regardless of case ("OSD" here, "osd" below). A null key opens
    // with no colour key.
    VXDisplay* dpy = VXOpenDisplay2("OSD", nullptr);
    VXWindow win = VXCreateWindow(dpy, 0, 0, 10, 10, 16);
    // Prefilled with 0xAA: a pointer-sized answer fills 8 bytes, an int answer 4.
    struct Case {
        bool window;
        int attribute;
        size_t width;
        uint64_t expected;
    } const cases[] = {
        {true, VX_WINDOW_ADDR, sizeof(uintptr_t), 0xFFFFFFFFu},
        {true, VX_WINDOW_DEPTH, sizeof(int), 16},
        {false, VX_DISPLAY_OSD_OFFSET, sizeof(uintptr_t), 480 * 272 * 2},
        {false, VX_DISPLAY_OSD, sizeof(int), 1},
        {false, VX_DISPLAY_OSD_VISIBLE, sizeof(int), 0},
        {false, VX_DISPLAY_VALID, sizeof(int), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        unsigned char buffer[16];
        std::memset(buffer, 0xAA, sizeof buffer);
        if (c.window)
            VXQueryWindow(dpy, win, c.attribute, buffer);
        else
            VXQueryDisplay(dpy, c.attribute, buffer);
        uint64_t value = 0;
        // Only the answer's own bytes are copied into a zeroed value. The check on the byte just
        // past them then shows the query wrote no further.
        std::memcpy(&value, buffer, c.width);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(buffer[c.width], 0xAA);
    }
    struct fb_var_screeninfo vinfo;
    VXQueryDisplay(dpy, VX_DISPLAY_VINFO, &vinfo);
    EXPECT_EQ(vinfo.xres, 480u);
    EXPECT_EQ(vinfo.bits_per_pixel, 16u);
    // Green at offset 5 with length 6 is the RGB565 layout of a 16 bpp screen.
    EXPECT_EQ(vinfo.green.offset, 5u);
    EXPECT_EQ(vinfo.green.length, 6u);
    EXPECT_EQ(VXGetError(), 0);

    // The answer is prefilled with 5, so the check shows an unknown attribute still zeroes it.
    int answer = 5;
    VXQueryDisplay(dpy, 0x4000, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(VXGetError(), VX_BAD_ATTRIBUTE);
    VXQueryWindow(dpy, win, 3, &answer);
    EXPECT_EQ(VXGetError(), VX_BAD_ATTRIBUTE);

    // A null value makes a query do nothing at all, not even an error.
    VXQueryDisplay(nullptr, VX_DISPLAY_FBFD, nullptr);
    VXQueryDisplay(dpy, 0x4000, nullptr);
    VXQueryWindow(dpy, nullptr, VX_WINDOW_WIDTH, nullptr);
    EXPECT_EQ(VXGetError(), 0);
    // A configuration with a null value is refused.
    Lines before = fb.log();
    VXConfigDisplay(dpy, VX_DISPLAY_OSD_VISIBLE, nullptr);
    EXPECT_EQ(VXGetError(), VX_BAD_VALUE);
    // With a null value, an unknown attribute still gives VX_BAD_ATTRIBUTE. The attribute is
    // checked before the value.
    VXConfigDisplay(dpy, 0x100, nullptr);
    EXPECT_EQ(VXGetError(), VX_BAD_ATTRIBUTE);
    EXPECT_EQ(fb.log(), before);
}

TEST_F(WindowSystem, OsdPlaneSetUpAndShutDownOrder)
{
    // At 16 bpp, the key 0x00FF8040 is packed to 565 form: red 0xFF becomes 0x1F<<11 = 0xF800,
    // green 0x80 becomes 0x20<<5 = 0x400, and blue 0x40 becomes 0x08. Together they give the
    // 0x0000fc08 that appears in the log.
    const unsigned key = 0x00FF8040;
    VXDisplay* dpy = VXOpenDisplay2("osd", &key);
    ASSERT_NE(dpy, nullptr);
    const unsigned show[] = {1};
    VXConfigDisplay(dpy, VX_DISPLAY_OSD_VISIBLE, show);
    int visible = 0;
    VXQueryDisplay(dpy, VX_DISPLAY_OSD_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    const unsigned keyOff[] = {1, 0, 0};
    VXConfigDisplay(dpy, VX_DISPLAY_OSD, keyOff);  // plane already on: only the key again
    const unsigned off[] = {0};
    VXConfigDisplay(dpy, VX_DISPLAY_OSD, off);
    VXConfigDisplay(dpy, VX_DISPLAY_OSD, off);  // already off: nothing sent
    EXPECT_EQ(VXGetError(), 0);
    // The log fixes the exact order of requests from open through showing, re-keying and turning
    // the plane off. The second "off" adds no lines.
    EXPECT_EQ(fb.log(), (Lines{
                            "open /dev/fb0",
                            "ioctl 0x400476a0 cmd 2 color 0x00000000",
                            "ioctl 0x400476a0 cmd 8 color 0x0000fc08",
                            "ioctl 0x4004763e",
                            "ioctl 0x400476a0 cmd 4 color 0x00000000",
                            "ioctl 0x400476a0 cmd 3 color 0x00000000",
                            "ioctl 0x400476a0 cmd 9 color 0x00000000",
                            "ioctl 0x400476a0 cmd 4 color 0x00000000",
                            "ioctl 0x400476a0 cmd 1 color 0x00000000",
                        }));
    // The log is cleared so that the next check sees only the requests of the reopen, close and
    // fresh open.
    fb.clearLog();
    // Opening again without the OSD only updates the flags; a fresh open shuts the plane down.
    VXOpenDisplay2("osd", nullptr);
    VXCloseDisplay(dpy);
    VXOpenDisplay(nullptr);
    EXPECT_EQ(fb.log(), (Lines{"close", "open /dev/fb0", "ioctl 0x400476a0 cmd 4 color 0x00000000",
                               "ioctl 0x400476a0 cmd 1 color 0x00000000"}));
    // Only the default device is accepted. Any other name is refused with VX_BAD_VALUE.
    EXPECT_EQ(VXOpenDisplay("fb1"), nullptr);
    EXPECT_EQ(VXGetError(), VX_BAD_VALUE);
}

// The display server's device takes two requests a frame for months: it keeps its newest lines
// only, and its memory stays where they left it.
TEST_F(WindowSystem, TheDeviceKeepsOnlyItsNewestRequests)
{
    const unsigned key = 0;
    VXDisplay* dpy = VXOpenDisplay2("osd", &key);
    ASSERT_NE(dpy, nullptr);
    auto showAndHide = [&](size_t times) {
        for (size_t i = 0; i < times; ++i) {
            const unsigned visible[] = {static_cast<unsigned>(i % 2)};
            VXConfigDisplay(dpy, VX_DISPLAY_OSD_VISIBLE, visible);
        }
    };
    // The log is filled twice over before the heap is measured, so it is already at its limit and
    // trimming.
    showAndHide(2 * simfb::SimFb::kLogLimit);
    const size_t afterTheFirst = vnq::test::heapInUse();
    // A whole number of the quarters the full log drops at once: it holds as many lines again.
    showAndHide(64 * simfb::SimFb::kLogLimit / 4);
    const size_t after = vnq::test::heapInUse();
    // 1024 bytes of slack allow for allocator noise while still catching a log that keeps growing.
    EXPECT_LE(after, afterTheFirst + 1024) << "4,096 requests left " << after - afterTheFirst << " bytes more held";
    EXPECT_EQ(VXGetError(), 0);
    EXPECT_EQ(fb.log().back(), "ioctl 0x400476a0 cmd 3 color 0x00000000") << "the newest: the plane shown";
}

// A 32 bpp board, built before the display is closed, so the next open reads its description.
TEST(WindowSystemAt32, ColourKeyIsSentUnpacked)
{
    vnq::test::FramebufferBoardRoot root(480, 272, 32);
    closeWindowSystemDisplay();
    const unsigned key = 0x00FF8040;
    VXOpenDisplay2("OSD", &key);
    // At 32 bpp the key goes out unchanged, as the third line of the log.
    EXPECT_EQ(simfb::device().log().at(2), "ioctl 0x400476a0 cmd 8 color 0x00ff8040");
    closeWindowSystemDisplay();
}

using WindowSystemDeathTest = WindowSystem;

TEST_F(WindowSystemDeathTest, EnvironmentFailuresAreFatal)
{
    // The threadsafe style reruns the test in a child process. Each death case therefore starts
    // from a fresh fixture, and its fault only touches that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            root.writeFile("/dev/fb0.info", "");
            VXOpenDisplay(nullptr);
        },
        "Assertion `fbfd >= 0' failed");
    EXPECT_DEATH(
        {
            simfb::device().failRequest(FBIOGET_VSCREENINFO, EIO);
            VXOpenDisplay(nullptr);
        },
        "Assertion `err != -1' failed");
    EXPECT_DEATH(
        {
            simfb::device().failRequest(simfb::SimFb::kMmap, ENOMEM);
            VXOpenDisplay(nullptr);
        },
        "frame_buffer != \\(\\(void \\*\\) -1\\)");
    EXPECT_DEATH(
        {
            simfb::FbInfo shortMemory = root.info();
            shortMemory.smemLen = shortMemory.osdOffset + shortMemory.lineLength * shortMemory.yres - 1;
            root.rewriteInfo(shortMemory);
            VXOpenDisplay("osd");
        },
        "vxdisplay->finfo.smem_len >= \\(vxdisplay->osd_offset \\+ frame_buffer_size\\)");
    EXPECT_DEATH(
        {
            root.rewriteInfo(simfb::boardScreen(480, 272, 8));
            const unsigned key = 1;
            VXOpenDisplay2("osd", &key);
        },
        "bits_per_pixel == 16 \\|\\| vxdisplay->vinfo.bits_per_pixel == 32");
}

// A framebuffer device takes several opens at once, as the display server opens it beside the
// window system; the screen memory stays the GPU's until the last descriptor closes.
TEST_F(WindowSystem, DeviceOpensSeveralTimesAndKeepsItsMemoryUntilTheLastClose)
{
    // The test opens the device itself first, standing in for a second user. The display's own
    // descriptor must be a different one.
    const int first = fb.devOpen("/dev/fb0", O_RDWR);
    ASSERT_GE(first, 0);
    VXDisplay* dpy = open();
    ASSERT_NE(dpy, nullptr);
    int second = -1;
    VXQueryDisplay(dpy, VX_DISPLAY_FBFD, &second);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);

    fb_var_screeninfo var{};
    EXPECT_EQ(fb.devIoctl(first, FBIOGET_VSCREENINFO, &var), 0);
    EXPECT_EQ(var.xres, 480u);
    // Closing one descriptor leaves the device open and the screen memory still mapped for the
    // GPU. Only the closed descriptor fails, with EBADF.
    EXPECT_EQ(fb.devClose(first), 0);
    EXPECT_TRUE(fb.isOpen());
    EXPECT_NE(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, 4), nullptr);
    EXPECT_EQ(fb.devIoctl(second, FBIOGET_VSCREENINFO, &var), 0);
    errno = 0;
    EXPECT_EQ(fb.devIoctl(first, FBIOGET_VSCREENINFO, &var), -1);
    EXPECT_EQ(errno, EBADF);

    VXCloseDisplay(dpy);
    EXPECT_FALSE(fb.isOpen());
    EXPECT_EQ(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, 4), nullptr);
    // The display's close already closed the second descriptor, so closing it again fails.
    EXPECT_EQ(fb.devClose(second), -1);
}

TEST_F(WindowSystem, MissingDeviceFailsOpenWithEnoent)
{
    // With no file at the path the open fails with ENOENT, and the same holds for a device that
    // was never laid out.
    ASSERT_TRUE(QFile::remove(root.path("/dev/fb0")));
    errno = 0;
    EXPECT_EQ(fb.devOpen("/dev/fb0", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(fb.devOpen("/dev/fb1", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    // The last argument is a count: only the next open fails with EACCES, and the one after it
    // succeeds. The description and framebuffer file are rewritten first, so the failure comes
    // from the injected fault and not from the missing file.
    fb.failRequest(simfb::SimFb::kOpen, EACCES, 1);
    root.rewriteInfo(root.info());
    simfb::writeFramebuffer(root.path("/dev/fb0").toStdString(), root.info());
    EXPECT_EQ(fb.devOpen("/dev/fb0", O_RDWR), -1);
    EXPECT_EQ(errno, EACCES);
    int fd = fb.devOpen("/dev/fb0", O_RDWR);
    ASSERT_GE(fd, 0);
    // Two failures are injected, so the third request goes through. The log keeps each failure
    // with its error text, just before the successful line.
    fb.failRequest(0x40047643ul, EAGAIN, 2);
    EXPECT_EQ(fb.devIoctl(fd, 0x40047643ul, nullptr), -1);
    EXPECT_EQ(fb.devIoctl(fd, 0x40047643ul, nullptr), -1);
    EXPECT_EQ(fb.devIoctl(fd, 0x40047643ul, nullptr), 0);
    EXPECT_EQ(fb.log().back(), "ioctl 0x40047643");
    EXPECT_EQ(fb.log().at(fb.log().size() - 2), "ioctl 0x40047643 failed: Resource temporarily unavailable");
    EXPECT_EQ(fb.devClose(fd), 0);
}

// The device is the framebuffer file the layout made, opened only as the regular file it is: a
// link put at its path is not followed (the file it leads to is neither opened nor mapped, so
// nothing drawn lands there), nor is anything else opened (a FIFO would be waited on).
TEST_F(WindowSystem, OnlyTheRegularFrameBufferFileIsOpened)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString device = root.path("/dev/fb0");
    const QString target = outside.filePath(QStringLiteral("victim"));
    const struct {
        const char* what;
        int error;
    } cases[] = {{"a link to a file outside", ELOOP}, {"a FIFO", VNQ_ENOTREGULAR}, {"a folder", EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both a file or link and a folder are removed first, since the earlier case may have left
        // either.
        QFile::remove(device);
        QDir(device).removeRecursively();
        if (c.error == ELOOP) {
            ASSERT_TRUE(simfb::writeFramebuffer(target.toStdString(), root.info()));
            ASSERT_TRUE(QFile::link(target, device));
        } else if (c.error == EISDIR) {
            ASSERT_TRUE(QDir().mkdir(device));
        } else {
            // A FIFO is refused without being opened; opening it for writing would wait for a
            // reader.
            ASSERT_EQ(mkfifo(QFile::encodeName(device).constData(), 0644), 0);
        }
        errno = 0;
        EXPECT_EQ(fb.devOpen("/dev/fb0", O_RDWR), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(fb.isOpen());
    }
    QFile::remove(device);
    QDir(device).removeRecursively();
    // Once a regular file is back at the path, the same open succeeds.
    ASSERT_TRUE(simfb::writeFramebuffer(device.toStdString(), root.info()));
    const int fd = fb.devOpen("/dev/fb0", O_RDWR);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(fb.devClose(fd), 0);
}

// The screen memory is mapped only where the framebuffer file holds it: a file cut short is said
// once for the file, naming it, and never mapped, so nothing touches a page past its end (SIGBUS); a file cut
// after the device opened refuses a mapping past its new end.
TEST_F(WindowSystem, AFramebufferFileShorterThanItsDescriptionIsNeverMapped)
{
    const QString device = root.path("/dev/fb0");
    const qint64 described = root.info().smemLen;
    // Files shorter than the described memory fail with kFileTooShort and are never mapped. Files
    // as long or longer open and map normally.
    const struct {
        const char* what;
        qint64 size;
        bool opens;
    } cases[] = {
        {"a page of it", 4096, false},
        {"a byte short", described - 1, false},
        {"empty", 0, false},
        {"as described", described, true},
        {"longer", described + 4096, true},
    };
    std::string saidShort;  // what the short files said, once for the file
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::resize(device, c.size));
        ::testing::internal::CaptureStderr();
        errno = 0;
        const int fd = fb.devOpen("/dev/fb0", O_RDWR);
        const int error = errno;
        // A short file is opened a second time to show that its message is not repeated.
        const int again = c.opens ? -1 : fb.devOpen("/dev/fb0", O_RDWR);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.opens) {
            EXPECT_GE(fd, 0);
            EXPECT_NE(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, 4), nullptr);
            EXPECT_EQ(said, "");
            EXPECT_EQ(fb.devClose(fd), 0);
            continue;
        }
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(again, -1);
        EXPECT_EQ(error, simfb::kFileTooShort);
        EXPECT_FALSE(fb.isOpen());
        EXPECT_EQ(simgpu::device().gpuPointer(simfb::kDefaultSmemStart, 4), nullptr);
        saidShort += said;
    }
    // Across three short sizes and two opens each, only one line is printed in total, naming the
    // path.
    EXPECT_EQ(saidShort, "framebuffer file shorter than its description: " + device.toStdString() + "\n");

    ASSERT_TRUE(QFile::resize(device, described));
    const int fd = fb.devOpen("/dev/fb0", O_RDWR);
    ASSERT_GE(fd, 0);
    // Shrinking the file after the open makes a full-length mapping fail. A mapping that fits
    // within the new end still works.
    ASSERT_TRUE(QFile::resize(device, described / 2));
    errno = 0;
    EXPECT_EQ(fb.devMmap(nullptr, size_t(described), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    EXPECT_EQ(errno, simfb::kFileTooShort);
    void* held = fb.devMmap(nullptr, size_t(described / 2), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(held, MAP_FAILED);
    // The write through the volatile pointer touches the last byte inside the halved file, on its
    // last page, and must not fault.
    static_cast<volatile uint8_t*>(held)[described / 2 - 1] = 1;
    EXPECT_EQ(fb.devMunmap(held, size_t(described / 2)), 0);
    // The file is restored to its described length before the descriptor is closed.
    ASSERT_TRUE(QFile::resize(device, described));
    EXPECT_EQ(fb.devClose(fd), 0);
}

}  // namespace
