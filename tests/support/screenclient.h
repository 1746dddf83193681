#pragma once

#include "fakedisplayserver.h"
#include "localsocketipcclient.h"
#include "localsockettext.h"
#include "mylabel.h"

#include <QLocalSocket>
#include <QSignalSpy>

// The terminal's screen-protocol client (MyLabel and its socket) is made once per process and
// outlives each test's display server. These bring it to where a fresh terminal starts, so a
// test does not start where the test before it ended.

namespace vnq::test {

// Connects the client to the display server of the current board root, which must be
// listening. A client still on the server of an earlier test, gone or not, is taken off it
// first, as when that server goes away; the client itself connects again only on its next
// send (and that send is lost, as after a display server restart on the board), so this makes
// that send, an empty one. False when it is not connected within the wait.
inline bool connectScreenClient()
{
    auto* client = MyLabel::getInstance()->findChild<LocalSocketIpcClient*>();
    auto* socket = client ? client->findChild<QLocalSocket*>() : nullptr;
    if (!socket)
        return false;
    const QString path = vnq::localSocketPath(QStringLiteral("/tmp/vistrel.uds"));
    auto connectedHere = [&] {
        return client->connectionState() == 0 && socket->state() == QLocalSocket::ConnectedState
            && socket->fullServerName() == path;
    };
    if (connectedHere())
        return true;
    socket->abort();
    client->send_MessageToServer(QString());
    return FakeDisplayServer::waitFor(connectedHere);
}

// Connects the client to this test's stand-in and starts it afresh there: nothing left unsent
// by an earlier test, no update waiting for its ready reply and generation 0 (the digit
// advances with every new screen; a flash shows it in the screen-shot id, and new screens then
// bring it round to 0). Returns with the stand-in's transcript empty.
inline bool startScreenClient(FakeDisplayServer& peer)
{
    if (!connectScreenClient() || !peer.waitForClient())
        return false;
    MyLabel* label = MyLabel::getInstance();
    QSignalSpy ready(label, &MyLabel::ready);
    peer.clearUpdates();
    label->setFlash();
    if (!peer.waitForUpdates(1))
        return false;
    const QString shot = peer.wireId(QStringLiteral("_SCREENSHOT_"));
    if (shot.isEmpty())
        return false;
    int flashes = 1;
    if (const int generation = shot.at(0).digitValue(); generation != 0) {
        for (int step = generation; step < 10; ++step)
            label->setNew();
        label->setFlash();
        ++flashes;
    }
    if (!FakeDisplayServer::waitFor([&] { return ready.count() >= flashes; }))
        return false;
    peer.clearUpdates();
    return !label->busy;
}

}  // namespace vnq::test
