// The walks of docs/walks.md on a running terminal: ./vq run on a board root given as a relative
// path, and stamping with the display server the build made, the greeting checked on the screen.
#include "dbdakoku.h"
#include "goldenimage.h"
#include "liveboard.h"
#include "ownprocess.h"
#include "runningboard.h"
#include "scopedenvironment.h"
#include "screenpresses.h"
#include "stalesocket.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>

#include <sys/stat.h>

namespace vnq::test {
namespace vq_walk_test {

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
    ASSERT_TRUE(markAsBoardRoot(dir.path()));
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

// A busy machine holds up the simulated reader's process, where the board's chip answers in
// milliseconds whatever its host does: here the reader's first answers each come 2 s late, twice
// the time-out of the card service's exchanges. The service waits for them as it starts, so the
// run comes up all the same and its cards reach the terminal; the reader's lateness is no
// failure of the start-up.
TEST(VqScript, ARunComesUpThoughTheReadersFirstAnswersComeLate)
{
    QTemporaryDir dir(QStringLiteral("/tmp/vnq-late-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const ScopedEnvironmentVariable held("VNQ_SIM_READER_HOLD", "3:2000");
    RunningBoard board(dir.path());
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(boardIsUp(dir.path(), board));
    EXPECT_EQ(runVq(dir.path(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0) << board.output();
    board.stop();
    const QString log = fileText(dir.path() + QStringLiteral("/var/log/cardpoll.log"));
    EXPECT_TRUE(log.contains(QLatin1String("Firmware version: 0120\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("failed:"))) << log.toStdString();
}

// A program of the run whose log takes none of its lines (a FIFO stands there) gives its last words
// in the run's line as it ends: here cardpoll, whose start-up cannot wait for a reader whose first
// answer comes 5 s late (the test's start-up wait is the polling's 1 s), and which says which step
// failed and why.
TEST(VqScript, AProgramWhoseLogTakesNothingGivesItsLastWordsInTheRunsLine)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-words-XXXXXX"));
    ASSERT_TRUE(root.isValid() && root.makeDir(QStringLiteral("/var/log")));
    const QString log = root.path(QStringLiteral("/var/log/cardpoll.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0644), 0);
    const ScopedEnvironmentVariable held("VNQ_SIM_READER_HOLD", "1:5000");
    const ScopedEnvironmentVariable wait("VNQ_CARDPOLL_START_WAIT_MS", "1000");
    RunningBoard board(root.root(), {}, QStringLiteral("stand-in"));
    ASSERT_TRUE(board.started());
    ASSERT_TRUE(pollUntil([&] { return board.ended(); }, kRunComesUpWithinMs)) << board.output();
    EXPECT_EQ(board.exitStatus(), 1);
    const QString printed = board.printed();
    EXPECT_TRUE(printed.contains(QStringLiteral("vq run: %1 not written: a FIFO stands there\n").arg(log))) << board.output();
    EXPECT_TRUE(printed.contains(QStringLiteral("vq run: the card service cardpoll ended (status 255) while the run was up; %1 could not be "
                                                "written; it said last: cardpoll: initialising the reader failed: no answer to the reset "
                                                "(D4 18 01) within 1000 ms")
                                     .arg(log)))
        << board.output();
    EXPECT_TRUE(printed.endsWith(QStringLiteral("vq run: the card service cardpoll ended (status 255); board root free\n"))) << board.output();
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

// The stamping walk of docs/walks.md, with the display server the build made: a press on the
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

    ASSERT_TRUE(waitForAQuietHalfMinute());
    ASSERT_TRUE(pressUntilTaken(root.root(), QStringLiteral("_BG_1"), QStringLiteral("区分採用 : 1")))
        << tailOf(root.path(QStringLiteral("/var/log/VantroQo.log")));
    // The display server reports the touch to the terminal (its log line).
    const QString displayLog = root.path(QStringLiteral("/var/log/Vistrel.log"));
    EXPECT_TRUE(fileText(displayLog).contains(QStringLiteral("_BG_1 : ev=0"))) << fileText(displayLog).toStdString();
    // The greeting lasts 2 s of the terminal's time, which a busy display server may spend
    // drawing it: once the terminal has sent it (and logs its time-out), the terminal is held
    // until ./vq card has ended, which it does once the display server has drawn the greeting:
    // the screen shows it then. The card is held on the reader meanwhile.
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
    const bool ended = card.waitForFinished(60000);
    const bool greeted = sent && ended && showsGreeting(screenOf(root.root()), touchPicture, 4);
    terminal.signal(SIGCONT);
    ASSERT_TRUE(ended || card.waitForFinished(30000));
    EXPECT_EQ(card.exitCode(), 0) << card.readAll().toStdString();
    ASSERT_TRUE(sent) << tailOf(log);

    // 山田太郎 (1001) clocks in (kind 1, 出勤) ...
    QList<QStringList> stamps;
    ASSERT_TRUE(pollUntil([&] { stamps.clear(); return DBDakoku::getDakokuUnsend(&stamps, 10) && stamps.size() == 1; }, 10000))
        << fileText(log).toStdString();
    EXPECT_EQ(stamps.at(0).at(0), QStringLiteral("1001"));
    EXPECT_EQ(stamps.at(0).at(3), QStringLiteral("1"));
    // ... and the screen greets him by name as ./vq card ends.
    EXPECT_TRUE(greeted);

    // A terminal that ends by itself (here killed outright) ends the run, which says how, in its
    // own line alone: none of bash's of a job a signal ended ("./vq: line 475: 1234 Killed ...").
    terminal.signal(SIGKILL);
    EXPECT_TRUE(pollUntil([&] { return board.ended(); }, kRunEndsWithinMs)) << board.output();
    EXPECT_EQ(board.exitStatus(), 137);
    EXPECT_TRUE(board.printed().endsWith(QStringLiteral("\nvq run: the terminal ended (on SIGKILL, status 137); board root free\n")))
        << board.output();
    EXPECT_FALSE(board.printed().contains(QRegularExpression(QStringLiteral(R"(line \d+: +\d+ Killed)")))) << board.output();
    EXPECT_TRUE(rootIsFree(root.root()));
    board.stop();
}

}  // namespace vq_walk_test
}  // namespace vnq::test
