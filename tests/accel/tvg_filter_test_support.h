// Images in GPU memory and the fixture of the software image filter tests: a context whose
// filter parameters the tests set, the filter heap's failure seam switched off after each test.
#pragma once

#include "accel_test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vg/al_lx740/vg_al_lx740_objects.h"
#include "vg/al_lx740/vg_al_lx740_swpixel.h"
#include "vg/al_lx740/vg_al_lx740_transfer.h"
#include "vg/al_lx740/vg_tvg_filter.h"
#include "vg/common/vg_image_format.h"

namespace gputest {

using Bytes = std::vector<uint8_t>;

// The low four bits of the format's value index the bits-per-pixel table; a value of 0x12 gives 2.
inline int base(VGImageFormat f)
{
    return static_cast<int>(f) & 15;
}

// An image with its own buffer in GPU memory, or a child window onto another's.
struct GpuImage {
    OVGimage img{};
    // Only an owner frees the buffer; a child shares its parent's.
    bool owner = true;

    GpuImage(VGImageFormat format, int width, int height)
    {
        img.format = format;
        img.buffer = VGHAL_ALcreateImage(width, height, VGVAL_bitperpixel[base(format)]);
        img.activeRect = {0, 0, width, height};
    }
    // Copies the parent's record, so both use one buffer, and offsets the window by the parent's
    // origin; the parent must outlive the child, which keeps a pointer to it.
    GpuImage(const GpuImage& parent, int x, int y, int width, int height) : owner(false)
    {
        img = parent.img;
        img.parent = const_cast<OVGimage*>(&parent.img);
        img.activeRect = {parent.img.activeRect.x + x, parent.img.activeRect.y + y, width, height};
    }
    // A copy would keep owner set and free the same buffer twice.
    GpuImage(const GpuImage&) = delete;
    ~GpuImage()
    {
        if (owner)
            VGHAL_ALdeleteImage(img.buffer, &img);
    }

    // The whole buffer in bytes, whatever the active rectangle.
    size_t size() const { return static_cast<size_t>(img.buffer->stride) * static_cast<size_t>(img.buffer->height); }
    int stride() const { return img.buffer->stride; }

    // Reads whole words and trims: a 30-byte buffer reads 8 words and returns 30 bytes.
    Bytes bytes() const
    {
        std::vector<word32> words((size() + 3) / 4);
        cglReadMemory32A(img.buffer->addr, words.data(), static_cast<word32>(words.size()));
        Bytes out(size());
        std::memcpy(out.data(), words.data(), out.size());
        return out;
    }
    // Bytes that b lacks are written as zero; extra bytes of b are ignored.
    void setBytes(const Bytes& b)
    {
        std::vector<word32> words((size() + 3) / 4);
        std::memcpy(words.data(), b.data(), std::min(b.size(), words.size() * 4));
        cglWriteMemory32A(img.buffer->addr, words.data(), static_cast<word32>(words.size()));
    }
    Bytes fillRandom(std::mt19937& rng)
    {
        Bytes b(size());
        for (uint8_t& v : b)
            v = static_cast<uint8_t>(rng());
        setBytes(b);
        return b;
    }
};

class SoftwareFilterTest : public AccelTest {
protected:
    // A fixed seed repeats the same pixels and tables on every run.
    std::mt19937 rng{20261211};

    // Resets these globals so no earlier test's values carry over.
    void SetUp() override
    {
        AccelTest::SetUp();
        VGALVAL_LXDIVOFFSET = 0;
        VGALVAL_dst_scale_x = VGALVAL_dst_scale_y = 0;
        VGALVAL_src_dst_same_internal_precision = 0;
    }
    // The failure seam is switched off before freeing, so an armed seam cannot reach later tests.
    void TearDown() override
    {
        VGALFUNC_TVGfailFilterAlloc(0);
        VGALFUNC_al_lx740_free_all_list(1);
        AccelTest::TearDown();
    }

    // The default mask 15 sets the low four bits.
    void filterFormat(bool linear, bool pre, VGbitfield mask = 15)
    {
        ctx.filterFormatLinear = linear ? VG_TRUE : VG_FALSE;
        ctx.filterFormatPremultiplied = pre ? VG_TRUE : VG_FALSE;
        ctx.filterChannelMask = mask;
    }
};

}  // namespace gputest
