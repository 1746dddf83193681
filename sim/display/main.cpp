// vnq_sim_display: the display stand-in of the simulated board.
//   vnq_sim_display                  serves <VNQ_ROOT>/tmp/vistrel.uds until ended, logging each
//                                    screen update to var/log/screen-protocol.log (raw) and
//                                    screen-protocol.txt (decoded); a link or a file in the
//                                    place of a folder it writes in (tmp, var/log, var/tmp)
//                                    ends it at start, named, with status 1
//   vnq_sim_display press <id> [event]
//                                    reports a touch on the item last sent with that id
//   vnq_sim_display -h | --help      prints the usage
#include "displaystandin.h"
#include "presscontrol.h"
#include "vnq_usage.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char usageText[] = "vnq_sim_display [press <id> [event]]";

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == QLatin1String("press")) {
        bool eventOk = true;
        const int event = args.size() > 2 ? args[2].toInt(&eventOk) : 0;
        if (args.size() < 2 || args.size() > 3 || !eventOk)
            return vnq_usage_refused(usageText);
        QString failure;
        const QString answer = vnq::sim::PressControl::press(args[1], event, &failure);
        if (answer.isEmpty()) {
            std::fprintf(stderr, "vnq_sim_display: %s\n", qPrintable(failure));
            return 1;
        }
        std::printf("%s\n", qPrintable(answer));
        return answer == QLatin1String("ok") ? 0 : 1;
    }
    if (!args.isEmpty())
        return vnq_usage_refused(usageText);
    vnq::sim::DisplayStandIn display(vnq::sim::DisplayStandIn::Logging::On);
    if (!display.isListening()) {
        std::fprintf(stderr, "vnq_sim_display: %s\n", qPrintable(display.failure()));
        return 1;
    }
    vnq::sim::PressControl control(&display);
    if (!control.isListening()) {
        std::fprintf(stderr, "vnq_sim_display: cannot listen on %s: %s\n", qPrintable(vnq::sim::PressControl::socketPath()),
                     qPrintable(control.failure()));
        return 1;
    }
    return app.exec();
}
