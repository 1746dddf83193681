#include "presscontrol.h"

#include "displaystandin.h"
#include "platform/boardroot.h"
#include "socketlisten.h"
#include "vnq_socketclient.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <vector>

namespace vnq::sim {

namespace {
// A command line is short; anything longer is not a command (an answer listing the ids on
// the screen may be longer).
constexpr qint64 maxLine = 256;
// The longest answer kept: the ids of a screen full of items fit many times over.
constexpr size_t maxAnswer = 64 * 1024;
}  // namespace

PressControl::PressControl(DisplayStandIn* display, QObject* parent)
    : QObject(parent)
    , display(display)
    , server(new QLocalServer(this))
    , listenFailure(listenByTheRule(server, socketPath()))
{
    connect(server, &QLocalServer::newConnection, this, &PressControl::acceptClient);
}

bool PressControl::isListening() const
{
    return server->isListening();
}

QString PressControl::socketPath()
{
    return vnq::boardSocketPath(QStringLiteral("/tmp/vistrel-stand-in.ctl"));
}

void PressControl::acceptClient()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxLine)
                    socket->abort();
                return;
            }
            const QStringList words =
                QString::fromUtf8(socket->readLine(maxLine)).simplified().split(QLatin1Char(' '));
            bool eventOk = true;
            const int event = words.size() > 2 ? words[2].toInt(&eventOk) : 0;
            QByteArray answer = "usage: press <id> [event]\n";
            if (words.size() >= 2 && words.size() <= 3 && words[0] == QLatin1String("press") && eventOk && !display->hasClient())
                answer = "no terminal is connected to the display stand-in\n";
            else if (words.size() >= 2 && words.size() <= 3 && words[0] == QLatin1String("press") && eventOk)
                answer = display->touch(words[1], event)
                    ? QByteArray("ok\n")
                    : "unknown id; on the screen: " + display->screenIds().join(QLatin1Char(' ')).toUtf8() + '\n';
            socket->write(answer);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

QString PressControl::press(const QString& id, int event, QString* failure)
{
    const QString path = socketPath();
    const QByteArray line = QStringLiteral("press %1 %2\n").arg(id).arg(event).toUtf8();
    std::vector<char> answer(maxAnswer);
    const bool answered = vnq_socket_exchange(QFile::encodeName(path).constData(), line.constData(), static_cast<size_t>(line.size()),
                                              answer.data(), answer.size(), answerWaitMs)
                       == 0;
    const bool gaveUp = !answered && errno == ETIMEDOUT;
    const QString text = answered ? QString::fromUtf8(answer.data()).section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    if (text.isEmpty() && failure)
        *failure = gaveUp ? QStringLiteral("gave up on %1: no answer in %2 s").arg(path).arg(vnq_socket_wait_ms(answerWaitMs) / 1000.0)
                          : QStringLiteral("no stand-in answers on %1").arg(path);
    return text;
}

}  // namespace vnq::sim
