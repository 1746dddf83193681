#pragma once

#include "platform/processexit.h"
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QList>

#include <csignal>
#include <functional>

namespace vnq::test {

// SIGINT and SIGTERM taken as the terminal takes them on the simulated board, with the process
// exit that ends it recorded instead of made (onExit runs at that moment); both given back to
// their defaults at the end.
class QuitSignalCatch {
public:
    QuitSignalCatch()
    {
        quitEventLoopOnSignals(*QCoreApplication::instance());
        setExitHook([this](int status) {
            exits << status;
            if (onExit)
                onExit();
        });
    }
    ~QuitSignalCatch()
    {
        setExitHook({});
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    QuitSignalCatch(const QuitSignalCatch&) = delete;
    QuitSignalCatch& operator=(const QuitSignalCatch&) = delete;

    QList<int> exits;
    std::function<void()> onExit;
};

}  // namespace vnq::test
