#include "images.h"

#include "boardpath.h"
#include "boardread.h"
#include "drawport.h"
#include "lz.h"
#include "ovg_init.h"
#include "srvlog.h"
#include "vnq_boardfile.h"

#include <stb/stb_image.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vistrel {
namespace {

constexpr int kHeaderWords = 4;  // width and height, int32 little-endian each
constexpr long kMaxPixels = static_cast<long>(kScreenWidth) * kScreenHeight;

// The most of a picture's file a read takes: a PNG of the largest picture, the whole screen, holds
// its pixels in about 1 MiB at 16 bits a channel without compression, filter bytes and all; twice
// that leaves room for its other chunks. A file larger is no picture of the screen, refused by its
// size before a byte of it is read.
constexpr size_t kPictureFileBound = 2 * 1024 * 1024;
static_assert(kPictureFileBound >= 2 * static_cast<size_t>(kScreenHeight) * (1 + static_cast<size_t>(kScreenWidth) * 8),
              "a PNG of a full-screen picture fits the bound");

uint16_t packAbgr4444(const unsigned char* rgba)
{
    return static_cast<uint16_t>((rgba[3] >> 4) << 12 | (rgba[2] >> 4) << 8 | (rgba[1] >> 4) << 4 | (rgba[0] >> 4));
}

void putInt32(unsigned char* at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t getInt32(const unsigned char* at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(value);
}

unsigned char* workBytes()
{
    return reinterpret_cast<unsigned char*>(shortImageBuffer);
}

// The cache file as the board's rule writes a file: a new file, synced, renamed into place, so
// that nothing placed at the name is written through. False with errno set when it failed.
bool writeCacheFile(const std::string& path, const unsigned char* data, size_t size)
{
    return vnq_replace_file_synced(path.c_str(), data, size) == 0;
}

CacheFileWriter& cacheWriter()
{
    static CacheFileWriter writer = writeCacheFile;
    return writer;
}

// Whether a width x height picture with its top-left pixel at screen (x, y) covers any pixel
// of the screen; in 64 bits, since the position comes from a client's message.
bool reachesScreen(int x, int y, int width, int height)
{
    return static_cast<long long>(x) + width > 0 && x < kScreenWidth && static_cast<long long>(y) + height > 0 &&
           y < kScreenHeight;
}

// Puts the width x height pixels held in the work buffer (after its header) on the screen. A
// picture wholly off the screen is not drawn; a full-screen one still becomes the work image.
void drawWorkBuffer(int x, int y, int width, int height)
{
    DrawPort& port = drawPort();
    const uint16_t* pixels = shortImageBuffer + kHeaderWords;
    const bool onScreen = reachesScreen(x, y, width, height);
    if (width == kScreenWidth && height == kScreenHeight) {
        port.vgImageSubData(vgImage4444, pixels, kScreenWidth * 2, VG_sABGR_4444, 0, 0, width, height);
        setup_matrix_draw_image();
        if (onScreen)
            draw_image(x, y, vgImage4444);
        return;
    }
    if (!onScreen)
        return;
    VGImage image = port.vgCreateImage(VG_sABGR_4444, width, height, VG_IMAGE_QUALITY_NONANTIALIASED);
    port.vgImageSubData(image, pixels, width * 2, VG_sABGR_4444, 0, 0, width, height);
    setup_matrix_draw_image();
    draw_image(x, y, image);
    port.vgDestroyImage(image);
}

// Fills the work buffer with the picture's cache content; its size in bytes.
size_t buildContent(int width, int height, const unsigned char* rgba)
{
    putInt32(workBytes(), width);
    putInt32(workBytes() + 4, height);
    const long pixels = static_cast<long>(width) * height;
    for (long i = 0; i < pixels; ++i)
        shortImageBuffer[kHeaderWords + i] = packAbgr4444(rgba + 4 * i);
    return static_cast<size_t>(pixels + kHeaderWords) * 2;
}

void reportMissingPicture(const char* path)
{
    std::printf("Failed load image(%s)\n", path);
    std::fflush(stdout);
}

enum class CacheRead { Missing, NotRegular, Bad, Loaded };

// Whether a read failed because something other than a regular file stands at the path (a FIFO,
// a link, a device, a folder), which is never read nor waited on.
bool notRegular(int error)
{
    return error == ELOOP || error == EISDIR || error == VNQ_ENOTREGULAR;
}

// Reads and decodes the cache file into the work buffer. The largest cache is the compressed form
// of the fullest work buffer: a file larger is no cache, refused by its size before it is read.
CacheRead readCache(const std::string& cachePath, int& width, int& height)
{
    const vnq::ReadBound bound = vnq::ReadBound::ofAtMost(LZ_CompressBound(sizeof shortImageBuffer));
    std::vector<unsigned char> stream;
    if (const int error = readBoardFile(cachePath.c_str(), bound, &stream)) {
        if (notRegular(error))
            return CacheRead::NotRegular;
        return error == EFBIG || error == EIO ? CacheRead::Bad : CacheRead::Missing;
    }
    const size_t size = stream.size();
    // The decoder reads a few bytes past the stream's end.
    stream.resize(size + 8);
    const unsigned capacity = sizeof shortImageBuffer;
    const int decoded = LZ_Uncompress(stream.data(), workBytes(), static_cast<unsigned>(size), capacity);
    if (decoded >= 8) {
        width = getInt32(workBytes());
        height = getInt32(workBytes() + 4);
        if (width >= 1 && height >= 1 && static_cast<long>(width) * height <= kMaxPixels &&
            decoded == 8 + width * height * 2)
            return CacheRead::Loaded;
    }
    VISTREL_SRV_ERR() << "bad cache file" << cachePath.c_str() << "decoded" << decoded << "bytes";
    return CacheRead::Bad;
}

// Decodes the PNG into the work buffer and writes its cache file; false when nothing can be
// drawn.
bool convertPicture(const char* path, const std::string& file, const std::string& cachePath, int& width,
                    int& height)
{
    std::vector<unsigned char> png;
    if (readBoardFile(file.c_str(), vnq::ReadBound::ofAtMost(kPictureFileBound), &png) != 0) {
        reportMissingPicture(path);
        return false;
    }
    int channels = 0;
    if (!stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels)) {
        reportMissingPicture(path);
        return false;
    }
    if (static_cast<long>(width) * height > kMaxPixels) {
        VISTREL_SRV_ERR() << "picture too large:" << width << "x" << height << path;
        return false;
    }
    unsigned char* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    if (!rgba) {
        reportMissingPicture(path);
        return false;
    }
    // A cache that cannot be written is logged once, with its reason; the picture is drawn all
    // the same.
    if (!create4444files(cachePath.c_str(), width, height, rgba)) {
        const int error = errno;
        if (vnq_first_write_failure(cachePath.c_str(), error)) {
            char reason[128];
            VISTREL_SRV_ERR() << "cache file" << cachePath.c_str() << "not written:"
                              << vnq_write_failure_reason(cachePath.c_str(), error, reason, sizeof reason);
        }
    }
    stbi_image_free(rgba);
    return true;
}

}  // namespace

void setCacheFileWriter(CacheFileWriter writer)
{
    cacheWriter() = writer ? std::move(writer) : CacheFileWriter(writeCacheFile);
}

bool create4444files(const char* cachePath, int width, int height, const unsigned char* rgba)
{
    const size_t size = buildContent(width, height, rgba);
    std::vector<unsigned char> stream(LZ_CompressBound(static_cast<unsigned>(size)));
    const unsigned length = LZ_Compress(workBytes(), stream.data(), static_cast<unsigned>(size));
    return cacheWriter()(cachePath, stream.data(), length);
}

void gui_parts_init() {}

void gui_image_button(int x, int y, const char* path)
{
    // A name that leads out of the board root is a missing picture: nothing outside the root
    // is read, and no cache file is written there.
    const std::string file = boardFileInside(QString::fromUtf8(path)).toStdString();
    if (file.empty()) {
        reportMissingPicture(path);
        return;
    }
    const std::string cachePath = file + ".4444";
    int width = 0, height = 0;
    switch (readCache(cachePath, width, height)) {
    case CacheRead::Loaded:
        drawWorkBuffer(x, y, width, height);
        return;
    case CacheRead::NotRegular:
        // Something else stands where the cache file belongs; it is left alone.
        reportMissingPicture(path);
        return;
    case CacheRead::Bad:
        std::remove(cachePath.c_str());
        break;
    case CacheRead::Missing:
        break;
    }
    if (convertPicture(path, file, cachePath, width, height))
        drawWorkBuffer(x, y, width, height);
}

}  // namespace vistrel
