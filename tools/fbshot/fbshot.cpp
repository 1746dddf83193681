// vnq_fbshot [--osd] [file.png]: saves the simulated screen of the board root (VNQ_ROOT) as an
// 8-bit RGB PNG. The framebuffer file "/dev/fb0" is read as its sidecar "/dev/fb0.info"
// describes it; each colour field is widened to 8 bits by bit replication. --osd saves the OSD
// plane instead of the main plane. The PNG is what a person sees: black while the backlight
// (GPIO line 0, "/sys/class/gpio/gpio0/value") reads 0. The file's name ends in ".png": a PNG is
// written under no other name. -h or --help print the usage.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "fb_info.h"
#include "vnq_boardfile.h"
#include "vnq_boardread.h"
#include "vnq_boardroot.h"
#include "vnq_socketfile.h"
#include "vnq_usage.h"

namespace {

const char usageText[] = "vnq_fbshot [--osd] [file.png]";

int fail(const std::string& message)
{
    std::fprintf(stderr, "vnq_fbshot: %s\n", message.c_str());
    return 1;
}

// Whether the backlight is off: its GPIO line reads 0. A board without the line is lit, as is
// one where the line's value cannot be read as the board's rule reads a file of a few lines (no
// regular file, or one larger than such a file).
bool backlightOff()
{
    char path[PATH_MAX];
    if (!vnq_board_path(path, sizeof path, "/sys/class/gpio/gpio0/value"))
        return false;
    std::string value;
    if (vnq::readText(path, vnq::TextBound::smallFile(), &value) != 0)
        return false;
    int level = 1;
    return std::sscanf(value.c_str(), "%d", &level) == 1 && level == 0;
}

// Whether the display stand-in runs on the board root: a socket holds its control socket
// "/tmp/vistrel-stand-in.ctl". A socket file a stand-in that ended left behind counts as none.
bool displayStandInRuns()
{
    char path[PATH_MAX];
    return vnq_board_socket_path(path, sizeof path, "/tmp/vistrel-stand-in.ctl")
           && vnq_socket_file_at(path) == VNQ_SOCKET_FILE_LIVE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    bool osd = false;
    std::string out = "screen.png";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--osd") == 0)
            osd = true;
        else if (argv[i][0] == '-')
            return vnq_usage_refused(usageText);
        else
            out = argv[i];
    }
    const std::string suffix = ".png";
    if (out.size() < suffix.size() || out.compare(out.size() - suffix.size(), suffix.size(), suffix) != 0) {
        std::fprintf(stderr, "vnq_fbshot: '%s' does not end in .png; the screen is saved as a PNG\n", out.c_str());
        return vnq_usage_refused(usageText);
    }
    const char* root = std::getenv("VNQ_ROOT");
    if (!root || !*root)
        return fail("VNQ_ROOT names no board root");
    char fbPath[PATH_MAX];
    if (!vnq_board_path(fbPath, sizeof fbPath, "/dev/fb0"))
        return fail("board root path too long");
    if (displayStandInRuns())
        return fail(std::string("no display server draws on this board: the display stand-in runs in its place and "
                                "writes each screen as text to ")
                    + root + "/var/log/screen-protocol.txt; no PNG written");
    simfb::FbInfo info;
    const std::string infoPath = std::string(fbPath) + ".info";
    int infoError = 0;
    if (!simfb::readFbInfo(infoPath, info, &infoError))
        return fail(infoError == 0 || infoError == ENOENT ? "no screen description at " + infoPath
                                                           : vnq::readFailureLine(infoPath.c_str(), infoError, simfb::kFbInfoReadBound.bytes()));
    simfb::ScreenPixels screen;
    std::string error;
    if (!simfb::readScreen(fbPath, info, osd, screen, &error))
        return fail(error);
    const bool dark = backlightOff();
    std::vector<uint8_t> rgb(screen.values.size() * 3, 0);
    for (size_t i = 0; i < screen.values.size() && !dark; ++i)
        simfb::pixelToRgb(screen.values[i], info, &rgb[i * 3]);
    // The PNG is made in memory and written through the board's rule: a new file renamed into
    // place, so that a link at out is replaced, never written through.
    std::string png;
    const auto collect = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(collect, &png, static_cast<int>(info.xres), static_cast<int>(info.yres), 3, rgb.data(),
                                static_cast<int>(info.xres * 3)))
        return fail("cannot write " + out + ": no PNG made");
    if (vnq_replace_file(out.c_str(), png.data(), png.size()) != 0) {
        const int error = errno;
        char reason[128];
        return fail("cannot write " + out + ": " + vnq_write_failure_reason(out.c_str(), error, reason, sizeof reason));
    }
    std::printf("vnq_fbshot: wrote %s (%ux%u%s%s)\n", out.c_str(), info.xres, info.yres, osd ? ", OSD plane" : "",
                dark ? ", backlight off: dark" : "");
    return 0;
}
