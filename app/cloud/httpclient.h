#pragma once

#include "heartbeat.h"
#include "httpclient_framing.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <memory>

class QAuthenticator;
class QFile;
class QNetworkAccessManager;
class QNetworkProxy;
class QTimer;
class SendOnceBody;

// One HTTP or HTTPS exchange at a time for a cloud service client. The answer is collected in
// the receive buffer or, for firmware downloads, in the receive temp file; the end of every
// exchange that started is reported once through finish(). The client belongs to one thread:
// create or move it there and call it only from there.
//
// A request goes out once per exchange: each exchange has a connection of its own, and its body
// is read through once, so that the network layer cannot send it again by itself when the
// connection ends before the answer (the service may have taken it). Whether to send it again
// is the caller's decision. The client asks for answers in the identity coding only, and takes
// an answer only when its head frames it readably (httpclient_framing.h: an interim answer is
// not readable) and, when it announced a length, it brought exactly that length; any other
// answer ends the exchange failed.
//
// An answer without a length ends where the network layer says: at its close, or, in chunks, at
// the last chunk, which the layer decodes out of the client's sight (and now and then, when the
// connection closes before that chunk, takes the close as the end; a chunk size it cannot parse
// it takes for the last chunk). The client hands on exactly the bytes that came, so what is read
// from such an answer proves itself whole by its content: every step reads one well-formed XML
// or JSON document, of which a cut one never is, and a firmware download is received only when
// it shows itself whole as the firmware screen checks it (firmwarefile.h).
class HttpClient : public QObject {
    Q_OBJECT
public:
    // Low part: the HTTP method; 16: the body is the file named by the body argument;
    // 32: the answer goes to the receive temp file.
    enum MethodNum {
        Get = 0,
        Post = 1,
        Put = 2,
        GetSendFile = 16,
        PostSendFile = 17,
        PutSendFile = 18,
        GetToTempFile = 32,
        PostToTempFile = 33,
        PutToTempFile = 34,
        GetSendFileToTempFile = 48,
        PostSendFileToTempFile = 49,
        PutSendFileToTempFile = 50,
    };
    static constexpr int SendFileBit = 16;
    static constexpr int TempFileBit = 32;

    // finish() codes besides 0 and the QNetworkReply::NetworkError values.
    static constexpr int StartFailed = -1;
    static constexpr int TimedOut = -9999;

    static constexpr int DefaultInactivityMs = 30000;
    // Download progress counts as activity only each time the received count enters a new
    // block of this size.
    static constexpr qint64 DrainBlock = 131072;
    // Answers above these sizes are cut off and end with QNetworkReply::UnknownContentError.
    static constexpr qint64 MaxBufferedAnswer = 16 * 1024 * 1024;
    static constexpr qint64 MaxTempFileAnswer = 256 * 1024 * 1024;

    // Besides the idle time-out, every exchange has an overall deadline, counted from its
    // request on the monotonic clock, so a peer that keeps sending a little cannot hold the
    // terminal for hours: an answer held in memory must be whole within AnswerDeadlineMs; a
    // temp-file download gets, on top of that, the time its announced size takes at
    // SlowRateBytesPerSecond (a slow but working line). It ends as the idle time-out does.
    static constexpr qint64 AnswerDeadlineMs = 5 * 60 * 1000;
    static constexpr qint64 SlowRateBytesPerSecond = 8 * 1024;

    static constexpr const char* tempFilePath = "/VnQo/var/fwup/cloudrecv.tmp";

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Starts one exchange: method code, URL, headers ("Name: value"), body text or body file
    // path. 0 when the request went out; -1 when not, after finish(-1, this) unless the
    // method code is unknown. A request still running is abandoned without a finish.
    int httpRequest(MethodNum method, QString url, QList<QString> headers, QString body);

    // The answer of the last in-memory exchange; emptied by the next request.
    QByteArray* getRecvData() { return &m_recvData; }

    void simplifiedRecvData();
    qint64 getTempFileSize();
    int getTempFileData(int pos, int len);
    int moveTempFile(QString path);

    // Test seams: the inactivity time-out and how often it was pushed back in this exchange.
    void setInactivityInterval(int ms);
    int inactivityInterval() const;
    int inactivityRestarts() const { return m_inactivityRestarts; }
    // Test seam: the most bytes one take moved from the reply in this exchange. The body is taken
    // as each piece arrives, so it stays at one piece however many pieces came.
    qint64 largestTake() const { return m_largestTake; }
    // The running exchange's deadline, in ms from its request.
    qint64 deadlineMs() const { return m_deadlineMs; }
    // The size a temp-file download is cut off above (MaxTempFileAnswer unless set).
    void setTempFileLimit(qint64 bytes) { m_tempFileLimit = bytes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void finish(int ret, HttpClient* obj);
    void upProgress(int send, int total);
    void downProgress(int recieved, int total);

private slots:
    void finished();
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void downloadProgress(qint64 recieved, qint64 total);
    void error(QNetworkReply::NetworkError code);
    void sslErrors(QList<QSslError> errors);
    void slotNetworkTimeout();
    void takeArrived();
    void proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);

private:
    bool isCurrent(QObject* reply) const;
    int startFailed();
    // A fresh access manager for the exchange about to start; the last one goes with its replies.
    void renewManager();
    // Whether the network layer may read the current request's body again (see the body).
    bool mayReadBodyAgain(const SendOnceBody* body);
    void restartInactivityTimer();
    // Starts the timer for the idle time-out or the rest of the deadline, whichever comes first.
    void armTimer();
    bool deadlinePassed() const;
    void closeTempFile();
    // Closes the temp file and removes it from the disk: a download that did not end well
    // leaves nothing behind.
    void discardTempFile();
    bool appendToTempFile(const QByteArray& data);
    // Takes what the reply holds into the receive buffer or the temp file; false when the
    // answer grew past its limit or the temp file would not take it.
    bool takeBody(QNetworkReply* reply);
    void releaseReply();
    void endExchange(int code);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_recvData;
    QPointer<SendOnceBody> m_body;
    QFile* m_tempFile = nullptr;
    QTimer* m_timer = nullptr;
    // Announces the exchange under way to the watchdog, from its request to its end; it nests
    // with the announcements of whatever waits on it.
    std::unique_ptr<vnq::WatchdogPause> m_watchdogPause;
    bool m_timedOut = false;
    qint64 m_lastReceived = 0;
    int m_inactivityRestarts = 0;
    qint64 m_largestTake = 0;
    httpframing::BodyCount m_answerCount;
    // The proxy credentials, given only when the proxy asks for them, once per exchange.
    QString m_proxyUser;
    QString m_proxyPassword;
    bool m_credentialsGiven = false;
    // The proxy answered the request, body and all, with a demand for the credentials just given:
    // the layer may send it once more.
    bool m_sendAgainWithCredentials = false;
    int m_idleMs = DefaultInactivityMs;
    qint64 m_startedMs = 0;
    qint64 m_deadlineMs = AnswerDeadlineMs;
    qint64 m_tempFileLimit = MaxTempFileAnswer;
};
