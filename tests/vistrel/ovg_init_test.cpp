/*
 * Tests init_ovg against a simulated framebuffer in a temporary board root, with a recording draw
 * port installed in SetUp in place of the real drawing calls. Each test checks the recorded call
 * sequence and its attributes, the captured stdout or stderr, and whether the simulated
 * framebuffer device was left open. TearDown closes any descriptor still held in ovg_priv.fd and
 * removes the port, so a test that stops early does not leave the device open for the next one.
 */
#include "ovg_init.h"

#include "framebufferroot.h"
#include "recordingdrawport.h"
#include "simfb.h"
#include "vx_fbdev.h"

#include <gtest/gtest.h>

#include <linux/fb.h>

#include <cerrno>

#include <string>
#include <vector>

using namespace vistrel;
using vnq::test::FramebufferBoardRoot;
using vnq::test::TempBoardRoot;
using Names = std::vector<std::string>;

namespace {

// The full sequence expected from a successful init: an eglGetError check follows each of the five
// checked steps (config, bind, context, surface, make current), and two image creations end it.
const Names kSetUpCalls = {"VXOpenDisplay",  "eglGetDisplay",    "VXCreateWindow",         "eglInitialize",
                           "eglChooseConfig", "eglGetError",     "eglBindAPI",             "eglGetError",
                           "eglCreateContext", "eglGetError",    "eglCreateWindowSurface", "eglGetError",
                           "eglMakeCurrent",  "eglGetError",     "vgCreateImage",          "vgCreateImage"};

// Linear search over the recorded calls that returns the first one with that function name, or
// null when there is none.
const DrawCall* findCall(const RecordingDrawPort& port, const std::string& function)
{
    for (const DrawCall& call : port.calls()) {
        if (call.function == function)
            return &call;
    }
    return nullptr;
}

class InitOvg : public ::testing::Test {
protected:
    void SetUp() override { setDrawPort(&port); }
    void TearDown() override
    {
        // A failed init leaves ovg_priv.fd at -1 (the failure test checks this), so only a
        // descriptor that is still open is closed here.
        if (ovg_priv.fd >= 0)
            vx_fb_close(ovg_priv.fd);
        setDrawPort(nullptr);
    }

    RecordingDrawPort port;
};

TEST_F(InitOvg, DepthSelectsTheConfigAndTheSetUpFollowsTheDrawingSurfaceOrder)
{
    const struct {
        unsigned bpp;
        EGLint configId;
        VGImageFormat surface;
    } cases[] = {{16, 1, VG_sRGB_565}, {32, 8, VG_sARGB_8888}, {24, 2, VG_sRGB_565}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpp);
        FramebufferBoardRoot root(480, 272, c.bpp);
        // Clearing per case keeps each case's call list separate, so the checks after the loop see
        // only the last (24 bpp) case.
        port.clearCalls();
        testing::internal::CaptureStdout();
        ASSERT_EQ(init_ovg(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "init_ovg,::w = 480, h = 272 egl_config_id = " + std::to_string(c.configId) + "\n");
        EXPECT_EQ(port.functions(), kSetUpCalls);
        EXPECT_EQ(findCall(port, "eglChooseConfig")->attributes, (std::vector<EGLint>{EGL_CONFIG_ID, c.configId, EGL_NONE}));
        EXPECT_EQ(port.surfaceFormat(), c.surface);
        EXPECT_TRUE(simfb::device().isOpen());
        // The framebuffer is closed before the next case, whose init opens it again.
        vx_fb_close(ovg_priv.fd);
    }
    // The window is created with depth 16 even though the last case's framebuffer is 24 bpp.
    EXPECT_EQ(port.calls()[2].text, "VXCreateWindow(0, 0, 480, 272, 16)");
    EXPECT_EQ(port.calls()[0].text, "VXOpenDisplay(null)");
    EXPECT_EQ(findCall(port, "eglBindAPI")->text, "eglBindAPI(" + std::to_string(EGL_OPENVG_API) + ")");
    EXPECT_EQ(findCall(port, "eglCreateContext")->attributes, std::vector<EGLint>{});
    EXPECT_EQ(findCall(port, "eglCreateWindowSurface")->attributes,
              (std::vector<EGLint>{EGL_VG_ALPHA_FORMAT, EGL_VG_ALPHA_FORMAT_NONPRE, EGL_VG_COLORSPACE,
                                   EGL_VG_COLORSPACE_sRGB, EGL_NONE}));
    const RecordedImage* saved = port.image(vgImage565);
    const RecordedImage* work = port.image(vgImage4444);
    ASSERT_TRUE(saved && work);
    EXPECT_EQ(saved->format, VG_sRGB_565);
    EXPECT_EQ(work->format, VG_sABGR_4444);
    // Areas are compared, not width and height separately, so each image only has to cover the
    // whole 480 × 272 screen.
    EXPECT_EQ(saved->width * saved->height, 480 * 272);
    EXPECT_EQ(work->width * work->height, 480 * 272);
    EXPECT_EQ(findCall(port, "vgCreateImage")->text,
              "vgCreateImage(3, 480, 272, " + std::to_string(VG_IMAGE_QUALITY_NONANTIALIASED) + ")");
}

TEST_F(InitOvg, FailureAtEachCheckedStepGivesMinusOneWithTheFramebufferClosed)
{
    FramebufferBoardRoot root;
    // Each step is made to fail once through failNext; init must stop right there, so its
    // eglGetError is the last call, no image is created, and the framebuffer is closed with fd
    // reset to -1.
    for (const char* step : {"eglChooseConfig", "eglBindAPI", "eglCreateContext", "eglCreateWindowSurface",
                             "eglMakeCurrent"}) {
        SCOPED_TRACE(step);
        port.clearCalls();
        port.failNext(step);
        testing::internal::CaptureStdout();
        EXPECT_EQ(init_ovg(), -1);
        // The captured output is read only to end the capture, because the next pass starts a new
        // one.
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(simfb::device().isOpen());
        EXPECT_EQ(ovg_priv.fd, -1);
        EXPECT_EQ(port.calls().back().function, "eglGetError");
        EXPECT_EQ(findCall(port, "vgCreateImage"), nullptr);
    }
}

TEST_F(InitOvg, MissingOrUnreadableFramebufferIsReportedWithTheSystemError)
{
    {
        // The inner block destroys this root, which has no framebuffer, before the framebuffer
        // root is built; the failed open is reported as the system's message for ENOENT.
        TempBoardRoot noScreen;
        testing::internal::CaptureStderr();
        EXPECT_EQ(init_ovg(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "init_ovg: No such file or directory\n");
    }
    FramebufferBoardRoot root;
    // Here the open succeeds but the screen-info request fails with EIO, so init must close the
    // device again and make no draw call at all.
    simfb::device().failRequest(FBIOGET_VSCREENINFO, EIO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_ovg(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "init_ovg: Input/output error\n");
    EXPECT_FALSE(simfb::device().isOpen());
    EXPECT_TRUE(port.calls().empty());
}

}  // namespace
