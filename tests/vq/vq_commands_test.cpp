// The commands of ./vq that act on the board root without a terminal: ./vq usb says the stick's
// state, ./vq set takes only a value in the item's range and a store SQLite can open as it is,
// and ./vq press names the items on the screen for an id not there.
#include "dbsetting.h"
#include "heldboardroot.h"
#include "shippeddatabases.h"
#include "storefiles.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vnq::test {
namespace vq_commands_test {

// ./vq usb says the USB memory's state: insert and remove what changed, or that it was so
// already, in one line; ls whether it is inserted, then its files, which stay in the root while
// it is removed.
TEST(VqScript, UsbSaysWhetherTheStickIsInserted)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/usb-stick/backup/setting.db"), "kept\n"));
    const QString stick = root.path(QStringLiteral("/sim/usb-stick"));
    struct Step {
        const char* action;
        const char* said;  // the first line, after "vq usb: "
        bool inserted;     // afterwards
    };
    const Step steps[] = {
        {"insert", "USB memory inserted; its files are in %1", true},
        {"insert", "USB memory already inserted; its files are in %1", true},
        {"ls", "USB memory inserted; its files in %1:", true},
        {"remove", "USB memory removed; its files stay in %1", false},
        {"remove", "USB memory already removed; its files stay in %1", false},
        {"ls", "USB memory not inserted (./vq usb insert inserts it); the files it holds, in %1:", false},
        {"insert", "USB memory inserted; its files are in %1", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        QByteArray errors, output;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("usb"), QLatin1String(step.action)}, &errors, &output), 0) << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first().toStdString(), (QStringLiteral("vq usb: ") + QString::fromUtf8(step.said).arg(stick)).toStdString());
        if (QLatin1String(step.action) == QLatin1String("ls"))
            EXPECT_TRUE(output.contains(" setting.db\n")) << output.toStdString();
        else
            EXPECT_EQ(lines.size(), 2) << output.toStdString();  // one line
        EXPECT_EQ(root.exists(QStringLiteral("/dev/sda")), step.inserted);
    }
}

// ./vq usb ls looks at any folder, but ./vq usb insert writes only in a board root: in a folder that
// is none, ls never suggests the insert, and says instead what the board root rule says of it.
TEST(VqScript, UsbLsSuggestsTheInsertOnlyWhereItWorks)
{
    const struct {
        const char* what;
        bool otherFiles;  // a user's file and a stick's folder, else nothing
        int status;
        const char* said;  // the first line; %1 the folder
    } cases[] = {
        {"an empty folder", false, 1,
         "vq usb: no USB memory files at %1/sim/usb-stick; no board root at %1; ./vq run lays one out there"},
        {"a folder with other files", true, 0, "vq usb: USB memory not inserted; the files it holds, in %1/sim/usb-stick:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.otherFiles) {
            QFile notes(folder.filePath(QStringLiteral("notes.txt")));
            ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sim/usb-stick")) && notes.open(QIODevice::WriteOnly));
        }
        QByteArray errors, output;
        EXPECT_EQ(runVq(folder.path(), {QStringLiteral("usb"), QStringLiteral("ls")}, &errors, &output), c.status);
        const QString said = QString::fromUtf8(c.status == 0 ? output : errors).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(said.toStdString(), QString::fromUtf8(c.said).arg(folder.path()).toStdString());
        EXPECT_FALSE(errors.contains("./vq usb insert") || output.contains("./vq usb insert")) << errors.toStdString() << output.toStdString();
    }
}

// A link of the stand-in mount's at its mount point that leads nowhere, as a mount made from a root
// given relative left it, would have every later mount refused: ./vq usb remove clears it. Any
// other link there, one that leads to the stick's files too, stays as it is.
TEST(VqScript, UsbRemoveClearsTheMountsLinkThatLeadsNowhere)
{
    const struct {
        const char* text;  // <stick> for the stick's files
        bool cleared;
    } cases[] = {{"relr/sim/usb-stick", true}, {"relr/sim/elsewhere", false}, {"<stick>", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vnq::test::TempBoardRoot root;
        ASSERT_TRUE(root.writeFile(QStringLiteral("/dev/sda"), {}) && root.makeDir(QStringLiteral("/mnt"))
                    && root.makeDir(QStringLiteral("/sim/usb-stick")));
        const QString point = root.path(QStringLiteral("/mnt/usb"));
        ASSERT_TRUE(QFile::link(QString::fromUtf8(c.text).replace(QStringLiteral("<stick>"), root.path(QStringLiteral("/sim/usb-stick"))),
                                point));
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("usb"), QStringLiteral("remove")}, &errors), 0) << errors.toStdString();
        EXPECT_EQ(QFileInfo(point).isSymLink(), !c.cleared);
        EXPECT_FALSE(root.exists(QStringLiteral("/dev/sda")));
    }
}

// ./vq set opens setting.db with SQLite, which opens the files beside it by their names: a
// link, a FIFO (whose open would wait for a writer for good) or a folder there is refused, named,
// before the store is opened, as is a hard link there or at setting.db itself (the name of a file
// outside too, which a write would reach), and so is a journal there that names a super-journal
// (SQLite would roll it back and delete the file it names, wherever it is, or wait for good on a
// FIFO there); the setting stays as it was, and what stands outside is kept.
TEST(VqScript, SetRefusesAnythingButAFileWhereSqliteOpensBesideTheStore)
{
    enum class Put { Fifo, Link, Folder, JournalNamingAFile, JournalNamingAFifo, HardLinkOutside };
    const struct {
        const char* beside;
        Put put;
        const char* kind;  // what the refusal says stands there; <outside> for the file named
    } cases[] = {{"setting.db-journal", Put::Fifo, "a FIFO"},
                 {"setting.db-wal", Put::Link, "a link"},
                 {"setting.db-shm", Put::Folder, "a folder"},
                 {"setting.db-journal", Put::JournalNamingAFile, "a journal that names a super-journal (<outside>)"},
                 {"setting.db-journal", Put::JournalNamingAFifo, "a journal that names a super-journal (<outside>)"},
                 {"setting.db", Put::HardLinkOutside, "a hard-linked file"},
                 {"setting.db-journal", Put::HardLinkOutside, "a hard-linked file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        vnq::test::TempBoardRoot root;
        ASSERT_TRUE(vnq::test::installShippedDatabases(root));
        ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
        QTemporaryDir outside;
        const QString named = outside.filePath(QStringLiteral("named"));
        const QString at = root.path(QStringLiteral("/VnQo/app/DB/") + QLatin1String(c.beside));
        switch (c.put) {
        case Put::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(at).constData(), 0644), 0);
            break;
        case Put::Link:
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("wal")), at));
            break;
        case Put::Folder:
            ASSERT_TRUE(QDir().mkdir(at));
            break;
        case Put::HardLinkOutside:
            // The store itself gets a name outside; a journal is the name of a file outside.
            if (!QFile::exists(at)) {
                ASSERT_TRUE(QFile(named).open(QIODevice::WriteOnly));
            }
            ASSERT_EQ(QFile::exists(at) ? ::link(QFile::encodeName(at).constData(), QFile::encodeName(named).constData())
                                        : ::link(QFile::encodeName(named).constData(), QFile::encodeName(at).constData()),
                      0);
            break;
        case Put::JournalNamingAFile:
        case Put::JournalNamingAFifo: {
            if (c.put == Put::JournalNamingAFifo)
                ASSERT_EQ(mkfifo(QFile::encodeName(named).constData(), 0644), 0);
            else
                ASSERT_TRUE(QFile(named).open(QIODevice::WriteOnly));
            QFile journal(at);
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
            ASSERT_GT(journal.write(vnq::test::journalNaming(QFile::encodeName(named), 16)), 0);
            break;
        }
        }
        const QStringList outsideBefore = QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}, &errors), 1);
        EXPECT_EQ(errors.toStdString(), QStringLiteral("vq set: %1 is %2 where ./vq set puts its %3; move it away, or use another "
                                                       "board root (VNQ_ROOT=<dir> ./vq set)\n")
                                            .arg(at, QString::fromUtf8(c.kind).replace(QStringLiteral("<outside>"), named),
                                                 QLatin1String(c.beside))
                                            .toStdString());
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), outsideBefore)
            << "written through the link, or the super-journal removed";
        EXPECT_FALSE(root.exists(QStringLiteral("/tmp/vantroq.unlock")));
        ASSERT_TRUE(QLatin1String(c.beside) == QLatin1String("setting.db") ? QFile::remove(named) : QFile::remove(at) || QDir().rmdir(at));
        int mode = 0;
        EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
        EXPECT_EQ(mode, 1);
    }
}

// A ./vq set that meets setting.db locked by another writer (a second ./vq set, the running
// terminal) waits for it, and sets the item once it is free; one that stays locked past the wait
// is refused in one line, exit status 1, with nothing set.
TEST(VqScript, SetWaitsForAWriterAndRefusesOneThatKeepsTheStoreLocked)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(vnq::test::installShippedDatabases(root));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    const QString db = root.path(QStringLiteral("/VnQo/app/DB/setting.db"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QProcessEnvironment shortWait = withRoot(root.root());
    shortWait.insert(QStringLiteral("VNQ_STORE_WAIT_MS"), QStringLiteral("200"));
    QProcess refused;
    refused.setWorkingDirectory(sourceTree());
    refused.setProcessEnvironment(shortWait);
    refused.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")});
    ASSERT_TRUE(refused.waitForFinished(30000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(refused.readAllStandardError().toStdString(),
              QStringLiteral("vq set: %1 stayed locked by another program (a running terminal's write, or another ./vq set) "
                             "for 0.2 s; nothing was changed, try again\n")
                  .arg(db)
                  .toStdString());

    // The wait: the writer lets go while ./vq set waits for it (its store tool has begun to).
    QProcess waiting;
    waiting.setWorkingDirectory(sourceTree());
    waiting.setProcessEnvironment(withRoot(root.root()));
    waiting.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("3")});
    const auto storeToolWaits = [&] {
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile command(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (command.open(QIODevice::ReadOnly) && command.readAll().contains(QByteArrayLiteral("/vnq_store\0setting\0") + QFile::encodeName(db)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pollUntil(storeToolWaits, 20000));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_TRUE(waiting.waitForFinished(30000));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    int mode = 0;
    EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
    EXPECT_EQ(mode, 3);
}

TEST(VqScript, SetRefusesAValueOutsideTheItemsRange)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(vnq::test::installShippedDatabases(root));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));  // where the reload request goes
    struct Case {
        QString name, value;
        int status;
        QString message;  // what the refusal says
        int stored;       // the item's value afterwards
    };
    const Case cases[] = {
        {QStringLiteral("動作モード"), QStringLiteral("99"), 2, QStringLiteral("'動作モード' takes 1 to 4"), 1},
        {QStringLiteral("動作モード"), QStringLiteral("0"), 2, QStringLiteral("'動作モード' takes 1 to 4"), 1},
        // Too long for an integer: SQLite would keep it as the real 1.0e+20.
        {QStringLiteral("管理者パスワード"), QStringLiteral("100000000000000000000"), 2,
         QStringLiteral("'管理者パスワード' takes 0 to 999999"), 0},
        {QStringLiteral("管理者パスワード"), QStringLiteral("-1"), 2, QStringLiteral("'管理者パスワード' takes 0 to 999999"), 0},
        {QStringLiteral("動作モード"), QStringLiteral("4"), 0, QString(), 4},
        {QStringLiteral("動作モード"), QStringLiteral("0003"), 0, QString(), 3},
        {QStringLiteral("管理者パスワード"), QStringLiteral("999999"), 0, QString(), 999999},
        // Out of the range, but what a new setting.db holds there (no address).
        {QStringLiteral("NTPサーバー0"), QStringLiteral("12"), 0, QString(), 12},
        {QStringLiteral("NTPサーバー0"), QStringLiteral("-1"), 0, QString(), -1},
        {QStringLiteral("NTPサーバー0"), QStringLiteral("-2"), 2, QStringLiteral("'NTPサーバー0' takes 0 to 255"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + QLatin1Char(' ') + c.value).toStdString());
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), c.name, c.value}, &errors), c.status);
        EXPECT_TRUE(QString::fromUtf8(errors).contains(c.message)) << errors.toStdString();
        int value = -2;
        EXPECT_TRUE(DBSetting::getSetting(c.name, &value));
        EXPECT_EQ(value, c.stored);
    }
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("ない項目"), QStringLiteral("1")}), 2);
    EXPECT_TRUE(root.exists(QStringLiteral("/tmp/vantroq.unlock"))) << "the terminal reloads what was taken";

    // A name is data, never SQL, whatever quotes it holds: no item has it (the refusal quotes it
    // as RefusesWordsACommandDoesNotTakeNamingThem shows).
    for (const QString& name : {QStringLiteral("x'y"), QStringLiteral("x''y"), QStringLiteral("x\"y"),
                                QStringLiteral("動作モード' OR jname = '動作モード"), QStringLiteral("'; DELETE FROM setting; --")}) {
        SCOPED_TRACE(name.toStdString());
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), name, QStringLiteral("2")}, &errors), 2);
        const QString refusal = QString::fromUtf8(errors).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("vq set: no setting named "))
                    && refusal.endsWith(QStringLiteral(" in ") + root.path(QStringLiteral("/VnQo/app/DB/setting.db"))))
            << errors.toStdString();
    }
    int mode = 0;
    EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
    EXPECT_EQ(mode, 3);
}

// A setting.db whose header says a later format than SQLite writes (a write version of 3), which
// SQLite opens read-only, is not written by ./vq set: it says so in one line that names what of
// the header differs (1), and the file is as it was. A copy over it, which makes it anew, puts it
// right.
TEST(VqScript, SetSaysASettingStoreSqliteOpensReadOnly)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(vnq::test::installShippedDatabases(root));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    const QString db = root.path(QStringLiteral("/VnQo/app/DB/setting.db"));
    {
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(18) && file.write("\x03", 1) == 1);
    }
    const QByteArray before = root.readFile(QStringLiteral("/VnQo/app/DB/setting.db"));
    QByteArray errors;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}, &errors), 1);
    EXPECT_EQ(errors.toStdString(),
              QStringLiteral("vq set: %1 not written: SQLite opens it read-only (its write version is 3, not 1)\n").arg(db).toStdString());
    EXPECT_EQ(root.readFile(QStringLiteral("/VnQo/app/DB/setting.db")), before);
    EXPECT_FALSE(root.exists(QStringLiteral("/tmp/vantroq.unlock")));
}

// A press of an id the screen does not show is refused, naming the items it shows as the display
// server's table lists them, newest first, without their generation digit; the table's entry of
// the display server's own background is no item of the screen.
TEST(VqScript, PressListsTheItemsOnTheScreenForAnIdNotThere)
{
    // The display server's table of the screen: newest first, ids with the screen's generation.
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.writeFile(QStringLiteral("/var/tmp/vistrel-hits.txt"),
                               "4Pop_Yes 120 150 100 40\n3Back 400 220 70 40\n3_BG_1 10 155 154 55\n"
                               "@@@_BG_@@@ 0 0 480 272\n"));
    const vnq::test::HeldBoardRoot running(root.root());
    ASSERT_TRUE(running.isHeld());
    for (const QString& id : {QStringLiteral("Next"), QStringLiteral("3Back"), QStringLiteral("Pop")}) {
        SCOPED_TRACE(id.toStdString());
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("press"), id}, &errors), 1);
        EXPECT_EQ(errors.toStdString(), "vq press: no item \"" + id.toStdString() + "\" on the screen; on the screen: Pop_Yes Back _BG_1\n");
    }
}

}  // namespace vq_commands_test
}  // namespace vnq::test
