// Every file of the board that a program or a script reads goes through the read rule: the
// checkout holds no other way to read one, and no copy of the rule's read or of its line, but for
// the exceptions the scan names.
#include "boardreadscan.h"
#include "findingrows.h"
#include "qtprinting.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

namespace {

using findingrows::Source;
using sourcescan::Finding;

// The scan of one source alone.
QVector<Finding> scanOne(const QString& file, const QByteArray& text)
{
    return boardreadscan::scanReads(file, text);
}

TEST(BoardReadScan, NoProgramReadsAFileAroundTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = boardreadscan::coveredFiles(root);
    // The scan reaches each kind of reader, the scripts among them.
    for (const char* known : {"app/core/zsystem_gpio.cpp", "Vistrel/fonttext.cpp", "reader/cardpoll/cardpoll_service.c",
                              "tools/rtc/rtc_port_sim.c", "sim/fb/fb_info.cpp", "common/platform/vnq_boardfile.c", "vq",
                              "tools/supervisor/boardrun.cpp", "sim/wifi-hotplug.sh", "sim/board/VnQo/bin/_netif_watch", "sim/bin/iwlist",
                              "scripts/test-tree.sh"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    // Read together: the scripts call the functions of those they source.
    QMap<QString, QByteArray> sources;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        sources.insert(file, f.readAll());
    }
    QStringList found;
    for (const Finding& finding : boardreadscan::scanReads(sources))
        found << sourcescan::describe(finding);
    EXPECT_TRUE(found.isEmpty()) << "read around the board's rule:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// A board path given to a function of a script that another sources is followed into it: the
// function's read is found where some script calls it with one, and only there.
TEST(BoardReadScan, FollowsABoardPathIntoAFunctionOfAScriptSourced)
{
    const QByteArray digests = "digest() {  # digest <file>\n  md5sum -- \"$1\"\n}\n";
    const struct {
        const char* call;
        QStringList expected;
    } cases[] = {
        {"digest \"$VNQ_ROOT/VnQo/app/DB/dakoku.db\"\n", {"sim/digests.sh:2: md5sum on a board file"}},
        {"digest \"$here/db/setting.sql\"\n", {}},
    };
    for (const auto& c : cases) {
        QMap<QString, QByteArray> sources;
        sources.insert(QStringLiteral("sim/digests.sh"), digests);
        sources.insert(QStringLiteral("vq"), QByteArray("#!/usr/bin/env bash\n. \"$here/sim/digests.sh\"\n") + c.call);
        QStringList found;
        for (const Finding& finding : boardreadscan::scanReads(sources))
            found << QStringLiteral("%1:%2: %3").arg(finding.file).arg(finding.line).arg(finding.kind);
        EXPECT_EQ(found, c.expected) << c.call;
    }
}

class BoardReadScanRows : public ::testing::TestWithParam<Source> {};

TEST_P(BoardReadScanRows, FindsEachWayAroundTheRule)
{
    findingrows::expectFindings(scanOne, GetParam());
}

const char* const qtRead = "a QIODevice opened ReadOnly";
const char* const wholeRead = "the rule's whole read, around its C++ front end";
const char* const ownLine = "a \"not read\" line of its own";
const char* const mapped = "a file mapped around the framebuffer's size check";

// The reads that waited on a FIFO or followed a link, the programs' and the scripts', as they were,
// and their neighbours that go through the rule or read no file of the board.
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
               "/* std::ifstream in(path); */\nif (vnq::readText(path, vnq::TextBound::smallFile(), &text) != 0) {}\n"
               "if (const int error = vnq::readFile(file, vnq::ReadBound::largeFile(), &content)) {}\nvnq::openForReading(&file);\n"
               "FILE* line = fdopen(fd, \"r\");\nFILE* out = popen(command, \"r\");\n"
               "unsigned char* rgba = stbi_load_from_file(png, &w, &h, &n, 4);\nstbi_info_from_file(png, &w, &h, &n);\n"
               "#include <fstream>\nQTextStream in(content);\nreturn FT_Open_Face(ftlib, &args, 0, &ftface);\n"
               "MyDebug() << \"open(ReadOnly) failed\" << \"fopen(x, r)\";\nfile.open(QIODevice::WriteOnly);\n"
               "const char* mode = \"r\"; vnq::readFile(bundle, vnq::ReadBound::largeFile(), &pem, vnq::Links::Followed);\n"
               "fd = vnq_open_existing(file.c_str(), flags);\n",
               {}},
        // The read of a file into a buffer, then into its container, was written four times, and
        // the line that says a read failed six: a 1 GiB read took 2 GiB. A C program reads through
        // the rule's whole reads, a C++ program through its front end, and each says the rule's
        // line. The screen memory was mapped whole however short its file was.
        Source{"TheReadAndItsLineWrittenAgain", "Vistrel/images.cpp",
               "    const int read = vnq_read_to_end(fd, bound, &whole, &size);\n"
               "    if (vnq_read_file(path, bound, &whole, &size) != 0) {\n"
               "    return vnq_read_into(fd, bound, VNQ_REFUSE_PAST_BOUND, room, &read, &size);\n"
               "    const std::string line = std::string(path) + \" not read: \" + reason;\n"
               "    return QStringLiteral(\"%1 not read: %2\").arg(file, reason);\n"
               "    void* memory = mmap(nullptr, info.smemLen, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);\n",
               {{1, wholeRead}, {2, wholeRead}, {3, wholeRead}, {4, ownLine}, {5, ownLine}, {6, mapped}}},
        Source{"TheReadLoopAndTheLineInAC", "sim/boardread/vnq_board_read.c",
               "    if (vnq_read_into(fd, r->at_most, VNQ_REFUSE_PAST_BOUND, room, &c, size) != 0) {\n"
               "    fprintf(stderr, \"%s: %s not read: %s\\n\", r->says, r->file, reason);\n",
               {{1, "the rule's read loop, around its whole reads"}, {2, ownLine}}},
        Source{"TheRulesOwnReadsAndLine", "sim/rtc/vnq_simclock.c",
               "    if (vnq_read_text_file(path, VNQ_SMALL_FILE_BOUND, &content, &size) != 0)\n"
               "    fprintf(stderr, \"%s: %s\\n\", says, vnq_read_failure_line(file, error, bound, line, sizeof line));\n"
               "    // a comment: \"<file> not read: <reason>\", vnq_read_file(path)\n"
               "    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);\n"
               "    void* q = simfb::mapFramebufferFile(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);\n",
               {}},
        // The screen's description, a few lines, was read to the end of whatever stood there, and
        // the backlight's line by a stream: a huge file took minutes and gigabytes. The rule's
        // opens for reading serve its bounded read alone, but for the few the scan names.
        Source{"RuleOpensAroundTheBoundedRead", "sim/fb/fb_info.cpp",
               "    const int fd = vnq_open_existing(path.c_str(), O_RDONLY);\n"
               "    const int fd = vnq_open_existing(path,\n O_RDONLY);\n    std::FILE* line = fdopen(fd, \"r\");\n"
               "    return vnq_open_followed(name.constData());\n",
               {{1, "the rule's open, around its bounded read"},
                {2, "the rule's open, around its bounded read"},
                {5, "the rule's open, around its bounded read"}}},
        // The terminal read its serial number and the reader's status line by a cat it ran: a NUL
        // byte in the file went unseen, and the text was taken cut at it.
        Source{"FilesReadByACommandLine", "app/core/zsystem.cpp",
               "    const QString command = QStringLiteral(\"cat \") + vnq::commandWord(path);\n"
               "    runner.run(QStringLiteral(\"cat /tmp/iccard.status\"), 30000);\n"
               "    shell(QString(\"head -c 4 %1\").arg(file));\n"
               "    return {QNetworkReply::RemoteHostClosedError, \"cut short: \" + counts};\n"
               "    run(QStringLiteral(\"sh -c \\\"netstat -nt | grep ESTABLISHED\\\"\"), 3000);\n"
               "    // a comment: QStringLiteral(\"cat \") + path\n",
               {{1, "a command line of cat"}, {2, "a command line of cat"}, {3, "a command line of head"}}},
        // The scripts read the board's files with the shell's own commands, which wait on a FIFO
        // at the path and follow a link there.
        Source{"ScriptsCatHeadAndTailABoardFile", "vq",
               "#!/usr/bin/env bash\n  now=$(cat \"$line\" 2>/dev/null)\n"
               "  before=$(head -n 1 -- \"$record\" 2>/dev/null) || before=\"\"\n"
               "echo \"$says: mock cloud $(head -n 1 \"$param\") (state: x)\"\n"
               "if [ \"$(cat \"$root/sys/class/gpio/gpio33/value\" 2>/dev/null)\" != 1 ]; then :; fi\n"
               "until { grep -q -F 'x' < <(tail -c +\"$(($1 + 1))\" -- \"$VNQ_ROOT/var/log/VantroQo.log\"); } 2>/dev/null; do :; done\n",
               {{2, "cat on a file"}, {3, "head on a file"}, {4, "head on a file"}, {5, "cat on a file"}, {6, "tail on a file"}}},
        Source{"ScriptsGrepAwkAndSedABoardFile", "sim/make-board-root.sh",
               "#!/usr/bin/env bash\ngrep -q '^vsync_hz ' \"$root/dev/fb0.info\" || printf 'vsync_hz 60\\n'\n"
               "found=$(awk -v id=\"$id\" -v background=\"$b\" '\n  { names = names \" \" $1 }\n"
               "  END { print names }' \"$hits\")\n"
               "pid=$(sed -n 's/.*, pid \\([0-9]*\\), .*/\\1/p' \"$VNQ_ROOT/sim/vq-run.holder\")\n"
               "grep -e vsync -- \"$f\" \"$g\"\n",
               {{2, "grep on a file"}, {5, "awk on a file"}, {6, "sed on a file"}, {7, "grep on a file"}, {7, "grep on a file"}}},
        Source{"ScriptsDdABoardFile", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\n  dd if=\"$1\" iflag=skip_bytes,nonblock,nofollow skip=\"$2\" bs=65536 status=none\n"
               "dd bs=1 count=4 if=\"$VNQ_ROOT/dev/fb0\" 2>/dev/null | od -An\nhead -c 8 /dev/zero | dd of=\"$f\" status=none\n",
               {{2, "dd on a file"}, {3, "dd on a file"}}},
        Source{"ScriptsRedirectFromABoardFile", "sim/board/VnQo/bin/_netif_watch",
               "#!/bin/sh\nwhile read -r level ssid; do :; done < \"$root/sim/access-points.txt\"\n"
               "read -r address <\"$VNQ_ROOT/VnQo/var/$param\" || true\nmapfile -t lines 2>/dev/null <\"$f\"\n",
               {{2, "a < redirection from a file"}, {3, "a < redirection from a file"}, {4, "a < redirection from a file"}}},
        Source{"ScriptsTakeABoardFileWhole", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\nvalue=$(<\"$root/sys/class/gpio/gpio33/value\")\nx=\"$(< \"$f\")\"\n",
               {{2, "$(< a file)"}, {3, "$(< a file)"}}},
        Source{"ScriptsSourceSettingsOfTheBoard", "sim/board/VnQo/bin/_netif_watch",
               "#!/bin/sh\n[ -f \"$config/interface.sh\" ] && . \"$config/interface.sh\"\n"
               "if [ \"$AMODE\" = static ]; then\n  . \"$config/wlan0/static.sh\" x y\nfi\nsource \"$f\"\n",
               {{2, "a file sourced with ."}, {4, "a file sourced with ."}, {6, "a file sourced with source"}}},
        Source{"ScriptReadsOfNoBoardFile", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\n. \"$here/scripts/messages.sh\"\n. \"${0%/*}/_boardfile.sh\"\n"
               ". \"$(dirname \"$0\")/own-processes.sh\"\nlocks=$(</proc/locks)\n"
               "while read -r field mask; do :; done </proc/$$/status\n"
               "grep -qs '^lock:' \"/proc/${d%%/*}/fdinfo/${d##*/}\"\n"
               "read -r dev ino 2>/dev/null < <(stat -c '%d %i' -- \"$1\" 2>/dev/null) || return 1\n"
               "pid=$(sed -n 's/x/y/p' <<<\"$holder\")\ncat >/dev/null\nhead -c $((2 * plane)) /dev/zero\n"
               "awk -v only=\"${1:-}\" 'NR > 1 { if ($1 < 2) print }' \"$0\"\n"
               "cat <<'TEXT' | board_replace \"$x\"\ncat \"$file\" < \"$file\"\nTEXT\n"
               "[[ $a < $b ]] && echo \"a < b\" >&2\n# cat \"$root/x\" < \"$root/y\"\n"
               "xargs -0 grep -lzxsF -e \"VNQ_RUN_MARK=$1\" 2>/dev/null | cut -d/ -f3\n"
               "line=$(board_read --first-line \"$VNQ_ROOT/sim/vq-run.holder\") || return 0\n"
               "  cat \"$here/db/setting.sql\"; dpkg -L x | grep '/ipag\\.ttf$' | head -n 1\n",
               {}},
        // Any command given a board path reads it around the rule but the rule's own, the
        // project's programs and those that read no file there: the copies, digests and dumps
        // went unseen while the scan knew its readers by name. The path comes straight from the
        // root, through a variable, a loop, an option's value or the parameters of a function.
        Source{"CpCopiesABoardFileOut", "vq",
               "#!/usr/bin/env bash\ncp -- \"$VNQ_ROOT/var/log/VantroQo.log\" \"$here/build/saved.log\"\n"
               "cp -t \"$here/build\" \"$root/dev/fb0.info\"\n",
               {{2, "cp on a board file"}, {3, "cp on a board file"}}},
        Source{"Md5sumThroughAVariable", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\nlocal log=\"$VNQ_ROOT/var/log/VantroQo.log\" sum\nsum=$(md5sum \"$log\")\n",
               {{3, "md5sum on a board file"}}},
        Source{"Sha256sumInAFunction", "sim/board/VnQo/bin/vnqo_usb_backup",
               "#!/bin/sh\ndigest() {\n  sha256sum -- \"$1\"\n}\ndigest \"$root/VnQo/app/DB/dakoku.db\"\n",
               {{3, "sha256sum on a board file"}}},
        Source{"Base64WithItsOptions", "sim/bin/ts_calibrate",
               "#!/bin/sh\nbase64 --wrap=0 \"$root/etc/pointercal\"\n", {{2, "base64 on a board file"}}},
        Source{"XxdOfTheFramebufferByTheRootsDefault", "vq",
               "#!/usr/bin/env bash\nxxd -l 16 -- \"${VNQ_ROOT:-}/dev/fb0\"\n", {{2, "xxd on a board file"}}},
        Source{"StringsOfAProgramOfTheBoard", "vq",
               "#!/usr/bin/env bash\nif strings \"$VNQ_ROOT/VnQo/app/App/VantroQo\" | grep -q x; then :; fi\n",
               {{2, "strings on a board file"}}},
        Source{"PasteOfTwoBoardFiles", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\npaste -d ' ' \"$root/sim/access-points.txt\" \"$root/etc/resolv.conf\"\n",
               {{2, "paste on a board file"}, {2, "paste on a board file"}}},
        // A coprocess runs the commands of its body: the read tool's there is the rule's own, a
        // paste there reads around it.
        Source{"PasteInACoprocess", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\nboard_reader=$root/sim/tools/vnq_board_read\n"
               "coproc watching { exec \"$board_reader\" --watch 500 \"$root/sys/class/gpio/gpio33/value\"; }\n"
               "coproc pasting { exec paste \"$root/etc/resolv.conf\"; }\n",
               {{4, "paste on a board file"}}},
        Source{"NlOfALogRunByEnv", "vq",
               "#!/usr/bin/env bash\nenv LC_ALL=C nl -ba \"$VNQ_ROOT/var/log/sim-commands.log\"\n",
               {{2, "nl on a board file"}}},
        Source{"CommOfAFileOfALoop", "sim/make-board-root.sh",
               "#!/usr/bin/env bash\nfor f in \"$root/sim/access-points.txt\"; do\n  comm -12 \"$f\" \"$here/points\"\ndone\n",
               {{3, "comm on a board file"}}},
        Source{"JoinThroughTwoFunctions", "sim/board/VnQo/bin/_netif_watch",
               "#!/bin/sh\npair() {\n  join \"$1\" \"$2\"\n}\nboth() {\n  pair \"$2\" \"$1\"\n}\n"
               "both \"$here/a\" \"$root/VnQo/etc/network/config/b\"\n",
               {{3, "join on a board file"}}},
        // A command run by a function for its caller (run_program md5sum ...), by an array, or by a
        // variable vq cannot tell is held to what it is given as any other.
        Source{"CommandsRunByAFunctionAnArrayOrAVariable", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\nrun_program() {\n  exec setpriv --pdeathsig TERM -- \"$@\"\n}\n"
               "run_program md5sum \"$VNQ_ROOT/var/log/VantroQo.log\"\nsum=(sha256sum --binary)\n"
               "\"${sum[@]}\" \"$VNQ_ROOT/dev/fb0\"\n\"$reader\" \"$VNQ_ROOT/dev/fb0\"\n"
               "run_program env \"X=$mark\" md5sum \"$VNQ_ROOT/var/log/x\"\n",
               {{5, "md5sum on a board file"},
                {7, "sha256sum on a board file"},
                {8, "\"$reader\" on a board file"},
                {9, "md5sum on a board file"}}},
        Source{"BoardPathsToTheRuleAndTheProjectsOwn", "sim/wifi-hotplug.sh",
               "#!/usr/bin/env bash\nline=$(board_read --first-line \"$VNQ_ROOT/sim/vq-run.holder\") || line=\"\"\n"
               "\"$build/tools/vnq_boardroot\" look \"$VNQ_ROOT\"\n\"$VNQ_ROOT/sim/tools/vnq_fbshot\" \"$VNQ_ROOT/var/tmp/x.png\"\n"
               "[ -e \"$root/dev/fb0\" ] && [[ -p $root/dev/input/event0 ]]\nrm -f -- \"$VNQ_ROOT/tmp/x\"; mv -fT \"$new\" \"$root/x\"\n"
               "echo \"no terminal listens on $VNQ_ROOT/tmp/iccard.uds\" >&2\ncp -an \"$build\"/board/. \"$root/\"\n"
               "copy=(cp -a --remove-destination)\n\"${copy[@]}\" \"$here\"/board/VnQo/bin/. \"$root/VnQo/bin/\"\n"
               "run_program() {\n  exec setpriv --pdeathsig TERM -- \"$@\"\n}\n"
               "run_program \"$build/sim/cloud/vnq_mock_cloud\" --root \"$VNQ_ROOT\"\n"
               "run_program env \"X=$mark\" \"$build/sim/reader/vnq_sim_reader\" \"$VNQ_ROOT/x\"\n"
               "(cd \"$VNQ_ROOT/VnQo/app/App\" && run_program ./VantroQo \"$VNQ_ROOT/x\")\n"
               "find \"$root/tmp\" -maxdepth 1 -type s -print0\n"
               "printf '%s\\n' \"$root/x\" | board_append \"$VNQ_ROOT/var/log/sim-commands.log\"\n"
               "tail_of() { board_read --from \"$2\" \"$1\"; }\ntail_of \"$VNQ_ROOT/var/log/x\" 0\n"
               "program=\"$build/tools/vnq_store\"\n\"$program\" look \"$root/VnQo/app/DB/setting.db\"\n"
               "stat -c %s -- \"$VNQ_ROOT/var/log/x\"; x=${VNQ_ROOT#/} y=\"${VNQ_ROOT:+set}\"\nmd5sum \"${log#\"$root\"/}\"\n",
               {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace
