// Rasterizer edge buffers: the entry count, the seven buffers' sizes and alignments, their
// announcement, the failure paths and the XPT set-up before drawing.
#include "accel_test_support.h"

#include <cstdlib>
#include <cstring>

#include "memmanage/gmalloc.h"
#include "vg/al_lx740/vg_al_lx740_xpt.h"

namespace gputest {
namespace {

// The case pairs an OVG_XPTNUM_LOG2 value with the expected entry count. The value is read with C
// prefixes, as "0x8" and octal "010" both give 8, and the count is that power of two (8 gives 256,
// 0 gives 1). "12" and "-1" both give 2048, and unset gives 1024.
struct XptNumCase {
    const char* value;  // nullptr: unset
    unsigned count;
};

class XptNum : public ::testing::TestWithParam<XptNumCase> {
protected:
    // forgetXptNum runs before and after each case, so every case reads the environment afresh and
    // not a value kept from another case.
    void SetUp() override { forgetXptNum(); }
    void TearDown() override
    {
        forgetXptNum();
        unsetenv("OVG_XPTNUM_LOG2");
    }
};

TEST_P(XptNum, ComesFromTheEnvironment)
{
    if (GetParam().value)
        setenv("OVG_XPTNUM_LOG2", GetParam().value, 1);
    else
        unsetenv("OVG_XPTNUM_LOG2");
    EXPECT_EQ(getXptNum(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Values, XptNum,
                         ::testing::Values(XptNumCase{"12", 2048}, XptNumCase{"0x8", 256}, XptNumCase{nullptr, 1024},
                                           XptNumCase{"0", 1}, XptNumCase{"010", 256}, XptNumCase{"-1", 2048}));

class XptBuffers : public AccelTest {
protected:
    void SetUp() override
    {
        AccelTest::SetUp();
        // The edge state is cleared and the surface is set to 480 x 272, which the scissor values
        // below depend on: bottom 271 and right 479.
        VGALFUNC_lx_xptclear();
        VGALVAL_surface_width = 480;
        VGALVAL_surface_height = 272;
    }

    // The edge-unit writes since the last call; no buffer register is ever sent without a buffer.
    std::vector<RegValue> xptWrites()
    {
        // RUNCME runs the queued commands first, so the log holds this call's writes; the log is
        // then cleared for the next call.
        RUNCME();
        expectNoBaseRegisterWithoutBuffer();
        std::vector<RegValue> out = fetched(Unit::XPT);
        gpu.clearLog();
        return out;
    }

    static std::vector<RegValue> announced()
    {
        // The announcement is an init, a wait-sync and a cache flush, then the eight buffer words
        // written to consecutive registers starting at XSIZE.
        std::vector<RegValue> out{{LX_XPT_INIT, 0}, {LX_XPT_WWAIT_SYNC, 0x110A}, {LX_XPT_CACHE_FLUSH, 15}};
        const word32 words[8] = {xptinfo.xsize,   xptinfo.numbase0, xptinfo.numbase1, xptinfo.bufbase0,
                                 xptinfo.bufbase1, xptinfo.lwbase0,  xptinfo.lwbase1,  xptinfo.sortbase};
        for (word32 i = 0; i < 8; ++i)
            out.emplace_back(LX_XPT_XSIZE + i, words[i]);
        return out;
    }

    // Whether any of the buffer-set registers was written (synchronisations aside).
    static bool announcedAnything(const std::vector<RegValue>& writes)
    {
        for (const RegValue& w : writes)
            if (w.first >= LX_XPT_XSIZE && w.first <= LX_XPT_SORTBUF_BASE)
                return true;
        return false;
    }

    void expectNoBaseRegisterWithoutBuffer() const
    {
        for (const Event& e : gpu.log())
            if (e.unit == Unit::XPT && e.reg >= LX_XPT_NUM_BASE0 && e.reg <= LX_XPT_SORTBUF_BASE) {
                EXPECT_NE(e.value, CGL_NO_ADDRESS) << "XPT register " << e.reg;
            }
    }
};

TEST_F(XptBuffers, SizesAlignmentsAndAnnouncement)
{
    for (int multisample : {0, 1}) {
        SCOPED_TRACE(multisample);
        VGALVAL_lx740renderingmode = multisample ? VGAL_RM_MULTISAMPLE : 0;
        ASSERT_EQ(lx_xptinit(1024), 1);
        EXPECT_EQ(xptWrites(), announced());
        // Made one after another from a pool that starts aligned: the gaps are the sizes.
        const word32 edge = 1024 * 272 * 4, count = 384 * 2, lineWidth = (multisample ? 640 : 1152) * 2;
        EXPECT_EQ(xptinfo.bufbase1 - xptinfo.bufbase0, edge);
        EXPECT_EQ(xptinfo.numbase0 - xptinfo.bufbase1, edge);
        EXPECT_EQ(xptinfo.numbase1 - xptinfo.numbase0, count);
        EXPECT_EQ(xptinfo.lwbase0 - xptinfo.numbase1, count);
        EXPECT_EQ(xptinfo.lwbase1 - xptinfo.lwbase0, lineWidth);
        EXPECT_EQ(xptinfo.sortbase - xptinfo.lwbase1, lineWidth);
        for (word32 a : {xptinfo.bufbase0, xptinfo.bufbase1, xptinfo.sortbase})
            EXPECT_EQ(a % 32, 0u);
        for (word32 a : {xptinfo.numbase0, xptinfo.numbase1, xptinfo.lwbase0, xptinfo.lwbase1})
            EXPECT_EQ(a % 256, 0u);
        EXPECT_EQ(xptheight, 272);
        EXPECT_EQ(xptsample, multisample);
        EXPECT_EQ(xptsci.ybottom, 271u);
        EXPECT_EQ(xptsci.xright, 479u);

        // A second init at the same size must queue no frees, so the buffers are kept and only
        // announced again.
        const int queued = VGALVAL_freelistcount;
        ASSERT_EQ(lx_xptinit(1024), 1);  // the same again: only the announcement
        EXPECT_EQ(xptWrites(), announced());
        EXPECT_EQ(VGALVAL_freelistcount, queued);
        lx_xptterm();
        VGALFUNC_al_lx740_free_all_list(1);
        gpu.clearLog();
    }
}

TEST_F(XptBuffers, AFailingAllocationKeepsTheOldSetOrNone)
{
    // Each pass makes a different one of the seven allocations fail. With a count of 2 the retry
    // at the old sizes succeeds, and with 1000 it fails too.
    for (int failing = 1; failing <= 7; ++failing) {
        SCOPED_TRACE(failing);
        // Without an old set: nothing is kept and nothing announced.
        gmFailBlockAllocations(failing, 2);
        EXPECT_EQ(lx_xptinit(1024), 0);
        EXPECT_FALSE(announcedAnything(xptWrites()));
        EXPECT_EQ(xptheight, 0);
        EXPECT_EQ(xptinfo.bufbase0, CGL_NO_ADDRESS);
        EXPECT_EQ(xptinfo.sortbase, CGL_NO_ADDRESS);

        // With one: the old set is made again and announced.
        gmFailBlockAllocations(0, 0);
        ASSERT_EQ(lx_xptinit(1024), 1);
        xptWrites();
        // The new height gives new sizes, so the failing set differs from the kept one.
        VGALVAL_surface_height = 300;
        gmFailBlockAllocations(failing, 2);
        EXPECT_EQ(lx_xptinit(1024), 0);
        // Freeing the replaced buffers first synchronises with the GPU, then the old set is announced.
        std::vector<RegValue> writes = xptWrites();
        const std::vector<RegValue> old = announced();
        ASSERT_GE(writes.size(), old.size());
        // Only the tail is compared, because freeing the replaced buffers adds synchronisation
        // writes before the announcement.
        EXPECT_EQ(std::vector<RegValue>(writes.end() - static_cast<long>(old.size()), writes.end()), old);
        EXPECT_EQ(xptheight, 272);
        EXPECT_EQ(xptsci.ybottom, 271u);
        EXPECT_NE(xptinfo.sortbase, CGL_NO_ADDRESS);

        // Even the old sizes cannot be had: the set is freed and nothing announced.
        gmFailBlockAllocations(failing, 1000);
        EXPECT_EQ(lx_xptinit(1024), 0);
        EXPECT_FALSE(announcedAnything(xptWrites()));
        EXPECT_EQ(xptheight, 0);
        EXPECT_EQ(xptinfo.bufbase0, CGL_NO_ADDRESS);
        gmFailBlockAllocations(0, 0);
        VGALVAL_surface_height = 272;
        VGALFUNC_al_lx740_free_all_list(1);
        gpu.clearLog();
    }
}

TEST_F(XptBuffers, SetUpBeforeDrawing)
{
    ASSERT_EQ(lx_xptinit(1024), 1);
    ctx.renderingQuality = VG_RENDERING_QUALITY_FASTER;
    xptWrites();
    VGALFUNC_lx_resetxptbuffer(0);
    RUNCME();
    std::vector<RegValue> limits;
    for (const Event& e : gpu.log())
        if (e.unit == Unit::VPConst && e.reg >= LX_VCNST_OVG_SCLMT * 4 && e.reg < LX_VCNST_OVG_SCLMT * 4 + 4)
            limits.emplace_back(e.reg, e.value);
    // The scan limits span the doubled surface, offset by half a pixel: -0.5 to 2 x 480 - 0.5
    // across and 0.5 to 2 x 272 - 0.5 down.
    EXPECT_EQ(limits, (std::vector<RegValue>{{LX_VCNST_OVG_SCLMT * 4, cglFloatTo32F(-0.5f)},
                                             {LX_VCNST_OVG_SCLMT * 4 + 1, cglFloatTo32F(959.5f)},
                                             {LX_VCNST_OVG_SCLMT * 4 + 2, cglFloatTo32F(0.5f)},
                                             {LX_VCNST_OVG_SCLMT * 4 + 3, cglFloatTo32F(543.5f)}}));
    EXPECT_EQ(VGALVAL_lx740renderingmode & 0x1000u, 0x1000u);
    const std::vector<RegValue> pathMode{{LX_XPT_SYNC, 0},         {LX_XPT_CACHE_FLUSH, 15}, {LX_XPT_SCI_YT, 0},
                                         {LX_XPT_SCI_YB, 271},     {LX_XPT_SCI_XL, 0},       {LX_XPT_SCI_XR, 479},
                                         {LX_XPT_SWAP, 1},         {LX_XPT_MODE, 4},         {LX_XPT_BUF_STAT, 0},
                                         {LX_XPT_INIT, 3},         {LX_XPT_WWAIT_SYNC, 0x110A}};
    EXPECT_EQ(xptWrites(), pathMode);
    // A second reset in the same mode sends nothing. Switching to image mode sends the same eleven
    // words with SWAP 0, MODE 4 | 64 and a different wait-sync value.
    VGALFUNC_lx_resetxptbuffer(0);  // path again: nothing
    EXPECT_TRUE(xptWrites().empty());
    VGALFUNC_lx_resetxptbuffer(1);  // image: the mode words again
    std::vector<RegValue> image = xptWrites();
    ASSERT_EQ(image.size(), pathMode.size());
    EXPECT_EQ(image[6], RegValue(LX_XPT_SWAP, 0));
    EXPECT_EQ(image[7], RegValue(LX_XPT_MODE, 4 | 64));
    EXPECT_EQ(image[10], RegValue(LX_XPT_WWAIT_SYNC, 0x92001B0A));
}

}  // namespace
}  // namespace gputest
