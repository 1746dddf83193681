/*
 * Tests gui_image_button, which draws a PNG from the board at a given place and keeps beside it a
 * ".4444" cache file. Once decompressed, the cache holds an 8-byte width/height header followed by
 * two bytes per pixel. The Pictures fixture builds on DrawingSurface's recording port and board
 * root. It writes test PNGs with stb_image_write and reads caches back through LZ_Uncompress. Each
 * test checks the summarized draw calls, the cache bytes, what was logged or printed to stdout,
 * and that no ".vnqtmp." temporaries stay in the Parts folder.
 */
#include "images.h"

#include "boardobstacle.h"
#include "drawingsurface.h"
#include "drawsummary.h"
#include "filecopy.h"
#include "framebufferroot.h"
#include "lz.h"
#include "messagecapture.h"
#include "ovg_init.h"
#include "recordingdrawport.h"
#include "vx_fbdev.h"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using namespace vistrel;
using vnq::test::FramebufferBoardRoot;
using vnq::test::MessageCapture;
using vnq::test::summarizeDrawing;
using Bytes = std::vector<unsigned char>;

namespace {

class Pictures : public DrawingSurface {
protected:
    void SetUp() override
    {
        DrawingSurface::SetUp();
        // Every picture and cache in these tests lies in this folder, and leftovers() scans it.
        ASSERT_TRUE(root.makeDir("/VnQo/app/Parts"));
    }
    void TearDown() override
    {
        DrawingSurface::TearDown();
        // Runs after the base teardown so that the failing writer installed by
        // UnwritableCacheStillDrawsAndIsLoggedOnce cannot reach later tests.
        setCacheFileWriter(nullptr);
    }

    // A PNG of one colour (with a different top-left pixel) at a board path.
    void writePng(const QString& boardPath, int width, int height, int channels, const Bytes& colour,
                  const Bytes& corner)
    {
        // Pixel 0 takes the corner bytes and every other pixel the colour bytes, so both vectors
        // must hold `channels` bytes; for example, 100x50 at 4 channels gives 20000 bytes.
        Bytes pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), (i == 0 ? corner : colour).begin(), (i == 0 ? corner : colour).end());
        // The stride is width*channels, so rows are packed with no padding.
        ASSERT_TRUE(stbi_write_png(root.path(boardPath).toUtf8().constData(), width, height, channels, pixels.data(),
                                   width * channels));
    }

    // The decompressed content of a cache file.
    Bytes cacheContent(const QString& boardPath)
    {
        QByteArray stream = root.readFile(boardPath);
        // Sized for the largest cache the code accepts: 8 header bytes plus 480*272 pixels at two
        // bytes each, 261128 bytes.
        Bytes out(8 + 480 * 272 * 2);
        int n = LZ_Uncompress(reinterpret_cast<unsigned char*>(stream.data()), out.data(),
                              static_cast<unsigned>(stream.size()), static_cast<unsigned>(out.size()));
        // A negative result means decompression failed; it leaves the vector empty, so the size
        // assertions fail instead of reading stale bytes.
        out.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return out;
    }

    QStringList drawn() const { return summarizeDrawing(port.calls()); }

    QStringList leftovers() const
    {
        // Any name containing ".vnqtmp." is a temporary that a write left behind.
        return QDir(root.path("/VnQo/app/Parts")).entryList(QDir::Files).filter(".vnqtmp.");
    }

    const QString png = QStringLiteral("/VnQo/app/Parts/a.png");
    // The cache's name is the picture's path with ".4444" appended.
    const QString cache = QStringLiteral("/VnQo/app/Parts/a.png.4444");
};

TEST_F(Pictures, FirstDrawWritesTheCacheAndLaterDrawsNeedOnlyIt)
{
    writePng(png, 100, 50, 4, {0x12, 0x34, 0x56, 0x78}, {0xFF, 0x00, 0x00, 0xFF});
    gui_image_button(37, 41, "/VnQo/app/Parts/a.png");
    EXPECT_EQ(drawn(), QStringList{"image 100x50 at 37,41"});
    const Bytes content = cacheContent(cache);
    ASSERT_EQ(content.size(), 8u + 100 * 50 * 2);
    // Width and height are each stored as four little-endian bytes: 100 becomes {100,0,0,0} and 50
    // becomes {50,0,0,0}.
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 8), (Bytes{100, 0, 0, 0, 50, 0, 0, 0}));
    // Each pixel keeps the top nibble of every channel, with alpha highest and red lowest, and is
    // stored low byte first. The red corner FF 00 00 FF becomes 0xF00F (bytes 0F F0), and 12 34 56
    // 78 becomes 0x7531 (bytes 31 75).
    EXPECT_EQ(Bytes(content.begin() + 8, content.begin() + 12), (Bytes{0x0F, 0xF0, 0x31, 0x75}));
    EXPECT_TRUE(leftovers().isEmpty());

    // The picture went through a temporary image of its own size, destroyed after the draw.
    const DrawCall* upload = nullptr;
    // Keeps the last vgImageSubData call, which is the one that uploaded the picture.
    for (const DrawCall& call : port.calls())
        if (call.function == "vgImageSubData")
            upload = &call;
    ASSERT_TRUE(upload);
    // The stride 200 is 100 pixels at two bytes each, and the upload covers the whole 100x50
    // region from 0,0.
    EXPECT_NE(upload->text.find(", 200, " + std::to_string(VG_sABGR_4444) + ", 0, 0, 100, 50)"), std::string::npos);
    EXPECT_EQ(port.liveImageCount(), 2);

    // With the PNG gone, the second draw can come only from the cache.
    ASSERT_TRUE(QFile::remove(root.path(png)));
    port.clearCalls();
    gui_image_button(0, 222, "/VnQo/app/Parts/a.png");
    EXPECT_EQ(drawn(), QStringList{"image 100x50 at 0,222"});
}

TEST_F(Pictures, FullScreenPictureGoesThroughTheWorkImageAndRgbGetsFullAlpha)
{
    // Three channels and no alpha; the white corner must still come out opaque.
    writePng(png, 480, 272, 3, {0x20, 0x40, 0x60}, {0xFF, 0xFF, 0xFF});
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    EXPECT_EQ(drawn(), QStringList{"image 480x272 at 0,0"});
    // A picture the size of the screen is uploaded into the shared work image instead of a
    // temporary one.
    const RecordedImage* work = port.image(vgImage4444);
    EXPECT_EQ(work->pixels[0], 0xFFFFu);
    // The colour 20 40 60 keeps red 2, green 4 and blue 6, and alpha is filled in as F, giving
    // 0xF642.
    EXPECT_EQ(work->pixels[1], 0xF642u);
    EXPECT_EQ(port.liveImageCount(), 2);
    const Bytes content = cacheContent(cache);
    ASSERT_EQ(content.size(), 8u + 480 * 272 * 2);
    // Index 11 is the high byte of the second pixel, and every second byte after it is another
    // high byte, whose top nibble is alpha; so every pixel after the first must be opaque.
    for (size_t i = 11; i < content.size(); i += 2)
        ASSERT_EQ(content[i] >> 4, 0xF) << i;
}

TEST_F(Pictures, MissingPictureAndOversizePictureDrawNothing)
{
    // A missing picture is reported on stdout, not through the message log.
    testing::internal::CaptureStdout();
    gui_image_button(0, 0, "/VnQo/app/Parts/none.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed load image(/VnQo/app/Parts/none.png)\n");

    // One column wider than the 480-pixel screen.
    writePng(png, 481, 272, 4, {1, 2, 3, 4}, {1, 2, 3, 4});
    MessageCapture log;
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages()[0].contains("481 x 272")) << qPrintable(log.messages()[0]);
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_FALSE(root.exists(cache));
}

TEST_F(Pictures, DamagedCacheFilesAreReplacedFromThePicture)
{
    writePng(png, 10, 5, 4, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78});
    // This first draw writes the good cache that each damaged case must be restored to.
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    const QByteArray good = root.readFile(cache);
    // Compresses content into a valid stream, so the cases below reach the content checks rather
    // than failing in decompression.
    auto streamOf = [](Bytes content) {
        Bytes out(LZ_CompressBound(static_cast<unsigned>(content.size())));
        out.resize(LZ_Compress(content.data(), out.data(), static_cast<unsigned>(content.size())));
        return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size()));
    };
    // The cases are a short stream, undecodable bytes, a header of 10x6 with only two pixel bytes,
    // a zero width, and 0x400 by 0x400 (1024x1024), which is more pixels than the screen holds.
    const struct {
        const char* what;
        QByteArray file;
        bool huge = false;  // 8 GiB of NUL bytes, sparse: larger than any cache, refused by its size
    } cases[] = {
        {"empty", QByteArray()},
        {"huge", QByteArray(), true},
        {"truncated", good.left(good.size() - 2)},
        {"garbage", QByteArray("\x01\x01\x85\x80\x80\x80\x80\x01", 8)},
        {"wrong size", streamOf({10, 0, 0, 0, 6, 0, 0, 0, 1, 2})},
        {"zero width", streamOf({0, 0, 0, 0, 5, 0, 0, 0})},
        {"too many pixels", streamOf({0x00, 0x04, 0, 0, 0x00, 0x04, 0, 0, 1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the cache the previous case's draw rewrote from the picture.
        ASSERT_TRUE(QFile::remove(root.path(cache)));
        std::unique_ptr<vnq::test::PlacedObstacle> huge;
        if (c.huge)
            huge = std::make_unique<vnq::test::PlacedObstacle>(vnq::test::Obstacle::Huge, root.path(cache));
        // The huge case's file comes from the obstacle; the others are written directly.
        ASSERT_TRUE(c.huge ? huge->placed() : root.writeFile(cache, c.file));
        port.clearCalls();
        MessageCapture log;
        gui_image_button(5, 6, "/VnQo/app/Parts/a.png");
        // Each damaged cache yields exactly one message.
        EXPECT_EQ(log.messages().size(), 1);
        if (c.huge) {
            EXPECT_EQ(log.matching(root.path(cache) + QStringLiteral(" not read: it is larger than ")).size(), 1)
                << log.messages().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(drawn(), QStringList{"image 10x5 at 5,6"});
        // The cache was rewritten from the picture byte for byte.
        EXPECT_EQ(root.readFile(cache), good);
    }
    // Without the picture a damaged cache draws nothing and is gone.
    ASSERT_TRUE(QFile::remove(root.path(png)));
    ASSERT_TRUE(root.writeFile(cache, QByteArray()));
    port.clearCalls();
    testing::internal::CaptureStdout();
    gui_image_button(5, 6, "/VnQo/app/Parts/a.png");
    // Discards the missing-picture line printed to stdout.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_FALSE(root.exists(cache));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Pictures, UnwritableCacheStillDrawsAndIsLoggedOnce)
{
    writePng(png, 10, 5, 4, {1, 2, 3, 4}, {1, 2, 3, 4});
    int attempts = 0;
    // This writer fails every time with EROFS, so no cache can be written.
    setCacheFileWriter([&](const std::string&, const unsigned char*, size_t) {
        ++attempts;
        errno = EROFS;
        return false;
    });
    MessageCapture log;
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    // Both draws tried to write, so one failure does not stop later attempts.
    EXPECT_EQ(attempts, 2);
    // Even so, the failure is logged only once.
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().first().contains(root.path(cache) + QStringLiteral(" not written: ")
                                                + QString::fromLocal8Bit(std::strerror(EROFS))))
        << log.messages().first().toStdString();
    EXPECT_EQ(drawn(), (QStringList{"image 10x5 at 0,0", "image 10x5 at 0,0"}));
    EXPECT_FALSE(root.exists(cache));
}

// A FIFO, a link or a folder where the picture or its cache belongs is never waited on nor
// followed: the picture is missing (nothing drawn, no cache written beside a refused picture, a
// refused cache left alone), and the refusal is logged once.
TEST_F(Pictures, APictureOrCacheThatIsNoRegularFileIsRefused)
{
    writePng(png, 10, 5, 4, {1, 2, 3, 4}, {1, 2, 3, 4});
    gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
    const QByteArray picture = root.readFile(png);
    const QByteArray cached = root.readFile(cache);
    // The obstacle replaces the picture on the first pass and the cache on the second.
    for (const bool atCache : {false, true}) {
        for (const vnq::test::Obstacle obstacle :
             {vnq::test::Obstacle::Fifo, vnq::test::Obstacle::Link, vnq::test::Obstacle::Folder}) {
            SCOPED_TRACE(std::string(atCache ? "cache " : "picture ") + vnq::test::obstacleName(obstacle));
            const QString at = root.path(atCache ? cache : png);
            // Each case starts with neither file present.
            QFile::remove(root.path(png));
            QFile::remove(root.path(cache));
            if (atCache) {
                // When the obstacle stands at the cache, the picture is a real file, so only the
                // refused cache can stop the draw.
                ASSERT_TRUE(root.writeFile(png, picture));
            }
            {
                // The obstacle is handed the bytes of the file it stands for.
                vnq::test::PlacedObstacle placed(obstacle, at, atCache ? cached : picture);
                ASSERT_TRUE(placed.placed());
                port.clearCalls();
                MessageCapture log;
                testing::internal::CaptureStdout();
                gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
                // Two draws: stdout reports both as missing, while the log must show the refusal
                // only once.
                gui_image_button(0, 0, "/VnQo/app/Parts/a.png");
                EXPECT_EQ(testing::internal::GetCapturedStdout(),
                          "Failed load image(/VnQo/app/Parts/a.png)\nFailed load image(/VnQo/app/Parts/a.png)\n");
                EXPECT_TRUE(drawn().isEmpty());
                EXPECT_FALSE(placed.readerCame()) << "the FIFO was opened: the draw waited on it";
                EXPECT_EQ(log.matching(at + QStringLiteral(" not read: ") + vnq::test::obstacleReason(obstacle)).size(), 1)
                    << log.messages().join(QLatin1Char('\n')).toStdString();
                if (!atCache) {
                    EXPECT_FALSE(QFileInfo::exists(root.path(cache)));
                }
            }
            // Removes the obstacle whether it is a folder or a file.
            QDir(at).removeRecursively();
            QFile::remove(at);
        }
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

// A picture's file is read whole within its bound, 2 MiB, more than a PNG of the whole screen
// takes: one past it (a header of one pixel, then gigabytes) is refused by its size before a byte
// is read, said once, and draws nothing, as a missing picture; one as large as the bound is drawn.
TEST_F(Pictures, APictureFileLargerThanItsBoundIsRefusedByItsSize)
{
    writePng(png, 1, 1, 4, {1, 2, 3, 4}, {1, 2, 3, 4});
    const QByteArray onePixel = root.readFile(png);
    // 2 MiB is 2097152 bytes, the number the log message must quote.
    const qint64 bound = 2 * 1024 * 1024;
    const struct {
        const char* picture;
        qint64 size;
        bool drawn;
    } cases[] = {
        {"/VnQo/app/Parts/as-large-as-the-bound.png", bound, true},
        {"/VnQo/app/Parts/a-byte-past-it.png", bound + 1, false},
        {"/VnQo/app/Parts/8-GiB-sparse.png", qint64(8) << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const QString file = root.path(QLatin1String(c.picture));
        // Writes the one-pixel PNG and pads the file out to c.size; the first case shows that
        // bytes after a complete PNG still let it draw.
        ASSERT_TRUE(vnq::test::writeUnsynced(file, onePixel, c.size));
        port.clearCalls();
        MessageCapture log;
        testing::internal::CaptureStdout();
        gui_image_button(0, 0, c.picture);
        // A second draw checks that the refusal is logged once while stdout reports the picture
        // missing twice.
        gui_image_button(0, 0, c.picture);
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.drawn) {
            EXPECT_EQ(drawn(), (QStringList{"image 1x1 at 0,0", "image 1x1 at 0,0"}));
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_TRUE(drawn().isEmpty());
        const std::string missing = "Failed load image(" + std::string(c.picture) + ")\n";
        EXPECT_EQ(said, missing + missing);
        EXPECT_EQ(log.matching(file + QStringLiteral(" not read: it is larger than 2097152 bytes")).size(), 1)
            << log.messages().join(QLatin1Char('\n')).toStdString();
        // No cache is written beside a picture refused for its size.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".4444")));
    }
}

}  // namespace
