/*
 * Tests the OpenVG helpers against a recording draw port and a simulated framebuffer. They cover
 * clearing, saving the screen into vgImage565 and pasting it back, fades in both directions built
 * from vgLookup alpha tables, vsync waits, error logging at swaps, image and path matrices, and
 * rectangle drawing. The Effects fixture resets the simulated device's request counts in each
 * SetUp, so vsync counts belong to one test. It also finds calls by function name. fadeFrames
 * builds the expected summary of a fade.
 */
#include "ovg_init.h"

#include "drawingsurface.h"
#include "drawsummary.h"
#include "framebufferroot.h"
#include "messagecapture.h"
#include "recordingdrawport.h"
#include "simfb.h"
#include "vx_fbdev.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vistrel;
using vnq::test::FramebufferBoardRoot;
using vnq::test::MessageCapture;
using vnq::test::summarizeDrawing;

namespace {

constexpr VgMatrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class Effects : public DrawingSurface {
protected:
    void SetUp() override
    {
        DrawingSurface::SetUp();
        // The simulated device is shared, so counts from earlier tests would otherwise add up.
        simfb::device().resetRequestCounts();
    }

    QStringList summary() const { return summarizeDrawing(port.calls()); }
    int vsyncRequests() const { return simfb::device().requestCount(VX_FBIO_WAIT_VSYNC); }
    std::vector<const DrawCall*> callsOf(const std::string& function) const
    {
        // The pointers refer into port.calls() and stay valid only until the calls are cleared.
        std::vector<const DrawCall*> found;
        for (const DrawCall& call : port.calls()) {
            if (call.function == function)
                found.push_back(&call);
        }
        return found;
    }

};

// The six frames of a fade with the given alphas, then the ending the fade's direction asks for.
QStringList fadeFrames(std::initializer_list<int> alphas, const QStringList& ending)
{
    QStringList lines;
    for (int a : alphas)
        lines << "past" << QStringLiteral("lookup alpha %1").arg(a) << "image 480x272 at 0,0" << "swap";
    return lines + ending;
}

TEST_F(Effects, ClearCopyAndPaste)
{
    _clear_screen();
    // The clear colour is pure green, which reads back as 0x07E0 in the 565 surface.
    EXPECT_EQ(port.clearColor(), (std::array<VGfloat, 4>{0, 1, 0, 0}));
    EXPECT_EQ(port.calls().back().text, "vgClear(0, 0, 480, 272)");
    EXPECT_EQ(port.surfacePixel(0, 0), 0x07E0u);
    EXPECT_EQ(port.surfacePixel(479, 271), 0x07E0u);

    // A marker at (10,20) to find in the saved image at index 20*480+10.
    port.setSurfacePixel(10, 20, 0xF800);
    ovg_copy_temp();
    // Copies the whole 480x272 surface into vgImage565 at 0,0.
    EXPECT_EQ(port.calls().back().text, "vgGetPixels(" + std::to_string(vgImage565) + ", 0, 0, 0, 0, 480, 272)");
    const RecordedImage* saved = port.image(vgImage565);
    EXPECT_EQ(saved->pixels[20 * 480 + 10], 0xF800u);
    EXPECT_EQ(saved->pixels[0], 0x07E0u);

    ovg_past_temp();
    // The paste draws with the image matrix set to identity.
    EXPECT_EQ(port.matrixMode(), VG_MATRIX_IMAGE_USER_TO_SURFACE);
    EXPECT_EQ(callsOf("vgDrawImage").back()->matrix, kIdentity);
    EXPECT_EQ(summary(), (QStringList{"clear", "copy", "past"}));
}

TEST_F(Effects, FadeInShowsSixBlendsThenTheNewScreenOnBothBuffers)
{
    ovg_fade_exec(0);
    // Fade-in alphas start at 15 and rise by 40 up to 215; the ending draws the new screen and
    // swaps twice, once for each buffer.
    EXPECT_EQ(summary(), fadeFrames({15, 55, 95, 135, 175, 215},
                                    {"past", "image 480x272 at 0,0", "swap", "past", "image 480x272 at 0,0", "swap"}));
    // Two vsync waits, one for each ending swap.
    EXPECT_EQ(vsyncRequests(), 2);
    const auto lookups = callsOf("vgLookup");
    ASSERT_EQ(lookups.size(), 6u);
    for (const DrawCall* lookup : lookups) {
        // The entry at 255 equals the frame's alpha, because i*a/255 is a when i is 255.
        const int a = lookup->alphaTable[255];
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(lookup->alphaTable[i], i * a / 255) << "alpha " << a << " at " << i;
        // Each lookup reads from the work image and writes into its own blend image.
        EXPECT_EQ(lookup->text, "vgLookup(" + std::to_string(lookup->handle) + ", " + std::to_string(vgImage4444) +
                                    ", 1, 0)");
    }
    // The blend image is a temporary of its own, gone after the fade; the last frame puts the
    // work image over the saved screen.
    EXPECT_NE(lookups[0]->handle, vgImage4444);
    EXPECT_FALSE(port.isLive(lookups[0]->handle));
    EXPECT_EQ(port.liveImageCount(), 2);
    EXPECT_EQ(callsOf("vgDrawImage").back()->handle, vgImage4444);
}

TEST_F(Effects, FadeOutRunsTheAlphasDownAndEndsOnTheSavedScreen)
{
    ovg_fadeout_init();
    // Preparing a fade-out draws nothing.
    EXPECT_TRUE(port.calls().empty());
    ovg_fade_exec(1);
    // Alphas fall from 240 by 40 down to 40; the ending pastes the saved screen and swaps, twice,
    // with no image drawn.
    EXPECT_EQ(summary(), fadeFrames({240, 200, 160, 120, 80, 40}, {"past", "swap", "past", "swap"}));
    EXPECT_EQ(vsyncRequests(), 2);
    EXPECT_EQ(port.liveImageCount(), 2);
}

TEST_F(Effects, FadeInPreparationTurnsClearedGreenIntoADarkShadeAndShowsTheOldScreen)
{
    port.fillSurface(0x07E0);
    port.setSurfacePixel(3, 4, 0xF800);  // red stays opaque red
    port.setSurfacePixel(5, 6, 0x0000);
    ovg_fadein_init();
    const RecordedImage* work = port.image(vgImage4444);
    // Cleared green becomes 0x8222, alpha 8 in the top nibble, while red becomes opaque 0xF00F and
    // black opaque 0xF000.
    EXPECT_EQ(work->pixels[0], 0x8222u);
    EXPECT_EQ(work->pixels[271 * 480 + 479], 0x8222u);
    EXPECT_EQ(work->pixels[4 * 480 + 3], 0xF00Fu);
    EXPECT_EQ(work->pixels[6 * 480 + 5], 0xF000u);
    // Preparation saves the screen, pastes it and swaps, so the old screen stays shown.
    EXPECT_EQ(summary(), (QStringList{"copy", "past", "swap"}));
}

TEST_F(Effects, VsyncWaitsAreFramebufferRequests)
{
    // 3 waits three times; 0 and -1 wait no times.
    for (int n : {3, 0, -1}) {
        simfb::device().resetRequestCounts();
        ovg_wait_vsync(n);
        EXPECT_EQ(vsyncRequests(), std::max(n, 0));
    }
}

TEST_F(Effects, PendingErrorAtASwapIsLoggedAndTheNextSwapWorks)
{
    MessageCapture log;
    // A pending VG error is reported at the next swap.
    port.setVgError(VG_OUT_OF_MEMORY_ERROR);
    ovg_swap_buffer();
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages()[0].startsWith(" <SRV ERR> void vistrel::ovg_swap_buffer() [ "));
    EXPECT_TRUE(log.messages()[0].endsWith("]: vgGetError() = 0x1002, eglGetError() = 0x3000"));
    // A failing eglSwapBuffers appears as a nonzero EGL error with the VG error now clear.
    port.failNext("eglSwapBuffers");
    ovg_swap_buffer();
    EXPECT_TRUE(log.messages().at(1).endsWith("vgGetError() = 0x0000, eglGetError() = 0x3003"));
    // A third swap logs nothing, so each error is reported once.
    ovg_swap_buffer();
    EXPECT_EQ(log.messages().size(), 2);
    EXPECT_EQ(summary(), (QStringList{"swap", "swap", "swap"}));
}

TEST_F(Effects, ImagesArePlacedFromTheTopLeftAndTheMatrixIsKept)
{
    VGImage picture = port.vgCreateImage(VG_sABGR_4444, 100, 50, VG_IMAGE_QUALITY_NONANTIALIASED);
    setup_matrix_draw_image();
    const VgMatrix flipped = port.matrix(VG_MATRIX_IMAGE_USER_TO_SURFACE);
    // Flips y as y' = 272 - y, so image coordinates count from the top left.
    EXPECT_EQ(flipped, (VgMatrix{1, 0, 0, 0, -1, 0, 0, 272, 1}));
    draw_image(37, 41, picture);
    // draw_image restores the matrix it moved.
    EXPECT_EQ(port.matrix(VG_MATRIX_IMAGE_USER_TO_SURFACE), flipped);
    setup_matrix_draw_path();
    // Paths get the same 272 translation but no flip.
    EXPECT_EQ(port.matrix(VG_MATRIX_PATH_USER_TO_SURFACE), (VgMatrix{1, 0, 0, 0, 1, 0, 0, 272, 1}));
    EXPECT_EQ(summary(), QStringList{"image 100x50 at 37,41"});
}

TEST_F(Effects, RectanglesFillAndStrokeWithTheColoursGiven)
{
    const VGfloat red[4] = {1, 0, 0, 1};
    const VGfloat blue[4] = {0, 0, 1, 0.5f};
    // With neither colour given, nothing is recorded.
    draw_rect(1, 2, 30, 40, nullptr, nullptr);
    EXPECT_TRUE(port.calls().empty());

    draw_rect(1, 2, 30, 40, red, blue);
    const auto draws = callsOf("vgDrawPath");
    ASSERT_EQ(draws.size(), 1u);
    // Paint mode 3 combines OpenVG's stroke bit (1) and fill bit (2); the stroke-only round rect
    // below gets 1.
    EXPECT_EQ(draws[0]->text, "vgDrawPath(" + std::to_string(draws[0]->handle) + ", 3)");
    EXPECT_EQ(port.paint(port.fillPaint())->color, (std::array<VGfloat, 4>{1, 0, 0, 1}));
    EXPECT_EQ(port.paint(port.strokePaint())->color, (std::array<VGfloat, 4>{0, 0, 1, 0.5f}));
    EXPECT_EQ(port.paint(port.fillPaint())->type, VG_PAINT_TYPE_COLOR);
    EXPECT_FALSE(port.path(draws[0]->handle));  // destroyed after the flush
    EXPECT_EQ(port.functions().back(), "vgDestroyPath");
    EXPECT_EQ(callsOf("vguRect").at(0)->text, "vguRect(" + std::to_string(draws[0]->handle) + ", 1, 2, 30, 40)");

    port.clearCalls();
    draw_round_rect(1, 2, 30, 40, 8, 6, nullptr, blue);
    EXPECT_EQ(callsOf("vgDrawPath").at(0)->text, "vgDrawPath(" + std::to_string(callsOf("vgDrawPath")[0]->handle) + ", 1)");
    EXPECT_EQ(callsOf("vguRoundRect").size(), 1u);
    EXPECT_EQ(callsOf("vgFlush").size(), 1u);

    // Any non-null pointer turns scissoring on, and null turns it off.
    _set_scissoring(red);
    EXPECT_EQ(port.scissoring(), VG_TRUE);
    _set_scissoring(nullptr);
    EXPECT_EQ(port.scissoring(), VG_FALSE);
}

}  // namespace
