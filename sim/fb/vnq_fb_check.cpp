// vnq_fb_check <framebuffer file>: whether the simulated framebuffer file holds the screen memory
// its description, "<file>.info", gives, as the display server takes the pair: the description
// read and its numbers taken by the display server's own reader (readFbInfo, fb_info.h), the
// file's size held against its smem_len by the one check of the file's size (holdsRange). The
// board's layout asks it, so that no second rule of the description's numbers is kept in a script.
//
// It prints "<the file's bytes> <smem_len>" in decimal, for a file it checked.
//
// exit status: 0 the file holds that memory; 1 the file is shorter; 2 a word it does not take;
// 3 the description not read, said in one line ("vnq_fb_check: <file>.info not read: <reason>");
// 4 no regular file at the file, or nothing at the description; 5 the description describes no
// screen (a field missing, a number the display server does not take).
#include "fb_info.h"
#include "vnq_boardread.h"
#include "vnq_usage.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char usageText[] = "vnq_fb_check <framebuffer file>";

enum Status { Holds = 0, Shorter = 1, NotRead = 3, NothingThere = 4, NoScreen = 5 };

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    if (argc != 2 || argv[1][0] == '-')
        return vnq_usage_refused(usageText);
    const std::string memory = argv[1];
    const std::string description = memory + ".info";

    simfb::FbInfo info;
    int error = 0;
    if (!simfb::readFbInfo(description, info, &error)) {
        if (error == ENOENT)
            return NothingThere;
        if (error == 0)
            return NoScreen;
        std::fprintf(stderr, "vnq_fb_check: %s\n",
                     vnq::readFailureLine(description.c_str(), error, simfb::kFbInfoReadBound.bytes()).c_str());
        return NotRead;
    }
    struct stat file;
    if (lstat(memory.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return NothingThere;
    const uint64_t bytes = static_cast<uint64_t>(file.st_size);
    std::printf("%llu %u\n", static_cast<unsigned long long>(bytes), info.smemLen);
    return simfb::holdsRange(bytes, 0, info.smemLen) ? Holds : Shorter;
}
