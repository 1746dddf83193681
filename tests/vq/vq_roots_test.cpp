// The board root ./vq is given: one too long for the board's local sockets, one that is not there
// or is no folder, and what stands in it where the run puts its own, which ./vq run refuses
// before anything starts.
#include "runningboard.h"
#include "shippeddatabases.h"
#include "storefiles.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// place of the root). Its words are RefusesWordsACommandDoesNotTakeNamingThem's.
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
// root and a root under a file, which ./vq run refuses too. So does the mock cloud, which README's
// walks start alone for ./vq cloud on the root given with --root: it makes no root either.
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
