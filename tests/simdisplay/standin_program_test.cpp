// The display stand-in's program serving a temporary board root: the terminal's side is
// played by a local socket client. Its two sockets are also started in the test's own process.
#include "displaystandin.h"
#include "folderintheway.h"
#include "ownprocess.h"
#include "presscontrol.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <string>

namespace {

// The stand-in's program started on the board root VNQ_ROOT names (relative to the working
// directory given, or the test's own), with the terminal connected to its screen socket at
// screen, and its control socket there too, made right after the screen socket: whether it
// serves so, said where it ended instead.
::testing::AssertionResult serveTerminal(QProcess* program, QLocalSocket* terminal, const QString& screen, const QString& root,
                                         const QString& workingDirectory = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), root);
    program->setProcessEnvironment(env);
    program->setWorkingDirectory(workingDirectory);
    program->start(vnq::test::builtFile(VNQ_SIM_DISPLAY_PROGRAM), QStringList());
    if (!program->waitForStarted())
        return ::testing::AssertionFailure() << "the stand-in did not start";
    QElapsedTimer waited;
    waited.start();
    do {
        terminal->connectToServer(screen);
        if (terminal->waitForConnected(100))
            break;
        program->waitForFinished(20);
    } while (program->state() != QProcess::NotRunning && waited.elapsed() < 20000);
    if (terminal->state() != QLocalSocket::ConnectedState)
        return ::testing::AssertionFailure() << "no stand-in serves " << screen.toStdString() << ": "
                                             << program->readAllStandardError().toStdString();
    const QString control = QFileInfo(screen).path() + QStringLiteral("/vistrel-stand-in.ctl");
    for (QDeadlineTimer until(20000); !QFileInfo::exists(control) && program->state() != QProcess::NotRunning && !until.hasExpired();)
        program->waitForFinished(20);
    if (program->state() == QProcess::NotRunning)
        return ::testing::AssertionFailure() << "the stand-in ended: " << program->readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

class StandInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(board.isValid());
        ASSERT_TRUE(serveTerminal(&program, &terminal, board.path(QStringLiteral("/tmp/vistrel.uds")), board.root()));
    }

    void TearDown() override
    {
        terminal.abort();
        program.kill();
        program.waitForFinished();
    }

    void send(const QByteArray& update)
    {
        terminal.write(update);
        terminal.flush();
    }

    // What the stand-in sends back, up to the end of its reply.
    QString reply()
    {
        QByteArray got;
        for (QDeadlineTimer until(20000); !got.contains("</gui>") && !until.hasExpired();)
            if (terminal.waitForReadyRead(100))
                got += terminal.readAll();
        return QString::fromUtf8(got);
    }

    // The file's text once it holds a whole line.
    QString waitForFile(const QString& path)
    {
        for (QDeadlineTimer until(20000); !until.hasExpired();) {
            const QByteArray text = board.readFile(path);
            if (text.endsWith('\n'))
                return QString::fromUtf8(text);
            program.waitForFinished(20);
        }
        return {};
    }

    // Whether the file comes to hold the text.
    bool fileComesToHold(const QString& path, const QByteArray& text)
    {
        for (QDeadlineTimer until(20000); !until.hasExpired();) {
            if (board.readFile(path) == text)
                return true;
            program.waitForFinished(20);
        }
        return false;
    }

    vnq::test::TempBoardRoot board;
    QProcess program;
    QLocalSocket terminal;
};

// The stand-in logs each update, answers each flash and fade, and publishes how many updates it
// has done as the display server does (for ./vq card), and delivers presses.
TEST_F(StandInProgram, LogsUpdatesAnswersFlashesAndDeliversPresses)
{
    const QString shown = QStringLiteral("/var/tmp/vistrel-shown.txt");
    EXPECT_TRUE(fileComesToHold(shown, "0\n")) << board.readFile(shown).constData();
    const QByteArray update = "<items><action>Past</action><item><id>3_BG_1</id><backbround><filename>"
                              "..%2FParts%2F%E5%87%BA%E5%8B%A4.png</filename></backbround><label><text>"
                              "%E5%B1%B1%E7%94%B0</text></label></item><action>Flash</action></items>";
    send(update);
    EXPECT_EQ(reply(), QStringLiteral("<gui><status>ready</status></gui>"));
    EXPECT_EQ(waitForFile(QStringLiteral("/var/log/screen-protocol.log")), QString::fromUtf8(update + '\n'));
    const QString decoded = waitForFile(QStringLiteral("/var/log/screen-protocol.txt"));
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("<action>Past</action> <item><id>3_BG_1</id>"))) << decoded.toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("<filename>../Parts/出勤.png</filename>"))) << decoded.toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("<text>山田</text>"))) << decoded.toStdString();
    EXPECT_EQ(decoded.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(fileComesToHold(shown, "1\n")) << board.readFile(shown).constData();

    // The press goes through the program's own client, as ./vq press runs it.
    QProcess press;
    press.setProcessEnvironment(program.processEnvironment());
    press.start(vnq::test::builtFile(VNQ_SIM_DISPLAY_PROGRAM), {QStringLiteral("press"), QStringLiteral("_BG_1"), QStringLiteral("3")});
    EXPECT_EQ(reply(), QStringLiteral("<gui><id>3_BG_1</id><event>3</event></gui>"));
    ASSERT_TRUE(press.waitForFinished());
    EXPECT_EQ(press.exitCode(), 0);

    EXPECT_EQ(vnq::sim::PressControl::press(QStringLiteral("_BG_102"), 0),
              QStringLiteral("unknown id; on the screen: _BG_1 @@@_BG_@@@"))
        << "an id never sent is refused";
    EXPECT_EQ(vnq::sim::PressControl::press(QStringLiteral("_BG_1"), 0), QStringLiteral("ok"));
    EXPECT_EQ(reply(), QStringLiteral("<gui><id>3_BG_1</id><event>0</event></gui>"));

    // A new screen, then a window over it: the refusal lists what is on the screen now, the
    // window's items first.
    send("<items><action>New</action><item><id>4Back</id></item><item><id>4_SCREENSHOT_</id></item>"
         "<action>Flash</action></items>");
    EXPECT_EQ(reply(), QStringLiteral("<gui><status>ready</status></gui>"));
    send("<items><action>Clear</action><item><id>4Pop_Yes</id></item><action>FadeIn</action></items>");
    EXPECT_EQ(reply(), QStringLiteral("<gui><status>ready</status></gui>"));
    EXPECT_TRUE(fileComesToHold(shown, "3\n")) << board.readFile(shown).constData();
    EXPECT_EQ(vnq::sim::PressControl::press(QStringLiteral("3Back"), 0),
              QStringLiteral("unknown id; on the screen: Pop_Yes _SCREENSHOT_ Back @@@_BG_@@@"));
    EXPECT_EQ(vnq::sim::PressControl::press(QStringLiteral("_BG_1"), 0),
              QStringLiteral("unknown id; on the screen: Pop_Yes _SCREENSHOT_ Back @@@_BG_@@@"))
        << "an id of the screen before is gone with it";
    EXPECT_EQ(vnq::sim::PressControl::press(QStringLiteral("Back"), 0), QStringLiteral("ok"));
    EXPECT_EQ(reply(), QStringLiteral("<gui><id>4Back</id><event>0</event></gui>"));

    // With the terminal gone, a press says so rather than that the id is unknown.
    terminal.disconnectFromServer();
    QString answer;
    for (QDeadlineTimer until(20000); !until.hasExpired();) {
        answer = vnq::sim::PressControl::press(QStringLiteral("Back"), 0);
        if (answer != QLatin1String("ok"))
            break;
        program.waitForFinished(20);
    }
    EXPECT_EQ(answer, QStringLiteral("no terminal is connected to the display stand-in"));
}

// A press through the program, as ./vq press runs it, waits for a stand-in that a busy machine
// holds up: here the stand-in is stopped for longer than a short wait would allow, and the
// press is delivered once it runs on.
TEST_F(StandInProgram, APressWaitsForAStandInThatIsHeldUp)
{
    send("<items><action>New</action><item><id>5_BG_1</id></item><action>Flash</action></items>");
    ASSERT_EQ(reply(), QStringLiteral("<gui><status>ready</status></gui>"));
    const vnq::test::OwnProcess standIn = vnq::test::OwnProcess::child(program.processId());
    ASSERT_TRUE(standIn.signal(SIGSTOP));
    QProcess press;
    press.setProcessEnvironment(program.processEnvironment());
    press.start(vnq::test::builtFile(VNQ_SIM_DISPLAY_PROGRAM), {QStringLiteral("press"), QStringLiteral("_BG_1")});
    const bool gaveUp = press.waitForFinished(3000);
    standIn.signal(SIGCONT);
    EXPECT_FALSE(gaveUp) << press.readAllStandardError().toStdString();
    EXPECT_EQ(reply(), QStringLiteral("<gui><id>5_BG_1</id><event>0</event></gui>"));
    ASSERT_TRUE(press.waitForFinished(30000));
    EXPECT_EQ(press.exitCode(), 0) << press.readAllStandardError().toStdString();
}

// Its two sockets follow the system's rule for a socket file found in the way: a stale one is
// replaced, a live server's is left to it.
TEST(StandInSockets, ReplaceOnlyStaleSocketFiles)
{
    vnq::test::TempBoardRoot board;
    ASSERT_TRUE(board.makeDir(QStringLiteral("/tmp")));
    const QByteArray screen = board.path(QStringLiteral("/tmp/vistrel.uds")).toLocal8Bit();
    const QByteArray control = board.path(QStringLiteral("/tmp/vistrel-stand-in.ctl")).toLocal8Bit();
    {
        RawSocketServer live(screen, false);
        ASSERT_TRUE(live.isListening());
        vnq::sim::DisplayStandIn display;
        EXPECT_FALSE(display.isListening());
        EXPECT_EQ(display.failure(), QStringLiteral("cannot listen on %1: a live server's socket file is in the way")
                                         .arg(QString::fromLocal8Bit(screen)));
        EXPECT_FALSE(live.connectionWaiting());
    }
    vnq::sim::DisplayStandIn display;  // over the file the live server left
    ASSERT_TRUE(display.isListening());
    {
        RawSocketServer live(control, true);
        ASSERT_TRUE(live.isListening());
        vnq::sim::PressControl control(&display);
        EXPECT_FALSE(control.isListening());
    }
    vnq::sim::PressControl press(&display);
    EXPECT_TRUE(press.isListening());
}

// On a board root given relative to its working directory, as the commands take one, where a
// stand-in ended by a signal left both its socket files, the stand-in clears them and serves: the
// terminal's updates on its screen socket, and a press through its own client, started on the
// same relative root, on its control socket.
TEST(StandInSockets, ServeOnARelativeRootOverWhatASignalledStandInLeft)
{
    vnq::test::TempBoardRoot board;
    const QString screen = board.path(QStringLiteral("/tmp/vistrel.uds"));
    const QString control = board.path(QStringLiteral("/tmp/vistrel-stand-in.ctl"));
    {
        QProcess earlier;
        QLocalSocket terminal;
        ASSERT_TRUE(serveTerminal(&earlier, &terminal, screen, board.root()));
        ASSERT_TRUE(QFileInfo::exists(control));
        terminal.abort();
        earlier.kill();
        ASSERT_TRUE(earlier.waitForFinished());
    }
    ASSERT_TRUE(QFileInfo::exists(screen) && QFileInfo::exists(control)) << "the stand-in ended by a signal left no socket file";

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString relative = QDir(elsewhere.path()).relativeFilePath(board.root());
    ASSERT_TRUE(relative.startsWith(QLatin1String("../"))) << relative.toStdString();
    QProcess standIn;
    QLocalSocket terminal;
    ASSERT_TRUE(serveTerminal(&standIn, &terminal, screen, relative, elsewhere.path()));
    terminal.write("<items><action>New</action><item><id>5_BG_1</id></item><action>Flash</action></items>");
    terminal.flush();
    QByteArray got;
    for (QDeadlineTimer until(20000); !got.contains("</gui>") && !until.hasExpired();)
        if (terminal.waitForReadyRead(100))
            got += terminal.readAll();
    EXPECT_EQ(got.toStdString(), "<gui><status>ready</status></gui>");

    QProcess press;
    press.setProcessEnvironment(standIn.processEnvironment());
    press.setWorkingDirectory(elsewhere.path());
    press.start(vnq::test::builtFile(VNQ_SIM_DISPLAY_PROGRAM), {QStringLiteral("press"), QStringLiteral("_BG_1")});
    got.clear();
    for (QDeadlineTimer until(20000); !got.contains("</gui>") && !until.hasExpired();)
        if (terminal.waitForReadyRead(100))
            got += terminal.readAll();
    EXPECT_EQ(got.toStdString(), "<gui><id>5_BG_1</id><event>0</event></gui>");
    ASSERT_TRUE(press.waitForFinished(30000));
    EXPECT_EQ(press.exitCode(), 0) << press.readAllStandardError().toStdString();
    terminal.abort();
    standIn.kill();
    standIn.waitForFinished();
}

using vnq::test::FolderInTheWay;
using vnq::test::InTheWay;

class StandInFolders : public ::testing::TestWithParam<FolderInTheWay> {};

// The stand-in's program makes each folder it writes in (its sockets', its logs' and the one it
// publishes its count in) as a real folder of the board root's own: a link on the way, which would
// take its sockets and logs out of the root, or a file in the place of a folder, ends it at start
// with one line naming it and status 1. Nothing is written outside the root, nor in it.
TEST_P(StandInFolders, RefusesWhatStandsInTheWayAtStartAndWritesNothing)
{
    vnq::test::TempBoardRoot board;
    const vnq::test::PlacedInTheWay inTheWay(board, GetParam());
    ASSERT_TRUE(inTheWay.placed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), board.root());
    inTheWay.expectRefusedAtStart(vnq::test::runProgram(vnq::test::builtFile(VNQ_SIM_DISPLAY_PROGRAM), {}, env),
                                  QStringLiteral("vnq_sim_display"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StandInFolders,
    ::testing::Values(
        FolderInTheWay{"ALinkAtItsSocketsFolder", "/tmp", InTheWay::Link,
                       "/tmp is a link where the display stand-in puts its own tmp folder; move it away, or use another board "
                       "root (VNQ_ROOT=<dir>)"},
        FolderInTheWay{"ALinkAtVar", "/var", InTheWay::Link,
                       "/var is a link where the display stand-in puts its own var folder; move it away, or use another board "
                       "root (VNQ_ROOT=<dir>)"},
        FolderInTheWay{"ALinkToAFolderNotThereAtItsLogFolder", "/var/log", InTheWay::DanglingLink,
                       "/var/log is a link where the display stand-in puts its own var/log folder; move it away, or use "
                       "another board root (VNQ_ROOT=<dir>)"},
        FolderInTheWay{"ALinkAtTheFolderOfItsCount", "/var/tmp", InTheWay::Link,
                       "/var/tmp is a link where the display stand-in puts its own var/tmp folder; move it away, or use "
                       "another board root (VNQ_ROOT=<dir>)"},
        FolderInTheWay{"AFileInThePlaceOfAFolder", "/var/log", InTheWay::File,
                       "/var/log is no folder where the display stand-in puts its var/log folder; move it away, or use another "
                       "board root (VNQ_ROOT=<dir>)"}),
    [](const ::testing::TestParamInfo<FolderInTheWay>& info) { return std::string(info.param.name); });

}  // namespace
