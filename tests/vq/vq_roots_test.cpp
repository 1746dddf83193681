// The board root ./vq is given: one too long for the board's local sockets, one that is not there
// or is no folder, and what stands in it where the run puts its own, which ./vq run refuses
// before anything starts.
#include "runningboard.h"
#include "shippeddatabases.h"
#include "stalesocket.h"
#include "storefiles.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace vnq::test {
namespace vq_roots_test {

// A root of that many bytes under /tmp (its folder not made).
QString rootOfBytes(int bytes)
{
    const QString start = QStringLiteral("/tmp/vnq-");
    return start + QString(bytes - start.size(), QLatin1Char('x'));
}

// ./vq run refuses, before anything starts, what it cannot run with: a root too long for the
// longest socket the run makes (the display stand-in's control socket, 25 bytes under the root:
// a root of 83 bytes leaves 108), and what stands where the run puts its own (a folder in the
// place of a socket or of the touch feed, a link in the place of the sim folder, a file in the
// place of the root) and a display it does not know (VNQ_DISPLAY, which names the display
// stand-in or nothing). Its words are RefusesWordsACommandDoesNotTakeNamingThem's.
TEST(VqScript, RefusesARunItCannotStart)
{
    struct Case {
        const char* what;
        QStringList args;
        QString display;
        QString root;         // empty: a fresh board root
        const char* inTheWay;  // a board path made a folder first, or nullptr
        int status;
        QString message;
    };
    const QString tooLong = QStringLiteral(" is 108 bytes, at most 107 fit");
    const Case cases[] = {
        {"a root of 89 bytes", {}, {}, rootOfBytes(89), nullptr, 2, QStringLiteral("vq run: board root too long for a local socket")},
        {"a root of 83 bytes", {}, QStringLiteral("stand-in"), rootOfBytes(83), nullptr, 2,
         rootOfBytes(83) + QStringLiteral("/tmp/vistrel-stand-in.ctl") + tooLong},
        {"a root of 83 bytes with the display server", {}, {}, rootOfBytes(83), nullptr, 2, tooLong},
        {"a folder at the card socket", {}, {}, {}, "/tmp/iccard.uds", 1, QStringLiteral("/tmp/iccard.uds is a folder where the run puts its iccard.uds")},
        {"a folder at the touch feed", {}, {}, {}, "/dev/input/event0", 1, QStringLiteral("/dev/input/event0 is a folder where the run puts its event0")},
        {"a display it does not know", {}, QStringLiteral("bogus"), {}, nullptr, 2,
         QStringLiteral("vq run: VNQ_DISPLAY 'bogus' names no display: stand-in for the display stand-in, or nothing (unset) for the display server\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vnq::test::TempBoardRoot fresh(QStringLiteral("/tmp/vnq-refuse-XXXXXX"));
        const QString root = c.root.isEmpty() ? fresh.root() : c.root;
        if (c.inTheWay) {
            ASSERT_TRUE(fresh.makeDir(QLatin1String(c.inTheWay)));
        }
        RunningBoard run(root, c.args, c.display);
        ASSERT_TRUE(run.started());
        const QString refusal = run.refusal();
        EXPECT_EQ(run.exitStatus(), c.status) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(c.message)) << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/VnQo"))) << "the board was laid out";
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/var/log/VantroQo.log"))) << "the terminal started";
    }

    // Not a folder of its own where the run writes the record of its run, nor a file for the root.
    QTemporaryDir elsewhere;
    vnq::test::TempBoardRoot linked(QStringLiteral("/tmp/vnq-refuse-XXXXXX"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked.path(QStringLiteral("/sim"))));
    RunningBoard throughALink(linked.root());
    EXPECT_TRUE(throughALink.refusal().contains(linked.path(QStringLiteral("/sim")) + QStringLiteral(" is a link where the run puts its own sim folder")));
    EXPECT_EQ(throughALink.exitStatus(), 1);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // Nor what the programs open by its path where the run finds it at rest: a link at a
    // database (here leading to one outside the root), at a folder on their way or at the USB
    // stick's files, a link, a FIFO (whose open waits for a writer for good) or a folder at a
    // file SQLite opens beside a database, and a journal beside one that names a super-journal
    // outside the root, a file or a FIFO (SQLite, and the layout's demo users with it, would roll
    // the journal back and delete that file, or wait for good on the FIFO).
    enum class Put { Link, Fifo, Folder, JournalNamingAFile, JournalNamingAFifo };
    const struct {
        const char* at;
        Put put;
        const char* said;  // after the path
    } atRest[] = {
        {"/VnQo/app/DB/dakoku.db", Put::Link, " is a link where the run puts its dakoku.db"},
        {"/VnQo/app/DB/master.db", Put::Link, " is a link where the run puts its master.db"},
        {"/VnQo/app/DB/setting.db", Put::Link, " is a link where the run puts its setting.db"},
        {"/VnQo/app/DB/def/master.db", Put::Link, " is a link where the run puts its def/master.db"},
        {"/VnQo/app/DB", Put::Link, " is a link where the run puts its own VnQo/app/DB folder"},
        {"/VnQo", Put::Link, " is a link where the run puts its own VnQo folder"},
        {"/VnQo/app/DB/dakoku.db-journal", Put::Fifo, " is a FIFO where the run puts its dakoku.db-journal"},
        {"/VnQo/app/DB/master.db-journal", Put::Link, " is a link where the run puts its master.db-journal"},
        {"/VnQo/app/DB/setting.db-journal", Put::Folder, " is a folder where the run puts its setting.db-journal"},
        {"/VnQo/app/DB/dakoku.db-wal", Put::Link, " is a link where the run puts its dakoku.db-wal"},
        {"/VnQo/app/DB/master.db-wal", Put::Folder, " is a folder where the run puts its master.db-wal"},
        {"/VnQo/app/DB/setting.db-wal", Put::Fifo, " is a FIFO where the run puts its setting.db-wal"},
        {"/VnQo/app/DB/dakoku.db-shm", Put::Folder, " is a folder where the run puts its dakoku.db-shm"},
        {"/VnQo/app/DB/master.db-shm", Put::Fifo, " is a FIFO where the run puts its master.db-shm"},
        {"/VnQo/app/DB/setting.db-shm", Put::Link, " is a link where the run puts its setting.db-shm"},
        {"/sim/usb-stick", Put::Link, " is a link where the run puts its own sim/usb-stick folder"},
        {"/VnQo/app/DB/master.db-journal", Put::JournalNamingAFile, " is a journal that names a super-journal ("},
        {"/VnQo/app/DB/master.db-journal", Put::JournalNamingAFifo, " is a journal that names a super-journal ("},
    };
    for (const auto& c : atRest) {
        SCOPED_TRACE(c.at);
        QTemporaryDir away;
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-refuse-XXXXXX"));
        ASSERT_TRUE(vnq::test::installShippedDatabases(root) && root.makeDir(QStringLiteral("/sim/usb-stick")));
        const QString at = root.path(QLatin1String(c.at));
        const QString target = away.filePath(QFileInfo(at).fileName());
        switch (c.put) {
        case Put::Link:
            // What stood there is moved outside the root, or a file made there, and linked to.
            if (QFileInfo::exists(at))
                ASSERT_TRUE(QFileInfo(at).isDir() ? QDir().rename(at, target) : QFile::rename(at, target));
            else
                ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
            ASSERT_TRUE(QFile::link(target, at));
            break;
        case Put::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(at).constData(), 0644), 0);
            break;
        case Put::Folder:
            ASSERT_TRUE(QDir().mkdir(at));
            break;
        case Put::JournalNamingAFile:
        case Put::JournalNamingAFifo:
            if (c.put == Put::JournalNamingAFifo)
                ASSERT_EQ(mkfifo(QFile::encodeName(target).constData(), 0644), 0);
            else
                ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
            ASSERT_TRUE(root.writeFile(QLatin1String(c.at), vnq::test::journalNaming(QFile::encodeName(target), 8)));
            break;
        }
        const QStringList before = QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const QDateTime modified = QFileInfo(target).lastModified();
        RunningBoard run(root.root());
        const QString refusal = run.refusal();
        EXPECT_EQ(run.exitStatus(), 1) << refusal.toStdString();
        // Said by vq itself, before its build.
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: ") + at + QLatin1String(c.said))) << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.path(QStringLiteral("/VnQo/app/App/VantroQo")))) << "the board was laid out";
        EXPECT_EQ(QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        EXPECT_EQ(QFileInfo(target).lastModified(), modified) << "what the link leads to was written";
    }
    const QString file = elsewhere.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    RunningBoard onAFile(file);
    EXPECT_TRUE(onAFile.refusal().contains(QStringLiteral("vq run: board root ") + file + QStringLiteral(" is no folder;")));
    EXPECT_EQ(onAFile.exitStatus(), 1);
}

// A shell script run as root in a mount namespace of its own, where / is an overlay of the
// machine's /: what is written there goes into the overlay's upper folder, never into the
// machine's own files. It runs the ./vq commands given, one a line, as VNQ_ROOT=/ ./vq <command>
// in the checkout, then each as ./vq <command> with VNQ_ROOT unset in two checkouts of their own
// (vq, scripts and sim of the checkout, linked): /tmp/checkout, whose build/board-root is a link
// to /, and /tmp/bound, whose build/board-root is / mounted there again (a bind mount, no link);
// each followed by "status <n>". Then the layout, given / and each default root; the mock cloud
// and the display stand-in, given / and the bind mount; the board root tool laying out in and
// writing in the bind mount, its default root. Then "written:" and each path written under /
// (devices of its own: /dev holds null alone; /tmp a folder of its own for those checkouts, where
// a checkout or build tree under the machine's /tmp is seen read-only). Status 3 where no such
// namespace can be made here.
const char overlaidRoot[] = R"sh(
set -u
t=$1
shift
mount -t tmpfs tmpfs "$t" && mkdir "$t/upper" "$t/work" "$t/root" &&
  mount -t overlay overlay -o "lowerdir=/,upperdir=$t/upper,workdir=$t/work" "$t/root" &&
  mount -t proc proc "$t/root/proc" && mount -t tmpfs tmpfs "$t/root/dev" &&
  mknod -m 666 "$t/root/dev/null" c 1 3 && mount -t tmpfs tmpfs "$t/root/tmp" || exit 3
for dir in "$VNQ_SOURCE_DIR" "$VNQ_BUILD_DIR"; do
  case $dir in
    /tmp/*) mkdir -p "$t/root$dir" && mount --bind "$dir" "$t/root$dir" && mount -o remount,bind,ro "$t/root$dir" || exit 3 ;;
  esac
done
for checkout in /tmp/checkout /tmp/bound; do
  mkdir -p "$t/root$checkout/build" &&
    ln -s "$VNQ_SOURCE_DIR/vq" "$VNQ_SOURCE_DIR/scripts" "$VNQ_SOURCE_DIR/sim" "$t/root$checkout/" || exit 3
done
ln -s / "$t/root/tmp/checkout/build/board-root" && mkdir "$t/root/tmp/bound/build/board-root" &&
  mount --bind "$t/root" "$t/root/tmp/bound/build/board-root" || exit 3
for command; do
  chroot "$t/root" bash -c 'cd "$VNQ_SOURCE_DIR" && VNQ_ROOT=/ exec bash ./vq $0 </dev/null' "$command" 2>&1
  echo "status $?"
done
for checkout in /tmp/checkout /tmp/bound; do
  for command; do
    chroot "$t/root" bash -c 'cd "$1" && unset VNQ_ROOT && exec bash ./vq $0 </dev/null' "$command" "$checkout" 2>&1
    echo "status $?"
  done
done
for root in / /tmp/checkout/build/board-root; do
  chroot "$t/root" bash /tmp/checkout/sim/make-board-root.sh "$root" "$VNQ_BUILD_DIR" </dev/null 2>&1
  echo "status $?"
done
chroot "$t/root" bash /tmp/bound/sim/make-board-root.sh /tmp/bound/build/board-root "$VNQ_BUILD_DIR" </dev/null 2>&1
echo "status $?"
for root in / /tmp/bound/build/board-root; do
  chroot "$t/root" "$VNQ_BUILD_DIR/sim/cloud/vnq_mock_cloud" --root "$root" --max-seconds 60 </dev/null 2>&1
  echo "status $?"
done
for root in / /tmp/bound/build/board-root; do
  chroot "$t/root" env VNQ_ROOT="$root" timeout 60 "$VNQ_BUILD_DIR/sim/display/vnq_sim_display" </dev/null 2>&1
  echo "status $?"
done
for use in lay write; do
  chroot "$t/root" "$VNQ_BUILD_DIR/tools/vnq_boardroot" $use /tmp/bound/build/board-root /tmp/bound/build/board-root </dev/null 2>&1
  echo "status $?"
done
echo "written:"
(cd "$t/upper" && find . -mindepth 1)
(cd "$t/root/dev" && find . -mindepth 1 ! -name null)
)sh";

// A checkout of its own for the default root, build/board-root: vq, scripts and sim of the
// checkout under test, linked, and build/board-root a link to the folder given. Its ./vq runs the
// programs of the test's build (VNQ_BUILD_DIR).
class CheckoutOfItsOwn {
public:
    explicit CheckoutOfItsOwn(const QString& boardRoot)
        : dir(QStringLiteral("/tmp/vnq-checkout-XXXXXX"))
    {
        made = dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("build"))
            && QFile::link(boardRoot, dir.filePath(QStringLiteral("build/board-root")));
        for (const char* part : {"vq", "scripts", "sim"})
            made = made && QFile::link(sourceTree() + QLatin1Char('/') + QLatin1String(part), dir.filePath(QLatin1String(part)));
    }
    bool isValid() const { return made; }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString defaultRoot() const { return dir.filePath(QStringLiteral("build/board-root")); }

    // ./vq with these arguments on its default root (VNQ_ROOT unset): its exit status, or -1 when it
    // did not end.
    int runVq(const QStringList& args, QByteArray* errors) const { return runVqIn(dir.path(), QString(), args, errors); }

private:
    QTemporaryDir dir;
    bool made = false;
};

// A program of the checkout or of the build run to its end: its exit status (-1 when it did not
// end) and what it said on standard error.
int runProgram(const QString& program, const QStringList& args, QByteArray* errors)
{
    QProcess process;
    process.setWorkingDirectory(sourceTree());
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return -1;
    *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The commands that write in a board root, each refused on a folder that is no board root.
const QStringList writers[] = {{QStringLiteral("run")},
                               {QStringLiteral("usb"), QStringLiteral("insert")},
                               {QStringLiteral("usb"), QStringLiteral("remove")},
                               {QStringLiteral("cloud"), QStringLiteral("1")},
                               {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")},
                               {QStringLiteral("touch"), QStringLiteral("10"), QStringLiteral("10")},
                               {QStringLiteral("press"), QStringLiteral("Back")}};

// / is refused as a board root, given so, as the default root linked to it or as the default root
// it is mounted at again (told by its device and inode, not by its path), by the run, by each
// command that writes in a root, by the layout, by the mock cloud, by the display stand-in and by
// the board root tool, before anything is written.
// They run as root in a namespace where / is an overlay, so nothing reaches the machine's files
// whatever they do. The bound is on the whole batch of commands, each of which ends in a moment,
// and only a hang reaches it, however loaded the machine.
TEST(VqScript, RefusesTheMachinesOwnRootFolder)
{
    const QString build = qEnvironmentVariable("VNQ_BUILD_DIR");
    QTemporaryDir mounts;
    QProcess overlaid;
    overlaid.setProcessChannelMode(QProcess::MergedChannels);
    QStringList commands;
    for (const QStringList& writer : writers)
        commands << writer.join(QLatin1Char(' '));
    overlaid.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                                          QStringLiteral("bash"), QStringLiteral("-c"), QLatin1String(overlaidRoot),
                                                          QStringLiteral("overlaid-root"), mounts.path()}
                                              + commands);
    ASSERT_TRUE(overlaid.waitForFinished(240000));
    const QString said = QString::fromUtf8(overlaid.readAll());
    if (overlaid.exitCode() == 3 || overlaid.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "no mount namespace with an overlay of / can be made here: " << said.toStdString();
    const QString slash = QStringLiteral("%1board root %2 is the machine's own root folder; a board root is a folder of its own (%3)\n");
    const QString status1 = QStringLiteral("status 1\n");
    const QString root = QStringLiteral("/");
    const QString throughTheDefault = QStringLiteral("/ (where /tmp/checkout/build/board-root leads)");
    const QString bound = QStringLiteral("/tmp/bound/build/board-root");
    const QString vqNaming = QStringLiteral("VNQ_ROOT=<dir>");
    QString expected;
    for (const QString& given : {root, throughTheDefault, bound}) {
        for (const QStringList& writer : writers)
            expected += slash.arg(QStringLiteral("vq ") + writer.first() + QStringLiteral(": "), given, vqNaming) + status1;
    }
    for (const QString& given : {root, throughTheDefault, bound})
        expected += slash.arg(QStringLiteral("make-board-root: "), given, vqNaming) + status1;
    for (const QString& given : {root, bound})
        expected += slash.arg(QStringLiteral("vnq_mock_cloud: "), given, QStringLiteral("--root <dir>")) + status1;
    for (const QString& given : {root, bound})
        expected += slash.arg(QStringLiteral("vnq_sim_display: "), given, vqNaming) + status1;
    for (int use = 0; use < 2; ++use)
        expected += slash.arg(QString(), bound, vqNaming) + bound + QLatin1Char('\n') + status1;
    EXPECT_EQ(said.toStdString(), (expected + QStringLiteral("written:\n")).toStdString());
}

// ./vq run lays a board out only in a folder that is not there or empty, or in a board root:
// one it marked as it laid it out, or one that an earlier layout made (VnQo/app/App and
// VnQo/app/DB there, real folders). Any other folder is refused before anything is written,
// naming it, by the run and by each command that writes in a root, by the layout and by the mock
// cloud: a folder with a user's file, one with etc/resolv.conf, one whose tmp/x.uds a listener
// holds, one with a VnQo link to a board tree, and a user's folder that the default root,
// build/board-root, is a link to; each is left as it was, unmarked, and the listener listens on.
// A root an earlier layout made that the run refuses for what stands in it is left unmarked too.
// On a board root an earlier layout made the run starts, and removes only the socket files no
// socket holds: a listener's stays, through the run's end.
TEST(VqScript, LaysABoardOutOnlyWhereItMay)
{
    const QString build = qEnvironmentVariable("VNQ_BUILD_DIR");
    struct Case {
        const char* what;
        const char* file;  // a file of the folder, or nullptr
        const char* listened;  // a socket a listener holds, or nullptr
        bool vnqoLink = false;  // a VnQo link to a board tree in it
        bool asTheDefaultRoot = false;  // given as the default root, a link to it
    };
    const Case others[] = {
        {"a folder with a user's file", "/notes.txt", nullptr},
        {"a folder with etc/resolv.conf", "/etc/resolv.conf", nullptr},
        {"a folder whose tmp/x.uds a listener holds", nullptr, "/tmp/x.uds"},
        {"a folder with a user's file and a VnQo link to a board tree", "/Documents/notes.txt", nullptr, true},
        {"a user's folder as the default root, a link to it", "/etc/resolv.conf", nullptr, false, true},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder(QStringLiteral("/tmp/vnq-other-XXXXXX"));
        ASSERT_TRUE(folder.isValid());
        QLocalServer listener;
        if (c.file) {
            ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo(folder.path() + QLatin1String(c.file)).path()));
            QFile file(folder.path() + QLatin1String(c.file));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the user's\n") > 0);
        }
        if (c.listened) {
            ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
            ASSERT_TRUE(listener.listen(folder.path() + QLatin1String(c.listened))) << listener.errorString().toStdString();
        }
        QTemporaryDir boardTree(QStringLiteral("/tmp/vnq-tree-XXXXXX"));
        if (c.vnqoLink) {
            for (const char* laidOut : {"VnQo/app/App", "VnQo/app/DB"})
                ASSERT_TRUE(QDir(boardTree.path()).mkpath(QLatin1String(laidOut)));
            ASSERT_TRUE(QFile::link(boardTree.filePath(QStringLiteral("VnQo")), folder.filePath(QStringLiteral("VnQo"))));
        }
        const CheckoutOfItsOwn checkout(folder.path());
        ASSERT_TRUE(checkout.isValid());
        const QString given = c.asTheDefaultRoot ? checkout.defaultRoot() : folder.path();
        const QString refusal = folder.path() + (c.asTheDefaultRoot ? QStringLiteral(" (where %1 leads)").arg(given) : QString())
                              + QStringLiteral(" holds other files and no board root (no .vnq-board-root in it); a board is laid out, and "
                                               "written in, only in a folder that is not there or empty or in a board root (%1)\n");
        const std::string before = treeOf(folder.path()).toStdString();
        const std::string boardTreeBefore = treeOf(boardTree.path()).toStdString();
        for (const QStringList& writer : writers) {
            SCOPED_TRACE(writer.join(QLatin1Char(' ')).toStdString());
            QByteArray errors;
            EXPECT_EQ(c.asTheDefaultRoot ? checkout.runVq(writer, &errors) : runVq(folder.path(), writer, &errors), 1);
            EXPECT_EQ(errors.toStdString(), (QStringLiteral("vq ") + writer.first() + QStringLiteral(": ")
                                             + refusal.arg(QStringLiteral("VNQ_ROOT=<dir>")))
                                                .toStdString());
            EXPECT_EQ(treeOf(folder.path()).toStdString(), before);
        }
        // The layout, through the checkout whose default root it is, and the mock cloud.
        QByteArray errors;
        EXPECT_EQ(runProgram(QStringLiteral("bash"), {checkout.path(QStringLiteral("sim/make-board-root.sh")), given, build}, &errors), 1);
        EXPECT_EQ(errors.toStdString(), ("make-board-root: " + refusal.arg(QStringLiteral("VNQ_ROOT=<dir>"))).toStdString());
        EXPECT_EQ(runProgram(build + QStringLiteral("/sim/cloud/vnq_mock_cloud"),
                             {QStringLiteral("--root"), given, QStringLiteral("--max-seconds"), QStringLiteral("60")}, &errors),
                  1);
        EXPECT_EQ(errors.toStdString(), ("vnq_mock_cloud: " + refusal.arg(QStringLiteral("--root <dir>"))).toStdString());
        EXPECT_EQ(treeOf(folder.path()).toStdString(), before);
        EXPECT_EQ(treeOf(boardTree.path()).toStdString(), boardTreeBefore);
        if (c.listened) {
            QLocalSocket client;
            client.connectToServer(folder.path() + QLatin1String(c.listened));
            EXPECT_TRUE(client.waitForConnected(5000)) << "the listener no longer listens";
        }
    }

    {
        // The run looks at what stands in a root before it marks it.
        SCOPED_TRACE("a root an earlier layout made, a link at its USB stick's files");
        QTemporaryDir earlier(QStringLiteral("/tmp/vnq-earlier-XXXXXX"));
        QTemporaryDir away;
        ASSERT_TRUE(earlier.isValid() && away.isValid());
        for (const char* folder : {"VnQo/app/App", "VnQo/app/DB", "sim"})
            ASSERT_TRUE(QDir(earlier.path()).mkpath(QLatin1String(folder)));
        ASSERT_TRUE(QFile::link(away.path(), earlier.filePath(QStringLiteral("sim/usb-stick"))));
        const std::string before = treeOf(earlier.path()).toStdString();
        QByteArray errors;
        EXPECT_EQ(runVq(earlier.path(), {QStringLiteral("run")}, &errors), 1);
        EXPECT_EQ(errors.toStdString(), QStringLiteral("vq run: %1/sim/usb-stick is a link where the run puts its own sim/usb-stick folder; "
                                                       "move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)\n")
                                            .arg(earlier.path())
                                            .toStdString());
        EXPECT_EQ(treeOf(earlier.path()).toStdString(), before) << "the refused run left its mark";
        EXPECT_TRUE(QDir(away.path()).isEmpty());
    }

    SCOPED_TRACE("a board root an earlier layout made");
    QTemporaryDir earlier(QStringLiteral("/tmp/vnq-earlier-XXXXXX"));
    ASSERT_TRUE(earlier.isValid());
    for (const char* folder : {"VnQo/app/App", "VnQo/app/DB", "tmp"})
        ASSERT_TRUE(QDir(earlier.path()).mkpath(QLatin1String(folder)));
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(earlier.filePath(QStringLiteral("tmp/iccard.uds"))));
    ASSERT_TRUE(makeStaleSocketFile(QFile::encodeName(earlier.filePath(QStringLiteral("tmp/left.uds")))));
    RunningBoard run(earlier.path());
    ASSERT_TRUE(run.started());
    // The layout clears the socket files last, once the board is laid out.
    EXPECT_TRUE(pollUntil([&] { return !QFileInfo::exists(earlier.filePath(QStringLiteral("tmp/left.uds"))) || run.ended(); }, kRunComesUpWithinMs))
        << run.output();
    EXPECT_FALSE(run.ended()) << run.output();
    EXPECT_TRUE(QFileInfo::exists(earlier.filePath(QStringLiteral("VnQo/app/App/VantroQo"))));
    EXPECT_TRUE(QFileInfo::exists(earlier.filePath(QStringLiteral(".vnq-board-root"))));
    run.stop();
    EXPECT_TRUE(run.printed().endsWith(QStringLiteral("vq run: ended on TERM; board root free\n"))) << run.output();
    QLocalSocket client;
    client.connectToServer(earlier.filePath(QStringLiteral("tmp/iccard.uds")));
    EXPECT_TRUE(client.waitForConnected(5000)) << "the run removed the socket file a listener holds";
}

// The other commands refuse a long root only where they reach the run's sockets: ./vq set and
// ./vq usb take any root, ./vq card and ./vq press none that no run could have used. A root of
// 82 bytes leaves room for the longest socket.
TEST(VqScript, OnlyCommandsThatReachASocketRefuseALongRoot)
{
    vnq::test::TempBoardRoot longRoot(QStringLiteral("/tmp/vnq-long-") + QString(70, QLatin1Char('x')) + QStringLiteral("-XXXXXX"));
    ASSERT_TRUE(longRoot.isValid());
    ASSERT_GT(longRoot.root().size(), 83);
    ASSERT_TRUE(vnq::test::installShippedDatabases(longRoot));
    ASSERT_TRUE(longRoot.makeDir(QStringLiteral("/tmp")));
    ASSERT_TRUE(longRoot.makeDir(QStringLiteral("/sim/usb-stick")));
    QByteArray errors;
    EXPECT_EQ(runVq(longRoot.root(), {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}, &errors), 0)
        << errors.toStdString();
    EXPECT_EQ(runVq(longRoot.root(), {QStringLiteral("usb"), QStringLiteral("ls")}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(runVq(longRoot.root(), {QStringLiteral("usb"), QStringLiteral("remove")}, &errors), 0) << errors.toStdString();
    for (const QStringList& socketCommand : {QStringList{QStringLiteral("card"), QStringLiteral("0123456789abcdef")},
                                             QStringList{QStringLiteral("press"), QStringLiteral("_BG_1")}}) {
        SCOPED_TRACE(socketCommand.join(QLatin1Char(' ')).toStdString());
        const QByteArray says = "vq " + socketCommand.first().toUtf8() + ": ";
        EXPECT_EQ(runVq(longRoot.root(), socketCommand, &errors), 2);
        EXPECT_TRUE(errors.startsWith(says + "board root too long for a local socket")) << errors.toStdString();
        EXPECT_EQ(runVq(rootOfBytes(83), socketCommand, &errors), 2);
        EXPECT_TRUE(errors.startsWith(says + "board root too long for a local socket")) << errors.toStdString();
        // No board root at 82 bytes, but no length that stops one either.
        EXPECT_EQ(runVq(rootOfBytes(82), socketCommand, &errors), 1);
        EXPECT_TRUE(errors.startsWith(says + "no board root at " + rootOfBytes(82).toUtf8())) << errors.toStdString();
    }
}

// Each command says a fault of the board root it is given in one message that names the
// command, with status 1, and makes nothing there: a root that is not there (given relative to
// the checkout, or as a link that leads there, named as resolved), a file in the place of the
// root and a root under a file, which ./vq run refuses too. So does the mock cloud, which the
// walks of docs/cloud.md start alone for ./vq cloud on the root given with --root: it makes no
// root either.
TEST(VqScript, EachCommandSaysAFaultyBoardRootInOneMessageNamingItself)
{
    QTemporaryDir dir(QStringLiteral("/tmp/vnq-noroot-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-root"));
    const QString relative = QDir(QFileInfo(sourceTree()).canonicalFilePath()).relativeFilePath(QFileInfo(dir.path()).canonicalFilePath())
                           + QStringLiteral("/no-such-root");
    const QString dangling = dir.filePath(QStringLiteral("a-link"));
    ASSERT_TRUE(QFile::link(missing, dangling));
    const QString file = dir.filePath(QStringLiteral("a-file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QStringList commands[] = {
        {QStringLiteral("usb"), QStringLiteral("insert")},
        {QStringLiteral("usb"), QStringLiteral("remove")},
        {QStringLiteral("usb"), QStringLiteral("ls")},
        {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")},
        {QStringLiteral("touch"), QStringLiteral("10"), QStringLiteral("10")},
        {QStringLiteral("press"), QStringLiteral("Back")},
        {QStringLiteral("card"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("cloud"), QStringLiteral("1")},
        {QStringLiteral("shot"), QStringLiteral("--as-is"), dir.filePath(QStringLiteral("screen.png"))},
        {QStringLiteral("run")},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const QString says = QStringLiteral("vq ") + args.first() + QStringLiteral(": ");
        QByteArray errors;
        if (args.first() != QLatin1String("run")) {
            for (const QString& root : {relative, dangling}) {
                EXPECT_EQ(runVq(root, args, &errors), 1);
                EXPECT_EQ(errors.toStdString(),
                          (says + QStringLiteral("no board root at %1; ./vq run lays one out there\n").arg(missing)).toStdString());
                EXPECT_FALSE(QFileInfo::exists(missing));
            }
        }
        EXPECT_EQ(runVq(file, args, &errors), 1);
        EXPECT_EQ(errors.toStdString(),
                  (says + QStringLiteral("board root %1 is no folder; a board root is a folder (VNQ_ROOT=<dir>)\n").arg(file)).toStdString());
        // A root under the file, where no folder can be made.
        EXPECT_EQ(runVq(file + QStringLiteral("/sub"), args, &errors), 1);
        EXPECT_EQ(errors.toStdString(),
                  (says + QStringLiteral("board root %1/sub cannot be a folder: %1 is no folder; a board root is a folder (VNQ_ROOT=<dir>)\n")
                              .arg(file))
                      .toStdString());
    }

    const struct {
        QString root;
        QString said;  // after "vnq_mock_cloud: "
    } mockCases[] = {
        {relative, QStringLiteral("no board root at %1; ./vq run lays one out there").arg(missing)},
        {dangling, QStringLiteral("no board root at %1; ./vq run lays one out there").arg(missing)},
        {file, QStringLiteral("board root %1 is no folder; a board root is a folder (--root <dir>)").arg(file)},
        {file + QStringLiteral("/sub"),
         QStringLiteral("board root %1/sub cannot be a folder: %1 is no folder; a board root is a folder (--root <dir>)").arg(file)},
    };
    for (const auto& c : mockCases) {
        SCOPED_TRACE("vnq_mock_cloud --root " + c.root.toStdString());
        QProcess mock;
        mock.setWorkingDirectory(sourceTree());
        mock.start(qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/sim/cloud/vnq_mock_cloud"),
                   {QStringLiteral("--root"), c.root, QStringLiteral("--max-seconds"), QStringLiteral("60")});
        ASSERT_TRUE(mock.waitForFinished(60000));
        EXPECT_EQ(mock.exitCode(), 1);
        EXPECT_EQ(mock.readAllStandardError().toStdString(), ("vnq_mock_cloud: " + c.said + QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(mock.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{QStringLiteral("a-file"), QStringLiteral("a-link")}));
}

}  // namespace vq_roots_test
}  // namespace vnq::test
