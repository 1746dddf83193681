/*
 * Stands in for the display server on a local socket named vistrel.uds in the tmp folder of the
 * board root taken from VNQ_ROOT. The constructor stores any reason it cannot listen in
 * whyNotListening. Only the newest connection counts as the client. readClient cuts its text into
 * updates that end at "</items>", keeps them in received, logs them, writes their count to
 * vistrel-shown.txt and emits updateReceived. screenStart, wireId and screenIds read back through
 * received to find the items of the current screen, and touch sends a gui event for one of them
 * through sendRaw.
 */
#include "displaystandin.h"

#include "platform/boardfile.h"
#include "screentext.h"
#include "socketlisten.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <sys/ioctl.h>

#include <cstdio>

namespace vnq::sim {

namespace {
const QByteArray updateStart = "<items>";
const QByteArray updateEnd = "</items>";
}  // namespace

DisplayStandIn::DisplayStandIn(Logging logging, QObject* parent)
    : QObject(parent)
{
    // The server is created before any early return because isListening and the destructor use it
    // even when setup failed.
    server = new QLocalServer(this);
    connect(server, &QLocalServer::newConnection, this, &DisplayStandIn::acceptClient);
    // VNQ_ROOT as given: the rule judges "/" as the folder it is, where the board's paths take it
    // for no root at all.
    const std::optional<TakenRoot> root = TakenRoot::take(QFile::decodeName(qgetenv("VNQ_ROOT")), QStringLiteral("VNQ_ROOT=<dir>"),
                                                          QStringLiteral("the display stand-in"), &whyNotListening);
    // The socket folder is always first, so index 0 is tmp, and the log folders at 1 and 2 exist
    // only with logging on.
    QStringList folders{QStringLiteral("tmp")};
    if (logging == Logging::On)
        folders << QStringLiteral("var/log") << QStringLiteral("var/tmp");
    // A refused root has already put its reason in whyNotListening.
    const auto made = root ? root->makeFolders(folders, &whyNotListening) : std::nullopt;
    if (!made)
        return;
    socketFolder = made->at(0);
    // With logging off, logFolder and shownFolder stay empty, and log and publishShown then return
    // at once.
    if (logging == Logging::On) {
        logFolder = made->at(1);
        shownFolder = made->at(2);
    }
    const QString name = socketFolder->file(QStringLiteral("vistrel.uds"));
    const QString why = listenByTheRule(server, name);
    if (!why.isEmpty()) {
        whyNotListening = QStringLiteral("cannot listen on %1: %2").arg(name, why);
        return;
    }
    // Writes a count of 0 so the file exists before any update arrives.
    publishShown();
}

DisplayStandIn::~DisplayStandIn()
{
    if (client)
        client->abort();
    server->close();
}

bool DisplayStandIn::isListening() const
{
    return server->isListening();
}

void DisplayStandIn::acceptClient()
{
    // The pending queue is drained in a loop; deleteLater is used because the replaced socket may
    // be inside its own signal, and clearing incoming keeps an old client's partial text from
    // being joined to the new client's.
    while (QLocalSocket* next = server->nextPendingConnection()) {
        // The newest connection is the client; an older one has been given up by it.
        if (client)
            client->deleteLater();
        client = next;
        incoming.clear();
        connect(client, &QLocalSocket::readyRead, this, &DisplayStandIn::readClient);
    }
}

bool DisplayStandIn::hasClient() const
{
    return client != nullptr && client->state() == QLocalSocket::ConnectedState;
}

int DisplayStandIn::unreadBytes() const
{
    if (!client)
        return 0;
    int queued = 0;
    // FIONREAD gives the bytes the kernel still holds, added to those already in Qt's buffer;
    // without a descriptor, or if the ioctl fails, only the buffered bytes count.
    if (client->socketDescriptor() < 0 || ::ioctl(int(client->socketDescriptor()), FIONREAD, &queued) != 0)
        queued = 0;
    return queued + int(client->bytesAvailable());
}

void DisplayStandIn::readClient()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    // Ignores a late readyRead from a client that has been replaced.
    if (socket != client)
        return;
    incoming += client->readAll();
    // As the display server does: a text holding "<items>" starts afresh, and an update is
    // complete at "</items>".
    for (;;) {
        const int end = incoming.indexOf(updateEnd);
        if (end < 0)
            break;
        const int stop = end + updateEnd.size();
        // Example: for incoming "x<items>a</items><items>b", end is 9, stop is 17 and start is 1,
        // so the update is "<items>a</items>" and "<items>b" waits; with no "<items>" the update
        // starts at 0.
        const int start = qMax(0, incoming.lastIndexOf(updateStart, end));
        const QString update = QString::fromUtf8(incoming.mid(start, stop - start));
        // Any text before the update's start is dropped along with it.
        incoming.remove(0, stop);
        received << update;
        log(update);
        // When answerReady is set, an update with a Flash, FadeIn or FadeOut action gets the ready
        // reply before updateReceived is emitted.
        if (answerReady
            && (update.contains(QLatin1String("<action>Flash</action>"))
                || update.contains(QLatin1String("<action>FadeIn</action>"))
                || update.contains(QLatin1String("<action>FadeOut</action>"))))
            sendRaw(readyReply());
        ++shown;
        publishShown();
        emit updateReceived(update);
    }
}

void DisplayStandIn::publishShown() const
{
    if (!shownFolder)
        return;
    QString failure;
    if (!vnq::replaceFile(shownFolder->file(QStringLiteral("vistrel-shown.txt")), QByteArray::number(shown) + '\n', &failure)
        && !failure.isEmpty())  // a file refused is said once
        std::fprintf(stderr, "vnq_sim_display: %s\n", failure.toLocal8Bit().constData());
}

void DisplayStandIn::log(const QString& update)
{
    if (!logFolder)
        return;
    // The file is opened and closed for each line.
    const auto append = [](const QString& path, const QByteArray& line) {
        QFile file(path);
        QString failure;
        if (vnq::openForAppending(&file, &failure)) {
            file.write(line);
            return;
        }
        if (!failure.isEmpty())  // a file refused is said once
            std::fprintf(stderr, "vnq_sim_display: %s\n", failure.toLocal8Bit().constData());
    };
    append(logFolder->file(QStringLiteral("screen-protocol.log")), update.toUtf8() + '\n');
    // The second log holds the decodeUpdate text flattened to a single line.
    append(logFolder->file(QStringLiteral("screen-protocol.txt")),
           decodeUpdate(update).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n');
}

int DisplayStandIn::screenStart() const
{
    // The screen began with the newest update that holds "New"; a window drawn over it since
    // keeps its items, and the screens before it are gone.
    for (int i = received.size() - 1; i > 0; --i)
        if (received.at(i).contains(QLatin1String("<action>New</action>")))
            return i;
    return 0;
}

QString DisplayStandIn::wireId(const QString& id) const
{
    // An item's wire form is one digit followed by the id, as in "<id>3ok</id>" for id "ok"; the
    // last match in the newest update that holds one wins.
    const QRegularExpression pattern(QStringLiteral("<id>([0-9]%1)</id>").arg(QRegularExpression::escape(id)));
    for (int i = received.size() - 1; i >= screenStart(); --i) {
        QString found;
        auto it = pattern.globalMatch(received.at(i));
        while (it.hasNext())
            found = it.next().captured(1);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList DisplayStandIn::screenIds() const
{
    // Newest first, as the display server's table lists them.
    const QRegularExpression idPattern(QStringLiteral("<id>([^<]*)</id>"));
    QStringList ids;
    for (int i = received.size() - 1; i >= screenStart(); --i) {
        QStringList inUpdate;
        auto it = idPattern.globalMatch(received.at(i));
        while (it.hasNext()) {
            const QString wire = it.next().captured(1);
            // Strips the one-digit prefix to give the id as callers name it; a single character is
            // kept whole.
            const QString name = wire.size() > 1 && wire.at(0).isDigit() ? wire.mid(1) : wire;
            // Prepending within one update puts its later ids first, and an id already listed from
            // a newer update keeps that newer place.
            if (!ids.contains(name) && !inUpdate.contains(name))
                inUpdate.prepend(name);
        }
        ids += inUpdate;
    }
    // The background id is always present and always last.
    ids.removeAll(QStringLiteral("@@@_BG_@@@"));
    ids << QStringLiteral("@@@_BG_@@@");
    return ids;
}

bool DisplayStandIn::touch(const QString& id, int event)
{
    // Any id but the background needs a wire form on the current screen; without one, nothing is
    // sent.
    const QString onWire = id == QLatin1String("@@@_BG_@@@") ? id : wireId(id);
    if (onWire.isEmpty())
        return false;
    return sendRaw(touchReply(onWire, event));
}

QString DisplayStandIn::touchReply(const QString& wireId, int event)
{
    return QStringLiteral("<gui><id>%1</id><event>%2</event></gui>").arg(wireId).arg(event);
}

QString DisplayStandIn::readyReply()
{
    return QStringLiteral("<gui><status>ready</status></gui>");
}

bool DisplayStandIn::sendRaw(const QString& text)
{
    if (!client)
        return false;
    const QByteArray bytes = text.toUtf8();
    // Returns true only if every byte was accepted; the flush pushes the bytes out at once instead
    // of waiting for the event loop.
    const bool written = client->write(bytes) == bytes.size();
    client->flush();
    return written;
}

}  // namespace vnq::sim
