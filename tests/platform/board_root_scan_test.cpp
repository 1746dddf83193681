// Which folder a board may be laid out or written in is decided by one piece of code, the board
// root rule (common/platform/vnq_boardroot.c), which vq and the layout reach through its tool and
// the mock cloud calls: no script or program of the checkout holds a copy of it, resolving a path
// by itself (but the few that are no board root: the checkout, the build trees) or looking for the
// mark of one.
#include "sourcescan.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <ostream>
#include <vector>

namespace board_root_scan_test {

const char markNamed[] = "the board root's mark named around the rule";
const char rootResolved[] = "a path resolved around the rule";
const char foldersFrontEnd[] = "a front end of the root folders rule of its own";

// The scripts' one front end of the root folders rule, board_folders: the one script that speaks
// the board root tool's folder commands.
const char foldersFrontEndSource[] = "sim/board/VnQo/bin/_boardfile.sh";

// The rule's own source, the one place that names the mark and resolves a root.
const char ruleSource[] = "common/platform/vnq_boardroot.c";

// The paths resolved that are no board root, each with its reason. contains names the line (a
// part of its text).
struct Exception {
    const char* file;
    const char* contains;
    const char* reason;
};

const Exception kResolutions[] = {
    {"vq", "cd -P -- \"$here\"", "the checkout, so that every build tree names its sources one way"},
    {"vq", "own_output build realpath -m -- \"${VNQ_BUILD_DIR:-$here/build}\"", "the build tree"},
    {"vq", "no configured build tree at $(realpath -m -- \"$tree\")", "the build tree a refusal names"},
    {"tools/supervisor/main.cpp", "return realpath(path.c_str(), real)", "the checkout and the build tree, so that each is named one way"},
    {"scripts/build-tree.sh", "here=$(cd \"$here/..\" && pwd -P)", "the checkout"},
    {"scripts/soak-suite.sh", "here=$(cd \"$here/..\" && pwd -P)", "the checkout"},
    {"scripts/soak-stamping.sh", "here=$(cd \"$here/..\" && pwd -P)", "the checkout"},
    {"scripts/early-signal-probe.sh", "here=$(cd \"$here/..\" && pwd -P)", "the checkout"},
    {"scripts/test-tree.sh", "here=$(cd \"$here/..\" && pwd -P)", "the checkout"},
    {"scripts/test-tree.sh", "dir=$(cd \"$dir\" && pwd -P)", "the build tree"},
    {"sim/make-board-root.sh", "build=$(realpath -m -- \"${2:?build directory}\")", "the build tree"},
    {"sim/make-board-root.sh", "checkout=$(cd \"$here/..\" && pwd -P)", "the checkout, whose own root is the default one"},
    {"Vistrel/boardpath.cpp", "canonicalRoot", "the root the display server was given, resolved to tell a file inside it; taken, not decided"},
};

bool excused(const QString& file, const QString& line)
{
    for (const Exception& e : kResolutions) {
        if (file == QLatin1String(e.file) && line.contains(QLatin1String(e.contains)))
            return true;
    }
    return false;
}

// A shell line's code: what comes before a comment (a # at the start of a word).
QString shellCode(const QString& line)
{
    static const QRegularExpression comment(QStringLiteral(R"((^|\s)#.*$)"));
    return QString(line).remove(comment);
}

// Whether a script's line resolves a path, following the links on its way: realpath; readlink
// with -f, -e or -m, alone, with other options or spelled out (--canonicalize...); cd -P, pwd -P,
// or the shell set to take every cd so (set -P, set -o physical).
bool shellResolves(const QString& code)
{
    static const QRegularExpression realpath(QStringLiteral(R"(\brealpath\b)"));
    static const QRegularExpression readlink(QStringLiteral(R"(\breadlink((?:\s+-[-a-zA-Z]+)*))"));
    static const QRegularExpression following(QStringLiteral(R"((?:^|\s)(?:-[a-zA-Z]*[fem][a-zA-Z]*|--canonicalize[-a-z]*)(?=\s|$))"));
    static const QRegularExpression physical(
        QStringLiteral(R"(\b(?:cd|pwd)\s+(?:-[a-zA-Z]+\s+)*-[a-zA-Z]*P\b|\bset\s+(?:-[a-zA-Z]*P\b|-o\s+physical\b))"));
    if (code.contains(realpath) || code.contains(physical))
        return true;
    for (auto m = readlink.globalMatch(code); m.hasNext();) {
        if (m.next().captured(1).contains(following))
            return true;
    }
    return false;
}

// Whether a program's line resolves a path: the C library's realpath() or
// canonicalize_file_name(), the standard library's canonical() or weakly_canonical(), or Qt's
// canonical paths.
bool cResolves(const QString& code)
{
    static const QRegularExpression resolve(QStringLiteral(
        R"(\b(?:realpath|canonicalize_file_name|canonical|weakly_canonical|canonicalFilePath|canonicalPath)\s*\()"));
    return code.contains(resolve);
}

// Whether a script's line speaks one of the board root tool's folder commands, folders or
// look-folders, as a command's word that the root follows.
bool speaksFolderCommands(const QString& code)
{
    static const QRegularExpression command(QStringLiteral(R"re((?:^|[\s;|&(])(?:look-)?folders\s+"?\$)re"));
    return code.contains(command);
}

// The copies of the board root rule in one file's text (file relative to the checkout, which
// tells its kind): the mark's name anywhere, and a path resolved on any line, but those the rule
// does not decide (kResolutions); and a script's front end of the root folders rule but the one.
QVector<sourcescan::Finding> scanRootRule(const QString& file, const QByteArray& text)
{
    QVector<sourcescan::Finding> found;
    if (file == QLatin1String(ruleSource))
        return found;
    const bool c = sourcescan::isCSource(file);
    const QString whole = QString::fromUtf8(text);
    const QStringList lines = whole.split(QLatin1Char('\n'));
    const QStringList codeLines = c ? sourcescan::codeOf(whole).split(QLatin1Char('\n')) : QStringList();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String(".vnq-board-root")))
            found.append({file, i + 1, QLatin1String(markNamed), lines.at(i).trimmed()});
        const QString code = c ? codeLines.value(i) : shellCode(lines.at(i));
        if ((c ? cResolves(code) : shellResolves(code)) && !excused(file, lines.at(i)))
            found.append({file, i + 1, QLatin1String(rootResolved), lines.at(i).trimmed()});
        if (!c && file != QLatin1String(foldersFrontEndSource) && speaksFolderCommands(code))
            found.append({file, i + 1, QLatin1String(foldersFrontEnd), lines.at(i).trimmed()});
    }
    return found;
}

TEST(BoardRootScan, NoScriptOrProgramHoldsACopyOfTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = sourcescan::programSources(root);
    // The scan reaches each kind of member: vq, the layout, the mock cloud, and the rule itself.
    for (const char* known : {"vq", "sim/make-board-root.sh", "sim/root-folders.sh", "sim/cloud/vnq_mock_cloud.cpp", ruleSource})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const sourcescan::Finding& finding : scanRootRule(file, f.readAll()))
            found << sourcescan::describe(finding);
    }
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << "the board root rule copied:\n" << found.join(QLatin1Char('\n')).toStdString();
}

struct Source {
    const char* name;
    const char* file;
    const char* text;
    std::vector<int> markLines;     // the lines that name the mark
    std::vector<int> resolveLines;  // the lines that resolve a root
    std::vector<int> frontEndLines = {};  // the lines of a front end of the root folders rule
};

void PrintTo(const Source& s, std::ostream* os)
{
    *os << s.name;
}

class BoardRootScanRows : public ::testing::TestWithParam<Source> {};

// Each copy of the rule as it stood in the scripts and the mock, and its neighbours that are none.
TEST_P(BoardRootScanRows, FindsEachCopyOfTheRule)
{
    const Source& s = GetParam();
    std::vector<int> marks, resolves, frontEnds;
    for (const sourcescan::Finding& finding : scanRootRule(QLatin1String(s.file), s.text)) {
        (finding.kind == QLatin1String(markNamed)        ? marks
         : finding.kind == QLatin1String(rootResolved)   ? resolves
                                                          : frontEnds)
            .push_back(finding.line);
    }
    EXPECT_EQ(marks, s.markLines);
    EXPECT_EQ(resolves, s.resolveLines);
    EXPECT_EQ(frontEnds, s.frontEndLines);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, BoardRootScanRows,
    ::testing::Values(
        Source{"VqResolvedItsRoot", "vq", "board_root() {\n  root=$(realpath -m -- \"$root\")\n}\n", {}, {2}},
        Source{"VqTookTheDefaultRootByItsResolvedPath", "vq",
               "need_own_root() {\n  [ \"$VNQ_ROOT\" != \"$(realpath -m -- \"$here/build/board-root\")\" ] || return 0\n}\n", {}, {2}},
        Source{"TheLayoutLookedForTheMark", "sim/root-folders.sh",
               "board_mark=.vnq-board-root\nif [ -f \"$root/$board_mark\" ]; then :; fi\n", {1}, {}},
        Source{"AScriptFollowsTheRootsLinks", "sim/board/VnQo/bin/vnq_restore", "#!/bin/sh\nr=$(readlink -f \"$VNQ_ROOT\")\n", {}, {2}},
        Source{"AScriptTakesTheRootsPhysicalPath", "scripts/x.sh", "root=$(cd \"$VNQ_ROOT\" && pwd -P)\n", {}, {1}},
        Source{"TheMockResolvedItsRoot", "sim/cloud/mockboardroot.cpp",
               "QString root = QFileInfo(given).canonicalFilePath();\nchar* r = realpath(rootName, nullptr);\n", {}, {1, 2}},
        Source{"TheMockLooksForTheMark", "sim/cloud/vnq_mock_cloud.cpp",
               "const QString mark = root + QStringLiteral(\"/.vnq-board-root\");\n", {1}, {}},
        // Every form of resolving a path, on any line: a root is resolved through a variable that
        // need not say so.
        Source{"ReadlinkWithItsOptionsApart", "sim/board/VnQo/bin/vnq_gpio",
               "#!/bin/sh\nr=$(readlink -n -f \"$VNQ_ROOT\")\nd=$(readlink -nf \"$1\")\n", {}, {2, 3}},
        Source{"ReadlinkCanonicalizingSpelledOut", "vq",
               "a=$(readlink --canonicalize \"$x\")\nb=$(readlink --canonicalize-missing -- \"$d\")\n"
               "c=$(readlink -e \"$d\")\nd=$(readlink -m \"$d\")\n",
               {}, {1, 2, 3, 4}},
        Source{"CdAndPwdPhysical", "scripts/x.sh", "cd -P \"$dir\" || exit 1\nset -o physical\nwhere=$(pwd -P)\n", {}, {1, 2, 3}},
        Source{"RealpathOnALineThatNamesNoRoot", "sim/wifi-hotplug.sh", "dir=$(realpath -- \"$1\")\n", {}, {1}},
        Source{"ProgramsResolveByTheCLibrary", "sim/x/x.c",
               "char* given = canonicalize_file_name(path);\nif (realpath(path, out) == NULL) {}\n", {}, {1, 2}},
        Source{"ProgramsResolveByTheStandardLibrary", "sim/x/x.cpp",
               "const auto dir = std::filesystem::canonical(given);\nconst auto d = fs::weakly_canonical(path, error);\n", {}, {1, 2}},
        Source{"ProgramsResolveByQt", "sim/cloud/x.cpp",
               "const QString dir = QDir(given).canonicalPath();\nconst QString f = QFileInfo(file).canonicalFilePath();\n", {}, {1, 2}},
        // Neighbours: a link read without following those on its way, a logical cd and pwd, the
        // C library's readlink.
        Source{"ALinkReadAndALogicalCd", "sim/bin/umount",
               "#!/bin/sh\nt=$(readlink \"$link\")\nt=$(readlink -n -- \"$link\")\ncd \"$dir\" && pwd\n"
               "n = readlink(out, target, sizeof target);\n",
               {}, {}},
        // Neighbours: the build tree and the checkout resolved, a comment, the rule's own source.
        Source{"TheBuildTreeResolved", "vq", "own_output build realpath -m -- \"${VNQ_BUILD_DIR:-$here/build}\"\n", {}, {}},
        Source{"TheCheckoutResolved", "sim/make-board-root.sh",
               "checkout=$(cd \"$here/..\" && pwd -P)\nboard_root_rule lay \"$given_root\" \"$checkout/build/board-root\"\n", {}, {}},
        Source{"AComment", "vq", "  # the root resolved as realpath -m resolves it\n", {}, {}},
        Source{"ACommentInAProgram", "sim/cloud/vnq_mock_cloud.cpp", "// the root resolved as realpath() resolves it\n", {}, {}},
        Source{"TheRuleItself", "common/platform/vnq_boardroot.c",
               "static const char mark_name[] = \".vnq-board-root\";\n/* as realpath(root) */\n", {}, {}},
        // vq and the layout read the tool's answer of their own, and took "look" for what the
        // stand-ins' front end did not; the scripts now share one.
        Source{"VqsFrontEndOfTheFolders", "sim/root-folders.sh",
               "root_folders() {\n  root_folders_rule folders \"$@\"\n}\nlook_at_folders() {\n  root_folders_rule look-folders \"$@\"\n}\n"
               "  answer=$(\"$build/tools/vnq_boardroot\" look-folders \"${root_use:-}\" \"$root\" \"$d\" \"$@\" 2>&1)\n",
               {}, {}, {2, 5, 7}},
        Source{"TheOneFrontEndAndItsCallers", "sim/root-folders.sh",
               "root_folders() {\n  root_folders_rule make \"$@\"\n}\nboard_folders \"$root\" \"$step\" \"$@\" && return 0\n"
               "mapfile -d '' -O \"${#folders[@]}\" folders < <(folders_of \"$here/board\")\nroot_folders \"$root\" \"${folders[@]}\"\n"
               "  # the tool's folders \"$root\" command\n",
               {}, {}, {}},
        Source{"TheFrontEndItself", "sim/board/VnQo/bin/_boardfile.sh",
               "  if board_answer=$(\"$board_tool\" folders \"${board_root_use:-write}\" \"$board_at\" \"\" \"$@\" 2>&1); then\n",
               {}, {}, {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace board_root_scan_test
