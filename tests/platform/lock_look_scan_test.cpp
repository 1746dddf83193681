// Whether a folder's lock is held, and by whom, is told by one look: lock_held and lock_holders of
// sim/root-lock.sh, which vq's commands, the tests and the mock cloud all ask. No other script,
// program or test reads the kernel's list of locks or a descriptor's lock record for itself.
#include "sourcescan.h"
#include "qtprinting.h"
#include "scanrow.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace lock_look_scan_test {

// The one look.
const char theLook[] = "sim/root-lock.sh";

// The scans whose rows name the kernel's lock records on purpose, as the ways they find.
const char* const kScansRows[] = {"tests/platform/lock_look_scan_test.cpp", "tests/platform/board_reads_scan_test.cpp"};

// The lines of one file (relative to the checkout, which tells its kind) that read the kernel's
// list of locks (/proc/locks) or a descriptor's lock record (/proc/<pid>/fdinfo/<n>): in a
// script's code, or in a program's code and literals, comments left out.
std::vector<int> lockReadersIn(const QString& file, const QByteArray& bytes)
{
    static const QRegularExpression lockRecords(QStringLiteral(R"(/proc/locks\b|\bfdinfo\b)"));
    static const QRegularExpression shellComment(QStringLiteral(R"((^|\s)#.*$)"));
    std::vector<int> lines;
    if (file == QLatin1String(theLook))
        return lines;
    const QString text = QString::fromUtf8(bytes);
    const QStringList code = (sourcescan::isCSource(file) ? sourcescan::literalsOf(text) : text).split(QLatin1Char('\n'));
    for (int i = 0; i < code.size(); ++i) {
        const QString line = sourcescan::isCSource(file) ? code.at(i) : QString(code.at(i)).remove(shellComment);
        if (line.contains(lockRecords))
            lines.push_back(i + 1);
    }
    return lines;
}

// The test sources, relative to root, but the scans' own rows.
QStringList testSources(const QString& root)
{
    QStringList files;
    QDirIterator it(root + QStringLiteral("/tests"), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next().mid(root.size() + 1);
        if (sourcescan::isCSource(file) && !QStringList(std::begin(kScansRows), std::end(kScansRows)).contains(file))
            files << file;
    }
    return files;
}

TEST(LockLookScan, NoScriptProgramOrTestLooksAtALockButThroughTheOneLook)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    QStringList files = sourcescan::programSources(root) + testSources(root);
    files = QSet<QString>(files.begin(), files.end()).values();
    files.sort();
    // The scan reaches the look itself and each kind of member that asks it: vq's commands, the
    // tests' fixture and the mock cloud.
    for (const char* known : {theLook, "vq", "tools/supervisor/roothold.cpp", "tests/support/runningboard.cpp", "sim/cloud/vnq_mock_cloud.cpp"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (int line : lockReadersIn(file, f.readAll()))
            found << QStringLiteral("%1:%2").arg(file).arg(line);
    }
    EXPECT_TRUE(found.isEmpty()) << "a lock looked at around " << theLook << ":\n" << found.join(QLatin1Char('\n')).toStdString();
}

using Source = ScanRow;

class LockLookScanRows : public ::testing::TestWithParam<Source> {};

TEST_P(LockLookScanRows, FindsEachLookOfItsOwn)
{
    const Source& s = GetParam();
    EXPECT_EQ(lockReadersIn(QLatin1String(s.file), s.text), s.lines);
}

// The copies of the look as they stood in the tests and the mock cloud, the forms a script's would
// take, and their neighbours that are none.
INSTANTIATE_TEST_SUITE_P(
    Looks, LockLookScanRows,
    ::testing::Values(
        Source{"TheTestsReadTheLockList", "tests/support/runningboard.cpp",
               "    QFile locksFile(QStringLiteral(\"/proc/locks\"));\n    const QByteArray locks = locksFile.readAll();\n", {1}},
        Source{"TheTestsReadADescriptorsLockRecord", "tests/support/runningboard.cpp",
               "        const QString record = fileText(QStringLiteral(\"/proc/%1/fdinfo/%2\").arg(pid, fd));\n", {1}},
        Source{"TheMockStreamsTheLockList", "sim/cloud/vnq_mock_cloud.cpp",
               "// the holder, as the kernel lists it\n    std::ifstream locks(\"/proc/locks\");\n", {2}},
        Source{"AScriptReadsTheLockList", "vq",
               "locks=$(</proc/locks)\ngrep -c FLOCK /proc/locks\nwhile read -r _ kind; do :; done </proc/locks\n", {1, 2, 3}},
        Source{"AScriptReadsADescriptorsLockRecord", "sim/wifi-hotplug.sh",
               "  if grep -qs '^lock:.* FLOCK ' \"/proc/${d%%/*}/fdinfo/${d##*/}\"; then return 0; fi\n", {1}},
        // Neighbours: the one look itself, comments, and the look asked.
        Source{"TheOneLook", "sim/root-lock.sh", "locks=$(</proc/locks)\ngrep -qs '^lock:' \"/proc/$p/fdinfo/$n\"\n", {}},
        Source{"Comments", "sim/wifi-hotplug.sh", "# /proc/locks lists it; /proc/<pid>/fdinfo tells\n  : # fdinfo\n", {}},
        Source{"CommentsInAProgram", "sim/cloud/vnq_mock_cloud.cpp", "// as /proc/locks lists it\n/* fdinfo */\n", {}},
        Source{"TheLookAsked", "tests/support/runningboard.cpp",
               "return QFileInfo(root).isDir() && rootLockLook(\"lock_held\", root) == 1;\n"
               "if [ ! -d \"$state\" ] || ! lock_held \"$state\"; then return 0; fi\n",
               {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace lock_look_scan_test
