// Displays: the default display, initialisation that starts the GPU and OpenVG once,
// termination in the reverse order, and a display terminated while its objects are current.
#include "egl_test_support.h"

#include <gmock/gmock.h>

#include "winsys/vxlib_records.h"

#include <functional>
#include <vector>

namespace egltest {
namespace {

using ::testing::HasSubstr;

// The order in which EGL starts and stops the GPU and OpenVG, seen through their hooks.
std::vector<std::string> lifeCycle;

// Logs the start, then runs the porting layer's own GPU start and passes its result back, so a
// failing start still fails eglInitialize while lifeCycle records the order.
EGLBoolean recordInitializeGPU()
{
    lifeCycle.push_back("InitializeGPU");
    return PORTL_InitializeGPU();
}
// Logs the stop before running the porting layer's own GPU stop, so the entry appears even if the
// stop itself prints.
void recordTerminateGPU()
{
    lifeCycle.push_back("TerminateGPU");
    PORTL_TerminateGPU();
}
// Logs the OpenVG start and returns the porting layer's result unchanged.
EGLBoolean recordInitializeOpenVG()
{
    lifeCycle.push_back("InitializeOpenVGAPI");
    return PORTL_InitializeOpenVGAPI();
}
void recordTerminateOpenVG()
{
    lifeCycle.push_back("TerminateOpenVGAPI");
    PORTL_TerminateOpenVGAPI();
}

// Every test here sees the library's GPU and OpenVG starts and stops in lifeCycle, because SetUp
// installs the recording hooks before any test calls eglInitialize; EglTest::TearDown clears the
// hooks again through resetHooks.
class Displays : public EglTest {
protected:
    void SetUp() override
    {
        // lifeCycle is a global shared by all tests of the process, so the previous test's entries
        // must go first.
        lifeCycle.clear();
        // The hooks must be in place before the first eglInitialize of the test, or the start
        // would pass unrecorded.
        EGLINL_CallbackInitializeGPU = recordInitializeGPU;
        EGLINL_CallbackTerminateGPU = recordTerminateGPU;
        EGLINL_CallbackInitializeOpenVGAPI = recordInitializeOpenVG;
        EGLINL_CallbackTerminateOpenVGAPI = recordTerminateOpenVG;
    }

    // The number of driver Open events logged by the simulated GPU, used to show that repeated
    // initialising opens the device only once.
    size_t deviceOpens() const { return countEvents(gputest::Stream::Driver, gputest::Kind::Open, gputest::Unit::None, 0); }

    // A current window surface and context of configuration 2 on a 100 x 50 window.
    void makeCurrent()
    {
        // A failing ASSERT here returns from makeCurrent only, leaving current as its null pair,
        // and the calling test continues.
        ASSERT_TRUE(eglBindAPI(EGL_OPENVG_API));
        EGLSurface surface = windowSurface(2, 100, 50);
        EGLContext context = eglCreateContext(dpy, config(2), EGL_NO_CONTEXT, nullptr);
        ASSERT_TRUE(eglMakeCurrent(dpy, surface, surface, context));
        // Kept so a test can still name the surface and context after eglTerminate has made them
        // unusable through the display.
        current = {surface, context};
    }
    // Null handles until makeCurrent succeeds.
    std::pair<EGLSurface, EGLContext> current{};
};

TEST_F(Displays, GetDisplayOfNullOpensTheWindowSystemsDisplay)
{
    EGLDisplay opened = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(opened, EGL_NO_DISPLAY);
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
    // The EGL display handle is the window system's display pointer itself, which is what lets
    // vx() cast dpy straight to VXDisplay*.
    EXPECT_EQ(opened, static_cast<EGLDisplay>(VXOpenDisplay(nullptr)));
    int fd = -1;
    // A non-negative descriptor shows that getting the display opened the framebuffer device.
    VXQueryDisplay(static_cast<VXDisplay*>(opened), VX_DISPLAY_FBFD, &fd);
    EXPECT_GE(fd, 0);

    // A handle that is not the window system's display gives none, and sets no error.
    eglGetConfigs(opened, nullptr, 0, nullptr);
    // The EGL_NOT_INITIALIZED checked below is left over from the eglGetConfigs call on the not
    // yet initialised display, since eglGetDisplay of a foreign handle returns EGL_NO_DISPLAY
    // without touching the error.
    int notADisplay = 0;
    EXPECT_EQ(eglGetDisplay(reinterpret_cast<VXDisplay*>(&notADisplay)), EGL_NO_DISPLAY);
    EXPECT_EQ(eglGetError(), EGL_NOT_INITIALIZED);
    // Passing the same foreign handle to eglInitialize does report a fault, as EGL_BAD_DISPLAY.
    EXPECT_FALSE(eglInitialize(&notADisplay, nullptr, nullptr));
    EXPECT_EQ(eglGetError(), EGL_BAD_DISPLAY);
}

TEST_F(Displays, FirstInitializeStartsTheGpuOnceThenOpenVgAndASecondDoesNothing)
{
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    // The first start prints the revision line, so stdout is captured to check it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(eglInitialize(dpy, &major, &minor));
    std::string first = testing::internal::GetCapturedStdout();
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 3);
    // The GPU must be up before OpenVG's start runs.
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"InitializeGPU", "InitializeOpenVGAPI"}));
    EXPECT_THAT(first, HasSubstr(std::string("CGL-SID: \"") + CglRevisionId + "\"\n"));
    EXPECT_TRUE(gpu.open());
    // One driver open for the first start; the second eglInitialize below must not add one.
    EXPECT_EQ(deviceOpens(), 1u);

    // A second eglInitialize of an initialised display must print nothing, call no hook and
    // succeed with EGL_SUCCESS.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(eglInitialize(dpy, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
    EXPECT_EQ(lifeCycle.size(), 2u);
    EXPECT_EQ(deviceOpens(), 1u);
}

// Records itself like the real hook but reports failure without starting OpenVG, so the test can
// follow how eglInitialize undoes the GPU start.
EGLBoolean openVgFailsToStart()
{
    lifeCycle.push_back("InitializeOpenVGAPI");
    return EGL_FALSE;
}

TEST_F(Displays, OpenVgThatFailsToStartStopsTheGpuAgain)
{
    // Only the OpenVG start is replaced; the GPU hooks installed by SetUp still record.
    EGLINL_CallbackInitializeOpenVGAPI = openVgFailsToStart;
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eglInitialize(dpy, nullptr, nullptr));
    // The start-up output is discarded; only the side effects are checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(eglGetError(), EGL_NOT_INITIALIZED);
    // TerminateOpenVGAPI is absent because OpenVG never started; only the GPU is stopped again.
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"InitializeGPU", "InitializeOpenVGAPI", "TerminateGPU"}));
    EXPECT_FALSE(gpu.open());
    EGLint count = 0;
    // After the failed start the display stays uninitialised, so per-display calls keep failing.
    EXPECT_FALSE(eglGetConfigs(dpy, nullptr, 0, &count));
    EXPECT_EQ(eglGetError(), EGL_NOT_INITIALIZED);
}

TEST_F(Displays, TerminateStopsOpenVgBeforeTheGpu)
{
    initialize();
    windowSurface(2, 100, 50);
    // The window surface holds GPU blocks, so the zero after terminate shows that terminating
    // released them.
    EXPECT_GT(gmBlocksInUse(), 0);
    // Drops the start-up entries so only the ones terminate adds are compared.
    lifeCycle.clear();
    // terminate() releases the current objects, terminates the display and returns what it
    // printed; empty means no leftover-block line.
    EXPECT_EQ(terminate(), "");
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"TerminateOpenVGAPI", "TerminateGPU"}));
    EXPECT_EQ(gmBlocksInUse(), 0);
    EXPECT_FALSE(gpu.open());
    // Terminating a display that is not initialised only succeeds.
    EXPECT_TRUE(eglTerminate(dpy));
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
}

TEST_F(Displays, TerminateWhileCurrentKeepsTheObjectsUntilTheReleasingMakeCurrent)
{
    initialize();
    makeCurrent();
    const int blocks = gmBlocksInUse();
    ASSERT_GT(blocks, 0);
    lifeCycle.clear();
    // eglTerminate succeeds at once, but with a surface and context current neither stop hook runs
    // and no block is freed.
    EXPECT_TRUE(eglTerminate(dpy));
    EXPECT_TRUE(lifeCycle.empty());
    EXPECT_EQ(gmBlocksInUse(), blocks);
    EXPECT_TRUE(gpu.open());

    // The releasing eglMakeCurrent finishes the deferred termination: OpenVG stops, then the GPU,
    // and the objects' blocks are freed.
    EXPECT_TRUE(eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"TerminateOpenVGAPI", "TerminateGPU"}));
    EXPECT_EQ(gmBlocksInUse(), 0);
    EXPECT_FALSE(gpu.open());
}

TEST_F(Displays, ATerminatedDisplayIsNotInitialisedUntilInitializeRevivesIt)
{
    initialize();
    makeCurrent();
    // The handles are copied out before eglTerminate so the calls below can use them.
    auto [surface, context] = current;
    EGLConfig chosen = config(2);
    VXWindow win = window(16, 16);
    // Native window and pixmap are made while the display is up, so the create calls below get
    // valid native objects and fail only on the display's state.
    VXPixmap pixmap = VXCreatePixmap(vx(), nullptr, 16, 16, 16);
    ASSERT_TRUE(eglTerminate(dpy));

    EGLint value = 0;
    EGLConfig configs[1] = {};
    const EGLint byId[] = {EGL_CONFIG_ID, 2, EGL_NONE};
    // Every per-display call, given handles that were valid before termination, must fail with
    // EGL_NOT_INITIALIZED; the lambdas capture by reference, so value and configs are shared.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"eglGetConfigs", [&] { return eglGetConfigs(dpy, configs, 1, &value); }},
        {"eglChooseConfig", [&] { return eglChooseConfig(dpy, byId, configs, 1, &value); }},
        {"eglGetConfigAttrib", [&] { return eglGetConfigAttrib(dpy, chosen, EGL_CONFIG_ID, &value); }},
        {"eglCreateContext", [&] { return eglCreateContext(dpy, chosen, EGL_NO_CONTEXT, nullptr) != nullptr; }},
        {"eglDestroyContext", [&] { return eglDestroyContext(dpy, context); }},
        {"eglQueryContext", [&] { return eglQueryContext(dpy, context, EGL_CONFIG_ID, &value); }},
        {"eglCreateWindowSurface", [&] { return eglCreateWindowSurface(dpy, chosen, win, nullptr) != nullptr; }},
        {"eglCreatePbufferSurface", [&] { return eglCreatePbufferSurface(dpy, chosen, nullptr) != nullptr; }},
        {"eglCreatePixmapSurface",
         [&] { return eglCreatePixmapSurface(dpy, chosen, pixmap, nullptr) != nullptr; }},
        {"eglCreatePbufferFromClientBuffer",
         [&] {
             return eglCreatePbufferFromClientBuffer(dpy, EGL_OPENVG_IMAGE, nullptr, chosen, nullptr) != nullptr;
         }},
        {"eglDestroySurface", [&] { return eglDestroySurface(dpy, surface); }},
        {"eglQuerySurface", [&] { return eglQuerySurface(dpy, surface, EGL_WIDTH, &value); }},
        {"eglSurfaceAttrib", [&] { return eglSurfaceAttrib(dpy, surface, EGL_MIPMAP_LEVEL, 0); }},
        {"eglMakeCurrent", [&] { return eglMakeCurrent(dpy, surface, surface, EGL_NO_CONTEXT); }},
    };
    // Taken before the calls so the check after the loop shows that no failing call allocated or
    // freed GPU memory.
    const int blocks = gmBlocksInUse();
    for (const auto& [name, call] : calls) {
        // Names the call in any failure message from this iteration.
        SCOPED_TRACE(name);
        EXPECT_FALSE(call());
        EXPECT_EQ(eglGetError(), EGL_NOT_INITIALIZED);
    }
    EXPECT_EQ(gmBlocksInUse(), blocks);

    // Initialising revives it with its table; the objects terminate released stay released.
    EXPECT_TRUE(eglInitialize(dpy, nullptr, nullptr));
    // The same handle as before termination: initialising again reuses the display's configuration
    // table.
    EXPECT_EQ(config(2), chosen);
    // The surface released by the termination is not brought back, so the handle now gives
    // EGL_BAD_SURFACE.
    EXPECT_FALSE(eglQuerySurface(dpy, surface, EGL_WIDTH, &value));
    EXPECT_EQ(eglGetError(), EGL_BAD_SURFACE);
    // Ending the test leaves no blocks and the GPU stopped, so the revived display held nothing of
    // the old objects.
    EXPECT_EQ(terminate(), "");
    EXPECT_EQ(gmBlocksInUse(), 0);
    EXPECT_FALSE(gpu.open());
}

TEST_F(Displays, InitializeTerminateInitializeStartsAfreshWithAnEmptyAllocator)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        initialize();
        // The pool's window is read again each round, since it is set up anew on each start.
        const uint64_t base = cglGetTxmemBase();
        const uint64_t end = base + cglGetTxmemSize();
        EGLSurface surface = windowSurface(2, 100, 50);
        ASSERT_NE(surface, EGL_NO_SURFACE);
        EXPECT_GT(gmBlocksInUse(), 0);
        // An allocation through the porting layer must fall inside [base, end) of the current
        // window.
        const uint64_t addr = PORTL_MemAlloc(8, 8, 16, 1);
        EXPECT_GE(addr, base);
        EXPECT_LT(addr, end);
        // Freed again so terminate finds no block of the test's own still in use.
        PORTL_MemFree(static_cast<EGLGpuAddress>(addr), 1);
        EXPECT_EQ(terminate(), "");
        EXPECT_EQ(gmBlocksInUse(), 0);
    }
}

TEST_F(Displays, StoppingTheGpuForgetsBlocksStillInUseWithOneLine)
{
    initialize();
    // A block taken straight from the allocator and never freed, so stopping the GPU has one to
    // report.
    ASSERT_NE(gmMalloc(64, 32), GM_NO_ADDRESS);
    std::string printed = terminate();
    // One line, with the count of forgotten blocks, is the only output of the stop.
    EXPECT_EQ(printed, "PORTL_TerminateGPU: 1 GPU memory blocks still in use are forgotten\n");
    EXPECT_EQ(gmBlocksInUse(), 0);

    // The next start sets the pool up from the new window.
    initialize();
    // Read after the restart, because the pool follows the new window rather than the old one.
    const uint64_t base = cglGetTxmemBase();
    const uint64_t addr = PORTL_MemAlloc(8, 8, 16, 1);
    EXPECT_GE(addr, base);
    EXPECT_LT(addr, base + cglGetTxmemSize());
    PORTL_MemFree(static_cast<EGLGpuAddress>(addr), 1);
    EXPECT_EQ(terminate(), "");
}

// A board without a framebuffer, as a program that only wants pbuffers may meet it: there is no
// default display, and initialising none fails with an EGL error; the process lives on.
class DisplaysWithoutFramebuffer : public gputest::GpuTest {
protected:
    // The fixture builds on GpuTest rather than EglTest, so there is no dpy and no TearDown that
    // terminates a display or resets hooks.
    vnq::test::TempBoardRoot root;  // no /dev/fb0
};

TEST_F(DisplaysWithoutFramebuffer, GetDisplayGivesNoneAndInitializeFailsWithBadDisplay)
{
    const EGLDisplay none = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EXPECT_EQ(none, EGL_NO_DISPLAY);
    EGLint major = 0, minor = 0;
    // Initialising EGL_NO_DISPLAY fails with EGL_BAD_DISPLAY rather than ending the process.
    EXPECT_FALSE(eglInitialize(none, &major, &minor));
    EXPECT_EQ(eglGetError(), EGL_BAD_DISPLAY);
    // A failed start leaves neither the GPU device nor the window system's display open.
    EXPECT_FALSE(gpu.open());
    EXPECT_FALSE(VXINLIB_DisplayIsOpen());
}

}  // namespace
}  // namespace egltest
