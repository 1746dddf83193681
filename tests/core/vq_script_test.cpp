// The developer command ./vq on a board root given as a relative path or as one too long
// for the board's local sockets, and its commands that check what they are given.
#include "dbdakoku.h"
#include "dbsetting.h"
#include "goldenimage.h"
#include "heldboardroot.h"
#include "liveboard.h"
#include "ownprocess.h"
#include "shippeddatabases.h"
#include "stalesocket.h"
#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The checkout whose vq the tests run (the shared test main sets VNQ_SOURCE_DIR, and names the
// build tree of the test in VNQ_BUILD_DIR, whose programs ./vq runs).
QString sourceTree()
{
    return qEnvironmentVariable("VNQ_SOURCE_DIR");
}

// The environment of ./vq on that board root, marked as the test's own: the test may signal
// what ./vq started (vnq::test::OwnProcess::marked).
QProcessEnvironment withRoot(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VNQ_ROOT"), root);
    env.insert(QStringLiteral("VNQ_JOBS"), QStringLiteral("1"));
    vnq::test::markAsOwn(env);
    return env;
}

// Runs ./vq with these arguments on the board root; the exit status, or -1 when it did not end.
int runVq(const QString& root, const QStringList& args, QByteArray* errors = nullptr, QByteArray* output = nullptr)
{
    QProcess vq;
    vq.setWorkingDirectory(sourceTree());
    vq.setProcessEnvironment(withRoot(root));
    vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq")} + args);
    if (!vq.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = vq.readAllStandardError();
    if (output)
        *output = vq.readAllStandardOutput();
    return vq.exitStatus() == QProcess::NormalExit ? vq.exitCode() : -1;
}

QString fileText(const QString& path)
{
    // Only a file: a FIFO in a log's place would hold the reading test up.
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Polls done() every 50 ms of real time: the terminal and its card service are real
// processes with their own clocks.
bool pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
        QThread::msleep(50);
    return done();
}

// Presses the item until the terminal acts on the touch, which it logs as a line with `taken`
// before the touch's own line, four times at most. It presses again only when the terminal
// never got the touch (the display server drops a touch on an item its screen no longer shows)
// or got it without acting on it (a touch that reaches it while it redraws its screen, its
// settings just reloaded, is dropped, as on the board); never while a touch is on its way,
// which on a busy machine takes seconds.
bool pressUntilTaken(const QString& root, const QString& id, const QString& taken)
{
    const QString log = root + QStringLiteral("/var/log/VantroQo.log");
    const QString got = QStringLiteral("end parse: \"%1\"").arg(id);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString before = fileText(log);
        const int touches = before.count(got);
        const int acts = before.count(taken);
        if (runVq(root, {QStringLiteral("press"), id}) != 0)
            return false;
        if (!pollUntil([&] { return fileText(log).count(got) > touches; }, 20000))
            continue;
        // Acted on, the line is there already; a dropped touch is pressed again once the
        // redraw has had time to end.
        if (pollUntil([&] { return fileText(log).count(taken) > acts; }, 5000))
            return true;
    }
    return false;
}

// The last lines of a text file, for a failure's message.
std::string tailOf(const QString& path, int lines = 30)
{
    QStringList all = fileText(path).split(QLatin1Char('\n'));
    return QStringList(all.mid(std::max(0, int(all.size()) - lines))).join(QLatin1Char('\n')).toStdString();
}

// A process that is the leader of a session of its own from before it runs its program, so a
// signal to that session reaches it and all it starts, however soon after the start it is sent.
// It takes the signals that end a program as a shell with job control starts one: a shell that
// starts its program with SIGINT ignored cannot catch it (nor can this test program, when its
// own caller ignored it).
class SessionProcess : public QProcess {
protected:
    void setupChildProcess() override
    {
        ::setsid();
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(signal, SIG_DFL);
    }
};

// The processes of a session that have not ended, as "pid name" (an ended one that nobody has
// collected yet, a zombie, is left out).
QStringList liveProcessesOf(qint64 session)
{
    QStringList live;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        const QString stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
        const int nameEnd = stat.lastIndexOf(QLatin1Char(')'));
        if (nameEnd < 0)
            continue;
        // After the name: state, parent, process group, session.
        const QStringList fields = stat.mid(nameEnd + 2).split(QLatin1Char(' '));
        if (fields.size() > 3 && fields[3].toLongLong() == session && fields[0] != QLatin1String("Z"))
            live << pid + QLatin1Char(' ') + stat.mid(stat.indexOf(QLatin1Char('(')) + 1, nameEnd - stat.indexOf(QLatin1Char('(')) - 1);
    }
    return live;
}

// How a test starts ./vq run: in a session of its own, as a shell with job control starts a
// program, or as a script starts it in the background (with SIGINT and SIGQUIT ignored, as a
// shell without job control starts a job), in a session of its own too (setsid).
enum class Start { InASession, InTheBackgroundOfAScript };

// `./vq run` in a session of its own, so the terminal and its helpers end together when the
// object goes. What vq prints goes to a file, readable while it runs.
class RunningBoard {
public:
    // Starts ./vq run with these arguments (an edition) on the root (relative to the source
    // tree or absolute) with the display server of the build, or with the display named.
    explicit RunningBoard(const QString& root, const QStringList& args = {}, const QString& display = QString(),
                          Start start = Start::InASession)
    {
        QProcessEnvironment env = withRoot(root);
        // The board as the README starts it: the display server drawing on a 16-bit screen, from
        // a shell of no login session (no runtime folder for Qt programs).
        for (const char* name : {"VNQ_DISPLAY", "VNQ_FB_BPP", "VNQ_VISTREL_DRAW", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("VNQ_DISPLAY"), display);
        vq.setWorkingDirectory(sourceTree());
        vq.setProcessEnvironment(env);
        vq.setProcessChannelMode(QProcess::MergedChannels);
        vq.setStandardOutputFile(outputDir.filePath(QStringLiteral("vq-run.out")));
        if (start == Start::InASession) {
            vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq"), QStringLiteral("run")} + args);
            if (vq.waitForStarted(5000))
                leader = vnq::test::OwnProcess::child(vq.processId());
            session = leader.pid();
            return;
        }
        // The script says the pid of ./vq run, which leads a session of its own, and waits for it.
        const QString pidFile = outputDir.filePath(QStringLiteral("vq-run.pid"));
        vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"),
                                                     QStringLiteral("setsid bash ./vq run \"$@\" & echo $! >\"$0\"; wait $!"),
                                                     pidFile}
                                             + args);
        if (vq.waitForStarted(5000) && pollUntil([&] { return fileText(pidFile).endsWith(QLatin1Char('\n')); }, 5000)) {
            script = vnq::test::OwnProcess::child(vq.processId());
            leader = vnq::test::OwnProcess::childOf(script, fileText(pidFile).trimmed().toLongLong());
        }
        session = leader.pid();
    }
    ~RunningBoard() { stop(); }

    bool started() const { return session > 0; }
    // The process id of ./vq run, which also names its session.
    qint64 pid() const { return session; }
    // Whether ./vq run has ended (it only ends by itself when it fails).
    bool ended() { return vq.state() == QProcess::NotRunning || vq.waitForFinished(0); }
    // Its exit status once it has ended, -1 before or after a signal.
    int exitStatus() { return ended() && vq.exitStatus() == QProcess::NormalExit ? vq.exitCode() : -1; }
    // Ends vq and everything it started: with SIGTERM as Ctrl-C would, with SIGKILL leaving
    // whatever vq would have cleaned up.
    void stop(int signal = SIGTERM)
    {
        if (session <= 0)
            return;
        leader.signalGroup(signal);
        // The script that started it in the background, when that has not ended with it.
        script.signal(signal);
        vq.waitForFinished(10000);
        session = 0;
    }
    // The signal to ./vq run alone, as from another shell; to its process group (all it
    // started, but what left the group), also after vq itself has ended.
    bool signal(int signal) const { return leader.signal(signal); }
    bool signalGroup(int signal) const { return leader.signalGroup(signal); }
    std::string output() const { return tailOf(outputDir.filePath(QStringLiteral("vq-run.out")), 60); }
    // All that ./vq run has printed so far, the terminal's log lines among vq's own.
    QString printed() const { return fileText(outputDir.filePath(QStringLiteral("vq-run.out"))); }
    // Waits up to 30 s for ./vq run to end by itself (a refusal) and gives its output.
    QString refusal()
    {
        pollUntil([&] { return ended(); }, 30000);
        return QString::fromStdString(output());
    }

private:
    QTemporaryDir outputDir;
    SessionProcess vq;
    // ./vq run, and the script that started it in the background.
    vnq::test::OwnProcess leader, script;
    qint64 session = 0;
};

// Waits for the terminal's card socket (the first ./vq run of a tree builds first) and for the
// card service, which polls once the terminal has written its start gate at its settings load.
// A failure shows what vq printed and the ends of the board's logs.
::testing::AssertionResult boardIsUp(const QString& root, RunningBoard& board)
{
    const auto failure = [&](const std::string& what) {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << what << "\n== ./vq run:\n" << board.output();
        for (const char* log : {"VantroQo.log", "Vistrel.log", "cardpoll.log"})
            result << "\n== " << log << ":\n" << tailOf(root + QStringLiteral("/var/log/") + QLatin1String(log));
        return result;
    };
    const QString socket = root + QStringLiteral("/tmp/iccard.uds");
    const QString commands = root + QStringLiteral("/var/log/sim-commands.log");
    const auto gateWritten = [&] { return fileText(commands).contains(QStringLiteral("SyncFile OK!!")); };
    pollUntil([&] { return (QFileInfo(socket).exists() && gateWritten()) || board.ended(); }, 240000);
    if (!QFileInfo(socket).exists())
        return failure("no card socket at " + socket.toStdString() + (board.ended() ? " (./vq run ended)" : ""));
    if (!gateWritten())
        return failure("no start gate for the card service" + std::string(board.ended() ? " (./vq run ended)" : ""));
    return ::testing::AssertionSuccess();
}


// The pid of the program of that name among "pid name" entries, 0 when none.
pid_t pidNamed(const QStringList& processes, const QString& name)
{
    for (const QString& process : processes)
        if (process.section(QLatin1Char(' '), 1) == name)
            return pid_t(process.section(QLatin1Char(' '), 0, 0).toInt());
    return 0;
}

// Whether no run holds the board root: ./vq run locks the root's folder while it or anything
// it started lives.
bool rootIsFree(const QString& root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// The processes ("pid name") that hold the board root's folder open, as the run's lock.
QStringList rootHolders(const QString& root)
{
    const QString target = QFileInfo(root).canonicalFilePath();
    QStringList holders;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == target) {
                const QString stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
                holders << pid + QLatin1Char(' ') + stat.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
                break;
            }
        }
    }
    return holders;
}

TEST(VqScript, RunsTheTerminalOnARelativeBoardRoot)
{
    QTemporaryDir dir(QStringLiteral("/tmp/vnq-rel-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // Relative to the directory vq runs in as the kernel sees it: where the checkout is reached
    // through a symbolic link, ".." leaves its real parent, not the link's.
    const QString relative = QDir(QFileInfo(sourceTree()).canonicalFilePath()).relativeFilePath(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_FALSE(QFileInfo(relative).isAbsolute());

    // A FIFO nobody reads where the run keeps the display server's and the card service's logs:
    // the run comes up without those logs, and says so.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("var/log")));
    for (const char* log : {"/var/log/Vistrel.log", "/var/log/cardpoll.log"})
        ASSERT_EQ(mkfifo(QFile::encodeName(dir.path() + QLatin1String(log)).constData(), 0644), 0);

    RunningBoard board(relative);
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(dir.path(), board));
    for (const char* log : {"/var/log/Vistrel.log not written: a FIFO stands there",
                            "/var/log/cardpoll.log not written: a FIFO stands there"})
        EXPECT_NE(board.output().find(log), std::string::npos) << board.output();
    // The programs of the run have a runtime folder, though the run's shell gave them none.
    EXPECT_EQ(board.output().find("XDG_RUNTIME_DIR"), std::string::npos) << board.output();
    EXPECT_EQ(runVq(relative, {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);

    // The terminal has taken the card once ./vq card has ended (its log names it), and runs its
    // clock check for every card event.
    const QString log = dir.path() + QStringLiteral("/var/log/VantroQo.log");
    EXPECT_TRUE(fileText(log).contains(QStringLiteral("\"0123456789ABCDEF\""))) << tailOf(log);
    const bool handled = pollUntil([&] { return fileText(log).contains(QStringLiteral("Tikwarden -D 180")); }, 10000);
    board.stop();
    EXPECT_TRUE(handled) << board.output();
}

// The main plane of the board root's simulated screen (480 x 272, RGB565) as RGBA bytes; an
// empty image while the screen is not there.
vnq::test::RgbaImage screenOf(const QString& root)
{
    constexpr int width = 480, height = 272;
    vnq::test::RgbaImage image;
    QFile fb(root + QStringLiteral("/dev/fb0"));
    const QByteArray plane = fb.open(QIODevice::ReadOnly) ? fb.read(width * height * 2) : QByteArray();
    if (plane.size() != width * height * 2)
        return image;
    image.width = width;
    image.height = height;
    image.bytes.resize(size_t(width) * height * 4);
    for (int i = 0; i < width * height; ++i) {
        const unsigned v = uint8_t(plane[2 * i]) | unsigned(uint8_t(plane[2 * i + 1])) << 8;
        const unsigned r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
        image.bytes[4 * i] = uint8_t(r << 3 | r >> 2);
        image.bytes[4 * i + 1] = uint8_t(g << 2 | g >> 4);
        image.bytes[4 * i + 2] = uint8_t(b << 3 | b >> 2);
        image.bytes[4 * i + 3] = 255;
    }
    return image;
}

// Whether the screen shows the greeting of a name of `glyphs` full-width characters: the touch
// picture of the clock screen everywhere but the name's rows, and in those a white name
// centred on x 248 (44 pixel glyphs from y 105) where the picture is not white.
bool showsGreeting(const vnq::test::RgbaImage& screen, const vnq::test::RgbaImage& picture, int glyphs)
{
    if (screen.width != picture.width || screen.height != picture.height)
        return false;
    const auto at = [](const vnq::test::RgbaImage& image, int x, int y) { return &image.bytes[4 * (size_t(y) * image.width + x)]; };
    const auto white = [](const uint8_t* p) { return p[0] >= 0xE0 && p[1] >= 0xE0 && p[2] >= 0xE0; };
    int outside = 0, differing = 0, left = INT_MAX, right = INT_MIN;
    for (int y = 0; y < screen.height; ++y) {
        const bool nameRows = y >= 95 && y < 165;
        for (int x = 0; x < screen.width; ++x) {
            const uint8_t* s = at(screen, x, y);
            const uint8_t* p = at(picture, x, y);
            if (nameRows) {
                if (white(s) && !white(p)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
                continue;
            }
            ++outside;
            // The picture reaches the screen through the display server's 4-bit cache.
            if (std::abs(s[0] - p[0]) > 24 || std::abs(s[1] - p[1]) > 24 || std::abs(s[2] - p[2]) > 24)
                ++differing;
        }
    }
    return differing * 100 < outside && right > left && std::abs((left + right) / 2 - 248) <= 8
        && std::abs(right - left - 44 * glyphs) <= 44;
}

// The README's walk through stamping, with the display server the build made: a press on the
// 出勤 panel by its id, a card, and the stamp and greeting that follow. An earlier run with the
// display stand-in, killed, left its control socket, which the run clears. The root is laid out
// before the run with the pick held as long as the setting allows, for the card that follows it
// through ./vq card (holdKindPicksLongest). At the end the terminal ends by itself, and the run
// ends with it, saying how in its last line.
TEST(VqScript, StampingWalkOnTheDisplayServer)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-walk-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    ASSERT_TRUE(makeStaleSocketFile(QFile::encodeName(root.path(QStringLiteral("/tmp/vistrel-stand-in.ctl")))));
    ASSERT_TRUE(vnq::test::layOutBoardRoot(root.root()));
    ASSERT_TRUE(vnq::test::holdKindPicksLongest(root.root()));
    RunningBoard board(root.root());
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    // The picture the display server draws the greeting on, as ./vq run put it on the board.
    vnq::test::RgbaImage touchPicture;
    ASSERT_TRUE(vnq::test::loadPng(
        root.path(QStringLiteral("/VnQo/app/Parts/01時計画面/時計画面_タッチ時.png")).toStdString(), touchPicture));
    // The clock screen's panels in the display server's table, with their generation digit.
    const QString hits = root.path(QStringLiteral("/var/tmp/vistrel-hits.txt"));
    ASSERT_TRUE(pollUntil([&] { return fileText(hits).contains(QStringLiteral("_BG_1 10 155 ")); }, 20000))
        << fileText(hits).toStdString() << board.output();
    ASSERT_FALSE(fileText(hits).contains(QStringLiteral("\n_BG_1 "))) << "the table names the item as sent";

    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("_BG_1"), QStringLiteral("区分採用 : 1")))
        << tailOf(root.path(QStringLiteral("/var/log/VantroQo.log")));
    // The display server reports the touch to the terminal (its log line).
    const QString displayLog = root.path(QStringLiteral("/var/log/Vistrel.log"));
    EXPECT_TRUE(fileText(displayLog).contains(QStringLiteral("_BG_1 : ev=0"))) << fileText(displayLog).toStdString();
    // The greeting lasts 2 s of the terminal's time, which a busy display server may spend
    // drawing it: once the terminal has sent it (and logs its time-out), the terminal is held
    // until the display server has drawn it. The card is held on the reader meanwhile.
    const QString log = root.path(QStringLiteral("/var/log/VantroQo.log"));
    const QString greetingSent = QStringLiteral("タイムアウト時間(msec): 2000");
    const int greetingsBefore = fileText(log).count(greetingSent);
    const vnq::test::OwnProcess terminal = vnq::test::OwnProcess::marked(pidNamed(liveProcessesOf(board.pid()), QStringLiteral("VantroQo")));
    ASSERT_TRUE(terminal.isValid());
    QProcess card;
    card.setWorkingDirectory(sourceTree());
    card.setProcessEnvironment(withRoot(root.root()));
    card.setProcessChannelMode(QProcess::MergedChannels);
    card.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("card"), QStringLiteral("0123456789abcdef")});
    const bool sent = pollUntil([&] { return fileText(log).count(greetingSent) > greetingsBefore; }, 30000);
    if (sent)
        terminal.signal(SIGSTOP);
    const bool greeted = sent && pollUntil([&] { return showsGreeting(screenOf(root.root()), touchPicture, 4); }, 30000);
    terminal.signal(SIGCONT);
    ASSERT_TRUE(card.waitForFinished(30000));
    EXPECT_EQ(card.exitCode(), 0) << card.readAll().toStdString();
    ASSERT_TRUE(sent) << tailOf(log);

    // 山田太郎 (1001) clocks in (kind 1, 出勤) ...
    QList<QStringList> stamps;
    ASSERT_TRUE(pollUntil([&] { stamps.clear(); return DBDakoku::getDakokuUnsend(&stamps, 10) && stamps.size() == 1; }, 10000))
        << fileText(log).toStdString();
    EXPECT_EQ(stamps.at(0).at(0), QStringLiteral("1001"));
    EXPECT_EQ(stamps.at(0).at(3), QStringLiteral("1"));
    // ... and the screen greets him by name.
    EXPECT_TRUE(greeted);

    // A terminal that ends by itself (here killed outright) ends the run, which says how.
    terminal.signal(SIGKILL);
    EXPECT_TRUE(pollUntil([&] { return board.ended(); }, 30000)) << board.output();
    EXPECT_EQ(board.exitStatus(), 137);
    EXPECT_TRUE(board.printed().endsWith(QStringLiteral("\nvq run: the terminal ended (on SIGKILL, status 137); board root free\n")))
        << board.output();
    EXPECT_TRUE(rootIsFree(root.root()));
    board.stop();
}

// Whether the display server's table of the screen lists the item (the table names it with
// the screen's generation digit in front).
bool onScreen(const QString& root, const QString& id)
{
    const QStringList lines = fileText(root + QStringLiteral("/var/tmp/vistrel-hits.txt")).split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        return name.size() > 1 && name.at(0).isDigit() && name.mid(1) == id;
    });
}

// Presses the item once it is on the screen, as a person would, until the screen shows `next`.
// It presses again only when the terminal never got the touch (the display server drops a touch
// on an item its screen no longer shows), never while a touch it got is still opening the next
// screen: on a busy machine that takes seconds, and a second touch would land on that screen.
bool pressUntilShown(const QString& root, const QString& id, const QString& next)
{
    const QString log = root + QStringLiteral("/var/log/VantroQo.log");
    const QString got = QStringLiteral("end parse: \"%1\"").arg(id);
    for (int attempt = 0; attempt < 4 && !onScreen(root, next); ++attempt) {
        if (!pollUntil([&] { return onScreen(root, id); }, 10000))
            continue;
        const int before = fileText(log).count(got);
        runVq(root, {QStringLiteral("press"), id});
        if (pollUntil([&] { return fileText(log).count(got) > before; }, 10000))
            return pollUntil([&] { return onScreen(root, next); }, 30000);
    }
    return onScreen(root, next);
}

// README's walk of a cloud edition: once the terminal's start-up request has ended, a stamp,
// then Menu, 次へ, 通信 and 未送信データ送信 send it to the mock cloud at once instead of
// at the next scheduled upload. The Merid edition holds a stamp back for the double-stamp
// window, which the walk shortens to 5 s. The 出勤 pick is held as long as the setting allows,
// for the card that follows it (holdKindPicksLongest).
struct CloudWalk {
    const char* edition;
    bool shortensTheWindow;
    const char* storedStamp;  // the stamp's part of its line in the mock's stamps.csv
};

void PrintTo(const CloudWalk& walk, std::ostream* out)
{
    *out << walk.edition;
}

class VqCloudWalk : public ::testing::TestWithParam<CloudWalk> {};

TEST_P(VqCloudWalk, AStampReachesTheMockThroughTheTsushinScreen)
{
    const CloudWalk& walk = GetParam();
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-cloud-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(vnq::test::layOutBoardRoot(root.root()));
    ASSERT_TRUE(vnq::test::holdKindPicksLongest(root.root()));
    RunningBoard board(root.root(), {QString::fromLatin1(walk.edition)});
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    const QString log = root.path(QStringLiteral("/var/log/VantroQo.log"));
    // The start-up request ends by arming the next upload.
    ASSERT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("周期時間！！")); }, 60000))
        << tailOf(log) << board.output();
    // The terminal's worker is the board's one: ./vq cloud runs with the terminal stopped.
    QByteArray errors;
    EXPECT_EQ(runVq(root.root(), QString::fromLatin1(walk.edition) == QLatin1String("-Merid")
                                     ? QStringList{QStringLiteral("cloud"), QStringLiteral("-Merid"), QStringLiteral("1")}
                                     : QStringList{QStringLiteral("cloud"), QStringLiteral("1")},
                    &errors),
              1);
    EXPECT_TRUE(errors.contains("./vq cloud runs with the terminal stopped")) << errors.toStdString();
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/cloudreq.log"))) << "a second worker ran";
    if (walk.shortensTheWindow) {
        ASSERT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("二重打刻の有効秒数"), QStringLiteral("5")}), 0);
        // Taken up once the terminal has reloaded its settings and is back on the clock.
        ASSERT_TRUE(pollUntil([&] { return !root.exists(QStringLiteral("/tmp/vantroq.unlock")); }, 20000));
    }

    ASSERT_TRUE(pollUntil([&] { return onScreen(root.root(), QStringLiteral("_BG_1")); }, 20000));
    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("_BG_1"), QStringLiteral("区分採用 : 1"))) << tailOf(log);
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    QList<QStringList> stamps;
    ASSERT_TRUE(pollUntil([&] { stamps.clear(); return DBDakoku::getDakokuUnsend(&stamps, 10) && stamps.size() == 1; }, 10000))
        << tailOf(log);
    if (walk.shortensTheWindow) {
        const qint64 heldUntil = stamps.at(0).at(2).toLongLong() + 5;
        pollUntil([&] { return QDateTime::currentSecsSinceEpoch() > heldUntil; }, 10000);
    }

    // The greeting covers the clock screen for 2 s, and the clock takes no touch meanwhile.
    ASSERT_TRUE(pollUntil(
        [&] {
            const QString text = fileText(log);
            const int greetings = text.count(QStringLiteral("Form3PopAlart::set("));
            return greetings > 0 && text.count(QStringLiteral("Form3PopAlart::timeout()")) >= greetings;
        },
        30000))
        << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("_BG_10000"), QStringLiteral("Next"))) << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("Next"), QStringLiteral("11"))) << tailOf(log);
    ASSERT_TRUE(pressUntilShown(root.root(), QStringLiteral("11"), QStringLiteral("Dakoku"))) << tailOf(log);
    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("Dakoku"), QStringLiteral("\"Dakoku\" true"))) << tailOf(log);

    const QString stored = root.path(QStringLiteral("/var/mock-cloud/stamps.csv"));
    EXPECT_TRUE(pollUntil([&] { return fileText(stored).contains(QLatin1String(walk.storedStamp)); }, 30000))
        << fileText(stored).toStdString() << tailOf(log);
    // The mock stores the stamp before it answers; the terminal marks it sent on the answer.
    unsigned unsent = 1;
    EXPECT_TRUE(pollUntil([&] { return DBDakoku::getDakokuUnsentCount(&unsent) && unsent == 0; }, 10000))
        << unsent << " unsent\n" << tailOf(log);
    board.stop();
}

INSTANTIATE_TEST_SUITE_P(Editions, VqCloudWalk,
                         ::testing::Values(CloudWalk{"-Cloud", false, ",1001,001,"}, CloudWalk{"-Merid", true, ",1001,1,"}),
                         [](const ::testing::TestParamInfo<CloudWalk>& info) { return std::string(info.param.edition + 1); });

// One terminal per board root: a second ./vq run on the root of a running one is refused
// before it touches the board, naming the running one, and that one runs on. The root stays
// held whatever becomes of the files under it: the record of the run is written anew, never
// through a link in its place (nothing outside the root is written), and replacing it frees
// nothing. Programs that outlive their run (here the terminal, stopped while the run was killed
// outright) keep the root: the refusal names them and their process group, which ends them, and
// the next run starts.
TEST(VqScript, ASecondRunOnARunningBoardRootIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-twice-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath(QStringLiteral("not-the-board.txt"));
    QFile text(outsideFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("outside\n") == 8);
    text.close();
    ASSERT_TRUE(root.makeDir(QStringLiteral("/sim")));
    for (const char* record : {"/sim/vq-run.holder", "/sim/vq-run.lock"})
        ASSERT_TRUE(QFile::link(outsideFile, root.path(QLatin1String(record))));

    auto first = std::make_unique<RunningBoard>(root.root(), QStringList{QStringLiteral("-Basic")});
    ASSERT_TRUE(first->started());
    ASSERT_TRUE(boardIsUp(root.root(), *first));
    EXPECT_EQ(fileText(outsideFile), QStringLiteral("outside\n"));
    const QString holder = root.path(QStringLiteral("/sim/vq-run.holder"));
    EXPECT_FALSE(QFileInfo(holder).isSymLink());
    EXPECT_TRUE(fileText(holder).startsWith(QStringLiteral("./vq run -Basic, pid %1,").arg(first->pid()))) << fileText(holder).toStdString();

    const auto refusedNamingTheFirst = [&](const char* what) {
        SCOPED_TRACE(what);
        RunningBoard second(root.root());
        ASSERT_TRUE(second.started());
        const QString refusal = second.refusal();
        EXPECT_EQ(second.exitStatus(), 2) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: a terminal already runs on board root %1").arg(root.root())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("pid %1").arg(first->pid()))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("kill %1").arg(first->pid()))) << refusal.toStdString();
    };
    refusedNamingTheFirst("the record of the run in place");
    ASSERT_TRUE(QFile::remove(holder));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/vq-run.holder"), "nobody\n"));
    refusedNamingTheFirst("the record of the run replaced");

    // The first terminal still takes cards on its socket.
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    const QString log = root.path(QStringLiteral("/var/log/VantroQo.log"));
    EXPECT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("Tikwarden -D 180")); }, 10000));

    const qint64 session = first->pid();
    const vnq::test::OwnProcess terminal = vnq::test::OwnProcess::marked(pidNamed(liveProcessesOf(session), QStringLiteral("VantroQo")));
    ASSERT_TRUE(terminal.isValid());
    terminal.signal(SIGSTOP);
    first->signal(SIGKILL);
    const QStringList survivor{QStringLiteral("%1 VantroQo").arg(terminal.pid())};
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(session) == survivor; }, 10000))
        << liveProcessesOf(session).join(QStringLiteral(", ")).toStdString();
    {
        RunningBoard next(root.root());
        ASSERT_TRUE(next.started());
        const QString refusal = next.refusal();
        EXPECT_EQ(next.exitStatus(), 2) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: board root %1 is held by programs that outlived their ./vq run").arg(root.root())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral(": %1 VantroQo;").arg(terminal.pid()))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("end them with kill -- -%1 (their process group)").arg(session)))
            << refusal.toStdString();
    }
    // As the refusal says (the stopped terminal takes the signal once it runs on).
    first->signalGroup(SIGTERM);
    first->signalGroup(SIGCONT);
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(session).isEmpty(); }, 10000));
    first.reset();

    // The killed run's logs would show a board that is up; the next run must write its own.
    for (const char* name : {"/var/log/sim-commands.log", "/var/log/VantroQo.log"})
        QFile::remove(root.path(QLatin1String(name)));
    RunningBoard third(root.root());
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(boardIsUp(root.root(), third));
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    EXPECT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("Tikwarden -D 180")); }, 10000));
}

// A cloud request of ./vq cloud is the board's one worker while it runs: it holds the board
// root as a run does, so a ./vq run started meanwhile is refused, naming the request. Here the
// service takes the request's connection and never answers.
TEST(VqScript, ARunWhileACloudRequestRunsIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-cloudheld-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/cloud.param"),
                               QStringLiteral("http://127.0.0.1:%1/service\n\nkey\n").arg(ntohs(address.sin_port)).toUtf8()));

    SessionProcess request;
    request.setWorkingDirectory(sourceTree());
    request.setProcessEnvironment(withRoot(root.root()));
    request.setProcessChannelMode(QProcess::MergedChannels);
    request.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("cloud"), QStringLiteral("service")});
    ASSERT_TRUE(request.waitForStarted(5000));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 120000), 1) << "no request reached the service: " << request.readAll().toStdString();

    QByteArray errors;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("run")}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("vq run: a cloud request runs on board root %1 (./vq cloud service, pid %2,")
                                    .arg(root.root())
                                    .arg(request.processId())
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_FALSE(root.exists(QStringLiteral("/tmp/iccard.uds")));
    QByteArray said;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said), 0);
    EXPECT_EQ(said.toStdString(), std::to_string(request.processId()) + "\n");

    // Its record goes with it.
    vnq::test::OwnProcess::child(request.processId()).signalGroup(SIGTERM);
    request.waitForFinished(10000);
    ::close(listener);
    EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 10000));
    EXPECT_FALSE(root.exists(QStringLiteral("/sim/vq-run.holder")));
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}), 1);
}

// A mock cloud that serves a board root holds it for the cloud editions: a second mock on the
// root ends at once, naming the first and the root, and ./vq run -Cloud or -Merid on it is
// refused before anything on the root changes, naming the mock's pid and how to end it (README's
// walks start one alone for ./vq cloud, which says so where none runs). The two would share the mock's state, and the run's would write its own cloud.param
// over the first's.
TEST(VqScript, ACloudRunOnARootWhoseMockIsUpIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-mock-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString program = qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/sim/cloud/vnq_mock_cloud");
    // Without a mock, ./vq cloud has no service to ask, and says how to start one for it.
    QByteArray unserved;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("cloud"), QStringLiteral("1")}, &unserved), 1);
    EXPECT_EQ(unserved.toStdString(),
              QStringLiteral("vq cloud: no %1/VnQo/var/cloud.param, which the mock cloud writes as it starts; start it alone first: "
                             "%2 --root %1 &\n")
                  .arg(root.root(), program)
                  .toStdString());
    EXPECT_TRUE(rootIsFree(root.root()));
    const QStringList alone{QStringLiteral("--root"), root.root(), QStringLiteral("--max-seconds"), QStringLiteral("300")};
    QProcess mock;
    mock.setProcessChannelMode(QProcess::MergedChannels);
    mock.start(program, alone);
    ASSERT_TRUE(mock.waitForStarted(5000));
    const QString merid = root.path(QStringLiteral("/VnQo/var/merid.param"));
    ASSERT_TRUE(pollUntil([&] { return !fileText(merid).isEmpty() || mock.state() == QProcess::NotRunning; }, 60000))
        << mock.readAll().toStdString();
    const QString params = fileText(root.path(QStringLiteral("/VnQo/var/cloud.param"))) + fileText(merid);

    // The second, given the root relative to its working directory, names the root as resolved
    // and the first mock's pid.
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(QFileInfo(root.root()).path());
    second.start(program, {QStringLiteral("--root"), QStringLiteral("./") + QFileInfo(root.root()).fileName() + QStringLiteral("/."),
                           QStringLiteral("--max-seconds"), QStringLiteral("300")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString served = QFileInfo(root.root()).canonicalFilePath();
    EXPECT_EQ(second.readAll().toStdString(), QStringLiteral("vnq_mock_cloud: another mock cloud serves %1 (vnq_mock_cloud, pid %2, "
                                                             "holding %1/var/mock-cloud locked); end it first (kill %2)\n")
                                                  .arg(served)
                                                  .arg(mock.processId())
                                                  .toStdString());

    for (const QString& edition : {QStringLiteral("-Cloud"), QStringLiteral("-Merid")}) {
        SCOPED_TRACE(edition.toStdString());
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("run"), edition}, &errors), 2);
        EXPECT_EQ(errors.toStdString(), QStringLiteral("vq run: a mock cloud already serves board root %1 (vnq_mock_cloud, pid %2); end it "
                                                       "(kill %2, or Ctrl-C or kill %<job> in the shell that started it), then start "
                                                       "./vq run %3 again\n")
                                            .arg(root.root())
                                            .arg(mock.processId())
                                            .arg(edition)
                                            .toStdString());
        EXPECT_FALSE(root.exists(QStringLiteral("/sim/vq-run.holder")));
        EXPECT_TRUE(rootIsFree(root.root()));
    }
    EXPECT_EQ(fileText(root.path(QStringLiteral("/VnQo/var/cloud.param"))) + fileText(merid), params);
    EXPECT_FALSE(root.exists(QStringLiteral("/VnQo/app/App"))) << "the board was laid out";
    EXPECT_EQ(mock.state(), QProcess::Running);

    // As the refusal says.
    vnq::test::OwnProcess::child(mock.processId()).signal(SIGTERM);
    EXPECT_TRUE(mock.waitForFinished(10000));
}

// README's way to end a run from another shell: SIGINT to the pid that ./vq pid says, which it
// says only while that process holds the board root. Its exit status.
int endTheRunAsReadmeSays(const QString& root)
{
    QProcess recipe;
    recipe.setWorkingDirectory(sourceTree());
    recipe.setProcessEnvironment(withRoot(root));
    recipe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recipe.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(kill -INT "$(./vq pid)")sh")});
    return recipe.waitForFinished(30000) && recipe.exitStatus() == QProcess::NormalExit ? recipe.exitCode() : -1;
}

// Ctrl-C, SIGTERM or SIGHUP to the pid of ./vq run alone, as from another shell, ends the
// terminal and everything else the run started, removes their sockets and the record of the run
// and frees the board root, and vq says so in its last line; so does SIGKILL, which vq cannot
// catch (nor say): its programs get SIGTERM as it ends, and the record it leaves is not taken for
// a run. SIGINT does so also to a run that a script started in the background, which starts with
// SIGINT ignored; it is sent as README says, to the pid ./vq pid says, which after the run has
// ended says none, whatever the record names. Each run has said that its clock screen is up.
struct EndingSignal {
    int signal;
    const char* name;
    Start start;
    const char* said;  // vq's last line, nullptr where it cannot say one
};

void PrintTo(const EndingSignal& ending, std::ostream* out)
{
    *out << ending.name;
}

class VqRunEnding : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(VqRunEnding, EndsEveryProgramOfTheRunAndFreesTheRoot)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-end-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root(), {}, {}, GetParam().start);
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(root.root(), board));
    const QRegularExpression up(QStringLiteral(R"(\nvq run: the clock screen is up \(\d+ s after \./vq run started\)\n)"));
    EXPECT_TRUE(pollUntil([&] { return up.match(board.printed()).hasMatch(); }, 60000)) << board.output();
    const QStringList programs = liveProcessesOf(board.pid());
    for (const char* program : {"VantroQo", "Vistrel", "cardpoll", "vnq_sim_reader"})
        ASSERT_NE(pidNamed(programs, QLatin1String(program)), 0) << program << ": " << programs.join(QStringLiteral(", ")).toStdString();
    ASSERT_FALSE(rootIsFree(root.root()));
    QByteArray said;
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said), 0);
    EXPECT_EQ(said.toStdString(), std::to_string(board.pid()) + "\n");

    if (GetParam().signal == SIGINT)
        EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    else
        board.signal(GetParam().signal);
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(board.pid()).isEmpty(); }, 15000))
        << "still running: " << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString() << "\n"
        << board.output();
    EXPECT_TRUE(board.ended());
    // A command the terminal started detached (a stand-in pass of the network watch, in a
    // session of its own) still holds the root until it ends by itself.
    EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 10000))
        << "held by: " << rootHolders(root.root()).join(QStringLiteral(", ")).toStdString();
    if (GetParam().said)
        EXPECT_TRUE(board.printed().endsWith(QLatin1String(GetParam().said))) << board.output();
    const QString record = QStringLiteral("/sim/vq-run.holder");
    if (GetParam().signal != SIGKILL) {
        for (const char* socket : {"/tmp/iccard.uds", "/tmp/vistrel.uds", "/tmp/vnq_sim_reader.ctl"})
            EXPECT_FALSE(root.exists(QLatin1String(socket))) << socket;
        EXPECT_FALSE(root.exists(record)) << fileText(root.path(record)).toStdString();
    }

    // No run holds the root, whatever a record left there names: here a process of this test,
    // as the killed run's pid may name another process by now.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(root.writeFile(record, QStringLiteral("./vq run, pid %1, since 2024-01-01 00:00:00\n").arg(other.processId()).toUtf8()));
    QByteArray errors;
    said.clear();
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, &errors, &said), 1);
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    EXPECT_EQ(errors.toStdString(), "vq pid: no ./vq run holds board root " + root.root().toStdString() + "\n");
    EXPECT_NE(endTheRunAsReadmeSays(root.root()), 0);
    EXPECT_FALSE(other.waitForFinished(500)) << "README's way to end a run signalled a process that holds no root";
    other.kill();
    other.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(Signals, VqRunEnding,
                         ::testing::Values(EndingSignal{SIGINT, "INT", Start::InASession, "\nvq run: ended on INT; board root free\n"},
                                           EndingSignal{SIGTERM, "TERM", Start::InASession, "\nvq run: ended on TERM; board root free\n"},
                                           EndingSignal{SIGHUP, "HUP", Start::InASession, "\nvq run: ended on HUP; board root free\n"},
                                           EndingSignal{SIGKILL, "KILL", Start::InASession, nullptr},
                                           EndingSignal{SIGINT, "INTToARunInTheBackgroundOfAScript", Start::InTheBackgroundOfAScript,
                                                        "\nvq run: ended on INT; board root free\n"}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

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
    // stick's files, and a link, a FIFO (whose open waits for a writer for good) or a folder at
    // a file SQLite opens beside a database.
    enum class Put { Link, Fifo, Folder };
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
        }
        const QStringList before = QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QDateTime modified = QFileInfo(target).lastModified();
        RunningBoard run(root.root());
        const QString refusal = run.refusal();
        EXPECT_EQ(run.exitStatus(), 1) << refusal.toStdString();
        // Said by vq itself, before its build.
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: ") + at + QLatin1String(c.said))) << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.path(QStringLiteral("/VnQo/app/App/VantroQo")))) << "the board was laid out";
        EXPECT_EQ(QDir(away.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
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

// Every refusal of a word says what is wrong in a first line that begins with the command and
// names the word, then gives the command's usage, with status 2, before the command does
// anything: the board root here has no terminal running, which the commands would otherwise
// report (status 1). A word that names no command is refused so too, with vq's own usage, also
// an empty one. The numbers take their range however many digits they have (bash's own
// comparisons fail past 2^63). A setting's name is looked up before its value is read. Every
// command's -h or --help, as the word after it, is no refusal: it prints the command's usage and
// its part of ./vq help on standard output, with status 0, and does nothing else.
TEST(VqScript, RefusesWordsACommandDoesNotTakeNamingThem)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(vnq::test::installShippedDatabases(root));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/sim/usb-stick")));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/cloud.param"), "http://127.0.0.1:9/\n"));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/merid.param"), "http://127.0.0.1:9/\n"));
    struct Case {
        QStringList args;
        const char* said;  // the first line, after "vq <command>: "; nullptr for the command's help
    };
    const QString card = QStringLiteral("0123456789abcdef");
    const QString huge = QStringLiteral("99999999999999999999"), past64 = QStringLiteral("18446744073709551617");
    const auto words = [](const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' ')); };
    const Case cases[] = {
        {{QStringLiteral("bogus")}, "unknown command 'bogus'"},
        {{}, "no command given"},
        {{QString()}, "unknown command ''"},
        {words("help me"), "'me' is one word too many"},
        {words("-h extra"), "'extra' is one word too many"},
        {words("--help x y"), "'x' and the words after it are too many"},
        {words("run --help"), nullptr},
        {words("run -h"), nullptr},
        {words("card -h"), nullptr},
        {words("usb --help"), nullptr},
        {words("touch -h"), nullptr},
        {words("press --help"), nullptr},
        {words("set -h"), nullptr},
        {words("cloud --help"), nullptr},
        {words("shot -h"), nullptr},
        {words("pid --help"), nullptr},
        {words("test --help"), nullptr},
        {words("bench --help"), nullptr},
        {words("help -h"), nullptr},
        {words("run --help -Cloud"), "'-Cloud' is one word too many"},
        {words("test -h x y"), "'x' and the words after it are too many"},
        {words("run -Foo"), "unknown edition '-Foo'"},
        {words("run -cloud"), "unknown edition '-cloud'"},
        {words("run -Basic x"), "'x' is one word too many"},
        {words("card"), "no card ID given"},
        {words("card --typea"), "no card ID given after --typea"},
        {words("card --typeb 04a1b2c3"), "unknown option '--typeb'"},
        {words("card 0123"), "'0123' is no FeliCa card ID (16 hex digits)"},
        {words("card 0123456789abcdeg"), "'0123456789abcdeg' is no FeliCa card ID (16 hex digits)"},
        {words("card --typea 04a1b2"), "'04a1b2' is no Type A card ID (8, 14 or 20 hex digits)"},
        {{QStringLiteral("card"), card, QStringLiteral("extra")}, "'extra' is one word too many"},
        {words("card --typea 04a1b2c3 extra"), "'extra' is one word too many"},
        {words("cloud"), "no request given"},
        {words("cloud -Merid"), "no request given after -Merid"},
        {words("cloud 99"), "mode '99' is no request chain of the SOAP worker (1, 3, 4 or 5)"},
        {words("cloud 2"), "mode '2' is no request chain of the SOAP worker (1, 3, 4 or 5)"},
        {words("cloud -Merid 6"), "mode '6' is no request chain of the JSON worker (1 to 5)"},
        {words("cloud 1 extra"), "'extra' is one word too many"},
        {words("cloud service extra"), "'extra' is one word too many"},
        {words("cloud update"), "unknown request 'update'"},
        {words("cloud idm"), "no user and card IDm given after idm"},
        {words("cloud idm 1003"), "no card IDm given after the user '1003'"},
        {{QStringLiteral("cloud"), QStringLiteral("idm"), QStringLiteral("x"), card},
         "user takes a whole number from 0 to 2147483647; 'x' is none"},
        {{QStringLiteral("cloud"), QStringLiteral("idm"), huge, card},
         "user takes 0 to 2147483647; '99999999999999999999' is out of its range"},
        {words("cloud idm 1003 0123zz"), "'0123zz' is no card IDm (hex digits)"},
        {words("touch"), "no point given: X and Y missing"},
        {words("touch 10"), "Y missing after X '10'"},
        {words("touch 1 2 3 4"), "'4' is one word too many"},
        {words("touch 1 2 3 4 5"), "'4' and the words after it are too many"},
        {words("touch 480 0"), "X takes 0 to 479; '480' is out of its range"},
        {words("touch 0 272"), "Y takes 0 to 271; '272' is out of its range"},
        {words("touch -1 5"), "X takes 0 to 479; '-1' is out of its range"},
        {words("touch x 5"), "X takes a whole number from 0 to 479; 'x' is none"},
        {words("touch 5 5 0"), "hold-ms takes 1 to 60000; '0' is out of its range"},
        {words("touch 5 5 60001"), "hold-ms takes 1 to 60000; '60001' is out of its range"},
        {words("touch 5 5 1.5"), "hold-ms takes a whole number from 1 to 60000; '1.5' is none"},
        {{QStringLiteral("touch"), huge, QStringLiteral("5")}, "X takes 0 to 479; '99999999999999999999' is out of its range"},
        {{QStringLiteral("touch"), QStringLiteral("5"), huge}, "Y takes 0 to 271; '99999999999999999999' is out of its range"},
        {{QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5"), past64},
         "hold-ms takes 1 to 60000; '18446744073709551617' is out of its range"},
        {words("touch 9223372036854775808 5"), "X takes 0 to 479; '9223372036854775808' is out of its range"},
        {words("press"), "no item id given"},
        {words("press Back 100 extra"), "'extra' is one word too many"},
        {{QStringLiteral("press"), QStringLiteral("Back"), past64}, "hold-ms takes 1 to 60000; '18446744073709551617' is out of its range"},
        {words("press Back 9223372036854775807"), "hold-ms takes 1 to 60000; '9223372036854775807' is out of its range"},
        {words("press @@@_BG_@@@"), "'@@@_BG_@@@' is no item id: letters, digits and _, at most 62, as the screens name their items"},
        {{QStringLiteral("press"), QStringLiteral("_BG_1\nextra")},
         "$'_BG_1\\nextra' is no item id: letters, digits and _, at most 62, as the screens name their items"},
        {words("usb"), "no action given"},
        {words("usb eject"), "unknown action 'eject'"},
        {words("usb ls extra"), "'extra' is one word too many"},
        {words("set"), "no item name and value given"},
        {words("set 動作モード"), "no value given for '動作モード'"},
        {words("set 動作モード two"), "'動作モード' takes a whole number; 'two' is none"},
        {words("set 動作モード 2 extra"), "'extra' is one word too many"},
        {words("set 動作モード 99"), "'動作モード' takes 1 to 4; '99' is out of its range"},
        {{QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("1\n2")}, "'動作モード' takes a whole number; $'1\\n2' is none"},
        {{QStringLiteral("set"), QStringLiteral("mode\nx"), QStringLiteral("two")}, "no setting named $'mode\\nx' in %1/VnQo/app/DB/setting.db"},
        {words("set ない項目 abc"), "no setting named 'ない項目' in %1/VnQo/app/DB/setting.db"},
        {{QStringLiteral("set"), QString(), QStringLiteral("1")}, "no setting named '' in %1/VnQo/app/DB/setting.db"},
        {{QStringLiteral("set"), QStringLiteral("mode\nx"), QStringLiteral("1")}, "no setting named $'mode\\nx' in %1/VnQo/app/DB/setting.db"},
        {words("set ない項目 1"), "no setting named 'ない項目' in %1/VnQo/app/DB/setting.db"},
        {words("shot -x"), "unknown option '-x'"},
        {words("shot a.png b.png"), "'b.png' is one word too many"},
        {words("shot --as-is a.png b.png"), "'b.png' is one word too many"},
        {words("shot --as-is --as-is"), "'--as-is' is given twice"},
        {words("pid x"), "'x' is one word too many"},
        {words("test x"), "'x' is one word too many"},
        {words("bench x"), "'x' is no benchmark option (those begin with --)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // "vq <command>" for a command vq has (-h and --help are help), "vq" for any other word.
        QString command = c.args.isEmpty() || c.args.first() == QLatin1String("bogus") ? QString() : c.args.first();
        if (command == QLatin1String("-h") || command == QLatin1String("--help"))
            command = QStringLiteral("help");
        const QString says = command.isEmpty() ? QStringLiteral("vq") : QStringLiteral("vq ") + command;
        const QString usage = QStringLiteral("usage: ./vq ") + (command.isEmpty() ? QStringLiteral("run | card") : command);
        QByteArray errors, output;
        if (!c.said) {
            EXPECT_EQ(runVq(root.root(), c.args, &errors, &output), 0);
            EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
            // The usage, then the command's part of ./vq help, which begins with the command.
            const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
            ASSERT_GE(lines.size(), 3) << output.toStdString();
            EXPECT_TRUE(lines[0].startsWith(usage)) << output.toStdString();
            EXPECT_TRUE(lines[1].trimmed().startsWith(QStringLiteral("./vq ") + command + QLatin1Char(' '))) << output.toStdString();
            EXPECT_FALSE(output.contains(command == QLatin1String("help") ? "./vq run " : "./vq help ")) << output.toStdString();
            continue;
        }
        EXPECT_EQ(runVq(root.root(), c.args, &errors, &output), 2);
        const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << errors.toStdString();  // two lines and the end of the last
        const QString said = QString::fromUtf8(c.said).replace(QStringLiteral("%1"), root.root());
        EXPECT_EQ(lines[0].toStdString(), (says + QStringLiteral(": ") + said).toStdString());
        EXPECT_TRUE(lines[1].startsWith(usage)) << errors.toStdString();
        EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    }
    int mode = 0;
    EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/cloudreq.log"))) << "a cloud request ran";
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/VantroQo.log"))) << "a terminal ran";
}

// vq says every message on standard error through say, and refuses through refuse
// (scripts/messages.sh), which begin the message with the command; a word it does not take
// through misuse, which adds the command's usage; the programs of the build it runs for a
// command through tool, which says their messages as the command's. A message or a refusal that
// goes around them would not begin with its command. The files vq is made of are vq and those
// it sources, but for the board's writing rule (_boardfile.sh), whose one message takes the
// command from vq (says).
TEST(VqScript, EveryMessageGoesThroughSayAndRefuse)
{
    const QString tree = sourceTree();
    const QString vq = fileText(tree + QStringLiteral("/vq"));
    ASSERT_FALSE(vq.isEmpty());
    QStringList files{QStringLiteral("vq")};
    const QRegularExpression sourced(QStringLiteral(R"re(^\. "\$here/([^"]+)"$)re"), QRegularExpression::MultilineOption);
    for (auto it = sourced.globalMatch(vq); it.hasNext();)
        files << it.next().captured(1);
    EXPECT_TRUE(files.contains(QStringLiteral("scripts/messages.sh"))) << files.join(QLatin1Char(' ')).toStdString();
    files.removeAll(QStringLiteral("sim/board/VnQo/bin/_boardfile.sh"));
    files << QStringLiteral("sim/make-board-root.sh");

    QStringList around;
    for (const QString& file : files) {
        const QStringList lines = fileText(tree + QLatin1Char('/') + file).split(QLatin1Char('\n'));
        ASSERT_GT(lines.size(), 1) << file.toStdString();
        QString function;
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (lines[i].endsWith(QStringLiteral("() {")))
                function = lines[i].section(QLatin1Char('('), 0, 0);
            else if (lines[i] == QLatin1String("}"))
                function.clear();
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const QString where = QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(line);
            const bool messages = file == QLatin1String("scripts/messages.sh");
            // Standard error only in say and refuse.
            if (line.contains(QStringLiteral(">&2")) && !(messages && (function == QLatin1String("say") || function == QLatin1String("refuse"))))
                around << where;
            // A usage only through print_usage, after a refusal or for a command's help.
            if (line.contains(QStringLiteral("usage:")) && !(messages && function == QLatin1String("print_usage")))
                around << where;
            // Status 2, a word refused, only through refuse.
            if (QRegularExpression(QStringLiteral(R"(\bexit 2\b)")).match(line).hasMatch())
                around << where;
            // A program of the build run for a command (not a test of its file, nor a program of
            // the run, whose lines go to its log) through tool, or with its messages kept.
            if (file == QLatin1String("vq") && QRegularExpression(QStringLiteral(R"re(^(if ! )?"\$(build/|reader"))re")).match(line).hasMatch()
                && !line.contains(QStringLiteral("2>")))
                around << where;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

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

// Each command says a fault of the board root it is given in one message that names the
// command, with status 1, and makes nothing there: a root that is not there (given relative to
// the checkout, named as resolved), a file in the place of the root and a root under a file,
// which ./vq run refuses too.
TEST(VqScript, EachCommandSaysAFaultyBoardRootInOneMessageNamingItself)
{
    QTemporaryDir dir(QStringLiteral("/tmp/vnq-noroot-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-root"));
    const QString relative = QDir(QFileInfo(sourceTree()).canonicalFilePath()).relativeFilePath(QFileInfo(dir.path()).canonicalFilePath())
                           + QStringLiteral("/no-such-root");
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
            EXPECT_EQ(runVq(relative, args, &errors), 1);
            EXPECT_EQ(errors.toStdString(),
                      (says + QStringLiteral("no board root at %1; ./vq run lays one out there\n").arg(missing)).toStdString());
            EXPECT_FALSE(QFileInfo::exists(missing));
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a-file")});
}

// ./vq set opens setting.db with SQLite, which opens the files beside it by their names: a
// link, a FIFO (whose open would wait for a writer for good) or a folder there is refused, named,
// before the store is opened; the setting stays as it was.
TEST(VqScript, SetRefusesAnythingButAFileWhereSqliteOpensBesideTheStore)
{
    const struct {
        const char* beside;
        const char* kind;
    } cases[] = {{"setting.db-journal", "a FIFO"}, {"setting.db-wal", "a link"}, {"setting.db-shm", "a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beside);
        vnq::test::TempBoardRoot root;
        ASSERT_TRUE(vnq::test::installShippedDatabases(root));
        ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
        QTemporaryDir outside;
        const QString at = root.path(QStringLiteral("/VnQo/app/DB/") + QLatin1String(c.beside));
        if (QByteArray(c.kind) == "a FIFO") {
            ASSERT_EQ(mkfifo(QFile::encodeName(at).constData(), 0644), 0);
        } else if (QByteArray(c.kind) == "a link") {
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("wal")), at));
        } else {
            ASSERT_TRUE(QDir().mkdir(at));
        }
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("2")}, &errors), 1);
        EXPECT_EQ(errors.toStdString(), QStringLiteral("vq set: %1 is %2 where ./vq set puts its %3; move it away, or use another "
                                                       "board root (VNQ_ROOT=<dir> ./vq set)\n")
                                            .arg(at, QLatin1String(c.kind), QLatin1String(c.beside))
                                            .toStdString());
        EXPECT_TRUE(QDir(outside.path()).isEmpty()) << "written through the link";
        EXPECT_FALSE(root.exists(QStringLiteral("/tmp/vantroq.unlock")));
        ASSERT_TRUE(QFile::remove(at) || QDir().rmdir(at));
        int mode = 0;
        EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
        EXPECT_EQ(mode, 1);
    }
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

// A folder's files and folders, each with what a file holds, one a line: what the tests compare
// to see that nothing in it changed.
QString treeOf(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries << QDir(dir).relativeFilePath(path)
                + (info.isDir() ? QStringLiteral("/") : QStringLiteral(": ") + fileText(path).toHtmlEscaped());
    }
    entries.sort();
    return entries.join(QLatin1Char('\n'));
}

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
        {insert, "dev"},          {insert, "sim/usb-stick"}, {remove, "dev"},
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

// vq reads every number of its commands through number_in, whose whole_number is the one
// pattern of a number in it: a command with a pattern of its own would take numbers the others
// refuse (or the other way round).
TEST(VqScript, EveryNumberGoesThroughNumberIn)
{
    const QStringList lines = fileText(sourceTree() + QStringLiteral("/vq")).split(QLatin1Char('\n'));
    QStringList patterns;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("[0-9]+$")) || lines[i].contains(QStringLiteral("[0-9]*$")))
            patterns << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
    ASSERT_EQ(patterns.size(), 1) << patterns.join(QLatin1Char('\n')).toStdString();
    const int line = patterns.first().section(QLatin1Char(':'), 0, 0).toInt();
    EXPECT_TRUE(lines[line - 2].startsWith(QStringLiteral("whole_number() {"))) << patterns.first().toStdString();
}

// A signal to ./vq run while it installs packages, builds or lays out the board root ends that
// step and the run at once, not once the step has ended, and vq ends only once the step and all
// it started are gone: also a process the step started whose parent has ended, in a session of
// its own. SIGKILL, which vq cannot catch, ends them too. Each step here is held up by a
// stand-in of a program it runs, which never ends by itself; the step is reached when the
// stand-in has started. The guard of the steps (sim/step-guard.sh) is ready before any step
// starts, however long a busy machine takes to start it (here the shell that runs it is held up
// 3 s); and vq itself makes sure none of them is left as it ends, so a guard killed before the
// signal changes nothing.
TEST(VqScript, ASignalDuringAStepOfThePreparationEndsTheRunAtOnce)
{
    enum class Guard { AsItComes, SlowToStart, KilledFirst };
    struct Case {
        const char* step;
        const char* program;  // what the step runs and the stand-in plays
        int signal;
        Guard guard = Guard::AsItComes;
    };
    const Case cases[] = {
        {"the package install", "dpkg-query", SIGINT},
        {"the build", "cmake", SIGTERM},
        {"the board root's layout", "mkfifo", SIGHUP},
        {"the build, vq killed", "cmake", SIGKILL},
        {"the package install, vq killed, its guard slow to start", "dpkg-query", SIGKILL, Guard::SlowToStart},
        {"the package install, its guard killed first", "dpkg-query", SIGINT, Guard::KilledFirst},
    };
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("bash"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString program = bin.filePath(QLatin1String(c.program));
        const QString started = program + QStringLiteral(".started");
        const QString child = program + QStringLiteral(".child");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "(setsid sleep 600 & echo $! >\"$0.child\")\n"
                     ": > \"$0.started\"\n"
                     "exec sleep 600\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (c.guard == Guard::SlowToStart) {
            // The guard's script runs in the bash that PATH gives: it comes 3 s late.
            ASSERT_FALSE(shell.isEmpty());
            QFile slow(bin.filePath(QStringLiteral("bash")));
            ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
            slow.write("#!/bin/sh\ncase \"$1\" in */sim/step-guard.sh) sleep 3 ;; esac\nexec " + QFile::encodeName(shell) +
                       " \"$@\"\n");
            slow.close();
            ASSERT_TRUE(slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-step-XXXXXX"));
        RunningBoard board(root.root());
        qputenv("PATH", path);
        ASSERT_TRUE(board.started());
        ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(started) || board.ended(); }, 240000))
            << "the step did not start " << c.program << "\n" << board.output();
        ASSERT_FALSE(board.ended()) << board.output();
        const pid_t left = pid_t(fileText(child).trimmed().toInt());
        ASSERT_GT(left, 0);
        // Its environment does not show while it starts a program (setsid starts sleep).
        vnq::test::OwnProcess leftProcess;
        ASSERT_TRUE(pollUntil(
            [&] {
                if (!leftProcess.isValid())
                    leftProcess = vnq::test::OwnProcess::marked(left);
                return leftProcess.isValid();
            },
            10000));
        if (c.guard == Guard::KilledFirst) {
            // A bash running sim/step-guard.sh (its arguments apart by NULs).
            pid_t guard = 0;
            for (const QString& process : liveProcessesOf(board.pid())) {
                QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(process.section(QLatin1Char(' '), 0, 0)));
                if (arguments.open(QIODevice::ReadOnly) && arguments.readAll().contains("/sim/step-guard.sh"))
                    guard = pid_t(process.section(QLatin1Char(' '), 0, 0).toInt());
            }
            ASSERT_GT(guard, 0) << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString();
            vnq::test::OwnProcess::marked(guard).signal(SIGKILL);
        }

        board.signal(c.signal);
        // The stand-in would hold the step for 600 s.
        EXPECT_TRUE(pollUntil([&] { return board.ended() && liveProcessesOf(board.pid()).isEmpty(); }, 60000))
            << "./vq run or its step still running: " << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString();
        if (c.signal != SIGKILL) {
            EXPECT_TRUE(liveProcessesOf(left).isEmpty()) << "the step's process in a session of its own still runs";
        } else {
            EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(left).isEmpty(); }, 10000))
                << "the step's process in a session of its own still runs";
        }
        leftProcess.signal(SIGKILL);
        EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 10000));
        EXPECT_FALSE(root.exists(QStringLiteral("/var/log/VantroQo.log"))) << "the terminal started";
    }
}

// A stand-in, first on PATH, for a command that ./vq runs: the first call whose arguments match
// the pattern (a shell case pattern of "$*", its blanks taken as they are) holds ./vq at that
// command until the test lets it go on, then runs the real command, as every other call does at
// once. A test holds ./vq so at a moment of its choosing, however fast or slow the machine is.
// The folder takes other stand-ins beside it (addStandIn).
class HeldCommand {
public:
    HeldCommand(const QString& command, const QString& pattern)
    {
        const QString real = QStandardPaths::findExecutable(command);
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const QByteArray dir = QFile::encodeName(bin.path());
        ready = bin.isValid() && !real.isEmpty() && !sleep.isEmpty()
             && addStandIn(command, "case \"$*\" in\n  " + QString(pattern).replace(QLatin1Char(' '), QLatin1String("\\ ")).toUtf8() + ")\n"
                                    "    if (set -C; : >\"" + dir + "/held\") 2>/dev/null; then\n"
                                    "      : >\"" + dir + "/reached\"\n"
                                    "      while [ ! -e \"" + dir + "/go\" ]; do " + QFile::encodeName(sleep) + " 0.01; done\n"
                                    "    fi ;;\nesac\nexec " + QFile::encodeName(real) + " \"$@\"\n");
    }
    bool isReady() const { return ready; }
    // A shell script of that name in the folder.
    bool addStandIn(const QString& name, const QByteArray& script) const
    {
        QFile file(bin.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // PATH with the stand-ins first.
    QByteArray path() const { return QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"); }
    bool reached() const { return QFileInfo::exists(bin.filePath(QStringLiteral("reached"))); }
    // Lets ./vq go on with the real command.
    void release() const { QFile(bin.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly); }

private:
    QTemporaryDir bin;
    bool ready = false;
};

// `./vq run` with these arguments on the root, the stand-ins first on its PATH.
std::unique_ptr<RunningBoard> runBeside(const HeldCommand& held, const QString& root, const QStringList& args = {})
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", held.path());
    auto board = std::make_unique<RunningBoard>(root, args);
    qputenv("PATH", path);
    return board;
}

// Whether ./vq run has come to the held command (however long a busy machine takes).
bool heldAtIt(RunningBoard& board, const HeldCommand& held)
{
    return board.started() && pollUntil([&] { return held.reached() || board.ended(); }, 240000) && held.reached();
}

// Whether ./vq run has ended, with all it started, and left nothing on the root: the root
// free, no record of the run, no socket, and ./vq pid naming no run.
::testing::AssertionResult endedLeavingNothing(const vnq::test::TempBoardRoot& root, RunningBoard& board)
{
    if (!pollUntil([&] { return board.ended() && liveProcessesOf(board.pid()).isEmpty(); }, 30000))
        return ::testing::AssertionFailure() << "still running: " << liveProcessesOf(board.pid()).join(QStringLiteral(", ")).toStdString()
                                             << "\n" << board.output();
    if (!pollUntil([&] { return rootIsFree(root.root()); }, 10000))
        return ::testing::AssertionFailure() << "held by: " << rootHolders(root.root()).join(QStringLiteral(", ")).toStdString();
    for (const char* file : {"/sim/vq-run.holder", "/tmp/iccard.uds", "/tmp/vistrel.uds", "/tmp/vnq_sim_reader.ctl"})
        if (root.exists(QLatin1String(file)))
            return ::testing::AssertionFailure() << file << " is there\n" << board.output();
    QByteArray errors;
    if (runVq(root.root(), {QStringLiteral("pid")}, &errors) != 1)
        return ::testing::AssertionFailure() << "./vq pid names a run: " << errors.toStdString();
    return ::testing::AssertionSuccess();
}

// A signal to ./vq run ends it at every moment of a new root's preparation, before it holds the
// root too, also a SIGINT that comes while bash waits for a command it runs (bash would drop
// it there if the run had not taken it): the run ends, leaves nothing on the root, and the
// root is free. Each moment is held by a stand-in of the command vq runs then (HeldCommand).
// The signal goes to vq's pid alone, as from another shell, or as README says to the pid that
// ./vq pid says, which it says from the moment the record of the run is written; last, as a
// user would, with no moment held, as soon as ./vq pid first answers (a busy machine, as in the
// soak, spreads that moment wide).
TEST(VqScript, ASignalAtAnyMomentOfTheRunsStartEndsIt)
{
    struct Case {
        const char* moment;
        const char* command;
        const char* pattern;  // %1 is the root
        int signal;
        bool asReadmeSays = false;
    };
    const Case cases[] = {
        {"the root made", "mkdir", "-p -- %1", SIGINT},
        {"the root's lock taken", "flock", "-n 8", SIGINT},
        {"the record of the run written", "date", "+%Y*", SIGINT},
        {"the record written, as README says", "rm", "-f %1/sim/vq-run.lock", SIGINT, true},
        {"the record written, TERM", "rm", "-f %1/sim/vq-run.lock", SIGTERM},
        {"an earlier run's files cleared", "rm", "-f %1/tmp/iccard.uds", SIGINT},
        {"the parent-death signal looked for", "setpriv", "--pdeathsig TERM -- true", SIGINT},
        {"the guard of the steps started", "bash", "*/sim/step-guard.sh *", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-moment-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const HeldCommand held(QLatin1String(c.command), QString::fromLatin1(c.pattern).replace(QStringLiteral("%1"), root.root()));
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runBeside(held, root.root());
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
        if (c.asReadmeSays)
            EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
        else
            EXPECT_TRUE(board->signal(c.signal));
        held.release();
        EXPECT_TRUE(endedLeavingNothing(root, *board));
        EXPECT_FALSE(root.exists(QStringLiteral("/VnQo/app"))) << "the board was laid out";
        // Its last line says whether it held the root: before it had taken the root's lock, the
        // root was not its own to call free.
        const bool heldTheRoot = QLatin1String(c.command) != QLatin1String("mkdir") && QLatin1String(c.command) != QLatin1String("flock");
        const QString signalName = c.signal == SIGTERM ? QStringLiteral("TERM") : QStringLiteral("INT");
        EXPECT_TRUE(board->printed().endsWith(heldTheRoot ? QStringLiteral("vq run: ended on %1; board root free\n").arg(signalName)
                                                           : QStringLiteral("vq run: ended on %1 before it held a board root\n").arg(signalName)))
            << board->printed().toStdString();
    }

    SCOPED_TRACE("as soon as ./vq pid answers");
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-moment-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    RunningBoard board(root.root());
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(pollUntil([&] { return runVq(root.root(), {QStringLiteral("pid")}) == 0 || board.ended(); }, 240000)) << board.output();
    EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    EXPECT_TRUE(endedLeavingNothing(root, board));
}

// A board root reached through a link (VNQ_ROOT a link to a folder) is that folder to every
// command: through the link, ./vq pid names the run on it, whether that run was started through
// the link or on the folder, a second run is refused naming the first and the folder, and
// README's way ends the run. The run is held at its first step.
TEST(VqScript, ARootReachedThroughALinkIsTheFolderItLeadsTo)
{
    for (const bool runThroughTheLink : {true, false}) {
        SCOPED_TRACE(runThroughTheLink ? "the run started through the link" : "the run started on the folder");
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-linked-root-XXXXXX"));
        QTemporaryDir links(QStringLiteral("/tmp/vnq-links-XXXXXX"));
        ASSERT_TRUE(root.isValid() && links.isValid());
        const QString link = links.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QFile::link(root.root(), link));
        const HeldCommand held(QStringLiteral("dpkg"), QStringLiteral("--print-architecture"));
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runBeside(held, runThroughTheLink ? link : root.root());
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();

        QByteArray said, errors;
        EXPECT_EQ(runVq(link, {QStringLiteral("pid")}, &errors, &said), 0) << errors.toStdString();
        EXPECT_EQ(said.toStdString(), std::to_string(board->pid()) + "\n");
        EXPECT_EQ(runVq(link, {QStringLiteral("run")}, &errors), 2);
        EXPECT_TRUE(errors.startsWith(QStringLiteral("vq run: a terminal already runs on board root %1 (./vq run, pid %2,")
                                          .arg(root.root())
                                          .arg(board->pid())
                                          .toUtf8()))
            << errors.toStdString();
        EXPECT_EQ(endTheRunAsReadmeSays(link), 0);
        held.release();
        EXPECT_TRUE(endedLeavingNothing(root, *board));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// ./vq pid names a process only when it is a ./vq run or ./vq cloud of this checkout holding the
// root: one of another kind that holds the root's folder open as descriptor 8 and locked, which
// a record of a run names, is not named (as a run that outlived theirs), so README's way to end
// a run signals nothing: a plain program, and the vq of another checkout.
TEST(VqScript, PidNamesNoProcessButARunOfThisCheckout)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString otherVq = elsewhere.filePath(QStringLiteral("vq"));
    QFile script(otherVq);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("exec 8<\"$VNQ_ROOT\" && flock -n 8 && sleep 600\n");
    script.close();
    struct Case {
        const char* what;
        QStringList command;
    };
    const Case cases[] = {
        {"a plain program", {QStringLiteral("bash"), QStringLiteral("-c"), QStringLiteral(R"(exec 8<"$VNQ_ROOT" && flock -n 8 && exec sleep 600)")}},
        {"another checkout's ./vq run", {QStringLiteral("bash"), otherVq, QStringLiteral("run")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-stranger-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        SessionProcess holder;
        holder.setProcessEnvironment(withRoot(root.root()));
        holder.start(c.command.first(), c.command.mid(1));
        ASSERT_TRUE(holder.waitForStarted(5000));
        ASSERT_TRUE(pollUntil([&] { return !rootIsFree(root.root()); }, 30000));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/vq-run.holder"),
                                   QStringLiteral("./vq run, pid %1, since 2024-01-01 00:00:00\n").arg(holder.processId()).toUtf8()));

        QByteArray said, errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, &errors, &said), 1);
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        EXPECT_EQ(errors.toStdString(), "vq pid: no ./vq run holds board root " + root.root().toStdString()
                                            + "; programs that outlived theirs do (./vq run names them)\n");
        EXPECT_NE(endTheRunAsReadmeSays(root.root()), 0);
        EXPECT_FALSE(holder.waitForFinished(500)) << "README's way to end a run signalled " << c.what;
        vnq::test::OwnProcess::child(holder.processId()).signalGroup(SIGKILL);
        holder.waitForFinished(5000);
    }
}

// Looking whether a lock is held takes none: ./vq run -Cloud looks for a mock cloud on the root
// without taking the lock of the mock's state folder (a mock starting at that moment would find
// it taken and end: "another mock cloud serves"), and ./vq pid looks at the root's lock without
// taking it (a ./vq cloud taking it at that moment would be refused). A stand-in of flock notes
// every folder locked: the run locks its root, and nothing else is locked.
TEST(VqScript, LooksAtALockWithoutTakingIt)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-looks-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(root.makeDir(QStringLiteral("/var/mock-cloud")));
    const HeldCommand held(QStringLiteral("dpkg"), QStringLiteral("--print-architecture"));
    ASSERT_TRUE(held.isReady());
    QTemporaryDir notes;
    ASSERT_TRUE(notes.isValid());
    const QString locked = notes.filePath(QStringLiteral("locked"));
    // The descriptor flock locks is its last word.
    ASSERT_TRUE(held.addStandIn(QStringLiteral("flock"), "for fd; do :; done\nreadlink \"/proc/$$/fd/$fd\" >>\"" + QFile::encodeName(locked)
                                                           + "\"\nexec " + QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("flock")))
                                                           + " \"$@\"\n"));
    const std::unique_ptr<RunningBoard> board = runBeside(held, root.root(), {QStringLiteral("-Cloud")});
    ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", held.path());
    QByteArray said;
    const int pid = runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said);
    qputenv("PATH", path);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(said.toStdString(), std::to_string(board->pid()) + "\n");
    EXPECT_EQ(fileText(locked).toStdString(), QFileInfo(root.root()).canonicalFilePath().toStdString() + "\n");
    EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    held.release();
    EXPECT_TRUE(endedLeavingNothing(root, *board));
}

// The sweep of a run's steps is bounded: a marked process that SIGKILL does not end (here the
// first process of a PID namespace, which no signal from inside it ends; on a machine one in
// uninterruptible sleep) is named as left running, and the guard of the steps ends, 5 s of
// SIGTERM and 3 s of SIGKILL after it began, instead of holding ./vq run for good. The guard
// sweeps here as it does once the run it guards has gone.
TEST(VqScript, TheSweepOfARunsStepsEndsNamingWhatSigkillDidNotEnd)
{
    const QStringList namespaced{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
    if (QProcess::execute(QStringLiteral("unshare"), namespaced + QStringList{QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no PID namespace can be made here (unshare --pid)";
    const QString mark = QStringLiteral("VNQ_RUN_STEP=sweep-test");
    QProcess guarded;
    guarded.setProcessChannelMode(QProcess::MergedChannels);
    guarded.start(QStringLiteral("unshare"),
                  namespaced + QStringList{QStringLiteral("env"), mark, QStringLiteral("bash"), QStringLiteral("-c"),
                                           QStringLiteral(R"(sleep 1 & env -u VNQ_RUN_STEP bash "$0" "$1" $!; echo "guard status $?")"),
                                           sourceTree() + QStringLiteral("/sim/step-guard.sh"), mark.section(QLatin1Char('='), 1)});
    ASSERT_TRUE(guarded.waitForFinished(60000)) << guarded.readAll().toStdString();
    const QString said = QString::fromUtf8(guarded.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("ready\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("vq run: processes of the run's preparation that SIGKILL did not end, left running: 1 bash\n")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("guard status 3"))) << said.toStdString();
}

}  // namespace
