// The SPC copies and the textured-rectangle copy on pixels through the GPU model: conversions
// against the pixel engine's formulas and the loaded gamma tables, blocks, mirrored rows,
// line-by-line destinations, scissor rectangles and the tiling modes.
#include <VG/openvg.h>

#include <cmath>
#include <functional>
#include <string>

#include "copy_test_support.h"
#include "model/pixel_format.h"
#include "vg/al_lx740/vg_al_lx740_color.h"
#include "vg/al_lx740/vg_al_lx740_lxformat.h"
#include "vg/al_lx740/vg_al_lx740_swpixel.h"
#include "vgsurfacefixture.h"

namespace gputest {
namespace copy_spc_pixels_test {
namespace {

using Rgba = uint32_t;  // R in bits 31-24, alpha in 7-0

uint32_t channel(Rgba c, int i)
{
    return c >> (24 - 8 * i) & 0xFFu;
}

Rgba rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r << 24 | g << 16 | b << 8 | a;
}

class SpcPixels : public CopyFixture<vnq::test::VgSurfaceTest> {
protected:
    void SetUp() override
    {
        CopyFixture::SetUp();
        // Every test in this fixture starts with this context and surface current.
        makeCurrent({1, 64, 48});
    }

    // A descriptor side for a buffer holding an image of an OpenVG format.
    static VGALtransferside imageSide(const GpuBuffer& b, VGImageFormat f, int x = 0, int y = 0, int w = -1,
                                      int h = -1)
    {
        // The side starts from the LX format number of f; VGALFUNC_TVGgetImageFormat then sets its
        // format, linear, premultiplied and luminance fields, and the bits-per-pixel it returns is
        // not used.
        VGALtransferside s = side(b, VGALFUNC_TVGgetLXImageFormat(f), 0, x, y, w, h);
        int bpp;
        VGALFUNC_TVGgetImageFormat(f, &s.format, &s.linear, &s.pre, &s.luminance, &bpp);
        return s;
    }

    // Gives the model's packer and unpacker for the format, which the tests use to turn decoded
    // colours into the words expected in memory.
    static const simgpu::PixelFormat& codec(VGImageFormat f)
    {
        return *simgpu::pixelFormat(VGALFUNC_TVGgetLXImageFormat(f));
    }
};

struct Conversion {
    const char* name;
    VGImageFormat src, dst;
    int srcBpp, dstBpp;
    // The conversion rows that return c unchanged rely on packColour to drop the bits the
    // destination format cannot hold.
    std::function<Rgba(Rgba)> expected;  // the destination colour of a decoded source colour
};

uint32_t unpremultiplied(uint32_t c, uint32_t a)
{
    // Channels above alpha are clamped first. For example c = 64 and a = 128 gives 64 * 255 / 128
    // = 127, and alpha 0 gives 0 instead of dividing by zero.
    return a == 0 ? 0 : std::min(c, a) * 255 / a;
}

// The weighted sum in 11 fraction bits, rounded as the software pixel path rounds it.
uint32_t luminance(uint32_t r, uint32_t g, uint32_t b)
{
    // The weights add up to 2046 of 2048, and adding 1023 rounds to nearest. For white, (2046 *
    // 255 + 1023) >> 11 = 522753 >> 11 = 255.
    return (435 * r + 1464 * g + 147 * b + 1023) >> 11;
}

const Conversion kConversions[] = {
    {"565 to 8888", VG_sRGB_565, VG_sRGBA_8888, 16, 32, [](Rgba c) { return c; }},
    {"8888 to 565", VG_sRGBA_8888, VG_sRGB_565, 32, 16, [](Rgba c) { return c; }},
    {"8888_PRE to non-premultiplied", VG_sRGBA_8888_PRE, VG_sRGBA_8888, 32, 32,
     [](Rgba c) {
         const uint32_t a = channel(c, 3);
         return rgba(unpremultiplied(std::min(channel(c, 0), a), a), unpremultiplied(std::min(channel(c, 1), a), a),
                     unpremultiplied(std::min(channel(c, 2), a), a), a);
     }},
    {"sRGB to linear", VG_sRGBA_8888, VG_lRGBA_8888, 32, 32,
     [](Rgba c) { return rgba(itable[channel(c, 0)], itable[channel(c, 1)], itable[channel(c, 2)], channel(c, 3)); }},
    {"sRGB to sL_8", VG_sRGBA_8888, VG_sL_8, 32, 8,
     [](Rgba c) {
         // Luminance is weighted in linear space and brought back to sRGB through gtable; alpha is
         // 255 because the L formats store none.
         const uint32_t l = gtable[luminance(itable[channel(c, 0)], itable[channel(c, 1)], itable[channel(c, 2)])];
         return rgba(l, l, l, 255);
     }},
    {"sRGB to lL_8", VG_sRGBA_8888, VG_lL_8, 32, 8,
     [](Rgba c) {
         // The linear luminance format keeps the weighted sum without going through gtable.
         const uint32_t l = luminance(itable[channel(c, 0)], itable[channel(c, 1)], itable[channel(c, 2)]);
         return rgba(l, l, l, 255);
     }},
    {"one class, other channel order", VG_sRGBA_8888, VG_sBGRA_8888, 32, 32, [](Rgba c) { return c; }},
    {"4444 in two orders", VG_sRGBA_4444, VG_sARGB_4444, 16, 16, [](Rgba c) { return c; }},
};

TEST_F(SpcPixels, ConversionsFollowThePixelEngineFormulasAndTables)
{
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.name);
        const GpuBuffer src = buffer(8, 8, c.srcBpp), dst = buffer(8, 8, c.dstBpp);
        ASSERT_NE(src.addr, CGL_NO_ADDRESS);
        ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
        src.fill([&](int x, int y) { return pattern(x, y, c.srcBpp); });
        // The destination is zeroed so that any pixel the copy misses fails the comparison.
        dst.fill([](int, int) { return 0u; });
        describe(imageSide(src, c.src), imageSide(dst, c.dst));
        const OVGrect rect{0, 0, 8, 8};
        // The arguments are the destination x and y followed by the source rectangle; this copies
        // the whole 8 x 8 block in place.
        VGALFUNC_lx_copy_spc(0, 0, &rect);
        const simgpu::PixelFormat &in = codec(c.src), &out = codec(c.dst);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The expected word is the source word decoded in the source format, passed
                // through the row's formula, then encoded in the destination format.
                const uint32_t expected = simgpu::packColour(out, c.expected(simgpu::unpackColour(in, src.get(x, y))));
                ASSERT_EQ(dst.get(x, y), expected) << "at (" << x << ", " << y << ") from " << std::hex << src.get(x, y);
            }
    }
}

TEST_F(SpcPixels, WideDestinationInTwoBlockColumns)
{
    // The copy covers destination columns 100 to 3099. Columns 0 to 99 and 3100 to 3103 must stay
    // zero.
    const GpuBuffer src = buffer(3000, 10, 16), dst = buffer(3104, 10, 16);
    ASSERT_NE(src.addr, CGL_NO_ADDRESS);
    ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
    src.fill([](int x, int y) { return pattern(x, y, 16); });
    dst.fill([](int, int) { return 0u; });
    describe(imageSide(src, VG_sRGB_565), imageSide(dst, VG_sRGB_565));
    // The log is cleared so that rectangles() counts only this copy. The width has to be split
    // into exactly two rectangles.
    gpu.clearLog();
    const OVGrect rect{0, 0, 3000, 10};
    VGALFUNC_lx_copy_spc(100, 0, &rect);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < dst.width; ++x)
            ASSERT_EQ(dst.get(x, y), x >= 100 && x < 3100 ? pattern(x - 100, y, 16) : 0u) << x << ", " << y;
    EXPECT_EQ(rectangles().size(), 2u);
}

// OpenVG row r of a flipped buffer of h rows is stored in row h - 1 - r.
int stored(int row, int flipped, int height)
{
    // For example, with 12 rows, OpenVG row 2 of a flipped buffer is stored in row 9.
    return flipped ? height - 1 - row : row;
}

TEST_F(SpcPixels, FlippedBuffersKeepOpenVGRows)
{
    const GpuBuffer src = buffer(16, 12, 16), dst = buffer(16, 12, 16);
    ASSERT_NE(src.addr, CGL_NO_ADDRESS);
    ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
    src.fill([](int x, int y) { return pattern(x, y, 16); });
    for (int flips = 0; flips < 4; ++flips) {
        // Bit 0 of flips is the source flip and bit 1 the destination flip, so the four passes
        // cover every combination.
        const int sf = flips & 1, df = flips >> 1;
        SCOPED_TRACE("source flipped " + std::to_string(sf) + ", destination flipped " + std::to_string(df));
        dst.fill([](int, int) { return 0u; });
        gpu.clearLog();
        describe(imageSide(src, VG_sRGB_565), imageSide(dst, VG_sRGB_565));
        VGALVAL_src_flip = sf, VGALVAL_dst_flip = df;
        // The rectangle is x 1, y 2, 5 wide, 3 high, written at OpenVG (4, 1). Both sides are
        // compared through stored().
        const OVGrect rect{1, 2, 5, 3};
        VGALFUNC_lx_copy_spc(4, 1, &rect);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(dst.get(4 + i, stored(1 + j, df, 12)), src.get(1 + i, stored(2 + j, sf, 12)))
                    << "OpenVG row " << 1 + j << " column " << 4 + i;
        ASSERT_EQ(rectangles().size(), 1u);
        // The rectangle's flip bit is set only when exactly one side is flipped; two flips cancel
        // out.
        EXPECT_EQ(rectangles()[0][0] & CGL_SPC_RECT_FLIP, sf != df ? CGL_SPC_RECT_FLIP : 0u);
    }
}

struct LineCase {
    const char* name;
    int dstWidth, dx;
};

TEST_F(SpcPixels, LineByLineIntoOddLinesAndPast2048)
{
    // With 16 pixels copied, the second case writes columns 2060 to 2075, all past 2048. The third
    // writes 2040 to 2055, across 2048.
    const LineCase cases[] = {
        {"20 pixels a line", 20, 3},
        {"rdx 2060 on lines of 2100", 2100, 2060},
        {"crossing x 2048 on lines of 2100", 2100, 2040},
    };
    const GpuBuffer src = buffer(40, 8, 16);
    ASSERT_NE(src.addr, CGL_NO_ADDRESS);
    src.fill([](int x, int y) { return pattern(x, y, 16); });
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stride is exactly two bytes per pixel, so destination lines have no padding.
        const GpuBuffer dst = buffer(c.dstWidth, 6, 16, c.dstWidth * 2);
        ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
        dst.fill([](int, int) { return 0u; });
        describe(imageSide(src, VG_sRGB_565), imageSide(dst, VG_sRGB_565));
        const OVGrect rect{2, 1, 16, 4};
        VGALFUNC_lx_copy_spc_line_by_line(c.dx, 1, &rect);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < dst.width; ++x) {
                const bool inside = x >= c.dx && x < c.dx + 16 && y >= 1 && y < 5;
                // The source rectangle starts at x 2 and y 1 and is written at y 1, so source and
                // destination rows have the same number.
                ASSERT_EQ(dst.get(x, y), inside ? pattern(x - c.dx + 2, y, 16) : 0u) << x << ", " << y;
            }
    }
}

TEST_F(SpcPixels, ScissoredCopyWritesTheUnionOfThreeRectangles)
{
    // Rectangles are given as x, y, w, h: (0, 0, 10, 10), (8, 6, 20, 5) and (30, 20, 30, 30). The
    // lambda leaves out the third one's far edges because the copy ends before them, at x 44 and y
    // 33.
    const int scissor[] = {0, 0, 10, 10, 8, 6, 20, 5, 30, 20, 30, 30};
    vgSetiv(VG_SCISSOR_RECTS, 12, scissor);
    vgSeti(VG_SCISSORING, VG_TRUE);
    auto inside = [](int x, int y) {
        return (x < 10 && y < 10) || (x >= 8 && x < 28 && y >= 6 && y < 11) || (x >= 30 && y >= 20);
    };
    const GpuBuffer src = buffer(40, 30, 16), dst = buffer(64, 48, 16);
    ASSERT_NE(src.addr, CGL_NO_ADDRESS);
    ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
    src.fill([](int x, int y) { return pattern(x, y, 16); });
    for (int df = 0; df < 2; ++df) {
        SCOPED_TRACE(df ? "flipped surface" : "surface stored bottom-up");
        dst.fill([](int, int) { return 0u; });
        describe(imageSide(src, VG_sRGB_565), imageSide(dst, VG_sRGB_565));
        VGALVAL_dst_flip = df;
        const OVGrect rect{0, 0, 40, 30};
        VGALFUNC_lx_copy_spc_scissor(5, 4, &rect);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // A pixel is written only where the 40 x 30 copy placed at (5, 4) meets a scissor
                // rectangle.
                const bool copied = x >= 5 && x < 45 && y >= 4 && y < 34 && inside(x, y);
                // Scissor rectangles are in OpenVG coordinates, so on a flipped surface the
                // expected rows are looked up through stored().
                ASSERT_EQ(dst.get(x, stored(y, df, 48)), copied ? pattern(x - 5, y - 4, 16) : 0u) << x << ", " << y;
            }
    }
}

struct TilingCase {
    VGTilingMode mode;
    // A return of -1 marks a position outside the image, where VG_TILE_FILL uses the fill colour.
    std::function<int(int, int)> texel;  // texel index of position p of an axis of n texels
};

int reflect(int p, int n)
{
    const int period = 2 * n;
    const int m = ((p % period) + period) % period;
    // With n = 6 the period is 12. p = -1 gives m = 11 and texel 0, p = 6 gives texel 5, and p =
    // -3 gives m = 9 and texel 2.
    return m < n ? m : period - 1 - m;
}

TEST_F(SpcPixels, TexturedRectangleInEachTilingMode)
{
    const VGfloat fill[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    vgSetfv(VG_TILE_FILL_COLOR, 4, fill);
    const TilingCase cases[] = {
        {VG_TILE_PAD, [](int p, int n) { return std::clamp(p, 0, n - 1); }},
        {VG_TILE_REPEAT, [](int p, int n) { return ((p % n) + n) % n; }},
        {VG_TILE_REFLECT, reflect},
        {VG_TILE_FILL, [](int p, int n) { return p >= 0 && p < n ? p : -1; }},
    };
    // A 6 x 4 child image at (1, 1) of an 8 x 6 565 buffer, into a 20 x 12 8888 buffer.
    const GpuBuffer src = buffer(8, 6, 16), dst = buffer(24, 12, 32);
    ASSERT_NE(src.addr, CGL_NO_ADDRESS);
    ASSERT_NE(dst.addr, CGL_NO_ADDRESS);
    src.fill([](int x, int y) { return pattern(x, y, 16); });
    const simgpu::PixelFormat &in = codec(VG_sRGB_565), &out = codec(VG_sRGBA_8888);
    // The fill colour is stored as the 565 source would store it.
    const Rgba filled = simgpu::unpackColour(in, simgpu::packColour(in, rgba(128, 64, 255, 255)));
    for (const TilingCase& c : cases) {
        SCOPED_TRACE(c.mode);
        dst.fill([](int, int) { return 0u; });
        // The source side is the 6 x 4 region starting at (1, 1), so texel (u, v) is buffer pixel
        // (1 + u, 1 + v).
        describe(imageSide(src, VG_sRGB_565, 1, 1, 6, 4), imageSide(dst, VG_sRGBA_8888));
        VGALVAL_src_format_vg = VG_sRGB_565;
        // As the check below shows, destination pixel (x, y) samples texel (x - 3, y - 2) across
        // 20 x 12 pixels.
        VGALFUNC_lx_copy_xpt(20, 12, -3, -2, c.mode);
        // The pixels are read back only after the queued GPU work has finished.
        vgFinish();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x) {
                const int u = c.texel(x - 3, 6), v = c.texel(y - 2, 4);
                const Rgba colour = u < 0 || v < 0 ? filled : simgpu::unpackColour(in, src.get(1 + u, 1 + v));
                // Columns 20 to 23 lie outside the 20-pixel-wide copy and must stay zero.
                const uint32_t expected = x < 20 ? simgpu::packColour(out, colour) : 0u;
                ASSERT_EQ(dst.get(x, y), expected) << "at (" << x << ", " << y << ")";
            }
    }
}

}  // namespace
}  // namespace copy_spc_pixels_test
}  // namespace gputest
