#pragma once

// Shared pieces of the acceleration-layer tests: a fixture with the GPU started, work memory
// and command buffers ready and a default context on a 480 x 272 window surface.

#include "gpu_test_support.h"

#include "memmanage/gmalloc.h"

#include "vg/al_lx740/vg_al_lx740.h"
#include "vg/al_lx740/vg_al_lx740_cmdbuf.h"
#include "vg/al_lx740/vg_al_lx740_rect.h"
#include "vgcontextfixture.h"

namespace gputest {

// The last value written to reg among the writes, 0xDEAD when none was.
inline word32 lastValue(const std::vector<RegValue>& writes, word32 reg)
{
    word32 v = 0xDEADu;
    for (const RegValue& rv : writes)
        if (rv.first == reg)
            v = rv.second;
    return v;
}

// The layer bound to nothing, as a new process has it. A context made current through EGL sets
// all of this (and leaves it behind when the display ends); the fixture below binds its context
// by hand and sets only part of it, so it starts from here.
inline void unbindLayer()
{
    VGALVAL_LX740_ALcontexthandle = nullptr;
    VGALVAL_lx740renderingmode = 0;
    VGALVAL_lx740_dirty = 0;
    VGALVAL_lx740_ctxdirty = 0;
    VGALVAL_backbuffer = 0;
    VGALVAL_currentimage = nullptr;
    currentpaint = nullptr;
    VGALVAL_changepepipe = 0;
    colorbuffer = frontbuffer = VGALVAL_maskbuffer = nullptr;
    VGALVAL_surface_addr = 0;
    VGALVAL_surface_width = VGALVAL_surface_height = VGALVAL_surface_stride = VGALVAL_surface_bpp = 0;
    VGALVAL_surface_alphabits = VGALVAL_surface_flip = 0;
    VGALVAL_surface_format = 0;
    VGALVAL_surface_format_lx = 0;
    VGALVAL_lx740_cmode_msaa = 0;
    VGALVAL_colorbuffer_addr = 0;
    VGALVAL_colorbuffer_width = VGALVAL_colorbuffer_height = VGALVAL_colorbuffer_stride = 0;
}

class AccelTest : public GpuTest {
protected:
    vnq::test::TestSurface surface{480, 272, 16, 0, 0};
    OVGcontext ctx{};

    void SetUp() override
    {
        unbindLayer();
        pltInit(0);
        VGALFUNC_al_lx740_rect_init();
        ASSERT_EQ(VGALFUNC_lx_cmdbuffer_alloc(), 1);
        vnq::test::initDefaultContext(ctx, &surface.surface);
        VGALVAL_LX740_ALcontexthandle = &ctx;
        VGALVAL_lx740renderingmode = 0;
        VGALVAL_lx740_ctxdirty = 0;
        gpu.clearLog();
    }

    // Gives back what SetUp took, so the next test meets the GPU as good as new.
    void TearDown() override
    {
        VGALFUNC_lx_cmdbuffer_free();
        VGALFUNC_al_lx740_rect_terminate();
        gmTerminate();  // the pool describes the GPU memory window that goes with the GPU
        GpuTest::TearDown();
    }
};

}  // namespace gputest
