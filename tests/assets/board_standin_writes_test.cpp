// The simulated board's stand-in scripts write as the board's rule says (the shell's side of it,
// sim/board/VnQo/bin/_boardfile.sh): whatever stands where they write, they neither follow a
// link nor wait on a FIFO, they write nothing but a regular file, they say what they did not
// write and why, and they go on. The new files a replacement leaves when it is killed are
// removed when the board is laid out again.
#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin_writes_test {

using vnq::test::TempBoardRoot;

QString checkout()
{
    return QString::fromLocal8Bit(qgetenv("VNQ_SOURCE_DIR"));
}

int layOut(const TempBoardRoot& board)
{
    return QProcess::execute(checkout() + QStringLiteral("/sim/make-board-root.sh"),
                             {board.root(), QString::fromLocal8Bit(qgetenv("VNQ_BUILD_DIR"))});
}

// A board root with the stand-ins of /VnQo/bin and the folders they write in, without the
// rest of a layout.
bool withStandIns(const TempBoardRoot& board)
{
    return board.makeDir(QStringLiteral("/var/log")) && board.makeDir(QStringLiteral("/sys/class/gpio"))
           && board.makeDir(QStringLiteral("/VnQo"))
           && QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), checkout() + QStringLiteral("/sim/board/VnQo/bin/."),
                                                      board.path(QStringLiteral("/VnQo/bin"))})
                  == 0;
}

struct Ran {
    bool ended = false;
    QString said;  // standard error
};

// Runs a stand-in under the board root, 20 s at most.
Ran runScript(const TempBoardRoot& board, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_ROOT"), board.root());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Ran ran;
    ran.ended = process.waitForFinished(20000);
    if (!ran.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    ran.said = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

enum class At { Fifo, ReadFifo, Link, Folder };

struct Case {
    const char* what;
    At at;
    const char* reason;
};

TEST(StandInWrites, WhatStandsAtTheLogIsNeverFollowedNorWaitedOn)
{
    TempBoardRoot board;
    ASSERT_TRUE(withStandIns(board));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString log = board.path(QStringLiteral("/var/log/sim-commands.log"));
    const QString target = outside.filePath(QStringLiteral("victim"));
    const Case cases[] = {
        {"a FIFO nobody reads", At::Fifo, "a FIFO stands there"},
        {"a FIFO that is read", At::ReadFifo, "a FIFO stands there"},
        {"a link to a file outside", At::Link, "a link stands there"},
        {"a folder", At::Folder, "a folder stands there"},
    };
    // The watchdog's reboot, a GPIO export at the terminal's start, the stamp reset and the
    // restores (whose own log line came with a plain redirection).
    const struct {
        QString program;
        QStringList arguments;
    } standIns[] = {
        {checkout() + QStringLiteral("/sim/bin/reboot"), {}},
        {board.path(QStringLiteral("/VnQo/bin/vnq_gpio")), {QStringLiteral("137"), QStringLiteral("in")}},
        {board.path(QStringLiteral("/VnQo/bin/vnq_dakoku_reset")), {}},
        {board.path(QStringLiteral("/VnQo/bin/vnq_restore")), {}},
        {board.path(QStringLiteral("/VnQo/bin/vnqo_usb_restore")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        QDir(log).removeRecursively();
        QFile::remove(target);
        if (c.at == At::Fifo || c.at == At::ReadFifo) {
            ASSERT_EQ(mkfifo(QFile::encodeName(log).constData(), 0644), 0);
        }
        if (c.at == At::Link) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("outside\n") == 8);
            ASSERT_TRUE(QFile::link(target, log));
        }
        if (c.at == At::Folder) {
            ASSERT_TRUE(QDir().mkdir(log));
        }
        const int reader = c.at == At::ReadFifo ? ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK) : -1;
        QFile::remove(board.path(QStringLiteral("/sys/class/gpio/gpio137/value")));
        for (const auto& standIn : standIns) {
            SCOPED_TRACE(standIn.program.toStdString());
            const Ran ran = runScript(board, standIn.program, standIn.arguments);
            EXPECT_TRUE(ran.ended) << "the stand-in hung";
            EXPECT_TRUE(ran.said.contains(log + QStringLiteral(" not written: ") + QLatin1String(c.reason)))
                << ran.said.toStdString();
        }
        // vnq_gpio went on without its log.
        EXPECT_EQ(board.readFile(QStringLiteral("/sys/class/gpio/gpio137/value")), QByteArray("0\n"));
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO's reader got a line";
            ::close(reader);
        }
        if (c.at == At::Link) {
            EXPECT_TRUE(QFileInfo(log).isSymLink());
            EXPECT_EQ(QFileInfo(target).size(), 8) << "the file outside was written";
        }
    }
}

// A value file a stand-in replaces: a FIFO there is refused, without waiting, and left as it
// is; a link there is replaced by a file of the board's own.
TEST(StandInWrites, AReplacedFileTakesTheLinksPlaceButLeavesAFifo)
{
    TempBoardRoot board;
    ASSERT_TRUE(withStandIns(board) && board.makeDir(QStringLiteral("/sys/class/gpio/gpio138")));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString value = board.path(QStringLiteral("/sys/class/gpio/gpio138/value"));
    const QString program = board.path(QStringLiteral("/VnQo/bin/vnq_gpio_value"));

    QFile::remove(value);
    ASSERT_EQ(mkfifo(QFile::encodeName(value).constData(), 0644), 0);
    Ran ran = runScript(board, program, {QStringLiteral("138"), QStringLiteral("1")});
    EXPECT_TRUE(ran.ended) << "the stand-in hung";
    EXPECT_TRUE(ran.said.contains(value + QStringLiteral(" not written: a FIFO stands there"))) << ran.said.toStdString();
    struct stat info;
    EXPECT_TRUE(::lstat(QFile::encodeName(value).constData(), &info) == 0 && S_ISFIFO(info.st_mode));

    QFile::remove(value);
    const QString target = outside.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(target, value));
    ran = runScript(board, program, {QStringLiteral("138"), QStringLiteral("1")});
    EXPECT_TRUE(ran.ended);
    EXPECT_TRUE(QFileInfo(value).isFile() && !QFileInfo(value).isSymLink());
    EXPECT_EQ(board.readFile(QStringLiteral("/sys/class/gpio/gpio138/value")), QByteArray("1\n"));
    EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
    EXPECT_TRUE(QDir(QFileInfo(value).path()).entryList(QDir::Files).filter(QStringLiteral(".vnqtmp.")).isEmpty());
}

// A replacement killed before its rename leaves its new file; the layout of the board at the
// next start (./vq run's) removes it, and leaves one whose process still runs.
TEST(StandInWrites, ALeftoverOfAKilledReplacementIsRemovedAtTheNextStart)
{
    TempBoardRoot board;
    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QString gone = QString::fromLatin1(ended.readAllStandardOutput()).trimmed();
    const QStringList leftovers{QStringLiteral("/var/log/iccard_start.vnqtmp.%1.ixF6ZT").arg(gone),
                                QStringLiteral("/etc/resolv.conf.vnqtmp.%1.AbC123").arg(gone),
                                QStringLiteral("/VnQo/app/Parts/a.png.4444.vnqtmp.%1.AbC123").arg(gone)};
    const QString underWay = QStringLiteral("/var/tmp/network.status.vnqtmp.%1.AbC123").arg(QCoreApplication::applicationPid());
    const QString alike = QStringLiteral("/var/log/iccard_start.ixF6ZT");
    for (const QString& file : leftovers + QStringList{underWay, alike})
        ASSERT_TRUE(board.writeFile(file, "part"));
    ASSERT_EQ(layOut(board), 0);
    for (const QString& file : leftovers)
        EXPECT_FALSE(board.exists(file)) << file.toStdString() << " was kept";
    EXPECT_TRUE(board.exists(underWay));
    EXPECT_TRUE(board.exists(alike));
}

}  // namespace standin_writes_test
