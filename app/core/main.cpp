#include "edition.h"
#if defined(VNQ_HAS_CLOUD) && __has_include("cloudinstall.h")
#define VNQ_CLOUD_LINKS 1
#include "cloudinstall.h"
#endif
#include "form1clock.h"
#include "heartbeat.h"
#include "mydebug.h"
#include "operationpages.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/logfile.h"
#include "platform/processexit.h"
#include "platform/quitsignals.h"
#include "settingspages.h"
#include "storefolder.h"
#include "watchdog.h"
#include "zsystem.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <optional>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Qt 5 reads C strings and tr() texts as UTF-8 already; the locale codec keeps the
    // Japanese log text intact whatever LANG says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf8"));
    // On the simulated board the log is also kept in a file and Ctrl-C ends the terminal;
    // on the board itself only an outside kill ends it.
    if (!vnq::boardRoot().isEmpty()) {
        vnq::installBoardLogFile(QStringLiteral("/var/log/VantroQo.log"));
        vnq::quitEventLoopOnSignals(app);
    }

    // New files that the replacements of an earlier run left behind, ended before their rename,
    // and in the stores' folder what a copy ended there left: an old store it kept where it left
    // none is put back.
    vnq::removeLeftovers({vnq::boardPath(QStringLiteral("/tmp")), vnq::boardPath(QStringLiteral("/var/tmp")),
                          vnq::boardPath(QStringLiteral("/var/log")),
                          vnq::boardPath(QStringLiteral("/mnt/spi_user/Log"))});
    vnq::settleFolderOf(vnq::boardPath(QStringLiteral("/VnQo/app/DB/dakoku.db")));

    if (!vnq::startWatchdog()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "SelfWatcher create fail";
        return -1;
    }
    // Up to the event loop, whose tick is the watchdog's heartbeat, the start-up is one long
    // operation to the watchdog: the board's commands may take long on a busy board.
    std::optional<vnq::WatchdogPause> startingUp(std::in_place);

    ZSystem::getInstance();
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "アプリ:" << ZSystem::applicationVersion()
              << ", シリアル:" << ZSystem::termSerialNumber();

    ZSystem::setMode(editionFromCommandLine(argc, argv));

#ifdef VNQ_CLOUD_LINKS
    // The cloud area's worker factories, one per edition (CloudLink::setFactory).
    installCloudLinks();
#endif

    // The operation screens the page host opens by number.
    OperationPages::install();
    SettingsPages::install();

    // Builds the rest of the application and lives as long as the process.
    new Form1Clock(nullptr);
    // The end of the start-up counts as a heartbeat: the watchdog's next check cannot fall
    // before the event loop's first tick.
    ++selftick;
    startingUp.reset();

    // The loop only ends on the simulated board (Ctrl-C). Leave the way every exit of the
    // terminal does, without running static destructors under the watchdog thread.
    const int status = app.exec();
    vnq::exitProcess(status);
    return status;
}
