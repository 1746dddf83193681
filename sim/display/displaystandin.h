#pragma once

#include "takenroot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vnq::sim {

// Plays the display server on <board root>/tmp/vistrel.uds for the terminal's screen-protocol
// client: it keeps every update ("<items>" to "</items>"), answers each flash or fade with the
// ready reply (unless told not to) and reports touches on the items it was sent. With logging
// on, each update is appended raw to /var/log/screen-protocol.log and decoded, one line per
// update, to /var/log/screen-protocol.txt under the board root, and the number of updates done so
// far is published as the display server publishes it (Vistrel/shownupdates.h), in var/tmp.
// The board root is VNQ_ROOT, as the board root rule takes it for writing in, and each folder the
// stand-in writes in (tmp, and var/log and var/tmp with logging on) is made as a real folder of
// the root's own (takenroot.h) before it listens: a root the rule refuses, or a link or a file in
// the place of one of those folders, leaves it not listening, and failure() says why.
class DisplayStandIn : public QObject {
    Q_OBJECT
public:
    enum class Logging { Off, On };

    explicit DisplayStandIn(Logging logging = Logging::Off, QObject* parent = nullptr);
    ~DisplayStandIn() override;

    bool isListening() const;
    // Why it does not listen, in one line that names what is at fault (a folder refused, or
    // "cannot listen on <socket>: <why>" as socketlisten.h words why); empty while it listens.
    const QString& failure() const { return whyNotListening; }
    // Whether a terminal is connected now.
    bool hasClient() const;
    // Whether flashes and fades are answered with "<gui><status>ready</status></gui>".
    void setAnswerReady(bool answer) { answerReady = answer; }

    // Every complete update received, oldest first.
    const QStringList& updates() const { return received; }
    QString lastUpdate() const { return received.isEmpty() ? QString() : received.last(); }
    void clearUpdates() { received.clear(); }
    // Bytes the client has written that are not read yet.
    int unreadBytes() const;

    // The id as last sent on the wire (generation digit in front), or an empty text when no
    // update of the screen shown now carried it.
    QString wireId(const QString& id) const;
    // The ids of the items on the screen as the screens name them (without the generation
    // digit), newest first, the background "@@@_BG_@@@" last.
    QStringList screenIds() const;
    // Reports a touch (event 0 down, 3 held) on the item last sent with this id; false when
    // no update of the screen shown now carried it. "@@@_BG_@@@" is the background and is reported as it is.
    bool touch(const QString& id, int event = 0);
    static QString touchReply(const QString& wireId, int event);
    static QString readyReply();
    // Writes text to the client in one write.
    bool sendRaw(const QString& text);

signals:
    void updateReceived(const QString& update);

private:
    void acceptClient();
    void readClient();
    void log(const QString& update);
    void publishShown() const;
    // The index of the update that began the screen shown now.
    int screenStart() const;

    // The folders it writes in, made when it started.
    std::optional<RootFolder> socketFolder;
    std::optional<RootFolder> logFolder;
    std::optional<RootFolder> shownFolder;
    QString whyNotListening;
    QLocalServer* server = nullptr;
    QLocalSocket* client = nullptr;
    QByteArray incoming;
    QStringList received;
    bool answerReady = true;
    // The client's updates done so far.
    quint64 shown = 0;
};

}  // namespace vnq::sim
