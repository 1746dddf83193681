// The files of a board root that the layout (sim/make-board-root.sh) and ./vq's commands read,
// read as the programs read them. A FIFO there held a run in the layout for good, without a word;
// a huge file there was read whole, for minutes.
#include "boardobstacle.h"
#include "fb_info.h"
#include "heldboardroot.h"
#include "liveboard.h"
#include "runningboard.h"
#include "screennumberforms.h"
#include "shippeddatabases.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace vnq::test {
namespace vq_reads_test {

// The layout of the board root again, with the test's build; its status (-1 when it did not end
// in 120 s) and what it said.
struct Layout {
    int status;
    QString said;
};

Layout layOutAgain(const QString& root)
{
    QProcess layout;
    layout.setProcessChannelMode(QProcess::MergedChannels);
    layout.start(sourceTree() + QStringLiteral("/sim/make-board-root.sh"), {root, qEnvironmentVariable("VNQ_BUILD_DIR")});
    const bool ended = layout.waitForFinished(120000) && layout.exitStatus() == QProcess::NormalExit;
    return {ended ? layout.exitCode() : -1, QString::fromUtf8(layout.readAll())};
}

// Writes the screen's description of the root anew with its smem_len written as given.
bool describeScreen(const TempBoardRoot& root, const char* smemLen)
{
    const QString description = root.path(QStringLiteral("/dev/fb0.info"));
    const std::string text = withSmemLen(fileText(description).toStdString(), smemLen);
    return root.writeFile(QStringLiteral("/dev/fb0.info"), QByteArray::fromStdString(text));
}

class ScreenFiles : public ::testing::TestWithParam<Obstacle> {};

// On a root laid out before, a FIFO or a folder in the place of the screen's memory or its
// description stops the layout before it writes anything, naming it, and so ./vq run ends in time
// with that line; a link there is no file of the root's own and is replaced, the file it leads to
// left as it was. Nothing waits on a FIFO there.
TEST_P(ScreenFiles, WhatIsNoFileOfTheRootStopsTheLayoutNamingIt)
{
    TempBoardRoot root(QStringLiteral("/tmp/vnq-screen-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(layOutBoardRoot(root.root()));
    const QByteArray outside = "xres 480\nyres 272\n";
    for (const char* file : {"/dev/fb0.info", "/dev/fb0"}) {
        SCOPED_TRACE(file);
        const QString path = root.path(QLatin1String(file));
        ASSERT_TRUE(QFile::remove(path));
        const QString treeBefore = treeOf(root.path(QStringLiteral("/var")));
        {
            const PlacedObstacle obstacle(GetParam(), path, outside);
            ASSERT_TRUE(obstacle.placed());
            const QString target = QFileInfo(path).symLinkTarget();
            const Layout layout = layOutAgain(root.root());
            if (GetParam() == Obstacle::Link) {
                EXPECT_EQ(layout.status, 0) << layout.said.toStdString();
                EXPECT_FALSE(QFileInfo(path).isSymLink());
                EXPECT_TRUE(QFileInfo(path).isFile());
                EXPECT_EQ(fileText(target).toUtf8(), outside) << "written through the link";
            } else {
                EXPECT_EQ(layout.status, 1) << layout.said.toStdString();
                EXPECT_EQ(layout.said.toStdString(),
                          "make-board-root: " + path.toStdString() + " is a " + (GetParam() == Obstacle::Fifo ? "FIFO" : "folder")
                              + " where the run puts its " + QFileInfo(path).fileName().toStdString()
                              + "; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)\n");
                EXPECT_EQ(treeOf(root.path(QStringLiteral("/var"))), treeBefore) << "the layout wrote before it refused";
            }
            EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
        }
        if (GetParam() != Obstacle::Link) {
            QFile::remove(path);
            QDir(path).removeRecursively();
            ASSERT_EQ(layOutAgain(root.root()).status, 0);
        }
        EXPECT_TRUE(fileText(root.path(QStringLiteral("/dev/fb0.info"))).contains(QStringLiteral("\nvsync_hz 60\n")));
    }
    if (GetParam() == Obstacle::Link)
        return;

    // ./vq run on that root ends with the layout's line.
    const QString sidecar = root.path(QStringLiteral("/dev/fb0.info"));
    ASSERT_TRUE(QFile::remove(sidecar));
    const PlacedObstacle obstacle(GetParam(), sidecar);
    ASSERT_TRUE(obstacle.placed());
    RunningBoard run(root.root());
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(pollUntil([&] { return run.ended(); }, 180000)) << run.output();
    EXPECT_EQ(run.exitStatus(), 1) << run.output();
    const QString said = QStringLiteral("make-board-root: ") + sidecar + QStringLiteral(" is a ");
    EXPECT_TRUE(run.printed().contains(said)) << run.output();
    EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
    EXPECT_TRUE(rootIsFree(root.root()));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ScreenFiles, ::testing::Values(Obstacle::Fifo, Obstacle::Link, Obstacle::Folder),
                         [](const ::testing::TestParamInfo<Obstacle>& info) { return std::string(obstacleName(info.param)); });

// A read of ./vq or of the layout, of a file of a few lines: the command (no arguments: the
// layout of a root laid out before), the file, what a read takes there, whether a run holds the
// root, and how the command ends where the file cannot be read, naming it.
struct FileRead {
    const char* name;
    QStringList args;
    const char* file;
    QByteArray content;
    bool held;
    int status;
    const char* says;
};

void PrintTo(const FileRead& r, std::ostream* os)
{
    *os << r.name;
}

const QByteArray kHolder = "./vq run, pid 1, since 2024-01-01 00:00:00\n";

const FileRead kFileReads[] = {
    // With the record of what holds the root unread, no run holds it: ./vq pid names none, and
    // ./vq set sets the value.
    {"Pid", {QStringLiteral("pid")}, "/sim/vq-run.holder", kHolder, false, 1, "vq pid"},
    {"Set", {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("1")}, "/sim/vq-run.holder", kHolder, false, 0,
     "vq set"},
    {"Cloud", {QStringLiteral("cloud"), QStringLiteral("4")}, "/VnQo/var/cloud.param", "http://127.0.0.1:9/\n", false, 1,
     "vq cloud"},
    {"Press", {QStringLiteral("press"), QStringLiteral("_BG_1")}, "/var/tmp/vistrel-hits.txt", "3_BG_1 10 155 154 55\n", true, 1,
     "vq press"},
    {"LayoutScreen", {}, "/dev/fb0.info", "xres 480\n", false, 1, "make-board-root"},
    // The layout ends with a pass of the network watch, which reads the terminal's settings.
    {"LayoutNetwork", {}, "/VnQo/etc/network/config/interface.sh", "IFACE=eth0\n", false, 1, "_netif_watch"},
};

class FileReads : public ::testing::TestWithParam<std::tuple<FileRead, Obstacle>> {};

// A huge file (8 GiB, sparse) or one whose text holds a NUL byte is refused at once, by one line
// that names it and why, and the command ends as it ends for a file it cannot read.
TEST_P(FileReads, AFileNoReadOfAFewLinesTakesEndsTheCommandNamingIt)
{
    const FileRead& r = std::get<0>(GetParam());
    const Obstacle obstacle = std::get<1>(GetParam());
    TempBoardRoot root(QStringLiteral("/tmp/vnq-reads-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const bool layout = r.args.isEmpty();
    if (layout)
        ASSERT_TRUE(layOutBoardRoot(root.root()));
    else
        ASSERT_TRUE(installShippedDatabases(root));
    const QString path = root.path(QLatin1String(r.file));
    QFile::remove(path);
    const PlacedObstacle placed(obstacle, path, r.content);
    ASSERT_TRUE(placed.placed());
    std::unique_ptr<HeldBoardRoot> running;
    if (r.held)
        running = std::make_unique<HeldBoardRoot>(root.root());

    QByteArray errors;
    int status = -1;
    if (layout) {
        const Layout again = layOutAgain(root.root());
        status = again.status;
        errors = again.said.toUtf8();
    } else {
        status = runVq(root.root(), r.args, &errors);
    }
    EXPECT_EQ(status, r.status) << errors.toStdString();
    const QByteArray line = QByteArray(r.says) + ": " + QFile::encodeName(path) + " not read: " + obstacleReason(obstacle) + "\n";
    EXPECT_EQ(errors.count(line), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains("ignored null byte")) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reads, FileReads,
                         ::testing::Combine(::testing::ValuesIn(kFileReads), ::testing::Values(Obstacle::Huge, Obstacle::NulByte)),
                         [](const ::testing::TestParamInfo<std::tuple<FileRead, Obstacle>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + obstacleName(std::get<1>(info.param));
                         });

// A run that the layout refuses leaves its root as it was: on a root laid out before, which holds
// no mark, with the files an earlier run left (the card service's start gate), a FIFO at the
// screen's description, a link at a folder the layout writes in or a screen memory cut short of
// its description (its length written in decimal, or in hexadecimal past eight digits, as the
// display server takes it) ends ./vq run with status 1 and the layout's line, and the root holds
// what it held: no mark written, nothing cleared, no record. Each case is a test of its own: a
// run that the layout refuses builds and lays out first, and a loaded machine's runs, one after
// the other, could outlast the bound a test program has.
enum class LayoutFault { Fifo, Link, CutShort, CutShortOfALongHexLength };

struct RefusedLayout {
    const char* name;
    const char* at;
    LayoutFault fault;
    const char* said;  // %1 the path
};

void PrintTo(const RefusedLayout& refused, std::ostream* out)
{
    *out << refused.name;
}

class RefusedLayouts : public ::testing::TestWithParam<RefusedLayout> {};

TEST_P(RefusedLayouts, ARunTheLayoutRefusesLeavesItsRootAsItWas)
{
    const RefusedLayout& c = GetParam();
    TempBoardRoot root(QStringLiteral("/tmp/vnq-refused-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(layOutBoardRoot(root.root()));
    ASSERT_TRUE(QFile::remove(root.path(QStringLiteral("/.vnq-board-root"))));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/var/log/iccard_start"), ""));
    const QString at = root.path(QLatin1String(c.at));
    QTemporaryDir away;
    std::unique_ptr<PlacedObstacle> fifo;
    if (c.fault == LayoutFault::Link) {
        ASSERT_TRUE(QDir().rename(at, away.filePath(QStringLiteral("Sound"))));
        ASSERT_TRUE(QFile::link(away.filePath(QStringLiteral("Sound")), at));
    } else if (c.fault == LayoutFault::CutShort) {
        ASSERT_TRUE(QFile::resize(at, 4096));
    } else if (c.fault == LayoutFault::CutShortOfALongHexLength) {
        ASSERT_TRUE(describeScreen(root, "0x000000100000"));
        ASSERT_TRUE(QFile::resize(at, 4096));
    } else {
        ASSERT_TRUE(QFile::remove(at));
        fifo = std::make_unique<PlacedObstacle>(Obstacle::Fifo, at);
        ASSERT_TRUE(fifo->placed());
    }
    const QString before = treeOf(root.root());
    const QString awayBefore = treeOf(away.path());

    RunningBoard run(root.root());
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(pollUntil([&] { return run.ended(); }, kRunComesUpWithinMs)) << run.output();
    EXPECT_EQ(run.exitStatus(), 1) << run.output();
    EXPECT_EQ(run.printed().count(QStringLiteral("make-board-root: ") + QString::fromUtf8(c.said).arg(at)), 1) << run.output();
    EXPECT_EQ(treeOf(root.root()).toStdString(), before.toStdString()) << "the refused run changed its root";
    EXPECT_EQ(treeOf(away.path()).toStdString(), awayBefore.toStdString());
    EXPECT_TRUE(rootIsFree(root.root()));
    EXPECT_FALSE(fifo && fifo->readerCame()) << "the FIFO was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RefusedLayouts,
    ::testing::Values(RefusedLayout{"FifoAtTheScreensDescription", "/dev/fb0.info", LayoutFault::Fifo, "%1 is a FIFO where the run puts its fb0.info"},
                      RefusedLayout{"LinkAtTheSoundsFolder", "/VnQo/app/Sound", LayoutFault::Link,
                                    "%1 is a link where the run puts its own VnQo/app/Sound folder"},
                      RefusedLayout{"ScreenMemoryCutShort", "/dev/fb0", LayoutFault::CutShort,
                                    "framebuffer file shorter than its description: %1 (4096 of its 522240 bytes); remove it to have a new one "
                                    "laid out\n"},
                      RefusedLayout{"ScreenMemoryCutShortOfALongHexLength", "/dev/fb0", LayoutFault::CutShortOfALongHexLength,
                                    "framebuffer file shorter than its description: %1 (4096 of its 1048576 bytes); remove it to have a new one "
                                    "laid out\n"}),
    [](const ::testing::TestParamInfo<RefusedLayout>& info) { return std::string(info.param.name); });

// The layout takes the screen's description as the display server takes it, in every form of the
// table its rule is held to: a length it takes refuses a memory one byte short of it, naming both,
// and a form it refuses describes no screen, which refuses the layout too; a length of nothing is
// held by any memory, and the layout goes on. The layout looks at the pair before it writes
// anything, so a root of the pair alone stands for a laid-out one; each form is a test of its
// own, whose one layout a busy machine cannot stretch past a test's bound.
class ScreenDescriptions : public ::testing::TestWithParam<ScreenNumberForm> {};

TEST_P(ScreenDescriptions, TheLayoutTakesEachAsTheDisplayServerDoes)
{
    const ScreenNumberForm& form = GetParam();
    TempBoardRoot root(QStringLiteral("/tmp/vnq-forms-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    // The description of the board's screen, as the layout writes it.
    const std::string described = withSmemLen(simfb::formatFbInfo(simfb::boardScreen()), form.written);
    ASSERT_TRUE(root.writeFile(QStringLiteral("/dev/fb0.info"), QByteArray::fromStdString(described)));
    const QString memory = root.path(QStringLiteral("/dev/fb0"));
    const qint64 size = form.taken && form.value > 0 ? qint64(form.value) - 1 : 4096;
    ASSERT_TRUE(root.writeFile(QStringLiteral("/dev/fb0"), QByteArray()));
    ASSERT_TRUE(QFile::resize(memory, size));

    const Layout layout = layOutAgain(root.root());
    if (!form.taken) {
        EXPECT_EQ(layout.status, 1) << layout.said.toStdString();
        EXPECT_EQ(layout.said, QStringLiteral("make-board-root: framebuffer description describes no screen: %1.info (a "
                                              "field missing, or a number the display server does not take); remove it "
                                              "to have a new one laid out\n")
                                   .arg(memory));
    } else if (form.value > 0) {
        EXPECT_EQ(layout.status, 1) << layout.said.toStdString();
        EXPECT_EQ(layout.said, QStringLiteral("make-board-root: framebuffer file shorter than its description: %1 (%2 of its "
                                              "%3 bytes); remove it to have a new one laid out\n")
                                   .arg(memory)
                                   .arg(size)
                                   .arg(form.value));
    } else {
        EXPECT_EQ(layout.status, 0) << layout.said.toStdString();
    }
    if (layout.status != 0) {
        EXPECT_FALSE(root.exists(QStringLiteral("/VnQo"))) << "the layout wrote before it refused the pair";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ScreenDescriptions, ::testing::ValuesIn(kScreenNumberForms),
                         [](const ::testing::TestParamInfo<ScreenNumberForm>& info) { return std::string(info.param.name); });

}  // namespace vq_reads_test
}  // namespace vnq::test
