// Which folder a board may be laid out or written in is decided by one piece of code, the board
// root rule (common/platform/vnq_boardroot.c), which vq and the layout reach through its tool and
// the mock cloud calls: no script or program of the checkout holds a copy of it, resolving a
// board root by itself or looking for the mark of one.
#include "boardwritescan.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <ostream>
#include <vector>

namespace board_root_scan_test {

const char markNamed[] = "the board root's mark named around the rule";
const char rootResolved[] = "a board root resolved around the rule";

// The rule's own source, the one place that names the mark and resolves a root.
const char ruleSource[] = "common/platform/vnq_boardroot.c";

bool isCSource(const QString& file)
{
    static const QRegularExpression suffix(QStringLiteral(R"(\.(c|cc|cpp|h|hpp)$)"));
    return suffix.match(file).hasMatch();
}

// A shell line's code: what comes before a comment (a # at the start of a word).
QString shellCode(const QString& line)
{
    static const QRegularExpression comment(QStringLiteral(R"((^|\s)#.*$)"));
    return QString(line).remove(comment);
}

// The copies of the board root rule in one file's text (file relative to the checkout, which
// tells its kind): the mark's name anywhere, and a path resolved on a line that names a root
// (realpath, readlink -f, pwd -P in a script; realpath() or Qt's canonical paths in a program).
QVector<boardwritescan::Finding> scanRootRule(const QString& file, const QByteArray& text)
{
    static const QRegularExpression shellResolve(QStringLiteral(R"(\brealpath\b|\breadlink\s+-[a-z]*[fem]|\bpwd\s+-P\b)"));
    static const QRegularExpression cResolve(QStringLiteral(R"(\brealpath\s*\(|\bcanonical(File)?Path\s*\()"));
    static const QRegularExpression namesARoot(QStringLiteral("root"), QRegularExpression::CaseInsensitiveOption);
    QVector<boardwritescan::Finding> found;
    if (file == QLatin1String(ruleSource))
        return found;
    const bool c = isCSource(file);
    const QString whole = QString::fromUtf8(text);
    const QStringList lines = whole.split(QLatin1Char('\n'));
    const QStringList codeLines = c ? boardwritescan::codeOf(whole).split(QLatin1Char('\n')) : QStringList();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String(".vnq-board-root")))
            found.append({file, i + 1, QLatin1String(markNamed), lines.at(i).trimmed()});
        const QString code = c ? codeLines.value(i) : shellCode(lines.at(i));
        if (code.contains(c ? cResolve : shellResolve) && code.contains(namesARoot)
            && !(file == QLatin1String("Vistrel/boardpath.cpp") && code.contains(QLatin1String("canonicalRoot"))))
            found.append({file, i + 1, QLatin1String(rootResolved), lines.at(i).trimmed()});
    }
    return found;
}

TEST(BoardRootScan, NoScriptOrProgramHoldsACopyOfTheRule)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    QStringList files = boardwritescan::coveredFiles(root) + boardwritescan::readCoveredFiles(root);
    files = QSet<QString>(files.begin(), files.end()).values();
    // The scan reaches each kind of member: vq, the layout, the mock cloud, and the rule itself.
    for (const char* known : {"vq", "sim/make-board-root.sh", "sim/root-folders.sh", "sim/cloud/vnq_mock_cloud.cpp", ruleSource})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const boardwritescan::Finding& finding : scanRootRule(file, f.readAll()))
            found << boardwritescan::describe(finding);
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
    std::vector<int> marks, resolves;
    for (const boardwritescan::Finding& finding : scanRootRule(QLatin1String(s.file), s.text))
        (finding.kind == QLatin1String(markNamed) ? marks : resolves).push_back(finding.line);
    EXPECT_EQ(marks, s.markLines);
    EXPECT_EQ(resolves, s.resolveLines);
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
        // Neighbours: the build tree and the checkout resolved, a comment, the rule's own source.
        Source{"TheBuildTreeResolved", "vq", "build=$(realpath -m -- \"${VNQ_BUILD_DIR:-$here/build}\")\n", {}, {}},
        Source{"TheCheckoutResolved", "sim/make-board-root.sh",
               "checkout=$(cd \"$here/..\" && pwd -P)\nboard_root_rule lay \"$given_root\" \"$checkout/build/board-root\"\n", {}, {}},
        Source{"AComment", "vq", "  # the root resolved as realpath -m resolves it\n", {}, {}},
        Source{"ACommentInAProgram", "sim/cloud/vnq_mock_cloud.cpp", "// the root resolved as realpath() resolves it\n", {}, {}},
        Source{"TheRuleItself", "common/platform/vnq_boardroot.c",
               "static const char mark_name[] = \".vnq-board-root\";\n/* as realpath(root) */\n", {}, {}}));

}  // namespace board_root_scan_test
