// The simulated board's network side as the terminal reaches it: the GPIO lines it reads, the
// Wi-Fi scan of the access points file a user edits, the network watch that joins the
// access point of the terminal's Wi-Fi settings and writes the name server into resolv.conf,
// and the Wi-Fi adapter whose link goes with it when it is unplugged.
#include "boardobstacle.h"
#include "dbsetting.h"
#include "dbwifi.h"
#include "messagecapture.h"
#include "networkmanager.h"
#include "ownprocess.h"
#include "recordingrunner.h"
#include "tempboardroot.h"
#include "zsystem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>

#include <signal.h>

using namespace vnq::test;
using vnq::test::Obstacle;

namespace {

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("VNQ_SOURCE_DIR"));
}

int makeBoardRoot(const TempBoardRoot& board)
{
    return QProcess::execute(sourceDir() + QStringLiteral("/sim/make-board-root.sh"),
                             {board.root(), QString::fromLocal8Bit(qgetenv("VNQ_BUILD_DIR"))});
}

// A process as the scripts know one they follow (sim/own-processes.sh): "<pid>:<start>", its
// start the clock ticks since boot of /proc/<pid>/stat's 22nd field.
QString ownProcess(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return QString::number(pid) + QLatin1Char(':') + QString::fromLatin1(fields.value(19));
}

// Runs a stand-in program of the simulated board under the board root; its standard output.
QByteArray runStandIn(const TempBoardRoot& board, const QString& program, const QStringList& arguments = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_ROOT"), board.root());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

// Looks at the board's files every 50 ms of real time until done() holds or the bound has
// passed: the adapter's hot-plug is a process of its own.
bool seenWithin(const std::function<bool()>& done, int timeoutMs)
{
    // True once a look saw it hold: a look after that one may find a process in the moment its
    // fork copies it, and count it twice.
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (done())
            return true;
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
}

const char kAccessPoints[] = "# edited by the user\n"
                             "-30 WPA2 secret-1 Office\n"
                             "\n"
                             "-70 WPA  guest    Guest Room 2\n"
                             "-80 OPEN -        Open Hall\n";

class SimulatedBoardNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(makeBoardRoot(board), 0);
        ZSystem::setMode(ZSystem::Basic);
    }

    void setAccessPoints(const QByteArray& text) { ASSERT_TRUE(board.writeFile(QStringLiteral("/sim/access-points.txt"), text)); }

    // The board's network scripts run for real when the terminal runs them.
    void runNetworkScripts()
    {
        runner.onCommand = [this](const QString& command) {
            if (command.contains(QLatin1String("vnq_netif_watch_starter")) || command.contains(QLatin1String("net_down.sh")))
                runStandIn(board, command);
        };
    }

    // The terminal's Wi-Fi settings name this access point.
    static void setWifi(const char* ssid, const char* security, const char* key)
    {
        const QString title = QStringLiteral("無線LAN設定");
        ASSERT_TRUE(DBWifi::setWifiSsid(title, QString::fromUtf8(ssid)));
        ASSERT_TRUE(DBWifi::setWifiPassword(title, QString::fromUtf8(key)));
        ASSERT_TRUE(DBWifi::setWifiSecurity(title, QString::fromUtf8(security)));
    }

    // "iwlist" as the terminal runs it (the SSID of "essid" in its quoting), answered by the
    // board's stand-in.
    void scriptScan(const QStringList& arguments)
    {
        runner.script(QStringLiteral("iwlist ") + arguments.mid(0, 3).join(QLatin1Char(' ')), 0,
                      runStandIn(board, sourceDir() + QStringLiteral("/sim/bin/iwlist"), arguments));
    }

    TempBoardRoot board;
    RecordingRunner runner;
};

TEST_F(SimulatedBoardNetwork, HasEveryGpioLineTheTerminalReads)
{
    MessageCapture log;
    for (ZSystem::GpioCh line : {ZSystem::GPIO0, ZSystem::GPIO33, ZSystem::GPIO136, ZSystem::GPIO137,
                                 ZSystem::GPIO138, ZSystem::GPIO139})
        ZSystem::gpio(line);
    EXPECT_EQ(log.matching(QStringLiteral("fopen failed")), QStringList());
    // The Wi-Fi adapter is plugged in but has joined nothing: no signal, no "missing adapter".
    EXPECT_EQ(ZSystem::gpio(ZSystem::GPIO33), 1);
    EXPECT_EQ(NetworkManager::getApSignalLevelOnce(), 0);
}

TEST_F(SimulatedBoardNetwork, TheWifiScanListsTheAccessPointsFile)
{
    setAccessPoints(kAccessPoints);
    scriptScan({QStringLiteral("wlan0"), QStringLiteral("scanning")});
    QStringList found;
    ASSERT_TRUE(NetworkManager::getSsidList(&found));
    EXPECT_EQ(found, (QStringList{QStringLiteral("Office"), QStringLiteral("Guest Room 2"), QStringLiteral("Open Hall")}));

    scriptScan({QStringLiteral("wlan0"), QStringLiteral("scanning"), QStringLiteral("essid"), QStringLiteral("Guest Room 2")});
    EXPECT_EQ(NetworkManager::getApSignalLevel(QStringLiteral("Guest Room 2")), NetworkManager::convertApLevel(-70));

    // An unplugged adapter finds nothing.
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "0\n"));
    scriptScan({QStringLiteral("wlan0"), QStringLiteral("scanning")});
    found.clear();
    NetworkManager::getSsidList(&found);
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char(',')));
}

// The connection check's path: the terminal writes its Wi-Fi settings and starts the network
// watch; the level it then reads says whether the adapter joined.
TEST_F(SimulatedBoardNetwork, TheWatchJoinsTheAccessPointTheSettingsName)
{
    struct Case {
        const char* ssid;
        const char* security;
        const char* key;
        int dbm;  // 0: not joined
    };
    const Case cases[] = {
        {"Office", "WPA2", "secret-1", -30},   {"Guest Room 2", "WPA", "guest", -70},
        {"Open Hall", "OPEN", "anything", -80}, {"Office", "WPA2", "wrong-key", 0},
        {"Office", "WPA", "secret-1", 0},       {"Elsewhere", "OPEN", "x", 0},
    };
    setAccessPoints(kAccessPoints);
    runNetworkScripts();
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ssid + std::string(" ") + c.security + " " + c.key);
        setWifi(c.ssid, c.security, c.key);
        ASSERT_TRUE(NetworkManager::setNetwork());
        const int expected = c.dbm == 0 ? 0 : NetworkManager::convertApLevel(c.dbm);
        EXPECT_EQ(NetworkManager::getApSignalLevelOnce(), expected);
        EXPECT_EQ(NetworkManager::getApSignalLevel(), expected);
    }

    // Back on the wired interface the wireless level is gone and the status names eth0.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), 0));
    ASSERT_TRUE(NetworkManager::setNetwork());
    EXPECT_FALSE(board.exists(QStringLiteral("/sys/class/net/wlan0/wireless/level")));
    EXPECT_EQ(NetworkManager::getNetStatus(QStringLiteral("eth0"), 1), QStringLiteral("eth0"));
}

// The 通信設定 page shows the name server in use from resolv.conf (getDnsAddrDhcp, "初期化中..."
// without a line for the interface), which the network watch writes as the board's scripts
// do: the server <interface>/static.sh names, or on DHCP without one the DHCP server's
// (127.0.0.1 on the simulated board), on a line that names the interface.
TEST_F(SimulatedBoardNetwork, ResolvConfNamesTheServerOfTheInterfaceInUse)
{
    const QString initialising = QStringLiteral("初期化中...");
    // A new board's wired interface is up on DHCP.
    EXPECT_EQ(NetworkManager::getDnsAddrDhcp(QStringLiteral("eth0")).toStdString(), "127.0.0.1");

    struct Case {
        ZSystem::_zmode edition;
        int wireless, dhcp, dnsAuto;
        const char* server;  // what the page shows for the interface in use
    };
    const Case cases[] = {
        {ZSystem::Cloud, 0, 1, 1, "127.0.0.1"},  // DHCP gives the name server
        {ZSystem::Merid, 0, 1, 1, "127.0.0.1"},  {ZSystem::Cloud, 1, 1, 1, "127.0.0.1"},
        {ZSystem::Cloud, 0, 1, 0, "10.0.0.53"},  // DHCP, but the name server set by hand
        {ZSystem::Cloud, 1, 0, 1, "10.0.0.54"},  // a static address
        {ZSystem::Basic, 0, 1, 1, "192.168.0.1"},  // always static, the gateway as name server
    };
    setAccessPoints(kAccessPoints);
    setWifi("Office", "WPA2", "secret-1");
    runNetworkScripts();
    const int wiredDns[] = {10, 0, 0, 53}, wirelessDns[] = {10, 0, 0, 54};
    for (int octet = 0; octet < 4; ++octet) {
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("DNS%1").arg(octet), wiredDns[octet]));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("DNS(無線)%1").arg(octet), wirelessDns[octet]));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edition " << c.edition << ", wireless " << c.wireless << ", DHCP " << c.dhcp
                                        << ", DNS automatic " << c.dnsAuto);
        ZSystem::setMode(c.edition);
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), c.wireless));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("DHCPの設定"), c.dhcp));
        ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("DNSの設定"), c.dnsAuto));
        ASSERT_TRUE(NetworkManager::setNetwork());
        const QString inUse = c.wireless ? QStringLiteral("wlan0") : QStringLiteral("eth0");
        const QString other = c.wireless ? QStringLiteral("eth0") : QStringLiteral("wlan0");
        EXPECT_EQ(NetworkManager::getDnsAddrDhcp(inUse).toStdString(), c.server);
        EXPECT_EQ(NetworkManager::getDnsAddrDhcp(other), initialising);
    }

    // Without the adapter the wireless interface has no name server.
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), 1));
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "0\n"));
    ASSERT_TRUE(NetworkManager::setNetwork());
    EXPECT_EQ(NetworkManager::getDnsAddrDhcp(QStringLiteral("wlan0")), initialising);
}

// The adapter's link goes with the adapter: while ./vq run lives, sim/wifi-hotplug.sh follows
// GPIO 33. Unplugged, the clock's antenna (getApSignalLevel) and the Wi-Fi screen's connection
// state (getApSignalLevelOnce) read the missing adapter and the wireless address is gone;
// plugged in again, the adapter joins the access point again.
TEST_F(SimulatedBoardNetwork, TheWirelessLinkGoesWithTheAdapter)
{
    setAccessPoints(kAccessPoints);
    runNetworkScripts();
    ASSERT_TRUE(DBSetting::setSetting(QStringLiteral("無線LAN"), 1));
    setWifi("Office", "WPA2", "secret-1");
    ASSERT_TRUE(NetworkManager::setNetwork());
    const int joined = NetworkManager::convertApLevel(-30);
    ASSERT_EQ(NetworkManager::getApSignalLevel(), joined);
    const std::string address = NetworkManager::getWlanIpaddr().toStdString();

    QProcess hotplug;
    hotplug.start(sourceDir() + QStringLiteral("/sim/wifi-hotplug.sh"), {board.root(), ownProcess(QCoreApplication::applicationPid())});
    ASSERT_TRUE(hotplug.waitForStarted(20000));
    const auto plug = [&](const char* value) {
        return board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), value);
    };
    ASSERT_TRUE(plug("0\n"));
    EXPECT_TRUE(seenWithin([] { return NetworkManager::getApSignalLevel() == -1; }, 20000));
    EXPECT_EQ(NetworkManager::getApSignalLevelOnce(), -1);
    EXPECT_NE(NetworkManager::getWlanIpaddr().toStdString(), address);
    EXPECT_TRUE(NetworkManager::getWlanActive()) << "the terminal still asks for the wireless interface";

    ASSERT_TRUE(plug("1\n"));
    EXPECT_TRUE(seenWithin([&] { return NetworkManager::getApSignalLevel() == joined; }, 20000));
    EXPECT_EQ(NetworkManager::getApSignalLevelOnce(), joined);
    EXPECT_EQ(NetworkManager::getWlanIpaddr().toStdString(), address);
    hotplug.kill();
    hotplug.waitForFinished();

    // It ends by itself with the run it follows.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(ended.waitForStarted(20000));
    const QString endedProcess = ownProcess(ended.processId());
    ended.kill();
    ASSERT_TRUE(ended.waitForFinished(20000));
    QProcess orphan;
    orphan.start(sourceDir() + QStringLiteral("/sim/wifi-hotplug.sh"), {board.root(), endedProcess});
    EXPECT_TRUE(orphan.waitForFinished(20000));
}

// A stand-in of a run (a long sleep) and the hot-plug following it, both started.
bool startFollowedRun(const TempBoardRoot& board, QProcess& run, QProcess& hotplug)
{
    run.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!run.waitForStarted(20000))
        return false;
    hotplug.start(sourceDir() + QStringLiteral("/sim/wifi-hotplug.sh"), {board.root(), ownProcess(run.processId())});
    return hotplug.waitForStarted(20000);
}

// The live processes whose command line holds both words: the hot-plug's read tool watching a
// root's power line.
QStringList processesHolding(const QString& first, const QString& second)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray words = cmdline.readAll();
        const QByteArray state = stat.readAll();
        if (words.contains(first.toLocal8Bit()) && words.contains(second.toLocal8Bit())
            && !state.mid(state.lastIndexOf(')') + 2).startsWith('Z'))
            found << pid;
    }
    return found;
}

// The hot-plug looks at the power line through one read tool for its whole life, and leaves
// none behind: it ends the tool and waits for it when the run it follows ends or a signal ends
// it, and a tool whose hot-plug was killed outright ends with it.
TEST_F(SimulatedBoardNetwork, TheHotPlugLeavesNoReadToolBehind)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "1\n"));
    const auto watching = [&] { return processesHolding(QStringLiteral("--watch"), board.root()); };
    const struct {
        const char* how;
        int signal;  // 0: the run it follows ends
    } ends[] = {{"the run it follows ends", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGKILL", SIGKILL}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        QProcess run, hotplug;
        ASSERT_TRUE(startFollowedRun(board, run, hotplug));
        ASSERT_TRUE(seenWithin([&] { return watching().size() == 1; }, 20000)) << watching().join(QLatin1Char(' ')).toStdString();
        if (end.signal == 0)
            run.kill();
        else
            ASSERT_TRUE(OwnProcess::child(hotplug.processId()).signal(end.signal));
        EXPECT_TRUE(hotplug.waitForFinished(20000));
        if (end.signal == SIGKILL)
            EXPECT_TRUE(seenWithin([&] { return watching().isEmpty(); }, 20000)) << "the tool outlived its hot-plug";
        else
            EXPECT_EQ(watching(), QStringList()) << "the hot-plug ended before its tool";
        run.kill();
        run.waitForFinished(20000);
    }
}

// The hot-plug ends once, as the first signal would end it: a second signal that comes while it
// ends its read tool (here a stand-in that, given SIGTERM, ends only once the test lets it) is
// ignored, rather than starting the end again within the first and ending the hot-plug by the
// second.
TEST_F(SimulatedBoardNetwork, ASecondSignalWhileTheHotPlugEndsIsIgnored)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "1\n"));
    // The stand-in watches the line; every other read, the network watch's, is the tool's own.
    const QString tool = board.path(QStringLiteral("/sim/tools/vnq_board_read"));
    ASSERT_TRUE(QFile::rename(tool, tool + QStringLiteral(".real")));
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sim/tools/vnq_board_read"),
                                "#!/bin/sh\n"
                                "case \"$*\" in *--watch*) ;; *) exec \"$0.real\" \"$@\" ;; esac\n"
                                "trap 'echo TERM >>\"$0.ended\"; while [ ! -e \"$0.go\" ]; do sleep 0.05; done; exit 0' TERM\n"
                                "echo 1\n"
                                "while :; do sleep 0.05; done\n"));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess run, hotplug;
    ASSERT_TRUE(startFollowedRun(board, run, hotplug));
    ASSERT_TRUE(seenWithin([&] { return processesHolding(QStringLiteral("--watch"), board.root()).size() == 1; }, 20000));
    const OwnProcess own = OwnProcess::child(hotplug.processId());
    ASSERT_TRUE(own.signal(SIGTERM));
    QFile ended(tool + QStringLiteral(".ended"));
    ASSERT_TRUE(seenWithin([&] { return ended.exists(); }, 20000));
    ASSERT_TRUE(own.signal(SIGINT));
    ASSERT_TRUE(QFile(tool + QStringLiteral(".go")).open(QIODevice::WriteOnly));
    // It ends by the first signal, as a program that a signal ended.
    EXPECT_TRUE(hotplug.waitForFinished(20000));
    EXPECT_EQ(hotplug.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(hotplug.exitCode(), SIGTERM);
    ASSERT_TRUE(ended.open(QIODevice::ReadOnly));
    EXPECT_EQ(ended.readAll().toStdString(), "TERM\n") << "the tool was ended more than once";
    run.kill();
    run.waitForFinished(20000);
}

// The hot-plug's network pass and the hot-plug ended together, as a run's end sweeps them: what
// the pass said stays the run's to show, and bash's line of a pass that a signal ended
// ("Terminated") is said to no one.
TEST_F(SimulatedBoardNetwork, APassEndedWithItsHotPlugLeavesNoLineOfBashs)
{
    ASSERT_TRUE(board.writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "1\n"));
    // The pass written over keeps the layout's mode.
    const QString pass = board.path(QStringLiteral("/VnQo/bin/_netif_watch"));
    ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/bin/_netif_watch"),
                                "#!/bin/sh\n"
                                "echo 'the pass says so' >&2\n"
                                "echo $$ >\"$0.pid\"\n"
                                "exec sleep 600\n"));
    QProcess run, hotplug;
    ASSERT_TRUE(startFollowedRun(board, run, hotplug));
    QFile passPid(pass + QStringLiteral(".pid"));
    ASSERT_TRUE(seenWithin([&] { return passPid.size() > 0; }, 20000));
    ASSERT_TRUE(passPid.open(QIODevice::ReadOnly));
    const pid_t passProcess = passPid.readAll().trimmed().toInt();
    const OwnProcess own = OwnProcess::child(hotplug.processId());
    const OwnProcess ownPass = OwnProcess::childOf(own, passProcess);
    ASSERT_TRUE(own.signal(SIGTERM));
    ASSERT_TRUE(ownPass.signal(SIGTERM));
    EXPECT_TRUE(hotplug.waitForFinished(20000));
    EXPECT_EQ(hotplug.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(hotplug.exitCode(), SIGTERM);
    EXPECT_EQ(QString::fromUtf8(hotplug.readAllStandardError()).toStdString(), "the pass says so\n");
    run.kill();
    run.waitForFinished(20000);
}

// What a stand-in of the network side did: its status (-1 when it did not end in 20 s) and what
// it said on standard error.
struct StandInRun {
    int status;
    QString said;
};

StandInRun runStandInSaying(const TempBoardRoot& board, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VNQ_ROOT"), board.root());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return {ended ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

class NetworkStandInReads : public SimulatedBoardNetwork, public ::testing::WithParamInterface<Obstacle> {};

// The network side's stand-ins read the board's files as the programs do: a FIFO, a link or a
// folder in the place of the adapter's power line (GPIO 33), the access points file or a settings
// file of the terminal's is refused at once, never waited on or followed; so is a file there far
// larger than a file of a few lines (a huge one was read whole, for good), or one whose text
// holds a NUL byte (which the shell dropped with a warning, and read on). The pass of the network
// watch and the scan end in time, with status 1 and a line that names the file; the pass writes
// nothing. The adapter's hot-plug, which follows the line for as long as the run lives, says it
// and goes on, and ends with the run (it waited on a FIFO there, and its cat held the board root
// after the run had ended).
TEST_P(NetworkStandInReads, RefuseAFileThatIsNoneAtOnceNamingIt)
{
    struct Case {
        const char* program;  // relative to the checkout
        QStringList arguments;
        const char* file;     // where the obstacle stands
    };
    const QStringList scan{QStringLiteral("wlan0"), QStringLiteral("scanning")};
    const Case cases[] = {
        {"sim/board/VnQo/bin/_netif_watch", {}, "/sys/class/gpio/gpio33/value"},
        {"sim/board/VnQo/bin/_netif_watch", {QStringLiteral("1")}, "/sim/access-points.txt"},
        {"sim/board/VnQo/bin/_netif_watch", {QStringLiteral("1")}, "/VnQo/etc/network/config/wlan0/wifi.sh"},
        {"sim/board/VnQo/bin/_netif_watch", {QStringLiteral("1")}, "/VnQo/etc/network/config/interface.sh"},
        {"sim/bin/iwlist", scan, "/sys/class/gpio/gpio33/value"},
        {"sim/bin/iwlist", scan, "/sim/access-points.txt"},
    };
    const QByteArray wireless = "IFACE=wlan0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " with an obstacle at " + c.file);
        ASSERT_TRUE(board.writeFile(QStringLiteral("/VnQo/etc/network/config/interface.sh"), wireless));
        const QString path = board.path(QLatin1String(c.file));
        QFile::remove(path);
        const QByteArray status = board.readFile(QStringLiteral("/var/tmp/network.status"));
        const QByteArray resolv = board.readFile(QStringLiteral("/etc/resolv.conf"));
        {
            const vnq::test::PlacedObstacle obstacle(GetParam(), path, "1\nIFACE=wlan0\n-30 OPEN - Outside\n");
            ASSERT_TRUE(obstacle.placed());
            const StandInRun run = runStandInSaying(board, sourceDir() + QLatin1Char('/') + QLatin1String(c.program), c.arguments);
            EXPECT_EQ(run.status, 1) << run.said.toStdString();
            const QString named = QFileInfo(QLatin1String(c.program)).fileName() + QStringLiteral(": ") + path
                                + QStringLiteral(" not read: ") + QLatin1String(vnq::test::obstacleReason(GetParam()));
            EXPECT_TRUE(run.said.contains(named)) << run.said.toStdString();
            EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
            EXPECT_EQ(board.readFile(QStringLiteral("/var/tmp/network.status")), status);
            EXPECT_EQ(board.readFile(QStringLiteral("/etc/resolv.conf")), resolv);
        }
        QDir(path).removeRecursively();
        QFile::remove(path);
        ASSERT_TRUE(board.writeFile(QLatin1String(c.file), QByteArray(c.file).endsWith("value") ? "1\n" : ""));
    }

    const QString line = board.path(QStringLiteral("/sys/class/gpio/gpio33/value"));
    QFile::remove(line);
    const QByteArray status = board.readFile(QStringLiteral("/var/tmp/network.status"));
    const vnq::test::PlacedObstacle obstacle(GetParam(), line, "0\n");
    ASSERT_TRUE(obstacle.placed());
    QProcess run, hotplug;
    ASSERT_TRUE(startFollowedRun(board, run, hotplug));
    QString said;
    const QString expected = QStringLiteral("wifi-hotplug: ") + line + QStringLiteral(" not read: ")
                           + QLatin1String(vnq::test::obstacleReason(GetParam()));
    const auto sayingIt = [&] {
        hotplug.waitForReadyRead(100);
        said += QString::fromUtf8(hotplug.readAllStandardError());
        return said.contains(expected);
    };
    EXPECT_TRUE(seenWithin(sayingIt, 20000)) << said.toStdString();
    run.kill();
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_TRUE(hotplug.waitForFinished(20000)) << "the hot-plug outlived the run it follows";
    EXPECT_FALSE(obstacle.readerCame()) << "the FIFO was opened";
    // The adapter stayed as it was: no pass of the network watch ran on a value it never read.
    EXPECT_EQ(board.readFile(QStringLiteral("/var/tmp/network.status")), status);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, NetworkStandInReads,
                         ::testing::Values(Obstacle::Fifo, Obstacle::Link, Obstacle::Folder, Obstacle::Huge,
                                           Obstacle::NulByte),
                         [](const ::testing::TestParamInfo<Obstacle>& info) {
                             return std::string(vnq::test::obstacleName(info.param));
                         });

}  // namespace
