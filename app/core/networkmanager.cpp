// Network configuration: the files under /VnQo/etc/network/config and the network scripts.
#include "networkmanager.h"

#include "commandquote.h"
#include "dbsetting.h"
#include "dbwifi.h"
#include "debugline.h"
#include "loggabletext.h"
#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/commandrunner.h"
#include "zsystem.h"

#include <QFile>

namespace {

QString configFile(const QString& name)
{
    // Names are relative to the config folder, such as "eth0/amode.sh" or "interface.sh".
    return vnq::boardPath(QStringLiteral("/VnQo/etc/network/config/") + name);
}

// The interface directory of a mode, Eth0 tested first; empty with neither bit.
QString interfaceDir(NetworkManager::NetworkMode mode)
{
    if (mode.testFlag(NetworkManager::Eth0))
        return QStringLiteral("eth0/");
    if (mode.testFlag(NetworkManager::Wlan0))
        return QStringLiteral("wlan0/");
    return QString();
}

// Opens a configuration file for writing, emptying it, never through a link; logs the failure
// (and once its reason).
bool openForWriting(QFile* file, const char* function, int line)
{
    QString failure;
    // An empty file name, which setStaticDhcp passes for a mode with no interface bit, is never
    // opened and counts as a failed open.
    if (!file->fileName().isEmpty() && vnq::openForWriting(file, &failure))
        return true;
    MyDebug() << "<ERR>" << function << "[" << line << "]:" << "Can't open " << file->fileName();
    // failure stays empty when only the name was empty or the reason was already logged, so this
    // adds nothing in those cases.
    logWriteFailure(function, line, failure);
    return false;
}

QString dotted(const int octets[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

// Reads the four octets "<item>0" to "<item>3" as stored; a missing item gives 0 and an
// error line.
void readOctets(const QString& item, int octets[4], const char* function, int line)
{
    for (int i = 0; i < 4; ++i) {
        const QString name = item + QString::number(i);
        // Set to 0 before the read and again on failure, so a failed read never leaves a partly
        // written value.
        octets[i] = 0;
        if (DBSetting::getParamJ(name, &octets[i]) != 0) {
            MyDebug() << "<ERR>" << function << "[" << line << "]:" << "Failed get setting: " << name;
            octets[i] = 0;
        }
    }
}

// An address of four octets: a stored negative value (unset) gives 0 and makes the address
// incomplete.
void readAddress(const QString& item, int octets[4], bool* complete, const char* function, int line)
{
    readOctets(item, octets, function, line);
    for (int i = 0; i < 4; ++i) {
        // Only negatives count as unset; complete is only ever cleared here, so a caller starts it
        // true and can share it across several addresses.
        if (octets[i] < 0) {
            octets[i] = 0;
            *complete = false;
        }
    }
}

}  // namespace

NetworkManager::NetworkManager(QObject* parent)
    : QObject(parent)
{
}

bool NetworkManager::setNetwork()
{
    const bool basic = ZSystem::mode() == ZSystem::Basic;
    // The mode kept when the wireless setting cannot be read or holds anything but 0 or 1: wired
    // LAN with DHCP.
    NetworkMode mode = Eth0 | DhcpAddress;

    int wireless = 0;
    if (DBSetting::getParamJ(QStringLiteral("無線LAN"), &wireless) != 0) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "強制的に有線LAN・DHCP(無線LAN 参照失敗)";
    } else if (wireless == 0 || wireless == 1) {
        const NetworkModeFlag iface = wireless == 0 ? Eth0 : Wlan0;
        int dhcp = 0;
        if (DBSetting::getParamJ(QStringLiteral("DHCPの設定"), &dhcp) != 0) {
            const char* message = nullptr;
            if (iface == Eth0)
                message = basic ? "強制的に有線LAN・固定IP(参照失敗)" : "強制的に有線LAN・DHCP(参照失敗)";
            else
                message = basic ? "強制的にWiFi・固定IP(参照失敗)" : "強制的にWiFi・DHCP(参照失敗)";
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << message;
            // A failed read of the DHCP setting falls back to DHCP, though in the basic edition
            // the static address still wins below; for example wireless 1 with dhcp 0 gives Wlan0
            // | StaticAddress.
            dhcp = 1;
        }
        // The basic edition always runs on a static address.
        mode = iface | ((basic || dhcp == 0) ? StaticAddress : DhcpAddress);
    }

    setLanWlan(mode);
    if (!setStaticDhcp(mode))
        return false;
    // All configuration files are written before downNetwork runs, so a failure here returns with
    // the network neither taken down nor the watch restarted.
    if (mode.testFlag(Wlan0) && !setAccessPoint())
        return false;
    downNetwork();

    const QString command = vnq::commandWord(vnq::boardPath(QStringLiteral("/VnQo/bin/vnq_netif_watch_starter")));
    // Started detached, so setNetwork returns without waiting for the watch.
    vnq::commandRunner().startDetached(command);
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "cmd:" << command;
    return true;
}

bool NetworkManager::downNetwork()
{
    // Both commands run with the 30 s limit and their results are not checked, which is why
    // downNetwork always returns true.
    vnq::commandRunner().run(QStringLiteral("killall vnq_netif_watch"), NetworkManager::commandTimeoutMs);
    vnq::commandRunner().run(vnq::commandWord(vnq::boardPath(QStringLiteral("/VnQo/etc/network/net_down.sh"))),
                             NetworkManager::commandTimeoutMs);
    return true;
}

bool NetworkManager::setLanWlan(NetworkMode mode)
{
    // The file is emptied on open; a mode with neither interface bit leaves it empty, since text
    // stays empty.
    QFile file(configFile(QStringLiteral("interface.sh")));
    if (!openForWriting(&file, Q_FUNC_INFO, __LINE__))
        return false;
    QString text;
    if (mode.testFlag(Eth0)) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Select eth0";
        text = QStringLiteral("IFACE=%1\n").arg(vnq::shellQuoted(QStringLiteral("eth0")));
    } else if (mode.testFlag(Wlan0)) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Select wlan0";
        text = QStringLiteral("IFACE=%1\n").arg(vnq::shellQuoted(QStringLiteral("wlan0")));
    }
    file.write(text.toLatin1());
    file.close();
    return true;
}

bool NetworkManager::setStaticDhcp(NetworkMode mode)
{
    // A mode with neither Eth0 nor Wlan0 gives an empty folder, so amodeFile gets an empty name
    // and the open below fails.
    const QString dir = interfaceDir(mode);

    QFile amodeFile(dir.isEmpty() ? QString() : configFile(dir + QStringLiteral("amode.sh")));
    if (!openForWriting(&amodeFile, Q_FUNC_INFO, __LINE__))
        return false;
    QString amode;
    if (mode.testFlag(StaticAddress)) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Select static ip address";
        amode = QStringLiteral("AMODE=%1\n").arg(vnq::shellQuoted(QStringLiteral("static")));
    } else if (mode.testFlag(DhcpAddress)) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Select dhcp ip address";
        amode = QStringLiteral("AMODE=%1\n").arg(vnq::shellQuoted(QStringLiteral("dhcp")));
    }
    amodeFile.write(amode.toLatin1());
    amodeFile.close();

    QFile staticFile(configFile(dir + QStringLiteral("static.sh")));
    if (!openForWriting(&staticFile, Q_FUNC_INFO, __LINE__))
        return false;

    // In the basic edition only the three address reads decide result; in the other editions the
    // DNS choice below sets it.
    bool result = true;
    // Wireless settings are stored under the same names with "(無線)" appended, such as
    // "IPアドレス(無線)".
    const QString suffix = mode.testFlag(Wlan0) ? QStringLiteral("(無線)") : QString();
    int address[4];
    int netmask[4];
    int gateway[4];
    readAddress(QStringLiteral("IPアドレス") + suffix, address, &result, Q_FUNC_INFO, __LINE__);
    readAddress(QStringLiteral("サブネットマスク") + suffix, netmask, &result, Q_FUNC_INFO, __LINE__);
    readAddress(QStringLiteral("ゲートウェイ") + suffix, gateway, &result, Q_FUNC_INFO, __LINE__);
    const int broadcast[4] = {address[0], address[1], address[2], 255};

    // DNS octets keep a stored negative value: it means "no DNS address".
    int dns[4];
    readOctets(mode.testFlag(Eth0) ? QStringLiteral("DNS") : QStringLiteral("DNS(無線)"), dns, Q_FUNC_INFO, __LINE__);
    // A stored -1 in any one octet makes the DNS address incomplete.
    const bool dnsComplete = dns[0] >= 0 && dns[1] >= 0 && dns[2] >= 0 && dns[3] >= 0;

    QString nameserver;
    if (ZSystem::mode() == ZSystem::Basic) {
        // The basic edition names its gateway as the name server, whatever the DNS settings hold.
        nameserver = dotted(gateway);
    } else {
        int dnsAuto = 0;
        // An unreadable DNS setting counts as manual (0).
        if (DBSetting::getParamJ(QStringLiteral("DNSの設定"), &dnsAuto) != 0)
            dnsAuto = 0;
        // DHCP with automatic DNS leaves NAMESERVER empty; the log line says the server DHCP gives
        // is used.
        if (mode.testFlag(DhcpAddress) && dnsAuto != 0) {
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "DHCP＋DNS自動のため、DHCPから設定されたものを使う";
            result = true;
        } else if (!dnsComplete) {
            DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "手動設定でアドレスがないためNGとする";
            // static.sh is still written below, with an empty NAMESERVER.
            result = false;
        } else {
            nameserver = dotted(dns);
            result = true;
        }
    }

    // Every value is shell-quoted, as in each file written here, and the file is written whether
    // result is true or false.
    const QString text = QStringLiteral("IPADDR=%1\nNETMASK=%2\nBROADCAST=%3\nGATEWAY=%4\nNAMESERVER=%5\n")
                             .arg(vnq::shellQuoted(dotted(address)), vnq::shellQuoted(dotted(netmask)),
                                  vnq::shellQuoted(dotted(broadcast)), vnq::shellQuoted(dotted(gateway)),
                                  vnq::shellQuoted(nameserver));
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Static setting: " << result << text;
    staticFile.write(text.toUtf8());
    staticFile.close();
    return result;
}

bool NetworkManager::setAccessPoint()
{
    QFile file(configFile(QStringLiteral("wlan0/wifi.sh")));
    if (!openForWriting(&file, Q_FUNC_INFO, __LINE__))
        return false;

    QString ssid;
    QString key;
    QString security;
    DBWifi::getWifi(QStringLiteral("無線LAN設定"), &ssid, &key, &security);
    // For an open network the key becomes "OPEN", so an empty stored key passes the check below
    // and WLAN_PASS reads "OPEN".
    if (security == QLatin1String("OPEN"))
        key = QStringLiteral("OPEN");
    // Any empty field fails before anything is written, but the open has already emptied the file.
    if (ssid.isEmpty() || key.isEmpty() || security.isEmpty()) {
        // The key shows only as "****"; the SSID and security are logged as they are.
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Failed getWifi:" << ssid << ","
                  << vnq::maskedSecret(key) << "," << security;
        return false;
    }

    // One substitution of all three, so a "%2" typed into a key stays as typed.
    const QString text = QStringLiteral("WLAN_SMODE=%1\nWLAN_PASS=%2\nWLAN_ESSID=%3\n")
                             .arg(vnq::shellQuoted(security), vnq::shellQuoted(key), vnq::shellQuoted(ssid));
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "AP info: " << security << ","
                << vnq::maskedSecret(key) << "," << ssid;
    file.write(text.toUtf8());
    file.close();
    return true;
}

bool NetworkManager::nowSettingNic()
{
    int wireless = 0;
    // A failed read returns false, the same as a wireless selection; any value other than 0 also
    // counts as not wired.
    if (!DBSetting::getSetting(QStringLiteral("無線LAN"), &wireless))
        return false;
    return wireless == 0;
}
