#include "httpclient.h"
#include "httpclient_body.h"

#include "heartbeat.h"
#include "httpclient_framing.h"
#include "httplogmask.h"
#include "loggabletext.h"

#include "debugline.h"
#include "mydebug.h"
#include "platform/boardroot.h"
#include "platform/clock.h"

#include <QEvent>
#include <QFile>
#include <QTimer>

bool HttpClient::isCurrent(QObject* reply) const
{
    return reply && reply == m_reply.data();
}

void HttpClient::restartInactivityTimer()
{
    armTimer();
    ++m_inactivityRestarts;
}

void HttpClient::armTimer()
{
    const qint64 left = m_deadlineMs - (vnq::clock().monotonicMs() - m_startedMs);
    m_timer->start(int(qBound<qint64>(0, left, m_idleMs)));
}

bool HttpClient::deadlinePassed() const
{
    return vnq::clock().monotonicMs() - m_startedMs >= m_deadlineMs;
}

// Lets go of the current reply: nothing it reports later reaches this client.
void HttpClient::releaseReply()
{
    QNetworkReply* reply = m_reply.data();
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->removeEventFilter(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

// Every end of a started exchange: the watchdog may count again, the reply is let go and the
// caller hears of it last, so its handler may start the next exchange. Only a download that
// ended well keeps its temp file.
void HttpClient::endExchange(int code)
{
    m_timer->stop();
    m_watchdogPause.reset();
    releaseReply();
    if (code == 0)
        closeTempFile();
    else
        discardTempFile();
    emit finish(code, this);
}

void HttpClient::discardTempFile()
{
    if (!m_tempFile)
        return;
    closeTempFile();
    QFile::remove(vnq::boardPath(QString::fromLatin1(tempFilePath)));
}

bool HttpClient::appendToTempFile(const QByteArray& data)
{
    if (!m_tempFile)
        return false;
    if (m_tempFile->write(data) != data.size()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "write failed temp file!!";
        return false;
    }
    return true;
}

// The body is taken as it comes, not once at its end: the network layer keeps what has come as
// a list of the pieces it came in and moves the rest of that list for every piece read, so
// reading very many tiny pieces at once costs time quadratic in their number.
bool HttpClient::takeBody(QNetworkReply* reply)
{
    const QByteArray data = reply->readAll();
    m_largestTake = qMax(m_largestTake, qint64(data.size()));
    m_answerCount.add(data.size());
    if (m_tempFile) {
        if (!appendToTempFile(data))
            return false;
        if (m_tempFile->pos() > m_tempFileLimit) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "answer too large"
                      << QString::number(m_tempFile->pos());
            return false;
        }
        return true;
    }
    m_recvData += data;
    if (m_recvData.size() > MaxBufferedAnswer) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "answer too large"
                  << QString::number(m_recvData.size());
        m_recvData.clear();
        return false;
    }
    return true;
}

// The network layer hands each piece of the body to the reply through a queued call on the
// reply, and says readyRead only once it has caught up with all of them: while this thread is
// slower than the network thread (one core, a busy board) a peer's tiny pieces pile up in the
// reply by the hundred thousand before readyRead. So what has come is taken before each call
// delivers the next piece, and at most one piece ever waits in the reply.
bool HttpClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MetaCall && isCurrent(watched) && m_reply->bytesAvailable() > 0
        && !takeBody(m_reply)) {
        endExchange(QNetworkReply::UnknownContentError);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void HttpClient::takeArrived()
{
    QNetworkReply* reply = m_reply.data();
    if (!isCurrent(sender()))
        return;
    if (!takeBody(reply))
        endExchange(QNetworkReply::UnknownContentError);
}

void HttpClient::uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (!isCurrent(sender()))
        return;
    ++selftick;
    if (deadlinePassed())
        return slotNetworkTimeout();
    DebugLine() << QStringLiteral("uploaded: %1/%2").arg(bytesSent).arg(bytesTotal);
    emit upProgress(int(bytesSent), int(bytesTotal));
    // The body stays until the exchange ends: the network layer reads it again when a proxy
    // asks for credentials.
    if (bytesSent >= bytesTotal)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "send fin!!";
    restartInactivityTimer();
}

void HttpClient::downloadProgress(qint64 recieved, qint64 total)
{
    QNetworkReply* reply = m_reply.data();
    if (!isCurrent(sender()))
        return;
    ++selftick;
    if (deadlinePassed())
        return slotNetworkTimeout();
    emit downProgress(int(recieved), int(total));

    // A download to the temp file has time for its announced size at a slow but real rate.
    if (m_tempFile && total > 0 && m_deadlineMs == AnswerDeadlineMs) {
        m_deadlineMs = AnswerDeadlineMs + qMin(total, MaxTempFileAnswer) * 1000 / SlowRateBytesPerSecond;
        if (m_timer->isActive())
            armTimer();
    }

    if (m_lastReceived / DrainBlock == recieved / DrainBlock) {
        m_lastReceived = recieved;
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        m_lastReceived = recieved;
        restartInactivityTimer();
    } else {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "error " << int(reply->error());
        m_lastReceived = recieved;
    }
}

void HttpClient::finished()
{
    QNetworkReply* reply = m_reply.data();
    if (!isCurrent(sender()))
        return;
    ++selftick;
    m_watchdogPause.reset();
    DebugLine() << "finished";
    m_timer->stop();

    int code = reply->error();
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "http client fin!! " << code;
    if (!takeBody(reply)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "answer too large or not stored";
        code = QNetworkReply::UnknownContentError;
    }
    // An answer is taken only when its framing proves the bytes taken whole (the network layer
    // takes a compressed stream that was cut, an interim answer, or a body read to the close
    // past a length it cannot parse, as whole).
    if (code == QNetworkReply::NoError) {
        const httpframing::Ending ending = m_answerCount.endOf(*reply);
        if (ending.code != QNetworkReply::NoError) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "answer not taken"
                      << vnq::loggableText(QString::fromLatin1(ending.why.left(200)));
            code = ending.code;
        }
    }
    // The layer asked to send the request again and was refused: the connection had ended before
    // any answer.
    if (code == QNetworkReply::ContentReSendError && m_body && m_body->readAgainRefused()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "connection ended before the answer; not sent again";
        code = QNetworkReply::RemoteHostClosedError;
    }
    if (!m_tempFile)
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << " the site data is "
                    << logmask::bodyForLog(QString::fromUtf8(m_recvData));
    endExchange(code);
}

void HttpClient::error(QNetworkReply::NetworkError code)
{
    if (!isCurrent(sender()))
        return;
    ++selftick;
    m_watchdogPause.reset();
    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "code:" << int(code);
}

void HttpClient::sslErrors(QList<QSslError> errors)
{
    if (!isCurrent(sender()))
        return;
    ++selftick;
    m_watchdogPause.reset();
    QStringList texts;
    for (const QSslError& e : errors)
        texts << e.errorString();
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "sslret:" << texts.join(QLatin1String(", "));
}

void HttpClient::slotNetworkTimeout()
{
    ++selftick;
    if (deadlinePassed())
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "exchange deadline passed" << QString::number(m_deadlineMs);
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "timeout";
    m_timedOut = true;
    endExchange(TimedOut);
}
