#include "httpclient.h"

#include "heartbeat.h"
#include "httplogmask.h"
#include "loggabletext.h"
#include "httpproxyconfig.h"
#include "httptlsconfig.h"
#include "httpclient_body.h"

#include "debugline.h"
#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/clock.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

bool isKnownMethod(int code)
{
    switch (code & ~(HttpClient::SendFileBit | HttpClient::TempFileBit)) {
    case 0:
    case 1:
    case 2:
        return code >= 0 && code <= 50;
    default:
        return false;
    }
}

// "Name: value" split at the first ": " only; false for a string that is no such header or
// that could smuggle a second header line in.
bool splitHeader(const QString& header, QByteArray* name, QByteArray* value)
{
    if (header.contains(QLatin1Char('\r')) || header.contains(QLatin1Char('\n')))
        return false;
    const int at = header.indexOf(QLatin1String(": "));
    if (at <= 0)
        return false;
    *name = header.left(at).toLocal8Bit();
    *value = header.mid(at + 2).toLocal8Bit();
    return true;
}

}  // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(DefaultInactivityMs);
    connect(m_timer, &QTimer::timeout, this, &HttpClient::slotNetworkTimeout);
}

HttpClient::~HttpClient()
{
    // An exchange that dies with its client ends too: the watchdog counts again, and a download
    // it was making leaves no part behind.
    if (m_reply) {
        m_watchdogPause.reset();
        discardTempFile();
    }
    releaseReply();
    // The replies go with their managers (the last one and those still on their way out), before
    // the bodies they may still point at.
    qDeleteAll(findChildren<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly));
    m_manager = nullptr;
    closeTempFile();
}

void HttpClient::setInactivityInterval(int ms)
{
    m_idleMs = ms;
    // A running timer starts again with the new interval.
    if (m_timer->isActive())
        armTimer();
    else
        m_timer->setInterval(ms);
}

int HttpClient::inactivityInterval() const
{
    return m_idleMs;
}

int HttpClient::httpRequest(MethodNum method, QString url, QList<QString> headers, QString body)
{
    // An exchange still running is abandoned: its caller has moved on to this one.
    releaseReply();
    m_timer->stop();
    m_watchdogPause = std::make_unique<vnq::WatchdogPause>();

    m_recvData.clear();
    m_body = nullptr;
    closeTempFile();
    QFile::remove(vnq::boardPath(QString::fromLatin1(tempFilePath)));
    m_lastReceived = 0;
    m_inactivityRestarts = 0;
    m_largestTake = 0;
    m_answerCount.restart();
    m_credentialsGiven = false;
    m_sendAgainWithCredentials = false;
    m_startedMs = vnq::clock().monotonicMs();
    m_deadlineMs = AnswerDeadlineMs;

    const int code = int(method);
    if (!isKnownMethod(code)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "method指定例外";
        m_watchdogPause.reset();
        return StartFailed;
    }

    // Only the two web schemes: a URL from a service must never make the client read a file.
    const QUrl target(url, QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "unsupported URL"
                  << vnq::loggableText(url);
        return startFailed();
    }

    // The body, read through once (mayReadBodyAgain); it lives as long as the access manager
    // that sends it.
    std::unique_ptr<SendOnceBody> sendBody;
    if (code & SendFileBit) {
        auto* file = new QFile(body);
        if (const int error = vnq::openForReading(file)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Open failed send file!!";
            logReadFailure(Q_FUNC_INFO, __LINE__, body, error);
            delete file;
            return startFailed();
        }
        sendBody = std::make_unique<SendOnceBody>(file);
    } else {
        sendBody = std::make_unique<SendOnceBody>(body.toLocal8Bit());
    }
    if (code & TempFileBit) {
        m_tempFile = new QFile(vnq::boardPath(QString::fromLatin1(tempFilePath)), this);
        QString failure;
        if (!vnq::openForWriting(m_tempFile, &failure)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Open failed temp file!!";
            logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
            closeTempFile();
            return startFailed();
        }
    }

    QNetworkRequest request(target);
    for (const QString& header : headers) {
        QByteArray name, value;
        if (!splitHeader(header, &name, &value)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "header dropped"
                      << vnq::loggableText(header);
            continue;
        }
        request.setRawHeader(name, value);
    }
    // The identity coding alone, whatever the caller's headers say: the client counts an answer's
    // bytes against its length itself, and the network layer, left to inflate a compressed answer,
    // takes a cut stream as whole. An answer in another coding is unreadable (finished()).
    request.setRawHeader("Accept-Encoding", "identity");

    renewManager();
    SendOnceBody* sent = sendBody.release();
    sent->setParent(m_manager);
    sent->setReadAgainCheck([this, sent] { return mayReadBodyAgain(sent); });
    m_body = sent;

    // The proxy rules are read afresh for every request, http and https alike. The credentials
    // stay with the client, which gives them when the proxy asks (proxyAuthenticationRequired).
    QNetworkProxy proxy = proxyconfig::fromSettings(proxyconfig::read());
    if (proxy.type() == QNetworkProxy::NoProxy)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "プロキシ未使用";
    m_proxyUser = proxy.user();
    m_proxyPassword = proxy.password();
    proxy.setUser(QString());
    proxy.setPassword(QString());
    m_manager->setProxy(proxy);

    if (scheme == QLatin1String("https")) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "SSL Start";
        request.setSslConfiguration(tlsconfig::cloud());
    } else {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "http Start"
                    << vnq::loggableText(url);
    }

    QNetworkReply* reply = nullptr;
    switch (code & ~(SendFileBit | TempFileBit)) {
    case 0:
        reply = m_manager->get(request);
        break;
    case 1:
        reply = m_manager->post(request, m_body.data());
        break;
    default:
        reply = m_manager->put(request, m_body.data());
        break;
    }
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << logmask::bodyForLog(body);

    m_reply = reply;
    reply->installEventFilter(this);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::takeArrived);
    connect(reply, &QNetworkReply::finished, this, &HttpClient::finished);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpClient::uploadProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpClient::downloadProgress);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpClient::error);
    connect(reply, &QNetworkReply::sslErrors, this, &HttpClient::sslErrors);
    m_timedOut = false;
    armTimer();
    return 0;
}

int HttpClient::startFailed()
{
    m_watchdogPause.reset();
    emit finish(StartFailed, this);
    return StartFailed;
}

void HttpClient::renewManager()
{
    // Each exchange has its own manager and so its own connection. A connection kept alive from
    // an earlier exchange may have been closed by the peer meanwhile, which the network layer
    // would mend by sending the request again; and nothing the layer learnt in one exchange (a
    // connection it took for open, credentials) carries over to the next.
    if (m_manager)
        m_manager->deleteLater();
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &HttpClient::proxyAuthenticationRequired);
}

// The network layer goes back to the start of the body to send the request again. It may when
// the peer has answered the request: after a proxy's demand for the credentials the client then
// gave, and after an answer that is delivered as it is (a redirection, not followed), when
// nothing is sent again. Never when the connection ended before an answer: the service may have
// taken the request, and only the caller knows whether sending it again is safe.
bool HttpClient::mayReadBodyAgain(const SendOnceBody* body)
{
    if (body != m_body.data() || !m_reply)
        return false;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    if (m_sendAgainWithCredentials) {
        m_sendAgainWithCredentials = false;
        return true;
    }
    return false;
}

void HttpClient::proxyAuthenticationRequired(const QNetworkProxy&, QAuthenticator* authenticator)
{
    if (!m_reply || m_credentialsGiven || m_proxyUser.isEmpty()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "proxy credentials refused or none set";
        return;
    }
    m_credentialsGiven = true;
    authenticator->setUser(m_proxyUser);
    authenticator->setPassword(m_proxyPassword);
    // Asked after the request went out whole (an http request in absolute form), the proxy did not
    // pass it on: it goes once more, with the credentials. A tunnel asks before any of it went.
    m_sendAgainWithCredentials = m_body && m_body->handedOut();
}

void HttpClient::closeTempFile()
{
    if (m_tempFile) {
        m_tempFile->close();
        delete m_tempFile;
        m_tempFile = nullptr;
    }
}
