// What ./vq shows of the simulated board: the screen-shot command on a board whose display the
// display stand-in plays, or on a screen a program drew without a terminal, and the commands
// that reach a terminal on a board where none runs.
#include "boardobstacle.h"
#include "displaystandin.h"
#include "framebufferroot.h"
#include "goldenimage.h"
#include "heldboardroot.h"
#include "ownprocess.h"
#include "presscontrol.h"
#include "qtprinting.h"
#include "runningboard.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace vq_board_test {

struct VqRun {
    int status;  // -1 when it did not end by itself
    QByteArray out, err;
};

// Starts ./vq of the checkout under test with these arguments on the board root.
void startVq(QProcess* process, const QString& root, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), root);
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(qEnvironmentVariable("VNQ_SOURCE_DIR"));
    process->start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq")} + args);
}

// Waits up to 120 s for ./vq to end, while this process serves the board's sockets (a display
// stand-in in it answers only while its events are processed). Whether it ended.
bool vqEnded(QProcess* process)
{
    QElapsedTimer waited;
    waited.start();
    while (process->state() != QProcess::NotRunning && waited.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process->waitForFinished(10);
    }
    return process->state() == QProcess::NotRunning;
}

// ./vq with these arguments on the board root, run to its end as vqEnded() waits for it.
VqRun vq(const QString& root, const QStringList& args)
{
    QProcess process;
    startVq(&process, root, args);
    const bool ended = vqEnded(&process) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

// This process playing the simulated reader on the run's control socket (tmp/vnq_sim_reader.ctl),
// whose polls find a card at once: each command is answered "ok" ("ok 3" to the count of its
// reads) while answers holds, and all but that count are noted in commands, then handed to
// onCommand. Without answers it takes each command and answers nothing, as a reader that is
// stopped or wedged.
class PlayedReader {
public:
    explicit PlayedReader(const vnq::test::TempBoardRoot& root)
    {
        server.listen(root.path(QStringLiteral("/tmp/vnq_sim_reader.ctl")));
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* connection = server.nextPendingConnection()) {
                QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
                QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
                    if (!connection->canReadLine())
                        return;
                    const QString command = QString::fromUtf8(connection->readLine()).trimmed();
                    if (answers) {
                        connection->write(command == QLatin1String("reads") ? "ok 3\n" : "ok\n");
                        connection->flush();
                        connection->disconnectFromServer();
                    }
                    if (command == QLatin1String("reads"))
                        return;
                    commands << command;
                    if (onCommand)
                        onCommand(command);
                });
            }
        });
    }
    bool isListening() const { return server.isListening(); }

    QStringList commands;
    std::function<void(const QString&)> onCommand;
    bool answers = true;

private:
    QLocalServer server;
};

// A board root held as a running terminal's, with the terminal's card socket (which ./vq card
// looks for), the terminal's record of the last card it took and the display's count of the
// screen updates it showed.
struct CardBoard {
    CardBoard()
    {
        ready = root.makeDir(QStringLiteral("/tmp")) && root.makeDir(QStringLiteral("/var/tmp"))
             && makeStaleSocketFile(QFile::encodeName(root.path(QStringLiteral("/tmp/iccard.uds"))));
    }
    void terminalRecords(const QByteArray& line) { root.writeFile(QStringLiteral("/var/tmp/vantroq-card.txt"), line + '\n'); }
    void displayShows(int shown) { root.writeFile(QStringLiteral("/var/tmp/vistrel-shown.txt"), QByteArray::number(shown) + '\n'); }

    vnq::test::TempBoardRoot root;
    bool ready = false;
    const vnq::test::HeldBoardRoot running{root.root()};
};

// What the programs of the build that ./vq shot and ./vq touch run would refuse is said as the
// command's. Under `VNQ_DISPLAY=stand-in ./vq run` no display server draws: ./vq shot says so and
// where the screens are kept as text, and saves no PNG, which would show a black screen; ./vq
// touch says that the stand-in reads no touch feed, and what reaches it. With no display at all,
// ./vq touch says that nothing reads the touch feed.
TEST(VqBoard, ShotAndTouchSayWhatTheyCannotDoInTheirOwnName)
{
    struct Case {
        bool standIn;
        QStringList args;
        const char* said;  // the whole of standard error; %1 the board root
    };
    const Case cases[] = {
        {true, {QStringLiteral("shot"), QStringLiteral("%1/screen.png")},
         "vq shot: no display server draws on this board: the display stand-in runs in its place and writes each "
         "screen as text to %1/var/log/screen-protocol.txt; no PNG written\n"},
        {true, {QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5")},
         "vq touch: the display stand-in runs on board root %1 and reads no touch feed; ./vq press <id> reaches it\n"},
        {false, {QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5")},
         "vq touch: no display server reads the touch feed %1/dev/input/event0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + (c.standIn ? " under the display stand-in" : ", no display"));
        vnq::test::FramebufferBoardRoot root;
        ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")) && root.makeDir(QStringLiteral("/dev/input")));
        // The touch feed as ./vq run lays it out, which only the display server reads.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root.path(QStringLiteral("/dev/input/event0"))).constData(), 0644), 0);
        std::unique_ptr<vnq::sim::DisplayStandIn> display;
        std::unique_ptr<vnq::sim::PressControl> control;
        if (c.standIn) {
            display = std::make_unique<vnq::sim::DisplayStandIn>();
            control = std::make_unique<vnq::sim::PressControl>(display.get());
            ASSERT_TRUE(control->isListening());
        }
        const vnq::test::HeldBoardRoot running(root.root());
        ASSERT_TRUE(running.isHeld());

        QStringList args;
        for (const QString& arg : c.args)
            args << QString(arg).replace(QStringLiteral("%1"), root.root());
        const VqRun run = vq(root.root(), args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.toStdString(), QString::fromUtf8(c.said).arg(root.root()).toStdString());
        EXPECT_FALSE(QFile::exists(root.path(QStringLiteral("/screen.png"))));
    }
}

// ./vq press checks the id against the ids the screens give their items before it sends it,
// whichever display runs: the stand-in's control line, which it reads as words, would take an
// id with blanks around it, or a line after it, for the id alone and press that item. Here the
// terminal's side, a local socket client, has sent a screen with _BG_1 on it, and a press of
// _BG_1 itself reaches it; one of an id not on it is refused, naming _BG_1 alone.
TEST(VqBoard, PressRefusesAnIdOutsideTheIdsOfTheScreensItems)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    vnq::sim::DisplayStandIn display;
    vnq::sim::PressControl control(&display);
    ASSERT_TRUE(display.isListening() && control.isListening());
    const vnq::test::HeldBoardRoot running(root.root());
    ASSERT_TRUE(running.isHeld());
    QLocalSocket terminal;
    terminal.connectToServer(root.path(QStringLiteral("/tmp/vistrel.uds")));
    ASSERT_TRUE(terminal.waitForConnected(5000));
    terminal.write("<items><action>New</action><item><id>1_BG_1</id></item></items>");
    terminal.flush();
    vnq::test::waitUntil([&] { return !display.updates().isEmpty(); }, 20000);
    ASSERT_EQ(display.updates().size(), 1) << "the stand-in got no screen";

    for (const QString& id : {QStringLiteral("_BG_1\nextra"), QStringLiteral("\t_BG_1"), QStringLiteral(" _BG_1 "),
                              QString(), QStringLiteral("_BG_1;Back"), QString(63, QLatin1Char('A'))}) {
        SCOPED_TRACE(id.toStdString());
        const VqRun press = vq(root.root(), {QStringLiteral("press"), id});
        EXPECT_EQ(press.status, 2);
        EXPECT_TRUE(press.err.startsWith("vq press: ")) << press.err.toStdString();
        EXPECT_TRUE(press.err.contains("\nusage: ./vq press <id> [hold-ms]")) << press.err.toStdString();
        terminal.waitForReadyRead(0);
        EXPECT_EQ(terminal.bytesAvailable(), 0) << "a touch reached the terminal: " << terminal.readAll().toStdString();
    }

    // An id the screen does not show is refused with those it shows: the display's own
    // background is none of them.
    const VqRun absent = vq(root.root(), {QStringLiteral("press"), QStringLiteral("Next")});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err.toStdString(), "vq press: no item \"Next\" on the screen; on the screen: _BG_1\n");

    const VqRun press = vq(root.root(), {QStringLiteral("press"), QStringLiteral("_BG_1")});
    EXPECT_EQ(press.status, 0) << press.err.toStdString();
    QByteArray touch;
    QElapsedTimer waited;
    waited.start();
    while (!touch.contains("</gui>") && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        terminal.waitForReadyRead(10);
        touch += terminal.readAll();
    }
    EXPECT_EQ(touch.toStdString(), "<gui><id>1_BG_1</id><event>0</event></gui>");
}

// ./vq card holds the card on the reader until the screen shows the terminal's answer, and ends
// then: however long a busy machine holds the card service, the terminal or the display up. The
// terminal has taken the card when its record of the last card it took (var/tmp/vantroq-card.txt)
// is a new one that names it (in capitals, a Type A ID padded with zeros as the card service sends
// it), with the screen updates it had sent; the answer is on the screen once the display has
// shown more updates than that (var/tmp/vistrel-shown.txt), or the terminal has acted on the card
// without one (its record then has the second count alike). Here this process plays the simulated
// reader on the run's control socket, whose polls found the card at once, the terminal and the
// display: the record of an earlier card of the same ID, answered long since, stands before the
// card comes, another card's record comes a second after, and the terminal takes this card two
// seconds after it came and answers it a second later.
TEST(VqBoard, CardStaysOnTheReaderUntilTheScreenShowsTheAnswer)
{
    struct Case {
        const char* what;
        QStringList args;
        const char* recorded;  // the card as the terminal's record names it
        bool update;           // whether the terminal answers it with a screen update
    };
    const Case cases[] = {
        {"a FeliCa card", {QStringLiteral("0123456789abcdef")}, "0123456789ABCDEF", true},
        {"a Type A card", {QStringLiteral("--typea"), QStringLiteral("04a1b2c3")}, "04A1B2C300000000", true},
        {"a card acted on without a screen update (on a dark screen)", {QStringLiteral("0123456789abcdef")},
         "0123456789ABCDEF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardBoard board;
        ASSERT_TRUE(board.ready && board.running.isHeld());
        const QByteArray card = c.recorded;
        board.terminalRecords("4242 6 " + card + " 10 11");
        board.displayShows(12);
        PlayedReader reader(board.root);
        ASSERT_TRUE(reader.isListening());
        QStringList& commands = reader.commands;
        reader.onCommand = [&](const QString&) {
            if (commands.size() > 1)
                return;
            QTimer::singleShot(1000, [&] { board.terminalRecords("4242 7 1111222233334444 12 13"); });
            QTimer::singleShot(2000, [&] {
                board.terminalRecords("4242 8 " + card + " 13");
                commands << QStringLiteral("(taken)");
            });
            QTimer::singleShot(3000, [&] {
                if (c.update)
                    board.displayShows(14);
                else
                    board.terminalRecords("4242 8 " + card + " 13 13");
                commands << QStringLiteral("(answered)");
            });
        };

        const VqRun run = vq(board.root.root(), QStringList{QStringLiteral("card")} + c.args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QString put = (c.args.first() == QLatin1String("--typea") ? QStringLiteral("typea ") : QStringLiteral("felica "))
                          + c.args.last();
        EXPECT_EQ(commands, (QStringList{put, QStringLiteral("(taken)"), QStringLiteral("(answered)"), QStringLiteral("none")}));
    }
}

// The card leaves the reader however ./vq card ends: Ctrl-C (SIGINT to its process group), SIGTERM
// or SIGHUP while it holds the card ends it by that signal, once the card has left the reader.
// Left there, the card service would see no new card when the same one came again, and ./vq card
// would wait its 30 s for nothing. Here the played reader's card service takes a card that comes
// onto an empty reader, a moment after.
class CardOnTheReader : public ::testing::TestWithParam<int> {};

TEST_P(CardOnTheReader, LeavesItHoweverTheCommandEnds)
{
    CardBoard board;
    ASSERT_TRUE(board.ready && board.running.isHeld());
    PlayedReader reader(board.root);
    ASSERT_TRUE(reader.isListening());
    const QString card = QStringLiteral("felica 0123456789abcdef");
    vnq::test::SessionProcess first;
    QString onReader;
    int taken = 7;
    reader.onCommand = [&](const QString& command) {
        const QString before = onReader;
        onReader = command == QLatin1String("none") ? QString() : command;
        if (onReader.isEmpty() || !before.isEmpty())
            return;
        if (first.state() != QProcess::NotRunning) {
            // The first card is held when the signal comes.
            vnq::test::OwnProcess::child(first.processId()).signalGroup(GetParam());
            return;
        }
        QTimer::singleShot(200, [&] {
            board.terminalRecords("4242 " + QByteArray::number(++taken) + " 0123456789ABCDEF 20");
            QTimer::singleShot(200, [&] { board.displayShows(21); });
        });
    };

    startVq(&first, board.root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
    ASSERT_TRUE(vqEnded(&first));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << "it ended with status " << first.exitCode() << ": "
                                                       << first.readAllStandardError().toStdString();
    EXPECT_EQ(reader.commands, (QStringList{card, QStringLiteral("none")}));

    const VqRun again = vq(board.root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(reader.commands, (QStringList{card, QStringLiteral("none"), card, QStringLiteral("none")}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CardOnTheReader, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "INT" : info.param == SIGTERM ? "TERM" : "HUP");
                         });

// Ctrl-C ends ./vq card also where the reader answers no more, stopped or wedged: the command
// sends the card off, gives up on the reader after the reader's own wait (10 s), says so, and ends
// by the signal. Here the played reader takes the card, then takes the command that sends it off
// and answers nothing.
TEST(VqBoard, CtrlCEndsTheCardCommandWhereTheReaderAnswersNoMore)
{
    CardBoard board;
    ASSERT_TRUE(board.ready && board.running.isHeld());
    PlayedReader reader(board.root);
    ASSERT_TRUE(reader.isListening());
    vnq::test::SessionProcess card;
    reader.onCommand = [&](const QString&) {
        if (!reader.answers)
            return;
        reader.answers = false;
        vnq::test::OwnProcess::child(card.processId()).signalGroup(SIGINT);
    };
    startVq(&card, board.root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
    ASSERT_TRUE(vqEnded(&card));
    EXPECT_EQ(card.exitStatus(), QProcess::CrashExit) << "it ended with status " << card.exitCode();
    EXPECT_EQ(reader.commands, (QStringList{QStringLiteral("felica 0123456789abcdef"), QStringLiteral("none")}));
    EXPECT_EQ(card.readAllStandardError().toStdString(),
              "vq card: gave up on " + board.root.path(QStringLiteral("/tmp/vnq_sim_reader.ctl")).toStdString() + ": no answer in 10 s\n");
}

// A reader that answers nothing, stopped or wedged: ./vq card gives up on it once, after the
// reader's own wait (shortened here), says so in one line and ends with status 1. It asked the
// reader whether it answers before it held the card: no card waits in the reader's queue for a
// reader that wakes.
TEST(VqBoard, TheCardCommandGivesUpOnceOnAReaderThatAnswersNothing)
{
    CardBoard board;
    ASSERT_TRUE(board.ready && board.running.isHeld());
    PlayedReader reader(board.root);
    ASSERT_TRUE(reader.isListening());
    reader.answers = false;
    const QByteArray wait = qgetenv("VNQ_SOCKET_WAIT_MS");
    qputenv("VNQ_SOCKET_WAIT_MS", "2000");
    const VqRun run = vq(board.root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
    wait.isNull() ? qunsetenv("VNQ_SOCKET_WAIT_MS") : qputenv("VNQ_SOCKET_WAIT_MS", wait);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(),
              "vq card: gave up on " + board.root.path(QStringLiteral("/tmp/vnq_sim_reader.ctl")).toStdString() + ": no answer in 2 s\n");
    EXPECT_EQ(reader.commands, QStringList()) << "a card waits in the reader's queue";
}

// ./vq card reads the terminal's record of the cards it took and the display's count of the
// updates it showed as the programs read the board's files of a few lines: a FIFO, a link or a
// folder in the place of either, a huge file there or one whose text holds a NUL byte, is
// refused at once, never waited on, followed or read whole, and ends the command with status 1
// and a line that names the file. A record refused before the card comes keeps the card
// off the reader; one refused while the card is held ends the command with the card off the
// reader again.
class CardRecords : public ::testing::TestWithParam<vnq::test::Obstacle> {};

TEST_P(CardRecords, OneThatIsNoFileEndsTheCommandNamingIt)
{
    struct Case {
        const char* record;
        QStringList commands;  // the played reader's
    };
    const QString card = QStringLiteral("felica 0123456789abcdef");
    const Case cases[] = {
        {"/var/tmp/vantroq-card.txt", {}},
        {"/var/tmp/vistrel-shown.txt", {card, QStringLiteral("none")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CardBoard board;
        ASSERT_TRUE(board.ready && board.running.isHeld());
        board.terminalRecords("4242 6 1111222233334444 10");
        PlayedReader reader(board.root);
        ASSERT_TRUE(reader.isListening());
        // The terminal takes the card at once.
        reader.onCommand = [&](const QString& command) {
            if (command != QLatin1String("none"))
                board.terminalRecords("4242 7 0123456789ABCDEF 12");
        };
        const QString path = board.root.path(QLatin1String(c.record));
        QFile::remove(path);
        const vnq::test::PlacedObstacle obstacle(GetParam(), path, "4242 7 0123456789ABCDEF 12 12\n");
        ASSERT_TRUE(obstacle.placed());

        const VqRun run = vq(board.root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.toStdString(), "vq card: " + path.toStdString() + " not read: " + vnq::test::obstacleReason(GetParam()) + "\n");
        EXPECT_EQ(reader.commands, c.commands);
        EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, CardRecords,
                         ::testing::Values(vnq::test::Obstacle::Fifo, vnq::test::Obstacle::Link, vnq::test::Obstacle::Folder,
                                           vnq::test::Obstacle::Huge, vnq::test::Obstacle::NulByte),
                         [](const ::testing::TestParamInfo<vnq::test::Obstacle>& info) {
                             return std::string(vnq::test::obstacleName(info.param));
                         });

// Without a run on the board root, the commands that reach the terminal say that no terminal
// runs (status 1), each naming itself, rather than touch, press on the screen table, present a
// card, or save the frame, that the last run left.
TEST(VqBoard, CommandsThatReachTheTerminalSayNoTerminalRunsWithoutARun)
{
    vnq::test::FramebufferBoardRoot root;
    ASSERT_TRUE(root.writeFile(QStringLiteral("/var/tmp/vistrel-hits.txt"), "3Back 400 220 70 40\n@@@_BG_@@@ 0 0 480 272\n"));
    const QString png = root.path(QStringLiteral("/screen.png"));
    const auto noTerminal = [&](const QString& command) {
        return "vq " + command.toStdString() + ": no terminal runs on board root " + root.root().toStdString()
             + "; start it with ./vq run"
             + (command == QLatin1String("shot") ? ", or save the framebuffer as it stands with ./vq shot --as-is" : "") + "\n";
    };
    for (const QStringList& args : {QStringList{QStringLiteral("press"), QStringLiteral("Next")},
                                    QStringList{QStringLiteral("press"), QStringLiteral("Back")},
                                    QStringList{QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5")},
                                    QStringList{QStringLiteral("card"), QStringLiteral("0123456789abcdef")},
                                    QStringList{QStringLiteral("shot"), png}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const VqRun run = vq(root.root(), args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.toStdString(), noTerminal(args.first()));
    }
    EXPECT_FALSE(QFile::exists(png));

    // A run that records itself holds the root: the record alone, left by a run that ended, is
    // no run.
    ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/vq-run.holder"), "./vq run, pid 1, since 2024-01-01 00:00:00\n"));
    EXPECT_EQ(vq(root.root(), {QStringLiteral("press"), QStringLiteral("Back")}).err.toStdString(), noTerminal(QStringLiteral("press")));
}

// The quick look of docs/walks.md at the simulated screen without the terminal: vnq_fbdemo draws
// colour bars on the board root's screen, and ./vq shot saves them when asked for the framebuffer
// as it stands, saying so; without that, no run holding the root, it refuses to pass them off as
// a running terminal's screen. With a run holding the root, it saves the terminal's screen. Each
// line it says begins with "vq shot: ".
TEST(VqBoard, ShotSavesTheFramebufferAsItStandsOnlyWhenAskedOrWhileATerminalRuns)
{
    vnq::test::FramebufferBoardRoot root;
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), root.root());
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(vnq::test::builtFile(VNQ_FBDEMO), QStringList());
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();

    struct Case {
        bool running;
        bool asIs;
        int status;
        const char* said;  // what vq says it saved, or why it saved nothing
    };
    const Case cases[] = {
        {false, false, 1, "no terminal runs on board root %1"},
        {false, true, 0, "the framebuffer of board root %1 as it stands (no terminal runs there)"},
        {true, false, 0, "the screen of the terminal that runs on board root %1"},
        {true, true, 0, "the screen of the terminal that runs on board root %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running ? "a run holds the root" : "no run") + (c.asIs ? ", --as-is" : ""));
        const QString png = root.path(QStringLiteral("/bars.png"));
        QFile::remove(png);
        std::unique_ptr<vnq::test::HeldBoardRoot> run;
        if (c.running)
            run = std::make_unique<vnq::test::HeldBoardRoot>(root.root());
        const VqRun shot = vq(root.root(), c.asIs ? QStringList{QStringLiteral("shot"), QStringLiteral("--as-is"), png}
                                                  : QStringList{QStringLiteral("shot"), png});
        EXPECT_EQ(shot.status, c.status) << shot.err.toStdString();
        const QString said = QString::fromLatin1(c.said).arg(root.root());
        EXPECT_TRUE(QString::fromUtf8(shot.status == 0 ? shot.out : shot.err).contains(said))
            << shot.out.toStdString() << shot.err.toStdString();
        // Every line speaks as the command, also the one of the program that saved the picture.
        for (const QByteArray& line : shot.out.split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.startsWith("vq shot: ")) << shot.out.toStdString();
        if (c.status != 0) {
            EXPECT_FALSE(QFile::exists(png));
            continue;
        }
        // The bars as the demo drew them: white at the left, black at the right.
        vnq::test::RgbaImage image;
        ASSERT_TRUE(vnq::test::loadPng(png.toStdString(), image));
        ASSERT_EQ(image.width, 480);
        const uint8_t* left = &image.bytes[4 * (size_t(image.height / 2) * image.width + 30)];
        const uint8_t* right = &image.bytes[4 * (size_t(image.height / 2) * image.width + image.width - 30)];
        EXPECT_EQ(left[0] + left[1] + left[2], 3 * 255);
        EXPECT_EQ(right[0] + right[1] + right[2], 0);
    }
}

}  // namespace vq_board_test
