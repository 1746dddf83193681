#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vnq::sim {

class DisplayStandIn;

// The stand-in's control socket <board root>/tmp/vistrel-stand-in.ctl: a line
// "press <id> <event>" reports that touch to the terminal and is answered "ok", or, when no
// update carried the id, "unknown id; on the screen: " and the ids on the screen.
class PressControl : public QObject {
    Q_OBJECT
public:
    explicit PressControl(DisplayStandIn* display, QObject* parent = nullptr);
    bool isListening() const;
    // Why it does not listen (socketlisten.h), or an empty text.
    const QString& failure() const { return listenFailure; }

    static QString socketPath();
    // The client side: sends one press and waits for the answer; the answer, or an empty text
    // with why in *failure (where given): "no stand-in answers on <socket>", or "gave up on
    // <socket>: no answer in 20 s". It waits up to answerWaitMs for the connection and the
    // answer together (vnq_socketclient.h): a busy machine can hold the stand-in up for
    // seconds, and one that is stopped or wedged answers none.
    static constexpr int answerWaitMs = 20000;
    static QString press(const QString& id, int event, QString* failure = nullptr);

private:
    void acceptClient();

    DisplayStandIn* display;
    QLocalServer* server;
    QString listenFailure;
};

}  // namespace vnq::sim
