// The simulated board's stand-in scripts write as the board's rule says (the shell's side of it,
// sim/board/VnQo/bin/_boardfile.sh): whatever stands where they write, they neither follow a
// link nor wait on a FIFO, they write nothing but a regular file, they say what they did not
// write and why, and they go on. The new files a replacement leaves when it is killed are
// removed when the board is laid out again.
#include "boardroottool.h"
#include "filecopy.h"
#include "heldboardroot.h"
#include "programrun.h"
#include "qtprinting.h"
#include "shippeddatabases.h"
#include "storedisguises.h"
#include "storefiles.h"
#include "storeheader.h"
#include "tempboardroot.h"
#include "vnq_boardfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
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

// A board root with the stand-ins of /VnQo/bin, the folders they write in and the board root tool
// they make them with, without the rest of a layout.
bool withStandIns(const TempBoardRoot& board)
{
    return board.makeDir(QStringLiteral("/var/log")) && board.makeDir(QStringLiteral("/sys/class/gpio"))
           && vnq::test::copyFilesUnsynced(checkout() + QStringLiteral("/sim/board/VnQo/bin"), board.path(QStringLiteral("/VnQo/bin")))
           && vnq::test::installBoardRootTool(board);
}

using Ran = vnq::test::ProgramRun;

// Runs a stand-in under the board root, with more variables in its environment and the stand-ins
// of sim/bin (mount, umount, sync) first on its path. 120 s at most: a guard against a stand-in
// that hangs, which a backup of a few tools' runs, sanitized, on one busy core does not reach.
Ran runScript(const TempBoardRoot& board, const QString& program, const QStringList& arguments,
              const QStringList& variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_ROOT"), board.root());
    environment.insert(QStringLiteral("PATH"), checkout() + QStringLiteral("/sim/bin:") + environment.value(QStringLiteral("PATH")));
    for (const QString& variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return vnq::test::runProgram(program, arguments, environment, 120000);
}

bool writeFile(const QString& file, const QByteArray& content)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool isFifo(const QString& file)
{
    struct stat info;
    return ::lstat(QFile::encodeName(file).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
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

// The new file of a replacement is made and filled by one open that makes it new and follows no
// link. A racer that always wins puts its own thing at the name the replacement chose, before
// the replacement opens it: here dd, which opens it, is wrapped to do so first. Whatever it
// put there is neither written through nor waited on; the file keeps its content and the write
// is said to have failed. Both shells that source the rule (the stand-ins' sh, vq's bash) run it.
TEST(StandInWrites, ANewFileIsMadeByOneOpenThatFollowsNoLink)
{
    const QString racer = QStringLiteral(
        ". \"$1\"\n"
        "dd() {\n"
        "  for arg; do\n"
        "    case $arg in\n"
        "      of=*.vnqtmp.*)\n"
        "        case $RACE in\n"
        "          link) ln -s -- \"$OUTSIDE\" \"${arg#of=}\" ;;\n"
        "          fifo) mkfifo -- \"${arg#of=}\" ;;\n"
        "        esac ;;\n"
        "    esac\n"
        "  done\n"
        "  command dd \"$@\"\n"
        "}\n"
        "printf 'new\\n' | board_replace \"$2\"\n"
        "board_write \"$2\" 'newer'\n");
    const struct {
        const char* what;
        const char* race;
        bool outsideThere;
    } cases[] = {
        {"a link to a file outside", "link", true},
        {"a dangling link outside", "link", false},
        {"a FIFO nobody reads", "fifo", false},
    };
    for (const char* shell : {"sh", "bash"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(shell) + ": " + c.what);
            QTemporaryDir folder;
            QTemporaryDir outside;
            ASSERT_TRUE(folder.isValid() && outside.isValid());
            const QString file = folder.filePath(QStringLiteral("value"));
            const QString target = outside.filePath(QStringLiteral("victim"));
            ASSERT_TRUE(writeFile(file, "old\n"));
            if (c.outsideThere) {
                ASSERT_TRUE(writeFile(target, "outside\n"));
            }
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("RACE"), QLatin1String(c.race));
            environment.insert(QStringLiteral("OUTSIDE"), target);
            process.setProcessEnvironment(environment);
            process.start(QLatin1String(shell), {QStringLiteral("-c"), racer, QStringLiteral("racer"),
                                                 checkout() + QStringLiteral("/sim/board/VnQo/bin/_boardfile.sh"), file});
            const bool ended = process.waitForFinished(20000);
            if (!ended) {
                process.kill();
                process.waitForFinished(5000);
            }
            EXPECT_TRUE(ended) << "the replacement hung";
            EXPECT_EQ(process.exitCode(), 1);
            const QString said = QString::fromUtf8(process.readAllStandardError());
            EXPECT_EQ(said.count(file + QStringLiteral(" not written: File exists")), 2) << said.toStdString();
            if (c.outsideThere) {
                EXPECT_EQ(contentOf(target), QByteArray("outside\n")) << "the file outside was written";
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made outside";
            }
            EXPECT_TRUE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
            EXPECT_EQ(contentOf(file), QByteArray("old\n"));
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QStringLiteral("value")})
                << "what the racer put at the new file's name was left";
        }
    }
}

// A text written whole is the file's content byte for byte, in both shells: none added, none
// lost, and nothing in it taken for the shell's own (a $ word, a backquote, a backslash).
TEST(StandInWrites, AWrittenTextIsTheFilesWholeContent)
{
    const QString writer = QStringLiteral(". \"$1\"\nboard_write \"$2\" \"$TEXT\"\n");
    const char* texts[] = {"", "1\n", "no newline at the end", "two lines\n\n", "$HOME `id` $(id) \\n \\\\ ${x%?}\n", "\n"};
    for (const char* shell : {"sh", "bash"}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(shell) + ": \"" + text + "\"");
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            const QString file = folder.filePath(QStringLiteral("value"));
            ASSERT_TRUE(writeFile(file, "old content, longer than the new\n"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TEXT"), QString::fromUtf8(text));
            const QString rule = checkout() + QStringLiteral("/sim/board/VnQo/bin/_boardfile.sh");
            const Ran ran =
                vnq::test::runProgram(QLatin1String(shell), {QStringLiteral("-c"), writer, QStringLiteral("writer"), rule, file}, environment);
            EXPECT_TRUE(ran.ended);
            EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
            EXPECT_EQ(contentOf(file), QByteArray(text));
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QStringLiteral("value")});
        }
    }
}

// A replacement killed before its rename leaves its new file; the layout of the board at the
// next start (./vq run's) removes it, and leaves one whose process still runs. One of an earlier
// boot goes whatever process runs under its pid now: a reboot hands pids out again.
TEST(StandInWrites, ALeftoverOfAKilledReplacementIsRemovedAtTheNextStart)
{
    TempBoardRoot board;
    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QString gone = QString::fromLatin1(ended.readAllStandardOutput()).trimmed();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    char named[PATH_MAX];
    ASSERT_EQ(vnq_replacement_name("/f", named, sizeof named), 0);
    const QString boot = QString::fromLatin1(named).section(QLatin1Char('.'), 2, 2);
    QString earlier = boot;
    earlier[0] = boot.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QStringList leftovers{QStringLiteral("/var/log/iccard_start.vnqtmp.%1.ixF6ZT").arg(gone),
                                QStringLiteral("/etc/resolv.conf.vnqtmp.%1.AbC123").arg(gone),
                                QStringLiteral("/VnQo/app/Parts/a.png.4444.vnqtmp.%1.AbC123").arg(gone),
                                QStringLiteral("/var/log/iccard_start.vnqtmp.%1.%2.ixF6ZT").arg(boot, gone),
                                QStringLiteral("/VnQo/app/DB/dakoku.db.vnqtmp.%1.%2.AbC123").arg(earlier, pid)};
    const QStringList underWay{QStringLiteral("/var/tmp/network.status.vnqtmp.%1.AbC123").arg(pid),
                               QStringLiteral("/var/tmp/network.status.vnqtmp.%1.%2.AbC123").arg(boot, pid)};
    const QString alike = QStringLiteral("/var/log/iccard_start.ixF6ZT");
    for (const QString& file : leftovers + underWay + QStringList{alike})
        ASSERT_TRUE(board.writeFile(file, "part"));
    // What a racer put at a new file's name goes too: a FIFO, and a link (the link, not the
    // file it leads to); a folder at such a name stays.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(writeFile(target, "outside\n"));
    const QString fifo = QStringLiteral("/sys/class/gpio/gpio138/value.vnqtmp.%1.AbC123").arg(gone);
    const QString link = QStringLiteral("/etc/pointercal.vnqtmp.%1.AbC123").arg(gone);
    const QString folder = QStringLiteral("/var/log/folder.vnqtmp.%1.AbC123").arg(gone);
    ASSERT_TRUE(board.makeDir(QStringLiteral("/sys/class/gpio/gpio138")) && board.makeDir(folder));
    ASSERT_EQ(mkfifo(QFile::encodeName(board.path(fifo)).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(target, board.path(link)));
    ASSERT_EQ(layOut(board), 0);
    for (const QString& file : leftovers + QStringList{fifo, link})
        EXPECT_FALSE(QFileInfo(board.path(file)).exists() || QFileInfo(board.path(file)).isSymLink())
            << file.toStdString() << " was kept";
    EXPECT_EQ(contentOf(target), QByteArray("outside\n"));
    EXPECT_TRUE(board.exists(folder));
    for (const QString& file : underWay)
        EXPECT_TRUE(board.exists(file)) << file.toStdString();
    EXPECT_TRUE(board.exists(alike));
}

// The layout puts its demo users into master.db through the store tool, under the terminal's
// store rule: a journal beside master.db that names a super-journal outside the root, a file or a
// FIFO, stops the layout, said, before it opens master.db (SQLite would roll the journal back and
// delete that file, or wait for good on the FIFO): the layout ends, and what is outside is kept.
TEST(StandInWrites, TheLayoutOpensNoDatabaseWhoseJournalNamesAFileOutside)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a file");
        TempBoardRoot board;
        ASSERT_TRUE(vnq::test::installShippedDatabases(board));
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        const QString named = outside.filePath(QStringLiteral("super-journal"));
        if (fifo)
            ASSERT_EQ(mkfifo(QFile::encodeName(named).constData(), 0644), 0);
        else
            ASSERT_TRUE(writeFile(named, "outside\n"));
        const QString journal = board.path(QStringLiteral("/VnQo/app/DB/master.db-journal"));
        ASSERT_TRUE(writeFile(journal, vnq::test::journalNaming(QFile::encodeName(named), 8)));
        const Ran layout = runScript(board, checkout() + QStringLiteral("/sim/make-board-root.sh"),
                                     {board.root(), QString::fromLocal8Bit(qgetenv("VNQ_BUILD_DIR"))});
        EXPECT_TRUE(layout.ended) << "the layout hung";
        EXPECT_EQ(layout.status, 1);
        EXPECT_TRUE(layout.said.contains(QStringLiteral("make-board-root: %1 is a journal that names a super-journal (%2) where the run "
                                                 "puts its master.db-journal")
                                      .arg(journal, named)))
            << layout.said.toStdString();
        EXPECT_TRUE(fifo ? isFifo(named) : contentOf(named) == "outside\n") << "the file outside was removed";
        EXPECT_FALSE(board.exists(QStringLiteral("/VnQo/app/App/VantroQo"))) << "the board was laid out";
    }
}

// Runs sql on the database at file, made when it is not there. The test's own writes are not
// synced to storage.
bool execute(const QString& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    const bool done = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr)
                          == SQLITE_OK
                      && sqlite3_exec(db, ("PRAGMA synchronous = OFF; " + sql).constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// A whole database of the terminal's at file, the build's shipped one of that name, with one row
// more whose text is text, so that each place holds content of its own.
bool makeDatabase(const QString& file, const QString& name, const QString& text)
{
    const QString row = name == QLatin1String("dakoku.db")
                            ? QStringLiteral("INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun, flag) VALUES (1, 1, 1, 1, 1, '%1')")
                        : name == QLatin1String("master.db") ? QStringLiteral("INSERT INTO master (user_id, name) VALUES (1, '%1')")
                                                             : QStringLiteral("INSERT INTO info (unique_key) VALUES ('%1')");
    QFile::remove(file);
    return vnq::test::copyUnsynced(vnq::test::shippedDatabase(name), file)
           && QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
           && execute(file, row.arg(text).toUtf8());
}

// What stands in a folder, each entry with its kind (a link with its target) and a file's
// content, for "nothing there was written, made or removed". A FIFO is not opened.
QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            entries << name + QStringLiteral(" gone");
        else if (S_ISLNK(info.st_mode))
            entries << name + QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        else if (S_ISFIFO(info.st_mode))
            entries << name + QStringLiteral(" FIFO");
        else if (S_ISDIR(info.st_mode))
            entries << name + QLatin1Char('/');
        else
            entries << name + QStringLiteral(": ") + QString::fromLatin1(contentOf(path).toHex());
    }
    return entries;
}

// The names in a folder, and what each database of a set there holds: alike for two folders that
// hold the same set, whatever the databases' headers count.
QStringList databasesIn(const QString& folder, const QStringList& names)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        found << name + QLatin1Char(':') << vnq::test::storeContent(folder + QLatin1Char('/') + name);
    return found;
}

// A board root with the stand-ins, the store tool they copy the databases with, the USB stick
// inserted and the folder of its mount point (as the layout makes it), and in each place of the
// copies (the factory's, the terminal's and the stick's) the databases made there.
bool withDatabases(const TempBoardRoot& board, const QString& made, const QStringList& places, const QStringList& names)
{
    if (!withStandIns(board) || !vnq::test::installStoreTool(board) || !board.writeFile(QStringLiteral("/dev/sda"), {})
        || !board.makeDir(QStringLiteral("/mnt")))
        return false;
    for (const QString& place : places) {
        if (!board.makeDir(place))
            return false;
        for (const QString& name : names) {
            if (!vnq::test::copyUnsynced(made + place + name, board.path(place + name)))
                return false;
        }
    }
    return true;
}

// A set of databases a stand-in copies: where it reads them and where it writes them.
struct CopiedSet {
    const char* script;
    const char* read;
    const char* written;
    QStringList files;
};

void PrintTo(const CopiedSet& set, std::ostream* os)
{
    *os << set.script;
}

class DatabaseCopies : public ::testing::TestWithParam<CopiedSet> {};

// A table, one of its columns and an index of each store of the terminal's, as its shipped schema
// makes them.
QByteArray firstTable(const QString& store)
{
    return store.section(QLatin1Char('.'), 0, 0).toUtf8();
}

QByteArray firstColumn(const QString& store)
{
    return store == QLatin1String("setting.db") ? "jname" : "user_id";
}

QByteArray firstIndex(const QString& store)
{
    return store == QLatin1String("dakoku.db") ? "dakoku_send" : store == QLatin1String("master.db") ? "card_card_id" : "setting_jname";
}

// The database stand-ins copy a set of databases in place, as the board's scripts do, through
// SQLite and the store rule, all of them or none: every file at both ends is looked at, and every
// database read is read whole and checked before any is written. A link, a FIFO or a folder at
// any of them, a journal beside one that names a file outside (SQLite would delete that file), a
// database read that is cut short or holds no table of its kind (the terminal would refuse every
// card with it), or one written over that another program holds locked past the wait fails the
// script (1), saying why; a link is never followed nor a FIFO waited on, the file outside is kept,
// and both folders are left as they were, byte for byte, with nothing left beside the databases.
// A set copied holds what the one read holds, also where a file written over was no database at
// all (bytes of no database, cut short, empty), as a user repairs a broken one; such a file is
// put back byte for byte when a later one of the set fails.
TEST_P(DatabaseCopies, AreAllOrNothing)
{
    const CopiedSet& set = GetParam();
    enum class Put {
        Nothing,
        LinkOutside,
        Fifo,
        Folder,
        CutAtAPage,
        CutWithinAPage,
        CutToAFewBytes,
        Emptied,
        NoDatabaseBytes,
        NoTableOfItsKind,
        TriggerDeletingEachNewRow,
        ViewInPlaceOfATable,
        IndexMissing,
        IndexAdded,
        HardLinkOutside,
        JournalHardLinkedOutside,
        JournalNamingOutside,
        Locked,
        LockedAfterNoDatabase,
    };
    const struct {
        Put put;
        const char* what;
        const char* reason;  // nullptr: the script is done (0)
        bool atRead;
        bool atWritten;
        const char* beside;  // the file at fault, after the database's name
        bool eachFile;       // at each database of the set in turn, else at the first only
    } puts[] = {
        {Put::Nothing, "nothing in the way", nullptr, true, false, "", false},
        {Put::NoDatabaseBytes, "bytes of no database", nullptr, false, true, "", true},
        {Put::CutToAFewBytes, "a database cut to a few bytes", nullptr, false, true, "", false},
        {Put::Emptied, "an empty file", nullptr, false, true, "", false},
        {Put::CutAtAPage, "a database cut short at a page's end, written over", nullptr, false, true, "", false},
        // The lock at a database after the first, which is no database.
        {Put::LockedAfterNoDatabase, "a database locked after one that is none", "database is locked", false, true, "", true},
        {Put::LinkOutside, "a link outside", "a link stands there", true, true, "", true},
        {Put::Fifo, "a FIFO", "a FIFO stands there", true, true, "", true},
        {Put::Folder, "a folder", "a folder stands there", true, true, "", true},
        {Put::CutAtAPage, "a database cut short at a page's end", "no whole database stands there", true, false, "", true},
        {Put::CutWithinAPage, "a database cut short within a page", "no whole database stands there", true, false, "", true},
        {Put::NoTableOfItsKind, "a whole database without a table of its kind", " of the terminal's stands there (no table ", true,
         false, "", true},
        {Put::TriggerDeletingEachNewRow, "every table of its kind and a trigger that deletes each new row",
         " of the terminal's stands there (an extra trigger wipe)", true, false, "", true},
        {Put::ViewInPlaceOfATable, "a view of the rows in place of a table of its kind", " in place of its table)", true, false, "",
         true},
        {Put::IndexMissing, "an index of its kind missing", " of the terminal's stands there (no index ", true, false, "", true},
        {Put::IndexAdded, "an index more than its kind has", " of the terminal's stands there (an extra index added)", true, false,
         "", true},
        {Put::HardLinkOutside, "a hard link to a file outside", "a hard-linked file stands there", true, true, "", true},
        {Put::JournalHardLinkedOutside, "a journal hard-linked to a file outside", "a hard-linked file stands there", true, true,
         "-journal", false},
        {Put::JournalNamingOutside, "a journal that names a file outside", "names a super-journal, ", true, true, "-journal", true},
        {Put::Locked, "a database another program holds locked", "database is locked", false, true, "", true},
    };
    // Bytes SQLite takes for no database: two pages of text.
    const QByteArray noDatabase = QByteArray("no database here\n").repeated(482);
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    // The databases of each place, made once: the factory's, the terminal's and the stick's.
    const QStringList places{QStringLiteral("/sim/factory/"), QStringLiteral("/VnQo/app/DB/"),
                             QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    for (const QString& place : places) {
        ASSERT_TRUE(QDir().mkpath(made.path() + place));
        for (const QString& name : set.files)
            ASSERT_TRUE(makeDatabase(made.path() + place + name, name, place + name));
    }
    for (const auto& p : puts) {
        for (const bool atRead : {true, false}) {
            if (!(atRead ? p.atRead : p.atWritten))
                continue;
            for (const QString& file : p.eachFile ? set.files : QStringList{set.files.first()}) {
                if (p.put == Put::LockedAfterNoDatabase && file == set.files.first())
                    continue;
                SCOPED_TRACE(std::string(p.what) + " at " + (atRead ? set.read : set.written) + "/" + file.toStdString());
                TempBoardRoot board;
                ASSERT_TRUE(withDatabases(board, made.path(), places, set.files));
                QTemporaryDir outside;
                ASSERT_TRUE(outside.isValid());
                const QString target = outside.filePath(QStringLiteral("victim"));
                ASSERT_TRUE(writeFile(target, "outside\n"));
                const QString linkedOutside = outside.filePath(QStringLiteral("linked.db"));
                const QString at = board.path(QLatin1String(atRead ? set.read : set.written) + QLatin1Char('/') + file);
                sqlite3* holder = nullptr;
                switch (p.put) {
                case Put::Nothing:
                    break;
                case Put::LinkOutside:
                    ASSERT_TRUE(QFile::remove(at) && QFile::link(target, at));
                    break;
                case Put::Fifo:
                    ASSERT_TRUE(QFile::remove(at));
                    ASSERT_EQ(mkfifo(QFile::encodeName(at).constData(), 0644), 0);
                    break;
                case Put::Folder:
                    ASSERT_TRUE(QFile::remove(at) && QDir().mkdir(at));
                    break;
                case Put::CutAtAPage:
                case Put::CutWithinAPage: {
                    const QByteArray whole = contentOf(at);
                    ASSERT_GT(whole.size(), 4096);
                    ASSERT_TRUE(writeFile(at, whole.left(p.put == Put::CutAtAPage ? 4096 : 3000)));
                    break;
                }
                case Put::CutToAFewBytes:
                    ASSERT_TRUE(writeFile(at, contentOf(at).left(5)));
                    break;
                case Put::Emptied:
                    ASSERT_TRUE(writeFile(at, {}));
                    break;
                case Put::NoDatabaseBytes:
                    ASSERT_TRUE(writeFile(at, noDatabase));
                    break;
                case Put::LockedAfterNoDatabase:
                    ASSERT_TRUE(writeFile(board.path(QLatin1String(set.written) + QLatin1Char('/') + set.files.first()), noDatabase));
                    break;
                case Put::NoTableOfItsKind:
                    ASSERT_TRUE(execute(at, file == QLatin1String("master.db") ? "DROP TABLE card" : "DROP TABLE " + file.section(QLatin1Char('.'), 0, 0).toUtf8()));
                    break;
                case Put::TriggerDeletingEachNewRow:
                    ASSERT_TRUE(execute(at, "CREATE TRIGGER wipe AFTER INSERT ON " + firstTable(file)
                                                + " BEGIN DELETE FROM " + firstTable(file) + " WHERE rowid = NEW.rowid; END"));
                    break;
                case Put::ViewInPlaceOfATable:
                    ASSERT_TRUE(execute(at, "ALTER TABLE " + firstTable(file) + " RENAME TO kept_rows; CREATE VIEW "
                                                + firstTable(file) + " AS SELECT * FROM kept_rows"));
                    break;
                case Put::IndexMissing:
                    ASSERT_TRUE(execute(at, "DROP INDEX " + firstIndex(file)));
                    break;
                case Put::IndexAdded:
                    ASSERT_TRUE(execute(at, "CREATE INDEX added ON " + firstTable(file) + " (" + firstColumn(file) + ")"));
                    break;
                case Put::HardLinkOutside:
                    // The database outside, a store of its kind, is the file at the store's name.
                    ASSERT_TRUE(vnq::test::copyUnsynced(at, linkedOutside) && QFile::remove(at));
                    ASSERT_EQ(::link(QFile::encodeName(linkedOutside).constData(), QFile::encodeName(at).constData()), 0);
                    break;
                case Put::JournalHardLinkedOutside:
                    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(at + QStringLiteral("-journal")).constData()), 0);
                    break;
                case Put::JournalNamingOutside:
                    ASSERT_TRUE(writeFile(at + QStringLiteral("-journal"),
                                          vnq::test::journalNaming(QFile::encodeName(target), quint32(contentOf(at).size() / 4096))));
                    break;
                case Put::Locked:
                    break;
                }
                const QString read = board.path(QLatin1String(set.read));
                const QString written = board.path(QLatin1String(set.written));
                const QStringList readBefore = entriesOf(read);
                const QStringList writtenBefore = entriesOf(written);
                if (p.put == Put::Locked || p.put == Put::LockedAfterNoDatabase) {
                    // Held with a write lock, as a writer that has begun to commit holds it (and
                    // until the script ends: the process gives up its locks on the file when it
                    // closes any descriptor of it).
                    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(at).constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
                    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                }
                // The lock is taken before the script starts and given up only after it ended,
                // and no other row holds one: however long or short the tool's wait, a locked
                // database is past it, and nothing else is waited for.
                const Ran ran = runScript(board, board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(set.script)), {},
                                          {QStringLiteral("VNQ_STORE_WAIT_MS=50")});
                sqlite3_close(holder);
                EXPECT_TRUE(ran.ended) << "the stand-in hung";
                EXPECT_EQ(contentOf(target), QByteArray("outside\n")) << "the file outside was written";
                if (p.put == Put::HardLinkOutside) {
                    EXPECT_EQ(vnq::test::storeContent(linkedOutside), vnq::test::storeContent(made.path() + QLatin1String(atRead ? set.read : set.written) + QLatin1Char('/') + file))
                        << "the database outside was written";
                }
                if (!p.reason) {
                    EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
                    EXPECT_EQ(entriesOf(read), readBefore);
                    EXPECT_EQ(databasesIn(written, set.files), databasesIn(read, set.files)) << "the set was not copied whole";
                    continue;
                }
                EXPECT_EQ(ran.status, 1);
                const QString named = written + QLatin1Char('/') + file;
                const QString line = named + QStringLiteral(" not written: ")
                                     + (atRead ? read + QLatin1Char('/') + file + QLatin1String(p.beside) + QStringLiteral(": ")
                                               : *p.beside ? named + QLatin1String(p.beside) + QStringLiteral(": ") : QString());
                EXPECT_TRUE(ran.said.contains(line) && ran.said.contains(QLatin1String(p.reason))) << ran.said.toStdString();
                EXPECT_EQ(entriesOf(read), readBefore) << "what was read was changed";
                EXPECT_EQ(entriesOf(written), writtenBefore) << "what was written over was changed";
            }
        }
    }
}

const QStringList allThree{QStringLiteral("dakoku.db"), QStringLiteral("master.db"), QStringLiteral("setting.db")};

INSTANTIATE_TEST_SUITE_P(
    StandIns, DatabaseCopies,
    ::testing::Values(CopiedSet{"vnqo_usb_restore", "/sim/usb-stick/VnQo_backup", "/VnQo/app/DB", allThree},
                      CopiedSet{"vnqo_usb_backup", "/VnQo/app/DB", "/sim/usb-stick/VnQo_backup", allThree},
                      CopiedSet{"vnq_restore", "/sim/factory", "/VnQo/app/DB", allThree},
                      CopiedSet{"vnq_dakoku_reset", "/sim/factory", "/VnQo/app/DB", {QStringLiteral("dakoku.db")}}),
    [](const ::testing::TestParamInfo<CopiedSet>& info) { return std::string(info.param.script); });

// The stand-ins that write a set over the terminal's databases (the stamp deletion, the factory
// reset, the USB restore) find beside each a hot journal, as a write killed after its cache
// spilled leaves one: the old pages of stamps since deleted, which SQLite writes back at the
// database's next open. Written through SQLite, which rolls such a journal back before it writes,
// each database holds the copy's content, whole, and no journal is left to undo it.
TEST(StandInWrites, AHotJournalBesideADatabaseDoesNotUndoItsCopy)
{
    const struct {
        const char* script;
        const char* read;
        QStringList files;
    } scripts[] = {{"vnq_dakoku_reset", "/sim/factory/", {QStringLiteral("dakoku.db")}},
                   {"vnq_restore", "/sim/factory/", allThree},
                   {"vnqo_usb_restore", "/sim/usb-stick/VnQo_backup/", allThree}};
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    const QStringList places{QStringLiteral("/sim/factory/"), QStringLiteral("/VnQo/app/DB/"),
                             QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    QMap<QString, QByteArray> stamped;  // each database as it was before the killed write
    for (const QString& place : places) {
        ASSERT_TRUE(QDir().mkpath(made.path() + place));
        for (const QString& name : allThree) {
            const QString file = made.path() + place + name;
            ASSERT_TRUE(makeDatabase(file, name, place + name));
            if (place != QLatin1String("/VnQo/app/DB/"))
                continue;
            const QString before = made.filePath(name + QStringLiteral(".stamped"));
            ASSERT_TRUE(vnq::test::copyUnsynced(file, before));
            ASSERT_TRUE(execute(before, "CREATE TABLE gone(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i < 300) INSERT INTO gone SELECT zeroblob(400) FROM n;"));
            stamped[name] = contentOf(before);
        }
    }
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.script);
        TempBoardRoot board;
        ASSERT_TRUE(withDatabases(board, made.path(), places, allThree));
        for (const QString& name : s.files)
            ASSERT_TRUE(writeFile(board.path(QStringLiteral("/VnQo/app/DB/") + name + QStringLiteral("-journal")),
                                  vnq::test::journalRestoring(stamped.value(name))));
        const Ran ran = runScript(board, board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(s.script)), {});
        EXPECT_TRUE(ran.ended);
        EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
        for (const QString& name : s.files) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(board.exists(QStringLiteral("/VnQo/app/DB/") + name + QStringLiteral("-journal")));
            const QStringList copied = vnq::test::storeContent(board.path(QStringLiteral("/VnQo/app/DB/") + name));
            EXPECT_EQ(copied, vnq::test::storeContent(board.path(QLatin1String(s.read) + name)));
            EXPECT_EQ(copied.value(0), QStringLiteral("ok"));
        }
    }
}

// A writer commits in a loop to the terminal's stamp database (vnq::test::PairWriter) while the
// USB stand-ins back the databases up and restore them, round after round: every backup on the
// stick and every database restored holds a committed state, whole, and the writer's commits
// only wait for the copies. (The copies' own test, tests/db/store_set_test.cpp, takes more rounds.)
TEST(StandInWrites, BackupsAndRestoresBesideAWriterHoldCommittedStates)
{
    TempBoardRoot board;
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid() && QDir().mkpath(made.filePath(QStringLiteral("VnQo/app/DB"))));
    for (const QString& name : allThree)
        ASSERT_TRUE(makeDatabase(made.path() + QStringLiteral("/VnQo/app/DB/") + name, name, name));
    ASSERT_TRUE(withDatabases(board, made.path(), {QStringLiteral("/VnQo/app/DB/")}, allThree));
    const QString stamps = board.path(QStringLiteral("/VnQo/app/DB/dakoku.db"));
    const QString backup = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup/dakoku.db"));
    vnq::test::PairWriter writer(stamps);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Ran backedUp = runScript(board, board.path(QStringLiteral("/VnQo/bin/vnqo_usb_backup")), {});
        ASSERT_EQ(backedUp.status, 0) << backedUp.said.toStdString();
        EXPECT_TRUE(vnq::test::holdsWholePairs(backup)) << vnq::test::storeContent(backup).mid(0, 3).join(QLatin1Char('\n')).toStdString();
        const Ran restored = runScript(board, board.path(QStringLiteral("/VnQo/bin/vnqo_usb_restore")), {});
        ASSERT_EQ(restored.status, 0) << restored.said.toStdString();
        EXPECT_TRUE(vnq::test::holdsWholePairs(stamps));
    }
    writer.stop();
    EXPECT_GT(writer.commits(), 0);
    EXPECT_EQ(writer.failures(), 0);
}

// A backup on the stick made by the USB backup and then disguised (vnq::test::storeDisguises(): a
// space SQLite does not take for one, a name only case folding beyond ASCII takes for a shipped
// one, a setting of the header, ...) is refused by the USB restore (1), which names what differs,
// and leaves both folders as they were, byte for byte; nothing is left beside the stick's store.
TEST(StandInWrites, TheUsbRestoreRefusesEveryDisguisedBackup)
{
    TempBoardRoot board;
    QTemporaryDir made;
    const QStringList places{QStringLiteral("/VnQo/app/DB/"), QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    ASSERT_TRUE(made.isValid() && QDir().mkpath(made.filePath(QStringLiteral("VnQo/app/DB"))));
    for (const QString& name : allThree)
        ASSERT_TRUE(makeDatabase(made.path() + places.first() + name, name, name));
    ASSERT_TRUE(withDatabases(board, made.path(), {places.first()}, allThree));
    const Ran backedUp = runScript(board, board.path(QStringLiteral("/VnQo/bin/vnqo_usb_backup")), {});
    ASSERT_EQ(backedUp.status, 0) << backedUp.said.toStdString();
    const QString read = board.path(QStringLiteral("/sim/usb-stick/VnQo_backup"));
    const QString written = board.path(QStringLiteral("/VnQo/app/DB"));
    const QString backup = made.filePath(QStringLiteral("backup"));
    ASSERT_TRUE(vnq::test::copyFilesUnsynced(read, backup));
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        SCOPED_TRACE(disguise.what);
        for (const QString& name : allThree) {
            const QString stick = read + QLatin1Char('/') + name;
            ASSERT_TRUE(QFile::remove(stick) && vnq::test::copyUnsynced(backup + QLatin1Char('/') + name, stick));
        }
        ASSERT_TRUE(vnq::test::disguiseStore(read + QLatin1Char('/') + disguise.store, disguise));
        const QStringList readBefore = entriesOf(read);
        const QStringList writtenBefore = entriesOf(written);
        const Ran ran = runScript(board, board.path(QStringLiteral("/VnQo/bin/vnqo_usb_restore")), {});
        EXPECT_TRUE(ran.ended);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.said, QStringLiteral("vnqo_usb_restore: %1/%3 not written: %2/%3: no %3 of the terminal's stands there (%4)\n")
                                .arg(written, read, disguise.store, disguise.mismatch));
        EXPECT_EQ(entriesOf(read), readBefore) << "what was read was changed";
        EXPECT_EQ(entriesOf(written), writtenBefore) << "what was written over was changed";
    }
}

// A store of the terminal's whose header was changed on the board (vnq::test::storeDisguises(),
// its bytes of the header: a write version SQLite opens read-only, a schema format it does not
// read, ...) is put right by each repair that writes it over: the stamp deletion, the factory
// reset and a good backup restored. Each is done (0), and leaves the store its source, its
// header the source's but for SQLite's counters, nothing beside it, and a row written into it.
TEST(StandInWrites, TheRepairsPutRightAStoreWhoseHeaderWasChanged)
{
    const QString dakoku = QStringLiteral("dakoku.db");
    const struct {
        const char* script;
        const char* read;
    } repairs[] = {{"vnq_dakoku_reset", "/sim/factory/"}, {"vnq_restore", "/sim/factory/"}, {"vnqo_usb_restore", "/sim/usb-stick/VnQo_backup/"}};
    const QStringList places{QStringLiteral("/sim/factory/"), QStringLiteral("/VnQo/app/DB/"), QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    for (const QString& place : places) {
        ASSERT_TRUE(QDir().mkpath(made.path() + place));
        for (const QString& name : allThree)
            ASSERT_TRUE(makeDatabase(made.path() + place + name, name, place + name));
    }
    TempBoardRoot board;
    ASSERT_TRUE(withDatabases(board, made.path(), places, allThree));
    const QString written = board.path(QStringLiteral("/VnQo/app/DB/"));
    const QMap<QString, QByteArray> rowInto{
        {dakoku, "INSERT INTO dakoku (user_id, insert_datetime, date, stamptime, kubun) VALUES (2, 2, 2, 2, 2)"},
        {QStringLiteral("master.db"), "INSERT INTO master (user_id, name) VALUES (2, 'written')"},
        {QStringLiteral("setting.db"), "INSERT INTO info (unique_key) VALUES ('written')"}};
    for (const vnq::test::StoreDisguise& disguise : vnq::test::storeDisguises()) {
        if (disguise.headerAt < 0)
            continue;
        for (const auto& repair : repairs) {
            if (qstrcmp(repair.script, "vnq_dakoku_reset") == 0 && disguise.store != dakoku)
                continue;
            SCOPED_TRACE(std::string(disguise.what) + ", " + repair.script);
            const QString file = written + disguise.store;
            const QString source = board.path(QLatin1String(repair.read) + disguise.store);
            ASSERT_TRUE(QFile::remove(file) && vnq::test::copyUnsynced(made.path() + places.at(1) + disguise.store, file));
            ASSERT_TRUE(vnq::test::disguiseStore(file, disguise));
            const Ran ran = runScript(board, board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(repair.script)), {});
            EXPECT_TRUE(ran.ended);
            EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
            EXPECT_EQ(QDir(written).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).filter(disguise.store),
                      QStringList{disguise.store});
            EXPECT_EQ(vnq::test::storeContent(file), vnq::test::storeContent(source));
            EXPECT_EQ(vnq::headerDifference(contentOf(file).left(100), contentOf(source).left(100)), QString());
            EXPECT_TRUE(execute(file, rowInto.value(disguise.store))) << "the store is not written into";
        }
    }
}

// The mount stand-in deletes nothing, as a mount does not: at the mount point it replaces only
// an empty folder or its own link to the stick's files; anything else there is left as it is,
// said, and the mount fails (32). Nothing outside the root is touched.
TEST(StandInWrites, TheMountStandInDeletesNothing)
{
    enum class Point { Nothing, EmptyFolder, OwnLink, FolderWithAFile, LinkToAFolderOutside, File };
    const struct {
        const char* what;
        Point point;
        const char* refusal;  // nullptr: mounted
    } cases[] = {
        {"nothing", Point::Nothing, nullptr},
        {"an empty folder", Point::EmptyFolder, nullptr},
        {"its own link", Point::OwnLink, nullptr},
        {"a folder that holds a file", Point::FolderWithAFile, "a folder stands there: Directory not empty"},
        {"a link to a folder outside", Point::LinkToAFolderOutside, "a link elsewhere stands there"},
        {"a file", Point::File, "no folder stands there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempBoardRoot board;
        ASSERT_TRUE(board.writeFile(QStringLiteral("/dev/sda"), {}) && board.makeDir(QStringLiteral("/mnt"))
                    && board.makeDir(QStringLiteral("/sim/usb-stick")) && vnq::test::installBoardRootTool(board));
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid() && writeFile(outside.filePath(QStringLiteral("kept")), "outside\n"));
        const QString point = board.path(QStringLiteral("/mnt/usb"));
        const QString stick = board.path(QStringLiteral("/sim/usb-stick"));
        switch (c.point) {
        case Point::Nothing:
            break;
        case Point::EmptyFolder:
            ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt/usb")));
            break;
        case Point::OwnLink:
            ASSERT_TRUE(QFile::link(stick, point));
            break;
        case Point::FolderWithAFile:
            ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/usb/kept"), "outside\n"));
            break;
        case Point::LinkToAFolderOutside:
            ASSERT_TRUE(QFile::link(outside.path(), point));
            break;
        case Point::File:
            ASSERT_TRUE(board.writeFile(QStringLiteral("/mnt/usb"), "outside\n"));
            break;
        }
        const Ran ran =
            runScript(board, checkout() + QStringLiteral("/sim/bin/mount"), {QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")});
        EXPECT_TRUE(ran.ended);
        EXPECT_EQ(contentOf(outside.filePath(QStringLiteral("kept"))), QByteArray("outside\n"));
        if (!c.refusal) {
            EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
            EXPECT_TRUE(QFileInfo(point).isSymLink());
            EXPECT_EQ(QFileInfo(point).canonicalFilePath(), QFileInfo(stick).canonicalFilePath());
            continue;
        }
        EXPECT_EQ(ran.status, 32);
        EXPECT_TRUE(ran.said.contains(QStringLiteral("mount: nothing mounted on /mnt/usb: ") + QLatin1String(c.refusal)))
            << ran.said.toStdString();
        if (c.point == Point::FolderWithAFile) {
            EXPECT_EQ(board.readFile(QStringLiteral("/mnt/usb/kept")), QByteArray("outside\n"));
        }
        if (c.point == Point::File) {
            EXPECT_EQ(board.readFile(QStringLiteral("/mnt/usb")), QByteArray("outside\n"));
        }
        if (c.point == Point::LinkToAFolderOutside) {
            EXPECT_TRUE(QFileInfo(point).isSymLink());
            EXPECT_EQ(QFileInfo(point).canonicalFilePath(), QFileInfo(outside.path()).canonicalFilePath());
        }
    }
}

// What stands in a folder, each entry with its kind and a file's content, for "nothing there
// was written, made or removed".
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = path.mid(folder.size());
        if (info.isSymLink())
            entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            entries << name + QLatin1Char('/');
        else
            entries << name + QStringLiteral(": ") + QString::fromUtf8(contentOf(path));
    }
    entries.sort();
    return entries;
}

// The USB stand-ins act through no link. The mount makes its link only while the stick's files
// are a real folder of the root and no part of the mount point's path is a link; the unmount
// removes only the mount's own link, one in a real folder of the root that leads to the stick's
// files; the backup and the restore use no backup folder that is a link. Each refusal is said,
// with the path at fault, and nothing outside the root is written, made or removed.
TEST(StandInWrites, TheUsbStandInsActThroughNoLink)
{
    enum class Holds { Nothing, AnEmptyUsbFolder, TheStickFolder, ALinkToTheStick };
    const struct {
        const char* what;
        const char* linked;  // the board path made a link to a folder outside
        Holds holds;         // what that folder outside holds
        const char* program;
        int status;
        const char* said;  // on standard error, <root> for the board root
    } cases[] = {
        {"the stick's folder linked outside, mounted", "/sim/usb-stick", Holds::Nothing, "mount", 32,
         "mount: nothing mounted on /mnt/usb: <root>/sim/usb-stick: a link stands there"},
        {"the stick's folder linked outside, backed up", "/sim/usb-stick", Holds::Nothing, "vnqo_usb_backup", 10,
         "mount: nothing mounted on /mnt/usb: <root>/sim/usb-stick: a link stands there"},
        {"the sim folder linked outside", "/sim", Holds::TheStickFolder, "vnqo_usb_backup", 10,
         "mount: nothing mounted on /mnt/usb: <root>/sim: a link stands there"},
        {"mnt linked to a folder outside that holds an empty usb", "/mnt", Holds::AnEmptyUsbFolder, "mount", 32,
         "mount: nothing mounted on /mnt/usb: <root>/mnt: a link stands there"},
        {"mnt linked to an empty folder outside", "/mnt", Holds::Nothing, "vnqo_usb_backup", 10,
         "mount: nothing mounted on /mnt/usb: <root>/mnt: a link stands there"},
        {"the backup folder on the stick linked outside, backed up", "/sim/usb-stick/VnQo_backup", Holds::Nothing,
         "vnqo_usb_backup", 1, "vnqo_usb_backup: <root>/sim/usb-stick/VnQo_backup not written: a link stands there"},
        {"the backup folder on the stick linked outside, restored", "/sim/usb-stick/VnQo_backup", Holds::TheStickFolder,
         "vnqo_usb_restore", 1, "vnqo_usb_restore: <root>/mnt/usb/VnQo_backup not read: a link stands there"},
        {"a link elsewhere at the mount point, unmounted", "/mnt/usb", Holds::Nothing, "umount", 32,
         "umount: nothing unmounted from /mnt/usb: a link elsewhere stands there"},
        {"mnt linked to a folder outside that holds a link to the stick, unmounted", "/mnt", Holds::ALinkToTheStick,
         "umount", 32, "umount: nothing unmounted from /mnt/usb: <root>/mnt: a link stands there"},
        {"the stick's folder linked outside, unmounted", "/sim/usb-stick", Holds::Nothing, "umount", 32,
         "umount: nothing unmounted from /mnt/usb: <root>/sim/usb-stick: a link stands there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempBoardRoot board;
        ASSERT_TRUE(withStandIns(board) && board.writeFile(QStringLiteral("/dev/sda"), {})
                    && board.makeDir(QStringLiteral("/sim/usb-stick")));
        for (const char* db : {"dakoku.db", "master.db", "setting.db"})
            ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/app/DB/") + QLatin1String(db), "running"));
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        const QString stick = board.path(QStringLiteral("/sim/usb-stick"));
        switch (c.holds) {
        case Holds::Nothing:
            break;
        case Holds::AnEmptyUsbFolder:
            ASSERT_TRUE(QDir(outside.path()).mkdir(QStringLiteral("usb")));
            break;
        case Holds::TheStickFolder:
            for (const char* db : {"dakoku.db", "master.db", "setting.db"})
                ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("usb-stick/VnQo_backup")))
                            && writeFile(outside.filePath(QStringLiteral("usb-stick/VnQo_backup/")) + QLatin1String(db),
                                         "outside")
                            && writeFile(outside.filePath(QLatin1String(db)), "outside"));
            break;
        case Holds::ALinkToTheStick:
            ASSERT_TRUE(QFile::link(stick, outside.filePath(QStringLiteral("usb"))));
            break;
        }
        const QString linked = board.path(QLatin1String(c.linked));
        ASSERT_TRUE(QDir(linked).removeRecursively() && QDir().mkpath(QFileInfo(linked).path()));
        ASSERT_TRUE(QFile::link(outside.path(), linked));
        // The tools the layout installs in sim/tools went with the sim folder it links outside.
        ASSERT_TRUE(vnq::test::installBoardRootTool(board));
        if (QLatin1String(c.program) == QLatin1String("umount") && c.holds != Holds::ALinkToTheStick
            && QLatin1String(c.linked) != QLatin1String("/mnt/usb")) {
            ASSERT_TRUE(board.makeDir(QStringLiteral("/mnt")) && QFile::link(stick, board.path(QStringLiteral("/mnt/usb"))));
        }
        const QStringList before = treeOf(outside.path());
        const bool standIn = QLatin1String(c.program).startsWith(QLatin1String("vnqo_"));
        const QString program = standIn ? board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(c.program))
                                        : checkout() + QStringLiteral("/sim/bin/") + QLatin1String(c.program);
        const QStringList arguments = standIn ? QStringList()
                                    : QLatin1String(c.program) == QLatin1String("mount")
                                        ? QStringList{QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")}
                                        : QStringList{QStringLiteral("/mnt/usb")};
        const Ran ran = runScript(board, program, arguments);
        EXPECT_TRUE(ran.ended);
        EXPECT_EQ(ran.status, c.status) << ran.said.toStdString();
        EXPECT_TRUE(ran.said.contains(QString::fromUtf8(c.said).replace(QStringLiteral("<root>"), board.root())))
            << ran.said.toStdString();
        EXPECT_EQ(treeOf(outside.path()), before) << "the folder outside was changed";
        EXPECT_EQ(QFileInfo(linked).symLinkTarget(), outside.path()) << "the link was changed";
        for (const char* db : {"dakoku.db", "master.db", "setting.db"})
            EXPECT_EQ(board.readFile(QStringLiteral("/VnQo/app/DB/") + QLatin1String(db)), QByteArray("running"));
        if (QLatin1String(c.program) != QLatin1String("umount")) {
            EXPECT_FALSE(QFileInfo(board.path(QStringLiteral("/mnt/usb"))).isSymLink()) << "a mount was left";
        }
    }
}

// A stand-in makes all the folders it writes in through the root folders rule, each of them looked
// at before the first is made: one refused (a link or a file on its way) leaves none of the others
// made, and nothing outside the root is made or written.
TEST(StandInWrites, AFolderRefusedLeavesNoneOfTheOthersMade)
{
    enum class Put { LinkOutside, File };
    const struct {
        const char* what;
        const char* program;   // a stand-in of VnQo/bin, or of sim/bin with its arguments
        QStringList arguments;
        const char* refused;   // the board path where something else than a folder is put
        Put put;
        int status;
        const char* said;      // on standard error, <root> for the board root
        const char* unmade;    // the board path of a folder the stand-in would have made first
    } cases[] = {
        {"the network watch, etc linked outside", "_netif_watch", {}, "/etc", Put::LinkOutside, 1,
         "_netif_watch: <root>/etc not written: a link stands there", "/var/tmp"},
        {"the mount, mnt a file", "mount", {QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")}, "/mnt", Put::File, 32,
         "mount: nothing mounted on /mnt/usb: <root>/mnt: no folder stands there", "/sim/usb-stick"},
        {"the backup, the databases' folder linked outside", "vnqo_usb_backup", {}, "/VnQo/app/DB", Put::LinkOutside, 1,
         "vnqo_usb_backup: <root>/VnQo/app/DB not written: a link stands there", "/sim/usb-stick/VnQo_backup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempBoardRoot board;
        ASSERT_TRUE(withStandIns(board) && board.writeFile(QStringLiteral("/dev/sda"), {}));
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        const QString refused = board.path(QLatin1String(c.refused));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(refused).path()));
        ASSERT_TRUE(c.put == Put::File ? writeFile(refused, "a file\n") : QFile::link(outside.path(), refused));
        const bool standIn = QFileInfo::exists(board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(c.program)));
        const QString program = standIn ? board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(c.program))
                                        : checkout() + QStringLiteral("/sim/bin/") + QLatin1String(c.program);
        const Ran ran = runScript(board, program, c.arguments);
        EXPECT_TRUE(ran.ended);
        EXPECT_EQ(ran.status, c.status) << ran.said.toStdString();
        EXPECT_TRUE(ran.said.contains(QString::fromUtf8(c.said).replace(QStringLiteral("<root>"), board.root())))
            << ran.said.toStdString();
        EXPECT_FALSE(board.exists(QLatin1String(c.unmade))) << c.unmade << " was made";
        EXPECT_TRUE(QDir(outside.path()).isEmpty()) << "something was made outside";
    }
}

// The mount point is a board path: one that does not begin with / or climbs out with .. would have
// the mount make its link, or the unmount remove one, beside the board root or above it.
TEST(StandInWrites, TheUsbStandInsTakeOnlyABoardPath)
{
    const struct {
        const char* program;
        const char* point;  // <base>: the board root's folder name
        const char* beside;  // where the link would be, beside the root: <root><beside>
        const char* said;
    } cases[] = {
        {"mount", "mnt-beside/usb", "mnt-beside", "mount: nothing mounted on mnt-beside/usb: no board path: it does not begin with /"},
        {"mount", "/../<base>-above", "-above",
         "mount: nothing mounted on /../<base>-above: no board path: a . or .. part would leave the folder it names"},
        {"mount", "/mnt/./../../<base>-dots", "-dots",
         "mount: nothing mounted on /mnt/./../../<base>-dots: no board path: a . or .. part would leave the folder it names"},
        {"umount", "/../<base>-out", "-out",
         "umount: nothing unmounted from /../<base>-out: no board path: a . or .. part would leave the folder it names"},
        {"umount", "-out", "-out", "umount: nothing unmounted from -out: no board path: it does not begin with /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.point);
        TempBoardRoot board;
        ASSERT_TRUE(withStandIns(board) && board.writeFile(QStringLiteral("/dev/sda"), {})
                    && board.makeDir(QStringLiteral("/sim/usb-stick")));
        const QString base = QFileInfo(board.root()).fileName();
        const QString point = QString::fromUtf8(c.point).replace(QStringLiteral("<base>"), base);
        const QString beside = board.root() + QLatin1String(c.beside);
        const bool unmount = QLatin1String(c.program) == QLatin1String("umount");
        // The unmount finds a link to the stick there, as a mount through that path would have left.
        if (unmount) {
            ASSERT_TRUE(QFile::link(board.path(QStringLiteral("/sim/usb-stick")), beside));
        }
        const Ran ran = runScript(board, checkout() + QStringLiteral("/sim/bin/") + QLatin1String(c.program),
                                  unmount ? QStringList{point} : QStringList{QStringLiteral("/dev/sda1"), point});
        EXPECT_EQ(ran.status, 32) << ran.said.toStdString();
        EXPECT_EQ(ran.said.trimmed(), QString::fromUtf8(c.said).replace(QStringLiteral("<base>"), base));
        EXPECT_EQ(QFileInfo(beside).isSymLink() || QFileInfo::exists(beside), unmount) << "beside the root: "
                                                                                         << beside.toStdString();
        QFile::remove(beside);
    }
}

// The mount's own link is removed by the unmount, however the root was spelled when it was made.
TEST(StandInWrites, TheUnmountRemovesTheMountsOwnLink)
{
    TempBoardRoot board;
    ASSERT_TRUE(board.writeFile(QStringLiteral("/dev/sda"), {}) && board.makeDir(QStringLiteral("/mnt"))
                && vnq::test::installBoardRootTool(board));
    const QString point = board.path(QStringLiteral("/mnt/usb"));
    const QString mount = checkout() + QStringLiteral("/sim/bin/mount");
    const QString umount = checkout() + QStringLiteral("/sim/bin/umount");
    Ran ran = runScript(board, mount, {QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")});
    EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
    EXPECT_TRUE(QFileInfo(board.path(QStringLiteral("/sim/usb-stick"))).isDir()) << "the stick's folder was not made";
    ran = runScript(board, umount, {QStringLiteral("/mnt/usb")});
    EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
    EXPECT_FALSE(QFileInfo(point).isSymLink() || QFileInfo::exists(point));
    ASSERT_TRUE(QFile::link(QStringLiteral("../sim/usb-stick"), point));
    ran = runScript(board, umount, {QStringLiteral("/mnt/usb")});
    EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
    EXPECT_FALSE(QFileInfo(point).isSymLink());
    EXPECT_TRUE(QFileInfo(board.path(QStringLiteral("/sim/usb-stick"))).isDir());
}

// Whether anything stands at a path, a link that leads nowhere too.
bool standsAt(const QString& path)
{
    return QFileInfo(path).isSymLink() || QFileInfo::exists(path);
}

// A board root with the databases in the terminal's place and on the stick, for the USB stand-ins.
bool withBackedUpDatabases(const TempBoardRoot& board, const QTemporaryDir& made)
{
    const QStringList places{QStringLiteral("/VnQo/app/DB/"), QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    for (const QString& place : places) {
        if (!QDir().mkpath(made.path() + place))
            return false;
        for (const QString& name : allThree) {
            if (!makeDatabase(made.path() + place + name, name, place + name))
                return false;
        }
    }
    return withDatabases(board, made.path(), places, allThree);
}

// The USB stand-ins run with the board root given as a person gives it, from the folder it is
// named from: relative, with . or .. parts, or a link to the root. The mount's link leads to the
// stick's files from the mount point's folder, and a backup or a restore leaves nothing at the mount
// point, so the next one runs too.
TEST(StandInWrites, TheUsbStandInsReachTheStickHoweverTheRootIsGiven)
{
    const struct {
        const char* given;  // <base>: the board root's folder name; <link>: a link to the root
        bool fromLink;      // named from the folder that holds the link, else from the root's own
    } cases[] = {
        {"<base>", false}, {"./<base>", false}, {"<base>/../<base>/.", false}, {"<link>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TempBoardRoot board;
        QTemporaryDir made, links;
        ASSERT_TRUE(made.isValid() && links.isValid() && withBackedUpDatabases(board, made));
        ASSERT_TRUE(QFile::link(board.root(), links.filePath(QStringLiteral("root"))));
        const QString from = c.fromLink ? links.path() : QFileInfo(board.root()).path();
        const QString given = QString::fromUtf8(c.given)
                                  .replace(QStringLiteral("<base>"), QFileInfo(board.root()).fileName())
                                  .replace(QStringLiteral("<link>"), QStringLiteral("root"));
        const QString point = board.path(QStringLiteral("/mnt/usb"));
        const auto runFrom = [&](const QString& program, const QStringList& arguments) {
            return runScript(board, QStringLiteral("env"), QStringList{QStringLiteral("-C"), from, program} + arguments,
                             {QStringLiteral("VNQ_ROOT=") + given});
        };
        Ran ran = runFrom(checkout() + QStringLiteral("/sim/bin/mount"), {QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")});
        EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
        EXPECT_EQ(QFileInfo(point).canonicalFilePath(), QFileInfo(board.path(QStringLiteral("/sim/usb-stick"))).canonicalFilePath())
            << "the mount's link leads to " << QFileInfo(point).symLinkTarget().toStdString();
        ran = runFrom(checkout() + QStringLiteral("/sim/bin/umount"), {QStringLiteral("/mnt/usb")});
        EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
        EXPECT_FALSE(standsAt(point));
        for (const char* script : {"vnqo_usb_backup", "vnqo_usb_restore", "vnqo_usb_backup"}) {
            SCOPED_TRACE(script);
            ran = runFrom(given + QStringLiteral("/VnQo/bin/") + QLatin1String(script), {});
            EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
            EXPECT_EQ(ran.said, QString());
            EXPECT_FALSE(standsAt(point)) << "left at the mount point: " << QFileInfo(point).symLinkTarget().toStdString();
        }
    }
}

// A link of the mount's that leads nowhere, as a mount made from a root given relative left it,
// mounts nothing: the mount replaces it, the unmount removes it, and a backup runs past it. A link
// that leads nowhere and names no stick's files is no mount's, and is left as it is, said.
TEST(StandInWrites, TheUsbStandInsClearTheirLinkThatLeadsNowhere)
{
    const struct {
        const char* program;
        const char* text;  // of the link at the mount point
        int status;
        const char* said;  // nullptr: nothing
    } cases[] = {
        {"mount", "relr/sim/usb-stick", 0, nullptr},
        {"umount", "relr/sim/usb-stick", 0, nullptr},
        {"vnqo_usb_backup", "./relr/sim/usb-stick/", 0, nullptr},
        {"mount", "relr/sim/elsewhere", 32, "mount: nothing mounted on /mnt/usb: a link elsewhere stands there\n"},
        {"umount", "relr/sim/elsewhere", 32, "umount: nothing unmounted from /mnt/usb: a link elsewhere stands there\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + ", a link to " + c.text);
        TempBoardRoot board;
        QTemporaryDir made;
        ASSERT_TRUE(made.isValid() && withBackedUpDatabases(board, made));
        const QString point = board.path(QStringLiteral("/mnt/usb"));
        ASSERT_TRUE(QFile::link(QLatin1String(c.text), point));
        const bool standIn = QLatin1String(c.program).startsWith(QLatin1String("vnqo_"));
        const Ran ran = standIn ? runScript(board, board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(c.program)), {})
                                : runScript(board, checkout() + QStringLiteral("/sim/bin/") + QLatin1String(c.program),
                                            QLatin1String(c.program) == QLatin1String("mount")
                                                ? QStringList{QStringLiteral("/dev/sda1"), QStringLiteral("/mnt/usb")}
                                                : QStringList{QStringLiteral("/mnt/usb")});
        EXPECT_EQ(ran.status, c.status) << ran.said.toStdString();
        EXPECT_EQ(ran.said, QString::fromUtf8(c.said ? c.said : ""));
        if (c.status != 0) {
            EXPECT_EQ(QFileInfo(point).symLinkTarget(), board.path(QStringLiteral("/mnt/")) + QLatin1String(c.text));
        } else if (QLatin1String(c.program) == QLatin1String("mount")) {
            EXPECT_EQ(QFileInfo(point).canonicalFilePath(), QFileInfo(board.path(QStringLiteral("/sim/usb-stick"))).canonicalFilePath());
        } else {
            EXPECT_FALSE(standsAt(point));
        }
    }
}

// The USB stand-ins take turns: one started while another runs (which holds the stand-ins'
// folder, VnQo/bin, locked until it ends) says so and ends with a status of its own, 11, before it
// mounts anything; the terminal's databases and the stick's are left as they were, and nothing
// is mounted. Once the other has ended, it runs.
TEST(StandInWrites, TheUsbStandInsTakeTurns)
{
    TempBoardRoot board;
    QTemporaryDir made;
    const QStringList places{QStringLiteral("/VnQo/app/DB/"), QStringLiteral("/sim/usb-stick/VnQo_backup/")};
    ASSERT_TRUE(made.isValid());
    for (const QString& place : places) {
        ASSERT_TRUE(QDir().mkpath(made.path() + place));
        for (const QString& name : allThree)
            ASSERT_TRUE(makeDatabase(made.path() + place + name, name, place + name));
    }
    ASSERT_TRUE(withDatabases(board, made.path(), places, allThree));
    const QString log = board.path(QStringLiteral("/var/log/sim-commands.log"));
    for (const char* script : {"vnqo_usb_backup", "vnqo_usb_restore"}) {
        SCOPED_TRACE(script);
        const QString program = board.path(QStringLiteral("/VnQo/bin/") + QLatin1String(script));
        QStringList before;
        for (const QString& place : places)
            before << databasesIn(board.path(place), allThree);
        {
            vnq::test::HeldBoardRoot otherScript(board.path(QStringLiteral("/VnQo/bin")));
            ASSERT_TRUE(otherScript.isHeld());
            const Ran ran = runScript(board, program, {});
            EXPECT_TRUE(ran.ended);
            EXPECT_EQ(ran.status, 11) << ran.said.toStdString();
            EXPECT_EQ(ran.said, QLatin1String(script)
                                    + QStringLiteral(": another USB backup or restore runs on this board; nothing done, "
                                                     "try again once it has ended\n"));
            QStringList after;
            for (const QString& place : places)
                after << databasesIn(board.path(place), allThree);
            EXPECT_EQ(after, before);
            EXPECT_FALSE(QFileInfo::exists(board.path(QStringLiteral("/mnt/usb"))) || QFileInfo(board.path(QStringLiteral("/mnt/usb"))).isSymLink());
            EXPECT_FALSE(QString::fromUtf8(contentOf(log)).contains(QStringLiteral("mount "))) << "a mount was tried";
        }
        const Ran ran = runScript(board, program, {});
        EXPECT_EQ(ran.status, 0) << ran.said.toStdString();
        ASSERT_TRUE(QFile::remove(log));
    }
}

}  // namespace standin_writes_test
