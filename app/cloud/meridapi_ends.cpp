/*
 * Keeps what a request's end touches and emits every end signal. claim sets the mode from 0 in one
 * atomic step or refuses with that mode's end signal; endStep turns a verdict into the reported
 * code, progress text, log and the receiveFinish that drives the cascade. signalChainEnd and
 * signalSingleEnd read the mode and code, so they come before becomeIdle, which resets both.
 */
#include "meridapi_ends.h"

#include "httpclient.h"
#include "httplogmask.h"

#include "mydebug.h"

MeridApiEnds::MeridApiEnds(QObject* parent)
    : QObject(parent)
    , m_http(new HttpClient(this))
{
}

void MeridApiEnds::refuse(int mode)
{
    // Each mode hears the end signal its request would have sent, "failed" for modes 1 to 3.
    switch (mode) {
    case 1:
    case 2:
    case 3:
        emit allUpdateFinish(mode, QStringLiteral("failed"), QPrivateSignal());
        break;
    case 4:
    case 5:
        emit finishedDakokuSending(stepend::noAnswerCode, 0, QPrivateSignal());
        break;
    case 6:
        emit finishedPutUserIDm(stepend::noAnswerCode, QPrivateSignal());
        break;
    case 7:
        emit finishedGetServiceName(-8888, QPrivateSignal());
        break;
    case 8:
        emit finishedFirmwareVersion(stepend::noAnswerCode, QString(), -1, QString(), QPrivateSignal());
        break;
    case 9:
        emit finishedGetFirmware(stepend::noAnswerCode, QPrivateSignal());
        break;
    default:
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ありえない" << mode;
        break;
    }
}

bool MeridApiEnds::claim(int mode)
{
    if (mode < 1 || mode > 9) {
        // Nothing starts for a mode the client does not know; the caller hears so.
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエストモード不正" << mode;
        emit allUpdateFinish(mode, QStringLiteral("failed"), QPrivateSignal());
        return false;
    }
    int idle = 0;
    // Succeeds only when the mode is 0, setting it in the same step; otherwise idle receives the
    // running mode. With mode 4 running, another 4 is ignored silently while a 6 gets
    // finishedPutUserIDm.
    if (!m_mode.compare_exchange_strong(idle, mode)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト実行中のためエラー" << mode << idle;
        if (idle == mode)
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "同じリクエストのため無視";
        else
            refuse(mode);
        return false;
    }
    return true;
}

void MeridApiEnds::clearUploadFailure()
{
    m_uploadFailCode = 0;
}

MeridApiEnds::StepEnded MeridApiEnds::endStep(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts)
{
    const int running = mode();
    // The card, service and firmware requests report an answer they cannot use as none.
    m_resultCode = running >= 6 ? stepend::singleCode(verdict) : verdict.reported;
    const QString text = stepend::shownText(verdict, texts.done, texts.failed, texts.refused);
    if (!text.isEmpty())
        emit apiInfo(running, text);
    if (verdict.failed())
        stepend::logFailure(verdict, Q_FUNC_INFO, __LINE__, texts.failed.isEmpty() ? texts.step : texts.failed);
    if (obj)
        logFailedAnswer(m_resultCode, verdict.code, obj);
    // An unreadable or unstored answer sends its failed text instead of the step text; an
    // unreadable users answer thus sends "Vantroユーザー 受信失敗", which no chain step matches, so the
    // chain ends.
    const bool answerFailed
        = verdict.outcome == stepend::Outcome::Unreadable || verdict.outcome == stepend::Outcome::Unstored;
    emit receiveFinish(verdict.code, answerFailed && !texts.failed.isEmpty() ? texts.failed : texts.step,
                       QPrivateSignal());
    return {};
}

MeridApiEnds::StepEnded MeridApiEnds::endBatch(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts)
{
    // Only the first refusal counts: batches refused with 5, then 7, leave 5 until
    // clearUploadFailure.
    if (m_uploadFailCode == 0 && verdict.outcome == stepend::Outcome::Refused)
        m_uploadFailCode = verdict.reported;
    return endStep(verdict, obj, texts);
}

void MeridApiEnds::logFailedAnswer(int code, int ret, HttpClient* obj) const
{
    // Code 0 needs no log; otherwise at most the first 1000 bytes are logged, masked.
    if (code == 0)
        return;
    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret << code
              << logmask::bodyForLog(QString::fromUtf8(obj->getRecvData()->left(1000)));
}

void MeridApiEnds::signalChainEnd(const QString& option, int stampCount)
{
    const int running = mode();
    // Modes 1 to 3 report their mode as the first argument.
    if (running == 4 || running == 5)
        emit finishedDakokuSending(m_uploadFailCode != 0 ? m_uploadFailCode : m_resultCode, stampCount,
                                   QPrivateSignal());
    else
        emit allUpdateFinish(running, running == 3 ? option : QString(), QPrivateSignal());
}

void MeridApiEnds::signalSingleEnd(const stepend::FirmwareDescription& firmware)
{
    const int running = mode();
    const int code = m_resultCode;
    if (running == 6)
        emit finishedPutUserIDm(code, QPrivateSignal());
    else if (running == 7)
        emit finishedGetServiceName(code, QPrivateSignal());
    else if (running == 8)
        emit finishedFirmwareVersion(code, firmware.version, firmware.size, firmware.hash, QPrivateSignal());
    else
        emit finishedGetFirmware(code, QPrivateSignal());
}

MeridApiEnds::StepEnded MeridApiEnds::becomeIdle()
{
    // Cutting every connection from the HTTP client keeps a late answer from reaching a handler;
    // the mode goes to 0 last, so claim refuses until the rest is reset.
    disconnect(m_http, nullptr, this, nullptr);
    m_resultCode = stepend::noAnswerCode;
    m_mode = 0;
    return {};
}
