// Every file of the board that a program or a script writes goes through the board's rule, and
// every folder it makes through the root folders rule: the checkout holds no other way to write or
// make one, but for the exceptions the scan names.
#include "boardwritescan.h"
#include "findingrows.h"
#include "qtprinting.h"
#include "treepaths.h"

#include <gtest/gtest.h>

namespace {

using findingrows::Source;

// Checks the whole checkout at once. It first confirms that the covered list still reaches a few
// known writers, both C++ sources and shell scripts, so a file list that shrank cannot pass by
// finding nothing. It then gathers every finding over that list and expects none. Each finding
// printed in the failure message names a place where a board file is written, or a folder made, in
// some other way than the rules.
TEST(BoardWrites, NoSourceWritesABoardFileAroundTheRule)
{
    // The checkout's top folder. The file list and the findings are both taken relative to it.
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    // The known paths below are checked by their spelling relative to the root, so
    // "sim/make-board-root.sh" must appear in exactly that form. A script without an extension,
    // such as "sim/bin/_sim_stub", is expected in the list as well.
    const QStringList files = boardwritescan::coveredFiles(root);
    // The scan reaches both kinds of writer.
    for (const char* known : {"Vistrel/images.cpp", "app/settings/form4settei0shosaibase2_save.cpp",
                              "sim/board/VnQo/bin/_netif_watch", "sim/bin/_sim_stub", "sim/make-board-root.sh"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    // The findings of scanWrites over every covered file, as lines of text. An empty list is the
    // only passing result.
    const QStringList found = findingrows::foundIn(root, files, boardwritescan::scanWrites);
    // On failure, the findings are joined one per line under a heading, so the message lists each
    // offending place at once rather than stopping at the first.
    EXPECT_TRUE(found.isEmpty()) << "written around the board's rule:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// Runs one scan row per test. Each findingrows::Source row holds a test name, the path the text is
// scanned as, the text itself, and the (line, kind) findings it should produce. The name becomes
// the gtest test name through the lambda at the end of the instantiation, so it must be unique and
// made only of letters, digits and underscores.
class BoardWriteScan : public ::testing::TestWithParam<Source> {};

TEST_P(BoardWriteScan, FindsEachWayAroundTheRule)
{
    // Scans the row's text as its path with scanWrites and compares the result against the row's
    // expected findings, kinds included.
    findingrows::expectFindings(boardwritescan::scanWrites, GetParam());
}

// The kinds of finding many rows expect.
const char* const redirection = "a redirection into a file";
// Expected kind for a plain cp onto a file that already exists. A cp -n, cp -an or cp
// --remove-destination on its own line passes, as the StandInsThroughTheRule row shows. A safe
// word on a later command of the same line does not cover an earlier cp: both "cp a b; cp -n c d"
// and "(cp a b) || cp --remove-destination c d" still expect this finding.
const char* const copyOnto = "cp onto a file that stands there";
const char* const sqlite3 = "sqlite3 on a database, around the store rule";
// Expected kind when a database, or its -journal file, is copied as a plain file. Every way of
// doing so in the rows expects it: cp, dd, board_replace and board_install. A dd line also gets
// its own "dd of=" finding, so that line expects two findings. board_copy_databases with literal
// names passes, but given its names through a variable or a loop it expects the "database set
// named by a variable" kind instead.
const char* const plainCopy = "a database copied as a plain file";
// Expected kind for a shell mkdir, with or without -p or --. Programs' mkdir and install -d report
// their own texts instead. board_folders, root_folders, an echoed "mkdir failed" and a
// commented-out mkdir each expect nothing, as the FoldersThroughTheRule row shows.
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
        Source{"TheBoardRootItself", "tools/supervisor/roothold.cpp",
               "    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {\n", {}},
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

}  // namespace
