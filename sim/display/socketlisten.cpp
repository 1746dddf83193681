#include "socketlisten.h"

#include "vnq_socketfile.h"

#include <QFile>
#include <QLocalServer>

namespace vnq::sim {

QString listenByTheRule(QLocalServer* server, const QString& path)
{
    const char* obstacle = vnq_socket_file_obstacle(vnq_remove_stale_socket_file(QFile::encodeName(path).constData()));
    if (server->listen(path))
        return {};
    return obstacle ? QString::fromLatin1(obstacle) : server->errorString();
}

}  // namespace vnq::sim
