// Every file of the board that a program or a script writes goes through the board's rule, every
// folder it makes through the root folders rule, and every file a program or a script reads
// through the read rule: the checkout holds no other way to write, make or read one, but for the
// exceptions the scans name.
#include "boardwritescan.h"
#include "qtprinting.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using boardwritescan::Finding;
using Scan = QVector<Finding> (*)(const QString& file, const QByteArray& text);
const Scan scanReadsOfOne = boardwritescan::scanReads;

// What scan finds in the files of the checkout at root, described.
QStringList foundIn(const QString& root, const QStringList& files, Scan scan)
{
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const Finding& finding : scan(file, f.readAll()))
            found << boardwritescan::describe(finding);
    }
    return found;
}

TEST(BoardWrites, NoSourceWritesABoardFileAroundTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = boardwritescan::coveredFiles(root);
    // The scan reaches both kinds of writer.
    for (const char* known : {"Vistrel/images.cpp", "app/settings/form4settei0shosaibase2_save.cpp",
                              "sim/board/VnQo/bin/_netif_watch", "sim/bin/_sim_stub", "sim/make-board-root.sh"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    const QStringList found = foundIn(root, files, boardwritescan::scanText);
    EXPECT_TRUE(found.isEmpty()) << "written around the board's rule:\n" << found.join(QLatin1Char('\n')).toStdString();
}

TEST(BoardReadScan, NoProgramReadsAFileAroundTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = boardwritescan::readCoveredFiles(root);
    // The scan reaches each kind of reader, the scripts among them.
    for (const char* known : {"app/core/zsystem_gpio.cpp", "Vistrel/fonttext.cpp", "reader/cardpoll/cardpoll_service.c",
                              "tools/rtc/rtc_port_sim.c", "sim/fb/fb_info.cpp", "common/platform/vnq_boardfile.c", "vq",
                              "sim/board-run.sh", "sim/wifi-hotplug.sh", "sim/board/VnQo/bin/_netif_watch", "sim/bin/iwlist",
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
    for (const Finding& finding : boardwritescan::scanReads(sources))
        found << boardwritescan::describe(finding);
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
        for (const Finding& finding : boardwritescan::scanReads(sources))
            found << QStringLiteral("%1:%2: %3").arg(finding.file).arg(finding.line).arg(finding.kind);
        EXPECT_EQ(found, c.expected) << c.call;
    }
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

// Each finding of scan in the row's text is the one expected, at its line: a way around the
// rule missed and a finding where there is none do not make up for each other.
void expectFindings(Scan scan, const Source& s)
{
    QStringList found;
    for (const Finding& finding : scan(QLatin1String(s.file), s.text))
        found << QStringLiteral("%1: %2").arg(finding.line).arg(finding.kind);
    QStringList expected;
    for (const Expected& e : s.findings)
        expected << QStringLiteral("%1: %2").arg(e.line).arg(QLatin1String(e.kind));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

class BoardWriteScan : public ::testing::TestWithParam<Source> {};

TEST_P(BoardWriteScan, FindsEachWayAroundTheRule)
{
    expectFindings(boardwritescan::scanText, GetParam());
}

class BoardReadScanRows : public ::testing::TestWithParam<Source> {};

TEST_P(BoardReadScanRows, FindsEachWayAroundTheRule)
{
    expectFindings(scanReadsOfOne, GetParam());
}

// The kinds of finding many rows expect.
const char* const redirection = "a redirection into a file";
const char* const copyOnto = "cp onto a file that stands there";
const char* const sqlite3 = "sqlite3 on a database, around the store rule";
const char* const plainCopy = "a database copied as a plain file";
const char* const folderMade = "mkdir, a folder made around the root folders rule";

// The writers that went around the rule, as they were, and their neighbours that do not.
INSTANTIATE_TEST_SUITE_P(
    Writers, BoardWriteScan,
    ::testing::Values(
        Source{"StampResetAppendsWithARedirection", "sim/board/VnQo/bin/vnq_dakoku_reset",
               "#!/bin/sh\nprintf '%s\\n' /VnQo/bin/vnq_dakoku_reset >> \"$root/var/log/sim-commands.log\"\n",
               {{2, redirection}}},
        Source{"RestoreAppendsWithARedirection", "sim/board/VnQo/bin/vnq_restore",
               "#!/bin/sh\nprintf '%s\\n' /VnQo/bin/vnq_restore >> \"$root/var/log/sim-commands.log\"\n",
               {{2, redirection}}},
        Source{"UsbRestoreAppendsWithARedirection", "sim/board/VnQo/bin/vnqo_usb_restore",
               "#!/bin/sh\nprintf '%s\\n' /VnQo/bin/vnqo_usb_restore >> \"$root/var/log/sim-commands.log\"\n",
               {{2, redirection}}},
        Source{"StandInAppendsWithItsOwnDd", "sim/board/VnQo/bin/_board_stub",
               "#!/bin/sh\n  printf '%s %s\\n' \"$path\" \"$*\" | dd of=\"$root/var/log/sim-commands.log\" "
               "oflag=append,nofollow conv=notrunc status=none\n", {{2, "dd of="}}},
        Source{"StandInPastesItsOwnReplacement", "sim/bin/ts_calibrate",
               "#!/bin/sh\nreplace_file() {\n  new=$(mktemp \"$1.XXXXXX\") || return 1\n"
               "  if cat > \"$new\" && chmod 644 \"$new\" && mv -fT \"$new\" \"$1\"; then return 0; fi\n}\n",
               {{3, "mktemp"}, {4, redirection}}},
        Source{"ScreenShotMakesItsOwnNewFile", "sim/board/VnQo/bin/vnq_screenshot",
               "#!/bin/sh\nnew=$(mktemp \"$shot.XXXXXX\") || exit 1\n"
               "VNQ_ROOT=$root \"$tool\" \"$new\" >/dev/null && chmod 644 \"$new\" && mv -fT \"$new\" \"$shot\"\n",
               {{2, "mktemp"}}},
        Source{"LayoutWritesWithRedirectionsAndTouch", "sim/make-board-root.sh",
               "#!/usr/bin/env bash\nprintf 'offset %d\\n' 0 > \"$root/dev/rtc0\"\n: > \"$root/dev/sda\"\n"
               "touch \"$root/etc/pointercal\"\ncp \"$font\" \"$root/ipag.ttf\"\n",
               {{2, redirection}, {3, redirection}, {4, "touch"}, {5, copyOnto}}},
        Source{"RedirectionsGluedToTheWordBefore", "sim/board/VnQo/bin/vnq_gpio_value",
               "#!/bin/sh\nprintf x>\"$f\"\n\"$v\">>\"$log\"\nprintf '%s' \"$x\"2>\"$err\"\n",
               {{2, redirection}, {3, redirection}, {4, redirection}}},
        Source{"CopiesThatASafeWordLaterOnTheLineLetPass", "sim/board/VnQo/bin/vnq_restore",
               "#!/bin/sh\ncp \"$a\" \"$root/VnQo/app/DB/\" && ls -n \"$b\"\n"
               "cp \"$a\" \"$b\"; cp -n \"$c\" \"$d\"\n(cp \"$a\" \"$b\") || cp --remove-destination \"$c\" \"$d\"\n",
               {{2, copyOnto}, {3, copyOnto}, {4, copyOnto}}},
        Source{"TeeInstallLinkAndSedInPlace", "sim/make-board-root.sh",
               "#!/usr/bin/env bash\nprintf x | tee -a \"$root/var/log/x\" >/dev/null\n"
               "install -m 755 \"$build/app/VantroQo\" \"$root/VnQo/app/App/VantroQo\"\n"
               "ln -s \"$root/sim/usb-stick\" \"$root$point\"\nsed -i 's/a/b/' \"$root/etc/x\"\n"
               "sed -ni 's/a/b/p' \"$root/etc/x\"\n",
               {{2, "tee"}, {3, "install"}, {4, "ln"}, {5, "sed -i"}, {6, "sed -i"}}},
        Source{"VqWritesUnderTheRoot", "vq",
               "#!/usr/bin/env bash\nprintf '' > \"$VNQ_ROOT/tmp/vantroq.unlock\"\ncp \"$a\" \"$VNQ_ROOT/dev/sda\"\n",
               {{2, redirection}, {3, copyOnto}}},
        Source{"ScriptsWriteUnderTheRoot", "scripts/x.sh", "#!/usr/bin/env bash\necho 1 >\"$VNQ_ROOT/dev/sda\"\n",
               {{2, redirection}}},
        Source{"CalibrationBackupCopiesThroughTheShell", "app/settings/form4menteshosai.cpp",
               "    runner.shell(QStringLiteral(\"cp \") + vnq::shellQuoted(pointercal()) + QLatin1Char(' ')\n"
               "                 + vnq::shellQuoted(pointercalBackup()));\n", {{1, "a shell cp"}}},
        Source{"ShellWritersInCStrings", "app/x/x.cpp",
               "shell(QStringLiteral(\"echo 1 | tee \") + path);\nshell(\"install -m 644 \" + a + \" \" + b);\n"
               "shell(QStringLiteral(\"ln -sf \") + a);\nshell(QStringLiteral(\"sed -i s/a/b/ \") + path);\n"
               "shell(QStringLiteral(\"dd if=/dev/zero of=\") + path);\n",
               {{1, "a shell tee"}, {2, "a shell install"}, {3, "a shell ln"}, {4, "a shell sed"}, {5, "a shell dd"}}},
        Source{"FramebufferOpensItsFileReadWrite", "sim/fb/simfb.cpp",
               "        fd = ::open(file.c_str(), (flags & O_ACCMODE) | O_CLOEXEC);\n"
               "        fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);\n",
               {{1, "an open with O_ACCMODE"}, {2, "an open with O_RDWR"}}},
        Source{"ShotWrittenByThePictureLibrary", "tools/fbshot/fbshot.cpp",
               "    if (!stbi_write_png(out.c_str(), w, h, 3, rgb.data(), w * 3))\n",
               {{1, "a file made by stbi_write_png"}}},
        Source{"StandInsThroughTheRule", "sim/board/VnQo/bin/vnq_backlight",
               "#!/bin/sh\n. \"$(dirname \"$0\")/_boardfile.sh\"\n# a comment > \"$root/x\"\n"
               "printf '%s\\n' \"$level\" | board_replace \"$root/sys/class/gpio/gpio0/value\"\n"
               "cat <<'TEXT' | board_replace \"$root/x\"\n> in a here document\nTEXT\n"
               "echo \"usage: <file> [x]\" >&2\nls \"$root\" 2>/dev/null\nn=$((a > b ? a : b))\n"
               "(x) >>\"$(board_output \"$log\")\" 2>&1 &\ncp -an \"$a\" \"$b\"\ncp --remove-destination \"$a\" \"$b\"\n"
               "board_copy_databases \"$root/sim/factory\" \"$root/VnQo/app/DB\" dakoku.db master.db setting.db || exit 1\n"
               "use_store fill \"$root/VnQo/app/DB/master.db\" master \"$here/demo/master-demo.sql\" || exit 1\n"
               "echo \"sqlite3 is not run on $db.db\" >&2\ncat \"$here/db/setting.sql\" >/dev/null\n"
               "board_install \"$build/app/VantroQo\" \"$root/VnQo/app/App/VantroQo\"\nboard_link \"$stick\" \"$root$point\"\n"
               "if (((16#$mask >> 1) & 1)); then :; fi\n[[ $a > $b ]] && echo \"a > b\" >&2\nsed -n 's/a/b/p' \"$f\"\n"
               "printf x 2>/dev/null >&2\nexec {fd}<> <(exec 8<&-)\nexec {log}> >(logger -t vq)\n", {}},
        // A process substitution is a pipe; a file opened for reading and writing is written.
        Source{"ReadAndWriteRedirectionOntoAFile", "sim/own-processes.sh", "exec {fd}<> \"$root/tmp/nap\"\n", {{1, redirection}}},
        // The restore copied its databases one at a time: a failure at the second left the first
        // written over.
        Source{"RestoreCopiesItsDatabasesOneByOne", "sim/board/VnQo/bin/vnqo_usb_restore",
               "#!/bin/sh\nfor file in dakoku.db master.db setting.db; do\n"
               "  if ! board_copy_databases \"$folder\" \"$db\" \"$file\"; then exit 1; fi\ndone\n"
               "board_copy_databases \"$folder\" \"$db\" $names\n",
               {{3, "a database set named by a variable"}, {5, "a database set named by a variable"}}},
        Source{"StandInTakesTheRulesStepsApart", "sim/board/VnQo/bin/vnqo_usb_backup",
               "#!/bin/sh\nboard_new_name \"$f\" && board_new_file \"$f\" </dev/null && board_rename_new \"$folder/dakoku.db\"\n"
               "echo \"board_new_file is said\" >&2\n(board_rename_new \"$f\"); ! board_new_file \"$g\" </dev/null\n",
               {{2, "board_new_name, a step of the rule's own"},
                {2, "board_new_file, a step of the rule's own"},
                {2, "board_rename_new, a step of the rule's own"},
                {4, "board_rename_new, a step of the rule's own"},
                {4, "board_new_file, a step of the rule's own"}}},
        // ./vq set and the layout opened setting.db and master.db with sqlite3, which rolled back a
        // journal it found beside them and deleted the super-journal it named, wherever it was.
        Source{"VqSetAndTheLayoutOpenDatabasesWithSqlite3", "vq",
               "#!/usr/bin/env bash\nrange=$(sqlite3 -separator ' ' \"$db\" \\\n  \"SELECT min FROM setting;\")\n"
               "[ \"$({ cat \"$here/db/setting.sql\"; echo \"SELECT 1;\"; } | sqlite3 -batch -bail :memory:)\" != 1 ]\n"
               "if [ \"$(sqlite3 \"$master\" 'SELECT count(*) FROM master;')\" = 0 ]; then\n"
               "  sqlite3 \"$master\" < \"$here/demo/master-demo.sql\"\nfi\nLC_ALL=C sqlite3 \"$db\" .dump >/dev/null\n",
               {{2, sqlite3}, {4, sqlite3}, {5, sqlite3}, {6, sqlite3}, {8, sqlite3}}},
        // The stand-ins copied the databases as plain files, a writer's commit part way and without
        // the journal beside them.
        Source{"StandInsCopyDatabasesAsPlainFiles", "sim/board/VnQo/bin/vnq_restore",
               "#!/bin/sh\ncp --remove-destination \"$root/sim/factory/dakoku.db\" \"$db/\"\n"
               "dd if=\"$db/master.db\" of=\"$folder/master.db\" conv=notrunc\n"
               "cat \"$db/setting.db\" | board_replace \"$folder/setting.db\"\nboard_install \"$a\" \"$db/dakoku.db-journal\"\n",
               {{2, plainCopy}, {3, "dd of="}, {3, plainCopy}, {4, plainCopy}, {5, plainCopy}}},
        Source{"SettingsTouchTheMarkerThroughTheShell", "app/settings/form4settei0shosaibase2_save.cpp",
               "    runner.shell(QStringLiteral(\"touch \") + vnq::shellQuoted(vnq::boardPath(\n"
               "        QStringLiteral(\"/var/log/timesync\"))));\n", {{1, "a shell touch"}}},
        Source{"SettingsRecordTheTimeThroughTheShell", "app/settings/form4settei0shosaibase2_save.cpp",
               "    runner.shell(QStringLiteral(\"date +%s > \")\n"
               "                 + vnq::shellQuoted(vnq::boardPath(QStringLiteral(\"/mnt/spi_user/Log/sync.time\"))));\n",
               {{1, "a shell > into a file"}}},
        Source{"JsonClientDropsTheCacheThroughTheShell", "app/cloud/meridapi_stamps.cpp",
               "    runner.shell(QStringLiteral(\"echo 3 > \") + "
               "vnq::shellWord(vnq::boardPath(QStringLiteral(\"/proc/sys/vm/drop_caches\"))));\n",
               {{1, "a shell > into a file"}}},
        Source{"FirmwareScreenDropsTheCacheThroughTheShell", "app/screens/form2firmupdate.cpp",
               "    shell(QStringLiteral(\"echo 3 > \") + board(QStringLiteral(\"/proc/sys/vm/drop_caches\")));\n",
               {{1, "a shell > into a file"}}},
        Source{"PictureCacheWithItsOwnOpen", "Vistrel/images.cpp",
               "    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);\n",
               {{1, "an open with O_WRONLY"}}},
        Source{"ProgramsWriteOpens", "tools/x/x.cpp",
               "QFile image(path);\nif (!image.open(QIODevice::WriteOnly\n | QIODevice::Truncate)) {}\n"
               "std::ofstream fb(fbPath, std::ios::binary);\nFILE* f = fopen(path, \"a\");\n"
               "int fd = mkstemp(name);\nQFile::resize(path, 0);\n",
               {{2, "a QIODevice opened WriteOnly"},
                {4, "a ofstream"},
                {5, "fopen \"a\""},
                {6, "a file made by mkstemp"},
                {7, "a file truncated by QFile::resize"}}},
        // A truncation by path went unseen, and a file read, whose name holds an a, was taken for one
        // appended to: the same number of findings, none of them right.
        Source{"ProgramsTruncateAFileAndReadOneNamedWithAnA", "tools/x/x.cpp",
               "if (::truncate(path.c_str(), 0) != 0) {}\nFILE* log = fopen(\"/var/log/a.log\", \"r\");\n",
               {{1, "a file truncated by truncate"}}},
        // The mock cloud and the display stand-in made their folders by path, and the stand-in
        // scripts with mkdir -p: a link on the way took what they wrote out of the root.
        Source{"ProgramsMakeTheirFoldersByPath", "sim/cloud/vnq_mock_cloud.cpp",
               "    QDir().mkpath(QFileInfo(path).path());\n    if (!QDir().mkpath(stateDir)) {}\n"
               "if (::mkdir(path, 0755) != 0) {}\nmkdirat(fd, name, 0777);\n",
               {{1, "a folder made by mkpath, around the root folders rule"},
                {2, "a folder made by mkpath, around the root folders rule"},
                {3, "a folder made by mkdir, around the root folders rule"},
                {4, "a folder made by mkdirat, around the root folders rule"}}},
        Source{"StandInsMakeTheirFoldersWithMkdir", "sim/board/VnQo/bin/_netif_watch",
               "#!/bin/sh\nmkdir -p \"$root/var/tmp\" \"$root/etc\"\nmkdir -p \"$(dirname \"$level_file\")\"\n"
               "[ -d \"$d\" ] || mkdir -- \"$d\"\n",
               {{2, folderMade}, {3, folderMade}, {4, folderMade}}},
        Source{"ShellMkdirInCStrings", "app/x/x.cpp", "shell(QStringLiteral(\"mkdir -p \") + path);\n", {{1, "a shell mkdir"}}},
        // The shell's side of the board's rule made the stand-ins' folders as it walked to them, so
        // that one refused further on left those before it made. Its writes are the rule's own.
        Source{"TheShellRuleMadeFoldersAsItWalked", "sim/board/VnQo/bin/_boardfile.sh",
               "    if [ \"${3:-}\" = make ] && [ ! -e \"$board_at\" ]; then\n      mkdir -- \"$board_at\" 2>/dev/null || true\n"
               "    fi\n  board_reason=$(exec dd of=\"$1\" oflag=append,nofollow status=none 2>&1)\ninstall -d \"$board_at\"\n",
               {{2, folderMade}, {5, "install -d, a folder made around the root folders rule"}}},
        Source{"ScriptsMakeFoldersByInstallAndMkdir", "scripts/x.sh",
               "#!/usr/bin/env bash\ninstall -m 0755 -d \"$VNQ_ROOT/var/tmp\"\ninstall --directory \"$root/etc\"\n"
               "mkdir -p \"$dir\"\ninstall -m 755 \"$a\" \"$b\"\n",
               {{2, "install -d, a folder made around the root folders rule"},
                {3, "install -d, a folder made around the root folders rule"},
                {4, folderMade},
                {5, "install"}}},
        Source{"ProgramsMakeFoldersByTheStandardLibrary", "sim/x/x.cpp",
               "std::filesystem::create_directories(path);\nfs::create_directory(dir, error);\nQDir(root).mkdir(name);\n",
               {{1, "a folder made by create_directories, around the root folders rule"},
                {2, "a folder made by create_directory, around the root folders rule"},
                {3, "a folder made by mkdir, around the root folders rule"}}},
        // Neighbours: the build trees' own folders and a board root itself.
        Source{"FoldersOfTheBuildTreesAndTheRootItself", "scripts/soak-suite.sh",
               "#!/usr/bin/env bash\nmkdir -p \"$kept\"\n  mkdir -p \"$folder\"\n", {}},
        Source{"TheBoardRootItself", "sim/root-lock.sh",
               "  made=$(mkdir -p -- \"$VNQ_ROOT\" 2>&1) || refuse 1 \"cannot make the board root $VNQ_ROOT\"\n", {}},
        Source{"FoldersThroughTheRule", "sim/board/VnQo/bin/vnq_gpio",
               "#!/bin/sh\nif ! board_folders \"$root\" make \"sys/class/gpio/gpio$1\"; then\n  exit 1\nfi\n"
               "root_folders \"$VNQ_ROOT\" sim\necho \"mkdir failed\" >&2\n# mkdir -p \"$root/x\"\n", {}},
        Source{"ProgramFoldersThroughTheRule", "sim/cloud/vnq_mock_cloud.cpp",
               "const auto made = root.makeFolders({QStringLiteral(\"var/log\")}, &refusal);\n// QDir().mkpath(dir)\n"
               "vnq_board_root_folders(&root, f, 1, VNQ_ROOT_FOLDERS_MAKE, fault, sizeof fault);\n"
               "MyDebug() << \"mkdir failed\";\n",
               {}},
        Source{"ProgramsThroughTheRule", "app/x/x.cpp",
               "// a comment: fopen(path, \"w\"), O_WRONLY, \"touch \"\n/* open(x, O_CREAT) */\n"
               "FILE* f = fopen(path, \"r\");\nfile.open(QIODevice::ReadOnly);\n"
               "shell(QStringLiteral(\"aplay %1 > /dev/null 2>&1 &\"));\nMyDebug() << \"<ERR>\" << \"a -> b\";\n"
               "query(\"DELETE FROM t WHERE send > 1\");\nchar q = '\"'; const char* s = \"O_WRONLY\";\n"
               "vnq::replaceFile(path, content);\n#include <fstream>\nVISTREL_SRV_ERR() << \"touch read failed:\";\n"
               "vnq::copyFile(pointercal(), pointercalBackup(), &failure);\nfd = vnq_open_existing(file.c_str(), flags);\n"
               "MyDebug() << \"cp failed\" << \"install the package\" << \"tee time\";\n"
               "data.truncate(n);\nentry->truncate(start);\nstatic MockFault truncate(qint64 n);\nfile.resize(0);\n",
               {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

const char* const qtRead = "a QIODevice opened ReadOnly";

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
               "/* std::ifstream in(path); */\nif (vnq_read_file(path, VNQ_SMALL_FILE_BOUND, &text, &size) != 0) {}\n"
               "if (const int error = vnq::readFile(file, vnq::ReadBound::smallFile(), &content)) {}\nvnq::openForReading(&file);\n"
               "FILE* line = fdopen(fd, \"r\");\nFILE* out = popen(command, \"r\");\n"
               "unsigned char* rgba = stbi_load_from_file(png, &w, &h, &n, 4);\nstbi_info_from_file(png, &w, &h, &n);\n"
               "#include <fstream>\nQTextStream in(content);\nreturn FT_Open_Face(ftlib, &args, 0, &ftface);\n"
               "MyDebug() << \"open(ReadOnly) failed\" << \"fopen(x, r)\";\nfile.open(QIODevice::WriteOnly);\n"
               "const char* mode = \"r\"; vnq::readFile(bundle, vnq::ReadBound::largeFile(), &pem, vnq::Links::Followed);\n"
               "fd = vnq_open_existing(file.c_str(), flags);\n",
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
        Source{"ScriptsDdABoardFile", "sim/board-run.sh",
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
        Source{"ScriptReadsOfNoBoardFile", "sim/board-run.sh",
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
        Source{"Md5sumThroughAVariable", "sim/board-run.sh",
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
        Source{"CommandsRunByAFunctionAnArrayOrAVariable", "sim/board-run.sh",
               "#!/usr/bin/env bash\nrun_program() {\n  exec setpriv --pdeathsig TERM -- \"$@\"\n}\n"
               "run_program md5sum \"$VNQ_ROOT/var/log/VantroQo.log\"\nsum=(sha256sum --binary)\n"
               "\"${sum[@]}\" \"$VNQ_ROOT/dev/fb0\"\n\"$reader\" \"$VNQ_ROOT/dev/fb0\"\n"
               "run_program env \"X=$mark\" md5sum \"$VNQ_ROOT/var/log/x\"\n",
               {{5, "md5sum on a board file"},
                {7, "sha256sum on a board file"},
                {8, "\"$reader\" on a board file"},
                {9, "md5sum on a board file"}}},
        Source{"BoardPathsToTheRuleAndTheProjectsOwn", "sim/board-run.sh",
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
