// No file outside the board root is written through a link placed in it: every file the
// programs and the board's stand-in scripts create or rewrite under the root (status and lock
// files in /tmp and /var/tmp, logs and markers in /var/log, the time record, the stand-ins' board
// files) is, with a link at its path pointing outside, either replaced by a file of its own or
// refused; the file outside stays as it was. Each row also shows that its writer ran: a file of
// its own in the link's place, or the line the writer gives when it refuses the link. The board
// runs as ./vq run lays it out, with the display stand-in.
#include "cardpoll_harness.h"
#include "liveboard.h"
#include "presscontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

using cardpolltest::CardpollBoard;
using cardpolltest::ChildProcess;
using cardpolltest::readText;
using cardpolltest::startTerminal;
using cardpolltest::waitUntil;

// What a link at the path is left as: replaced by the writer's own file, or refused (kept,
// and the write not made).
enum class Rule { Replaced, Refused };

struct Writer {
    const char* file;     // the board path
    const char* writer;   // the program or script that writes it
    const char* trigger;  // what makes it write
    Rule rule;
    bool late = false;    // placed once the terminal runs, as its start removes the file
    // Where the writer says so when it refuses the link (its output, under the root), or for a
    // file its reader takes away at once, where that reader says it took it.
    const char* saidIn = nullptr;
    const char* taken = nullptr;  // the reader's line for a file taken away
};

const Writer kWriters[] = {
    {"/var/tmp/vantroqo.status", "VantroQo (ZSystem)", "start", Rule::Replaced},
    {"/var/log/VantroQo.log", "VantroQo (log file)", "start", Rule::Refused, false, "/vantroqo.out"},
    {"/var/log/iccard_start", "VantroQo (card start gate)", "settings loaded at start", Rule::Replaced},
    {"/tmp/iccard.status", "cardpoll", "reader initialised at start", Rule::Replaced},
    {"/tmp/webservice.lock", "VantroQo (ZSystem::lockWebSerive)", "press _BG_10000", Rule::Replaced, true},
    {"/mnt/spi_user/Log/sync.time", "VantroQo (time setting)", "時刻設定 saved", Rule::Replaced, true},
    {"/var/log/timesync", "VantroQo (time setting)", "時刻設定 saved", Rule::Replaced, true, "/vantroqo.out",
     "意図した時計同期"},
    {"/var/log/screen-protocol.log", "display stand-in", "a screen update", Rule::Refused, false, "/display.out"},
    {"/var/log/screen-protocol.txt", "display stand-in", "a screen update", Rule::Refused, false, "/display.out"},
    {"/var/tmp/network.status", "network watch stand-in (_netif_watch)", "one pass", Rule::Replaced},
    {"/etc/resolv.conf", "network watch stand-in (_netif_watch)", "one pass", Rule::Replaced},
    {"/var/log/sim-commands.log", "board command stand-ins (sim/bin, VnQo/bin)", "reboot, vnq_backlight", Rule::Refused,
     false, "/reboot.out"},
    {"/var/log/timesync_OK", "time synchronisation stand-in", "vnq_sync_ntp_douki", Rule::Replaced},
    {"/sys/class/gpio/gpio0/value", "backlight stand-in (vnq_backlight)", "vnq_backlight on", Rule::Replaced},
    {"/etc/pointercal", "calibration stand-in (ts_calibrate)", "ts_calibrate", Rule::Replaced},
    {"/dev/input/event0", "touch feed writer (vnq_sim_touch)", "a touch", Rule::Refused, false, "/touch.out"},
};

class BoardLinks : public CardpollBoard {
protected:
    void TearDown() override
    {
        terminal.kill();
        display.kill();
        CardpollBoard::TearDown();
    }

    QString victim(const Writer& w) const
    {
        return outside.filePath(QString::fromLatin1(w.file).mid(1).replace(QLatin1Char('/'), QLatin1Char('_')));
    }
    static QByteArray original(const Writer& w) { return QByteArray("outside, not the board's: ") + w.file + '\n'; }
    QByteArray victimContent(const Writer& w) const
    {
        QFile f(victim(w));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<gone>");
    }
    bool settled(const Writer& w) const
    {
        return !QFileInfo(root.path(QString::fromLatin1(w.file))).isSymLink() || victimContent(w) != original(w);
    }

    // Runs a stand-in of the board root (or of sim/bin when bin is true) to its end; what it
    // says goes to /<its name>.out under the root.
    void runScript(const std::string& script, const std::vector<std::string>& args, bool simBin = false)
    {
        ChildProcess run;
        const std::string program =
            simBin ? vnq::test::inSourceTree("sim/bin/" + script) : root.path(QString::fromStdString(script)).toStdString();
        const std::string out = "/" + script.substr(script.rfind('/') + 1) + ".out";
        ASSERT_TRUE(run.start(program, args, { "VNQ_SIM_TIMESYNC_DELAY=0" }, root.path(QString::fromStdString(out)).toStdString()));
        int status = -1;
        ASSERT_TRUE(run.waitExit(cardpolltest::kGiveUpMs, &status)) << script << " did not end";
    }

    // The ids on the stand-in's screen, as its answer to an id on no screen lists them.
    static QString screenIds()
    {
        return vnq::sim::PressControl::press(QStringLiteral("NoSuchItem"), 0) + QLatin1Char(' ');
    }
    // Presses id once it is on the screen, and waits until next is on it.
    static bool step(const QString& id, const QString& next)
    {
        return waitUntil([&] { return screenIds().contains(QLatin1Char(' ') + id + QLatin1Char(' ')); })
               && vnq::sim::PressControl::press(id, 0) == QLatin1String("ok")
               && waitUntil([&] { return screenIds().contains(QLatin1Char(' ') + next + QLatin1Char(' ')); });
    }
    static bool press(const QString& id) { return vnq::sim::PressControl::press(id, 0) == QLatin1String("ok"); }

    // The time setting: from the menu, the settings password (000000 on a new board), the
    // last page of 初期設定 and 時刻設定, a time typed and saved.
    static bool setTheTime()
    {
        if (!step(QStringLiteral("02"), QStringLiteral("Sel3x4_0")))
            return false;
        for (int i = 0; i < 6; ++i) {
            if (!press(QStringLiteral("Sel3x4_0")))
                return false;
        }
        if (!step(QStringLiteral("_BG_Enter"), QStringLiteral("04")) || !step(QStringLiteral("Next"), QStringLiteral("14"))
            || !step(QStringLiteral("Next"), QStringLiteral("24")) || !step(QStringLiteral("Next"), QStringLiteral("31"))
            || !step(QStringLiteral("31"), QStringLiteral("Sel3x4_1")))
            return false;
        for (const char* key : {"Sel3x4_1", "Sel3x4_2", "Sel3x4_0", "Sel3x4_0"}) {
            if (!press(QLatin1String(key)))
                return false;
        }
        return step(QStringLiteral("_BG_Enter"), QStringLiteral("31"));
    }

    QTemporaryDir outside;
    ChildProcess display;
    ChildProcess terminal;
};

TEST_F(BoardLinks, NoWriteFollowsALinkOutOfTheRoot)
{
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(vnq::test::layOutBoardRoot(root.root()));
    const auto place = [&](bool late) {
        for (const Writer& w : kWriters) {
            if (w.late != late)
                continue;
            const QString path = root.path(QString::fromLatin1(w.file));
            QFile f(victim(w));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(original(w)) == original(w).size());
            f.close();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile::remove(path);
            ASSERT_TRUE(QFile::link(victim(w), path)) << w.file;
        }
    };
    place(false);

    // The programs, as ./vq run starts them; the terminal's own start writes the gate cardpoll
    // waits for.
    ASSERT_TRUE(display.start(vnq::test::inBuildTree(VNQ_SIM_DISPLAY_PROGRAM), {}, {}, root.path("/display.out").toStdString()));
    ASSERT_TRUE(waitUntil([&] { return root.exists("/tmp/vistrel-stand-in.ctl"); }));
    ASSERT_TRUE(startTerminal(root, terminal));
    startCardpoll({}, false);
    ASSERT_TRUE(waitForFelicaPolls(1)) << output();
    // The screen log is a link here: the stand-in's answer to an id that is on no screen lists
    // the ids shown, the clock's Menu button among them once the clock is up.
    QString answer;
    EXPECT_TRUE(waitUntil([&] {
        answer = vnq::sim::PressControl::press(QStringLiteral("NoSuchItem"), 0);
        return answer.contains(QLatin1String("_BG_10000"));
    })) << "waited for the clock's Menu button: " << answer.toStdString();
    place(true);
    EXPECT_TRUE(step(QStringLiteral("_BG_10000"), QStringLiteral("02")));
    EXPECT_TRUE(setTheTime()) << "the time setting was not saved; on the screen: " << screenIds().toStdString();

    // The stand-ins the terminal or a developer runs.
    runScript("/VnQo/bin/_netif_watch", {});
    runScript("reboot", {}, true);
    runScript("/VnQo/bin/vnq_backlight", { "on" });
    runScript("/VnQo/bin/vnq_sync_ntp_douki", {});
    runScript("ts_calibrate", {}, true);
    {
        ChildProcess touch;
        ASSERT_TRUE(touch.start(vnq::test::inBuildTree(VNQ_SIM_TOUCH_PROGRAM), { "10", "10", "0" }, {},
                                root.path("/touch.out").toStdString()));
        ASSERT_TRUE(touch.waitExit(cardpolltest::kGiveUpMs, nullptr)) << "vnq_sim_touch did not end";
    }

    for (const Writer& w : kWriters) {
        SCOPED_TRACE(std::string(w.file) + ", written by " + w.writer + " on " + w.trigger);
        const QString path = root.path(QString::fromLatin1(w.file));
        const auto said = [&](const std::string& line) {
            return waitUntil([&] { return readText(root.path(QLatin1String(w.saidIn)).toStdString()).find(line) != std::string::npos; });
        };
        if (w.rule == Rule::Replaced) {
            EXPECT_TRUE(waitUntil([&] { return settled(w); })) << "waited for the link to be replaced";
            if (w.taken) {
                // Its reader takes the file away at once: the reader's line shows it was there.
                EXPECT_TRUE(said(w.taken)) << "the file was never there for its reader";
                EXPECT_FALSE(QFileInfo(path).isSymLink());
            } else {
                EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << "no file of its own";
            }
        } else {
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link was not kept";
            EXPECT_TRUE(said(path.toStdString() + " not written: a link stands there"))
                << "the writer did not say it refused the link: " << readText(root.path(QLatin1String(w.saidIn)).toStdString());
        }
        EXPECT_EQ(victimContent(w), original(w)) << "the file outside the root was written";
    }
    EXPECT_TRUE(terminal.running()) << readText(root.path("/vantroqo.out").toStdString());
}

}  // namespace
