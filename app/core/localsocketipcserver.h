#pragma once

#include "localsockettext.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;

// The listening end of a local socket (the card service's "/tmp/iccard.uds"). Each connection
// carries one unframed message. Connections are never waited for: each has its own buffer,
// filled as its data arrives, and its message is taken once it holds at least 4 bytes and is
// whole (see vnq::IncomingMessage), or once the peer has closed. The message goes
// to messageReceived, whose handlers run before the connection is dropped. A connection that
// stays silent is dropped when its wait has run out, one that closes without a message at once.
class LocalSocketIpcServer : public QObject {
    Q_OBJECT
public:
    // How long a connection may take to deliver its message.
    static constexpr int FirstBytesWaitMs = 2000;

    // How often listening is tried again while a file the server must keep is in its way.
    static constexpr int ListenRetryMs = 3000;

    // Listens at once. An absolute name is a board path. A socket file that no socket holds
    // (left by a run that was killed) is removed first; a live server's socket and any other
    // file stay, and listening then fails: it is tried again every ListenRetryMs, and each
    // thing found in the way is logged once.
    LocalSocketIpcServer(QString serverName, QObject* parent);
    ~LocalSocketIpcServer() override;

    bool isListening() const;
    bool retryingListen() const { return m_listenRetry.isActive(); }
    void setFirstBytesWaitMs(int ms) { m_firstBytesWaitMs = ms; }
    int pendingConnections() const { return m_pending.size(); }

public slots:
    void socket_new_connection();
    // Drops the current connection (the newest one).
    void socket_delete();
    // Takes what has arrived on connections whose wait has run out by vnq::clock(): a message
    // if there are at least 4 bytes, otherwise the connection is dropped. Its timer calls it;
    // tests call it after stepping a fake clock.
    void dropSilentConnections();
    // One more try to listen, as after start-up; its timer calls it, tests call it directly.
    void retryListen();

signals:
    void messageReceived(QString);

private:
    struct Pending {
        std::shared_ptr<vnq::IncomingMessage> message;
        qint64 deadlineMs = 0;
    };

    void readConnection(QLocalSocket* connection);
    void connectionClosed(QLocalSocket* connection);
    // Emits what has arrived on the connection as its message, or drops it when that is
    // less than 4 bytes; the connection is deleted either way.
    void finish(QLocalSocket* connection);
    void dropConnection(QLocalSocket* connection);
    void armSilenceTimer();
    // Clears a stale socket file away and listens; on failure logs what is in the way when
    // that differs from the last failure's, and keeps the retry timer running.
    void tryListen();

    QLocalServer* m_server = nullptr;
    QPointer<QLocalSocket> m_connection;
    QHash<QLocalSocket*, Pending> m_pending;
    QTimer m_silenceTimer;
    QTimer m_listenRetry{this};
    QString m_path;
    // What stood in the way at the last failed try ("" before any).
    QString m_lastObstacle;
    int m_firstBytesWaitMs = FirstBytesWaitMs;
};
