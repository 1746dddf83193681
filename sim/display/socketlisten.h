#pragma once

#include <QString>

class QLocalServer;

namespace vnq::sim {

// Has the server listen on path by the system's rule for a socket file found there
// (vnq_socketfile.h): a stale one is replaced, anything else is left where it is. Why it cannot
// listen ("a live server's socket file is in the way", or the listener's own error), or an empty
// text once it listens.
QString listenByTheRule(QLocalServer* server, const QString& path);

}  // namespace vnq::sim
