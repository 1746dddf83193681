// Every file of the board that a program reads is opened through the board's rule
// (vnq_open_existing, and vnq::readFile and its siblings in C++): the checkout holds no other way
// to open one by its path, but for the exceptions the scan names.
#include "boardwritescan.h"
#include "qtprinting.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <ostream>
#include <vector>

namespace board_reads_scan_test {
namespace {

using boardwritescan::Finding;

TEST(BoardReadScan, NoProgramReadsAFileAroundTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = boardwritescan::readCoveredFiles(root);
    // The scan reaches each kind of reader.
    for (const char* known : {"app/core/zsystem_gpio.cpp", "Vistrel/fonttext.cpp", "reader/cardpoll/cardpoll_service.c",
                              "tools/rtc/rtc_port_sim.c", "sim/fb/fb_info.cpp", "common/platform/vnq_boardfile.c"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const Finding& finding : boardwritescan::scanReads(file, f.readAll()))
            found << boardwritescan::describe(finding);
    }
    EXPECT_TRUE(found.isEmpty()) << "read around the board's rule:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// A finding as a row expects it: its line and the way around the rule.
struct Expected {
    int line;
    const char* kind;
};

struct Source {
    const char* name;
    const char* file;
    const char* text;
    std::vector<Expected> findings;
};

void PrintTo(const Source& s, std::ostream* os)
{
    *os << s.name;
}

class BoardReadScanRows : public ::testing::TestWithParam<Source> {};

// Each finding is the one expected, at its line.
TEST_P(BoardReadScanRows, FindsEachWayAroundTheRule)
{
    const Source& s = GetParam();
    QStringList found;
    for (const Finding& finding : boardwritescan::scanReads(QLatin1String(s.file), s.text))
        found << QStringLiteral("%1: %2").arg(finding.line).arg(finding.kind);
    QStringList expected;
    for (const Expected& e : s.findings)
        expected << QStringLiteral("%1: %2").arg(e.line).arg(QLatin1String(e.kind));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

const char* const qtRead = "a QIODevice opened ReadOnly";

// The reads that waited on a FIFO or followed a link, as they were, and their neighbours that
// go through the rule.
INSTANTIATE_TEST_SUITE_P(
    Readers, BoardReadScanRows,
    ::testing::Values(
        Source{"NetworkFilesOpenedByQFile", "app/core/networkmanager_status.cpp",
               "    QFile file(vnq::boardPath(QStringLiteral(\"/var/tmp/network.status\")));\n"
               "    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))\n"
               "        if (lock.open(QIODevice::ReadOnly\n | QIODevice::Text)) {\n",
               {{2, qtRead}, {3, qtRead}}},
        Source{"GpioValueOpenedByStdio", "app/core/zsystem_gpio.cpp",
               "    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), \"r\");\n"
               "FILE* f = freopen(path, \"rb\", stdin);\n",
               {{1, "fopen \"r\""}, {2, "freopen \"rb\""}}},
        Source{"DownloadCopiedByQt", "app/cloud/httpclient_tempfile.cpp", "    if (!QFile::copy(temp, path))\n",
               {{1, "a file opened by QFile::copy"}}},
        Source{"StartGateOpenedByStdio", "reader/cardpoll/cardpoll_service.c", "            FILE* file = fopen(marker, \"r\");\n",
               {{1, "fopen \"r\""}}},
        Source{"RtcFileAndPictureOpenedBySystemCalls", "tools/rtc/rtc_port_sim.c",
               "    int fd = open(path, O_RDONLY);\n"
               "    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);\n"
               "    fd = openat(dir, name,\n O_RDONLY);\n",
               {{1, "an open with O_RDONLY"}, {2, "an open with O_RDONLY"}, {3, "an open with O_RDONLY"}}},
        Source{"FramebufferDescriptionStreamed", "sim/fb/fb_info.cpp",
               "    std::ifstream in(path);\n    std::ifstream file(fbPath, std::ios::binary);\n",
               {{1, "an ifstream"}, {2, "an ifstream"}}},
        Source{"FontAndPicturesOpenedByTheirLibraries", "Vistrel/fonttext.cpp",
               "    } else if (FT_New_Face(ftlib, argvFontPath.c_str(), 0, &ftface) != 0) {\n"
               "    unsigned char* rgba = stbi_load(path, &w, &h, &n, 4);\n    stbi_info(path, &w, &h, &n);\n",
               {{1, "a file opened by FT_New_Face"}, {2, "a file opened by stbi_load"}, {3, "a file opened by stbi_info"}}},
        Source{"ReadsThroughTheRule", "app/x/x.cpp",
               "// a comment: fopen(path, \"r\"), open(x, O_RDONLY), file.open(QIODevice::ReadOnly)\n"
               "/* std::ifstream in(path); */\nconst int fd = vnq_open_existing(path, O_RDONLY);\n"
               "if (const int error = vnq::readFile(file, &content)) {}\nvnq::openForReading(&file);\n"
               "FILE* line = fdopen(fd, \"r\");\nFILE* out = popen(command, \"r\");\n"
               "unsigned char* rgba = stbi_load_from_file(png, &w, &h, &n, 4);\nstbi_info_from_file(png, &w, &h, &n);\n"
               "#include <fstream>\nQTextStream in(content);\nreturn FT_Open_Face(ftlib, &args, 0, &ftface);\n"
               "MyDebug() << \"open(ReadOnly) failed\" << \"fopen(x, r)\";\nfile.open(QIODevice::WriteOnly);\n"
               "const char* mode = \"r\"; vnq_open_followed(bundle);\n",
               {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_reads_scan_test
