#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vnq::sim {

// Plays the display server on <board root>/tmp/vistrel.uds for the terminal's screen-protocol
// client: it keeps every update ("<items>" to "</items>"), answers each flash or fade with the
// ready reply (unless told not to) and reports touches on the items it was sent. With logging
// on, each update is appended raw to /var/log/screen-protocol.log and decoded, one line per
// update, to /var/log/screen-protocol.txt under the board root, and the number of updates done so
// far is published as the display server publishes it (Vistrel/shownupdates.h).
class DisplayStandIn : public QObject {
    Q_OBJECT
public:
    explicit DisplayStandIn(QObject* parent = nullptr);
    ~DisplayStandIn() override;

    bool isListening() const;
    // Why it does not listen (socketlisten.h), or an empty text.
    const QString& failure() const { return listenFailure; }
    static QString socketPath();
    // Whether a terminal is connected now.
    bool hasClient() const;

    void setLogging(bool on);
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

    QLocalServer* server = nullptr;
    QString listenFailure;
    QLocalSocket* client = nullptr;
    QByteArray incoming;
    QStringList received;
    bool answerReady = true;
    bool logging = false;
    // The client's updates done so far.
    quint64 shown = 0;
};

}  // namespace vnq::sim
