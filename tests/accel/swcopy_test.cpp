// The software copy on client memory: clipping, overlap order, the fast and general paths, sample
// replication, the scissored path and its edge table, refusals and a line buffer that cannot be
// had.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "vg/al_lx740/vg_al_lx740.h"
#include "vg/al_lx740/vg_al_lx740_swcopy.h"
#include "vg/al_lx740/vg_al_lx740_transfer.h"

namespace swcopy_test {
namespace {

using Bytes = std::vector<uint8_t>;

// One side of a copy: a buffer in client memory and how it is described.
struct Side {
    // The format code, the bits per pixel and the size in pixels; describe copies these into the
    // copy's globals along with the flags and origin below.
    int code, bpp, width, height;
    Bytes bytes;
    // The color flags and the origin are zero by default; tests set them before calling describe,
    // which reads them only at that moment.
    int linear = 0, pre = 0, luminance = 0, x = 0, y = 0;

    Side(int code_, int bpp_, int width_, int height_, uint8_t fill = 0)
        : code(code_), bpp(bpp_), width(width_), height(height_),
          bytes(static_cast<size_t>(stride() * height_), fill)
    {
    }
    // Rows are rounded up to whole bytes: width 8 at 4 bpp gives (32 + 7) / 8 = 4 bytes, and width
    // 16 at 8 bpp gives 16.
    int stride() const { return (width * bpp + 7) / 8; }
    // At 4 bpp two pixels share one byte (px 3 gives byte 1), so this returns the byte holding the
    // pixel, not the pixel alone.
    uint8_t& at(int px, int row) { return bytes[static_cast<size_t>(row * stride() + px * bpp / 8)]; }
};

// Drives the copy and the scissor routines through their global inputs; nothing is drawn on a
// device.
class SwCopy : public ::testing::Test {
protected:
    // Zero-initialized, so there are no scissor rectangles until scissorRects fills them.
    OVGcontext ctx{};

    void SetUp() override
    {
        // The copy finds its scissor rectangles through this handle, so it must point at this
        // test's context before any copy runs.
        VGALVAL_LX740_ALcontexthandle = &ctx;
        // Scaling, the offset and the shared-precision shortcut start off; only the tests that
        // need them switch them on.
        VGALVAL_dst_scale_x = VGALVAL_dst_scale_y = 0;
        VGALVAL_LXDIVOFFSET = 0;
        VGALVAL_src_dst_same_internal_precision = 0;
    }
    // Clears the line-buffer failure switch so a failing test cannot leave the next allocation set
    // to fail.
    void TearDown() override { VGALFUNC_TVGfailLineBuffer(0); }

    // The globals hold raw addresses and sizes taken at call time. Call this after any change to a
    // Side's code, flags or bytes, because replacing the vector can move its storage.
    static void describe(Side& src, Side& dst)
    {
        VGALVAL_src_addr = reinterpret_cast<uintptr_t>(src.bytes.data());
        VGALVAL_src_x = src.x, VGALVAL_src_y = src.y, VGALVAL_src_width = src.width, VGALVAL_src_height = src.height;
        VGALVAL_src_stride = src.stride(), VGALVAL_src_format = src.code, VGALVAL_src_bpp = src.bpp;
        VGALVAL_src_linear = src.linear, VGALVAL_src_pre = src.pre, VGALVAL_src_luminance = src.luminance;
        VGALVAL_dst_addr = reinterpret_cast<uintptr_t>(dst.bytes.data());
        VGALVAL_dst_x = dst.x, VGALVAL_dst_y = dst.y, VGALVAL_dst_width = dst.width, VGALVAL_dst_height = dst.height;
        VGALVAL_dst_stride = dst.stride(), VGALVAL_dst_format = dst.code, VGALVAL_dst_bpp = dst.bpp;
        VGALVAL_dst_linear = dst.linear, VGALVAL_dst_pre = dst.pre, VGALVAL_dst_luminance = dst.luminance;
    }

    // An A_8 image whose pixel (x, y) holds 1 + x + 16 y.
    static Side numbered(int width, int height)
    {
        // Code 6 at 8 bpp is the A_8 layout used throughout. With 16 columns and at most 4 rows,
        // values run from 1 to 64, so every pixel is nonzero and distinct from an unwritten 0.
        Side s(6, 8, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s.at(x, y) = static_cast<uint8_t>(1 + x + 16 * y);
        return s;
    }

    void scissorRects(std::initializer_list<OVGrect> rects)
    {
        // Replaces the previous set instead of adding to it.
        ctx.numScissorRects = 0;
        for (const OVGrect& r : rects)
            ctx.scissorRects[ctx.numScissorRects++] = r;
    }
};

TEST_F(SwCopy, ANegativeDestinationXCutsTheLeftOfTheSource)
{
    Side src = numbered(16, 1), dst(6, 8, 16, 1);
    describe(src, dst);
    const OVGrect r{2, 0, 10, 1};
    // The rectangle covers source columns 2..11 and lands at columns -3..6. The three columns left
    // of 0 are cut, so columns 0..6 receive source columns 5..11.
    ASSERT_EQ(VGALFUNC_TVGmemCopy(-3, 0, &r, 0), 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(dst.at(x, 0), x < 7 ? src.at(x + 5, 0) : 0) << x;
}

TEST_F(SwCopy, ARectangleMovedDownInsideOneBufferRunsBottomUp)
{
    // A_8 rows take the block path, A_4 rows the general path; both must not smear row 0.
    for (auto [code, bpp] : {std::pair{6, 8}, {9, 4}}) {
        // A_4 at width 8 gives 4-byte rows.
        Side buffer(code, bpp, 8, 4);
        for (size_t i = 0; i < buffer.bytes.size(); ++i)
            buffer.bytes[i] = static_cast<uint8_t>(0x11 * (i / static_cast<size_t>(buffer.stride()) + 1));
        const Bytes before = buffer.bytes;
        describe(buffer, buffer);
        const OVGrect r{0, 0, 8, 3};
        // Rows 0..2 move to rows 1..3. Each row must be read before it is overwritten, so the copy
        // has to run from the bottom up.
        ASSERT_EQ(VGALFUNC_TVGmemCopy(0, 1, &r, 0), 0);
        const size_t row = static_cast<size_t>(buffer.stride());
        EXPECT_EQ(Bytes(buffer.bytes.begin(), buffer.bytes.begin() + row), Bytes(before.begin(), before.begin() + row));
        EXPECT_EQ(Bytes(buffer.bytes.begin() + row, buffer.bytes.end()), Bytes(before.begin(), before.end() - row))
            << "code " << code;
    }
}

TEST_F(SwCopy, OverlappingScissorRectanglesMakeOneSpan)
{
    Side src = numbered(30, 1), dst(6, 8, 30, 1);
    describe(src, dst);
    // The spans 0..9 and 5..19 overlap and must merge into one span, [0, 20).
    scissorRects({{0, 0, 10, 1}, {5, 0, 15, 1}});
    const OVGrect r{0, 0, 30, 1};
    ASSERT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, 1), 0);
    EXPECT_EQ(VGALVAL_edge[0], 0);
    EXPECT_EQ(VGALVAL_edge[1], 20);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(dst.at(x, 0), x < 20 ? src.at(x, 0) : 0) << x;
}

TEST_F(SwCopy, ScissoredSpansReadTheirOwnSourceColumns)
{
    Side src = numbered(16, 4), dst(6, 8, 16, 4);
    describe(src, dst);
    // The second rectangle covers columns 0..1, which lie outside the destination columns 4..13,
    // so only row 2, columns 6..8, are written.
    scissorRects({{6, 2, 3, 1}, {0, 0, 2, 16}});
    const OVGrect r{1, 0, 10, 4};
    ASSERT_EQ(VGALFUNC_TVGmemCopy(4, 1, &r, 1), 0);  // destination columns 4..13, rows 1..3
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = y == 2 && x >= 6 && x < 9;
            // Destination (x, y) comes from source (x - 4 + 1, y - 1), which is (x - 3, y - 1).
            EXPECT_EQ(dst.at(x, y), inside ? src.at(x - 3, y - 1) : 0) << x << "," << y;
        }
}

// Inside one buffer a scissored copy along a row reads only pixels no span of the copy has
// written yet, whichever way it moves.
TEST_F(SwCopy, ScissoredSpansInsideOneBufferReadUnchangedPixels)
{
    for (int shift : {3, -3}) {
        Side buffer = numbered(16, 2);
        const Side before = buffer;
        describe(buffer, buffer);
        // These scissor rectangles leave columns 5 and 8 uncovered, so the row splits into three
        // spans.
        scissorRects({{0, 0, 5, 2}, {6, 0, 2, 2}, {9, 0, 7, 2}});
        // With shift 3, columns 0..12 move to 3..15; with -3, columns 3..15 move to 0..12. Either
        // way the copy stays inside the 16 columns.
        const OVGrect r{shift > 0 ? 0 : 3, 0, 13, 2};
        ASSERT_EQ(VGALFUNC_TVGmemCopy(r.x + shift, 0, &r, 1), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 16; ++x) {
                // Columns 5 and 8 fall in the gaps between scissor rectangles and keep their old
                // values.
                const bool written = x >= r.x + shift && x < r.x + shift + r.width && x != 5 && x != 8;
                ASSERT_EQ(buffer.at(x, y), before.bytes[static_cast<size_t>(y * 16 + (written ? x - shift : x))])
                    << "shift " << shift << " at " << x << "," << y;
            }
    }
}

TEST_F(SwCopy, SampleReplicationWidensAndDoublesRows)
{
    Side src = numbered(4, 2), dst(6, 8, 32, 8);
    dst.x = 1, dst.y = 1;  // usable area from (1, 1), in pixels before replication
    describe(src, dst);
    // The expected pixels amount to a factor of 4 across for scale 2 and a factor of 2 down for
    // scale 1. The origin is (1 + 2) × 4 = 12 and (1 + 1) × 2 = 4.
    VGALVAL_dst_scale_x = 2;
    VGALVAL_dst_scale_y = 1;
    const OVGrect r{0, 0, 2, 2};
    ASSERT_EQ(VGALFUNC_TVGmemCopy(2, 1, &r, 0), 0);
    // Column 4 (dst_x + dx) = 12, rows 2 (dst_y + dy) = 4 and 5, then 6 and 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 12 && x < 20 && y >= 4;
            EXPECT_EQ(dst.at(x, y), inside ? src.at((x - 12) / 4, (y - 4) / 2) : 0) << x << "," << y;
        }
}

TEST_F(SwCopy, SameFormatPremultipliedRowsAreClamped)
{
    Side src(1, 32, 2, 1), dst(1, 32, 2, 1);
    src.bytes = {100, 10, 50, 200, 255, 1, 2, 3};  // (R 200, A 100) and an opaque pixel
    src.pre = dst.pre = 1;
    describe(src, dst);
    const OVGrect r{0, 0, 2, 1};
    ASSERT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, 0), 0);
    // Red 200 exceeds alpha 100 and is clamped to 100. The values 10 and 50 are already within
    // alpha and stay, and the opaque pixel passes through unchanged.
    EXPECT_EQ(dst.bytes, (Bytes{100, 10, 50, 100, 255, 1, 2, 3}));
}

TEST_F(SwCopy, TheGeneralPathChainsItsSteps)
{
    struct Case {
        const char* what;
        Side src, dst;
        Bytes in, out;
        int samePrecision;
    };
    auto side = [](int code, int bpp, int linear, int pre) {
        Side s(code, bpp, 1, 1);
        s.linear = linear, s.pre = pre;
        return s;
    };
    // Each case is one pixel. In the last case the two sides differ in the linear flag, yet with
    // shared precision set, red 200 is only clamped to alpha 100 and no conversion is applied.
    Case cases[] = {
        {"565 to 8888", side(4, 16, 0, 0), side(1, 32, 0, 0), {0x00, 0xF8}, {0xFF, 0x00, 0x00, 0xFF}, 0},
        {"4444 to 565", side(3, 16, 0, 0), side(4, 16, 0, 0), {0x0F, 0xF0}, {0x00, 0xF8}, 0},
        {"sRGB to linear", side(1, 32, 0, 0), side(1, 32, 1, 0), {9, 32, 64, 128}, {9, 4, 13, 55}, 0},
        {"premultiplied to plain", side(1, 32, 0, 1), side(15, 32, 0, 0), {100, 0, 0, 200}, {100, 255, 0, 0}, 0},
        {"plain to premultiplied 5551", side(1, 32, 0, 0), side(2, 16, 0, 1), {100, 255, 255, 255}, {0, 0}, 0},
        {"kept precision: clamp only", side(1, 32, 0, 1), side(1, 32, 1, 1), {100, 0, 0, 200}, {100, 0, 0, 100}, 1},
    };
    for (Case& c : cases) {
        c.src.bytes = c.in;
        describe(c.src, c.dst);
        VGALVAL_src_dst_same_internal_precision = c.samePrecision;
        const OVGrect r{0, 0, 1, 1};
        ASSERT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, 0), 0) << c.what;
        EXPECT_EQ(c.dst.bytes, c.out) << c.what;
    }
}

TEST_F(SwCopy, ExtremeRectanglesStayInsideBothBuffers)
{
    struct Case {
        OVGrect r;
        int dx, dy;
        OVGrect written;  // destination area; its source starts at (written.x + sdx, written.y + sdy)
        int sdx, sdy;
    } const cases[] = {
        {{INT_MIN, 0, INT_MAX, 4}, 0, 0, {0, 0, 0, 0}, 0, 0},
        {{0, 0, INT_MAX, INT_MAX}, INT_MIN, INT_MIN, {0, 0, 0, 0}, 0, 0},
        {{-5, -2, INT_MAX, INT_MAX}, 0, 0, {5, 2, 11, 2}, -5, -2},
        {{0, 0, INT_MAX, INT_MAX}, 15, 3, {15, 3, 1, 1}, -15, -3},
        {{INT_MAX, 0, 1, 1}, 0, 0, {0, 0, 0, 0}, 0, 0},
        {{INT_MIN, 0, -1, 1}, 10, 0, {0, 0, 0, 0}, 0, 0},
        {{3, 1, INT_MAX, INT_MAX}, -INT_MAX, 0, {0, 0, 0, 0}, 0, 0},
        {{INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX}, INT_MAX - 1, INT_MAX - 1, {0, 0, 0, 0}, 0, 0},
        {{2, 1, INT_MAX, INT_MAX}, -1, -1, {0, 0, 13, 2}, 3, 2},
    };
    for (const Case& c : cases) {
        for (int scissor : {0, 1}) {
            Side src = numbered(16, 4), dst(6, 8, 16, 4);
            describe(src, dst);
            // The first rectangle ends at INT_MIN + INT_MAX = -1 and covers no buffer pixel; the
            // second covers the whole buffer. So the scissored and unscissored runs must write the
            // same pixels.
            scissorRects({{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-1, -1, INT_MAX, INT_MAX}});
            // Each case must neither overflow its arithmetic nor touch memory outside either 16 ×
            // 4 buffer. Example: rectangle (2, 1) placed at (-1, -1) writes destination columns
            // 0..12 and rows 0..1 from source columns 3..15 and rows 2..3.
            ASSERT_EQ(VGALFUNC_TVGmemCopy(c.dx, c.dy, &c.r, scissor), 0);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool inside = x >= c.written.x && x < c.written.x + c.written.width && y >= c.written.y &&
                                        y < c.written.y + c.written.height;
                    ASSERT_EQ(dst.at(x, y), inside ? src.at(x + c.sdx, y + c.sdy) : 0)
                        << "rect " << c.r.x << "," << c.r.y << " at " << c.dx << "," << c.dy << " scissor " << scissor
                        << " pixel " << x << "," << y;
                }
        }
    }
}

TEST_F(SwCopy, ScissorEdgesOfExtremeRectangles)
{
    struct Case {
        OVGrect rect;
        int entries;
        int16_t left, right, top, bottom;
    } const cases[] = {
        {{100, 0, INT_MAX, 10}, 2, 100, 480, 0, 10},  // reaches the region's right edge
        {{INT_MIN, 0, INT_MAX, 10}, 0, 0, 0, 0, 0},   // ends left of the region
        {{INT_MIN, INT_MIN, -1, -1}, 0, 0, 0, 0, 0},
        {{-20, -20, 30, 25}, 2, 0, 10, 0, 5},
        {{479, 271, INT_MAX, INT_MAX}, 2, 479, 480, 271, 272},
    };
    for (const Case& c : cases) {
        scissorRects({c.rect});
        // The return value is the number of edge entries. One rectangle that reaches the region
        // gives a left edge (dir 1) and a right edge (dir -1), clipped to 0..480 by 0..272.
        ASSERT_EQ(VGALFUNC_TVGmakeScissorAET(0, 0, 480, 272), c.entries) << c.rect.x << "," << c.rect.y;
        if (c.entries == 0)
            continue;
        EXPECT_EQ(VGALVAL_aetitable[0].x, c.left);
        EXPECT_EQ(VGALVAL_aetitable[0].dir, 1);
        EXPECT_EQ(VGALVAL_aetitable[1].x, c.right);
        EXPECT_EQ(VGALVAL_aetitable[1].dir, -1);
        EXPECT_EQ(VGALVAL_aetitable[0].ytop, c.top);
        EXPECT_EQ(VGALVAL_aetitable[0].ybottom, c.bottom);
    }
}

TEST_F(SwCopy, EdgeSortOrdersByColumn)
{
    // Duplicates, negative values and an out-of-order tail check that the sort is complete.
    const int16_t columns[] = {40, -3, 7, 7, 1000, 0, -3, 25, 12};
    const int n = sizeof columns / sizeof columns[0];
    for (int i = 0; i < n; ++i)
        VGALVAL_aetitable[i] = VGALaetentry{columns[i], 0, 1, 1};
    // Both bounds are inclusive, so n - 1 is the last index.
    VGALFUNC_TVGsortAET(0, n - 1);
    for (int i = 1; i < n; ++i)
        EXPECT_LE(VGALVAL_aetitable[i - 1].x, VGALVAL_aetitable[i].x) << i;
}

TEST_F(SwCopy, ExtensionFormatsAreRefused)
{
    for (auto [srcCode, dstCode] : {std::pair{23, 1}, {1, 28}, {25, 25}, {-1, 1}}) {
        // The source is filled with 0x5A so that any write would show in the destination.
        Side src(1, 32, 4, 1, 0x5A), dst(1, 32, 4, 1);
        src.code = srcCode, dst.code = dstCode;
        describe(src, dst);
        const OVGrect r{0, 0, 4, 1};
        // A refused copy returns the error and leaves the destination all zero.
        EXPECT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, 0), VG_ILLEGAL_ARGUMENT_ERROR) << srcCode << " to " << dstCode;
        EXPECT_EQ(dst.bytes, Bytes(16, 0));
    }
}

TEST_F(SwCopy, ALineBufferThatCannotBeHadWritesNothing)
{
    for (int scissor : {0, 1}) {
        Side src = numbered(8, 2), dst(6, 8, 8, 2);
        describe(src, dst);
        scissorRects({{0, 0, 8, 2}});
        const OVGrect r{0, 0, 8, 2};
        // Fails only the next line-buffer allocation, in both the unscissored and the scissored
        // path.
        VGALFUNC_TVGfailLineBuffer(1);
        EXPECT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, scissor), VG_OUT_OF_MEMORY_ERROR);
        // The failure has to surface before any row is written, so the destination stays all zero.
        EXPECT_EQ(dst.bytes, Bytes(16, 0));
        EXPECT_EQ(VGALFUNC_TVGmemCopy(0, 0, &r, scissor), 0);  // the next allocation succeeds
        EXPECT_EQ(dst.bytes, src.bytes);
    }
}

}  // namespace
}  // namespace swcopy_test
