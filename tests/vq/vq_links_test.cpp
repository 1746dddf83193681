// Links in a board root: ./vq run, sim/make-board-root.sh and every command that writes refuse a
// link at a folder they write in, and ./vq writes no file through a link in its place.
#include "heldboardroot.h"
#include "runningboard.h"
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

namespace vnq::test {
namespace vq_links_test {

// A folder outside every board root, holding files by the names of those a run makes afresh
// (which it removes before it starts) and a file of its own.
struct OutsideFolder {
    QTemporaryDir dir{QStringLiteral("/tmp/vnq-outside-XXXXXX")};
    OutsideFolder()
    {
        for (const char* name : {"iccard.uds", "vistrel.uds", "vnq_sim_reader.ctl", "vistrel-stand-in.ctl", "ttyS0",
                                 "iccard_start", "cloud.param", "merid.param", "vantroq.unlock", "sda", "mine.txt"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("not the board's\n");
        }
    }
};

// The folders of a run are real folders of the board root: a link at one of them, to a folder
// outside the root, is refused before anything is written, naming the link, by ./vq run and by
// sim/make-board-root.sh alike, and nothing in the outside folder changes (a run that followed
// the link would remove files there and make its sockets and logs there).
TEST(VqScript, RefusesALinkAtAFolderOfTheRun)
{
    struct Case {
        const char* linked;  // the board path made a link to the outside folder
        const char* named;   // the link the refusal names, when it is a folder on the way
    };
    const Case cases[] = {
        {"/tmp", "/tmp"},     {"/dev", "/dev"},         {"/dev/input", "/dev/input"}, {"/var", "/var"},
        {"/var/log", "/var/log"}, {"/var/tmp", "/var/tmp"}, {"/sim", "/sim"},         {"/VnQo", "/VnQo"},
        {"/VnQo/var", "/VnQo/var"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked);
        OutsideFolder outside;
        ASSERT_TRUE(outside.dir.isValid());
        const std::string before = treeOf(outside.dir.path()).toStdString();
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-linked-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const QString link = root.path(QLatin1String(c.linked));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(outside.dir.path(), link));
        const QString named = QString::fromLatin1(c.named);
        const QString message = root.path(named) + QStringLiteral(" is a link where the run puts its own ") + named.mid(1)
                              + QStringLiteral(" folder");

        RunningBoard run(root.root());
        ASSERT_TRUE(run.started());
        const QString refusal = run.refusal();
        EXPECT_EQ(run.exitStatus(), 1) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: ") + message)) << refusal.toStdString();
        run.stop();
        EXPECT_EQ(treeOf(outside.dir.path()).toStdString(), before) << "./vq run changed the folder its link leads to";

        QProcess layout;
        layout.setProcessChannelMode(QProcess::MergedChannels);
        layout.start(sourceTree() + QStringLiteral("/sim/make-board-root.sh"),
                     {root.root(), qEnvironmentVariable("VNQ_BUILD_DIR")});
        ASSERT_TRUE(layout.waitForFinished(120000));
        const QString said = QString::fromUtf8(layout.readAll());
        EXPECT_EQ(layout.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("make-board-root: ") + message)) << said.toStdString();
        EXPECT_EQ(treeOf(outside.dir.path()).toStdString(), before) << "make-board-root.sh changed the folder its link leads to";
    }
}

// The files ./vq writes itself are made in the root, never written through a link in their
// place: ./vq set's reload request and ./vq usb insert's stick.
TEST(VqScript, WritesNoFileThroughALink)
{
    struct Case {
        const char* file;
        QStringList args;
    };
    const Case cases[] = {
        {"/tmp/vantroq.unlock", {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}},
        {"/dev/sda", {QStringLiteral("usb"), QStringLiteral("insert")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OutsideFolder outside;
        ASSERT_TRUE(outside.dir.isValid());
        const std::string before = treeOf(outside.dir.path()).toStdString();
        vnq::test::TempBoardRoot root;
        ASSERT_TRUE(vnq::test::installShippedDatabases(root));
        ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")) && root.makeDir(QStringLiteral("/dev")));
        const QString file = root.path(QLatin1String(c.file));
        ASSERT_TRUE(QFile::link(outside.dir.filePath(QFileInfo(file).fileName()), file));

        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), c.args, &errors), 0) << errors.toStdString();
        EXPECT_EQ(treeOf(outside.dir.path()).toStdString(), before);
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
}

// Every command that writes under the board root refuses a link at a folder it writes in
// (the folder moved out of the root, a link left in its place), naming the link, before it
// writes anything: nothing in the folder the link leads to changes. The run's own folders are
// RefusesALinkAtAFolderOfTheRun's.
TEST(VqScript, EveryCommandThatWritesRefusesALinkAtAFolderItWritesIn)
{
    struct Case {
        QStringList args;
        const char* folder;
    };
    const QStringList set{QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")};
    const QStringList touch{QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5")};
    const QStringList press{QStringLiteral("press"), QStringLiteral("Back")};
    const QStringList insert{QStringLiteral("usb"), QStringLiteral("insert")}, remove{QStringLiteral("usb"), QStringLiteral("remove")};
    const QStringList soap{QStringLiteral("cloud"), QStringLiteral("1")};
    const QStringList json{QStringLiteral("cloud"), QStringLiteral("-Merid"), QStringLiteral("1")};
    const Case cases[] = {
        {set, "VnQo/app/DB"},     {set, "tmp"},
        {insert, "dev"},          {insert, "sim/usb-stick"}, {remove, "dev"},       {remove, "mnt"},
        {touch, "dev/input"},     {press, "dev/input"},
        {soap, "sim"},            {soap, "var/log"},         {soap, "var/tmp"},      {json, "VnQo/app/DB"},
        {soap, "VnQo/var/fwup"},  {json, "proc/sys/vm"},     {soap, "sys/class/gpio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(QLatin1Char(' ')) + QStringLiteral(", a link at ") + QLatin1String(c.folder)).toStdString());
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-writes-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(vnq::test::installShippedDatabases(root));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/cloud.param"), "http://127.0.0.1:9/\n"));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/merid.param"), "http://127.0.0.1:9/\n"));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/var/tmp/vistrel-hits.txt"), "3Back 400 220 70 40\n"));
        const QString folder = QStringLiteral("/") + QLatin1String(c.folder);
        ASSERT_TRUE(root.makeDir(folder));
        // The folder with what it holds goes outside; a link to it stays in its place.
        QTemporaryDir outside(QStringLiteral("/tmp/vnq-outside-XXXXXX"));
        ASSERT_TRUE(outside.isValid());
        const QString moved = outside.filePath(QStringLiteral("moved"));
        ASSERT_TRUE(QDir().rename(root.path(folder), moved));
        ASSERT_TRUE(QFile::link(moved, root.path(folder)));
        const std::string before = treeOf(outside.path()).toStdString();
        // The commands that reach the terminal go ahead only while a run holds the root; ./vq
        // cloud only while none does.
        std::unique_ptr<vnq::test::HeldBoardRoot> running;
        if (c.args.first() == QLatin1String("touch") || c.args.first() == QLatin1String("press"))
            running = std::make_unique<vnq::test::HeldBoardRoot>(root.root());

        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), c.args, &errors), 1);
        const QString command = c.args.first();
        EXPECT_EQ(errors.toStdString(),
                  QStringLiteral("vq %1: %2 is a link where ./vq %1 puts its own %3 folder; move it away, or use another "
                                 "board root (VNQ_ROOT=<dir> ./vq %1)\n")
                      .arg(command, root.path(folder), QLatin1String(c.folder))
                      .toStdString());
        EXPECT_EQ(treeOf(outside.path()).toStdString(), before) << "written through the link";
    }
}

// A file in the place of a folder a command writes in, or of one on its way, leaves no folder to
// write in: the command refuses it, naming it, before it writes anything, as the layout does.
TEST(VqScript, RefusesAFileInThePlaceOfAFolderItWritesIn)
{
    struct Case {
        QStringList args;  // empty for the layout
        const char* file;  // the board path of the file put in the place of a folder
        const char* said;  // the refusal after "<says>: <root>"
    };
    const Case cases[] = {
        {{QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}, "/tmp",
         "/tmp is no folder where ./vq set puts its tmp folder; move it away, or use another board root (VNQ_ROOT=<dir> ./vq set)"},
        {{QStringLiteral("usb"), QStringLiteral("insert")}, "/sim",
         "/sim is no folder where ./vq usb puts its sim folder; move it away, or use another board root (VNQ_ROOT=<dir> ./vq usb)"},
        {{}, "/var/log",
         "/var/log is no folder where the run puts its var/log folder; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-filed-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(vnq::test::installShippedDatabases(root));
        ASSERT_TRUE(root.writeFile(QLatin1String(c.file), "a file\n"));
        const std::string before = treeOf(root.root()).toStdString();
        QByteArray said;
        QString says;
        if (c.args.isEmpty()) {
            QProcess layout;
            layout.setProcessChannelMode(QProcess::MergedChannels);
            layout.start(sourceTree() + QStringLiteral("/sim/make-board-root.sh"), {root.root(), qEnvironmentVariable("VNQ_BUILD_DIR")});
            ASSERT_TRUE(layout.waitForFinished(120000));
            EXPECT_EQ(layout.exitCode(), 1);
            said = layout.readAll();
            says = QStringLiteral("make-board-root: ");
        } else {
            EXPECT_EQ(runVq(root.root(), c.args, &said), 1);
            says = QStringLiteral("vq ") + c.args.first() + QStringLiteral(": ");
        }
        EXPECT_EQ(said.toStdString(), (says + root.root() + QLatin1String(c.said) + QLatin1Char('\n')).toStdString());
        EXPECT_EQ(treeOf(root.root()).toStdString(), before) << "written before the refusal";
    }
}

}  // namespace vq_links_test
}  // namespace vnq::test
