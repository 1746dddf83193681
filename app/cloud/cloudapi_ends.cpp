/*
 * Ends the client's steps, chains and single operations, and decides who may run. claimChain and
 * claimSingle take the client by swapping the atomic mode from 0 to a chain mode (1, 3, 4 or 5) or
 * to -1 for a single operation; otherwise they refuse at once with the matching end signal. During
 * a chain, each answer handler finishes through endStep, endBatch or
 * stopReceivedForGetTokenFailed, which record the result code and pass the step's code and name on
 * as receiveFinish through cascadeOrFinish. endChain then frees the mode and emits allUpdateFinish
 * or finishedDakokuSending. Single operations end in endSingle, which frees the mode and emits the
 * operation's own signal, while connectClient keeps one answer handler at a time on the HTTP
 * client.
 */
#include "cloudapi_ends.h"

#include "cloudapi.h"
#include "httpclient.h"

#include "dbdakoku.h"
#include "mydebug.h"

namespace {

// These are the modes claimChain accepts; any other mode is refused before the mode is touched.
bool isChainMode(int mode)
{
    return mode == 1 || mode == 3 || mode == 4 || mode == 5;
}

// Manual modes answer through finishedDakokuSending rather than allUpdateFinish, both when refused
// and when their chain ends.
bool isManual(int mode)
{
    return mode == 4 || mode == 5;
}

}  // namespace

// The HTTP client is made once, with this object passed as its parent, and m_http is const from
// here on.
CloudApiEnds::CloudApiEnds(QObject* parent)
    : QObject(parent)
    , m_http(new HttpClient(this))
{
}

bool CloudApiEnds::claimChain(quint8 mode)
{
    if (!isChainMode(mode)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエストモード不正" << int(mode);
        // An invalid mode is never manual, so only allUpdateFinish can answer it.
        emit allUpdateFinish(mode, QStringLiteral("failed"), QPrivateSignal());
        return false;
    }
    int idle = 0;
    // The swap succeeds only while the mode is 0; on failure it writes the current mode into idle,
    // so the log shows what holds the client (-1 for a single operation).
    if (!m_mode.compare_exchange_strong(idle, mode)) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト実行中のためエラー" << int(mode) << idle;
        if (isManual(mode))
            emit finishedDakokuSending(QStringLiteral("-9999"), 0, QPrivateSignal());
        else
            emit allUpdateFinish(mode, QStringLiteral("failed"), QPrivateSignal());
        return false;
    }
    return true;
}

bool CloudApiEnds::claimSingle(Single operation)
{
    int idle = 0;
    // All single operations share the mode -1, so mode() reads 0 during them and no chain can
    // start alongside; m_single remembers which signal endSingle owes.
    if (m_mode.compare_exchange_strong(idle, SingleOperation)) {
        m_single = operation;
        return true;
    }
    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト実行中のためエラー" << idle;
    // Each operation refuses with its own signal; the firmware version one also reports size -1
    // with no version or hash.
    switch (operation) {
    case Single::PutUserIDm:
        emit finishedPutUserIDm(QStringLiteral("-9999"), QPrivateSignal());
        break;
    case Single::ServiceName:
        emit finishedGetServiceName(QStringLiteral("-8888"), QPrivateSignal());
        break;
    case Single::FirmwareVersion:
        emit finishedFirmwareVersion(QStringLiteral("-9999"), QString(), -1, QString(), QPrivateSignal());
        break;
    case Single::FirmwareFile:
        emit finishedGetFirmware(QStringLiteral("-9999"), QPrivateSignal());
        break;
    }
    return false;
}

void CloudApiEnds::clearUploadFailure()
{
    // Run at each chain's start, so a batch that failed in an earlier run does not mark the new
    // one.
    m_uploadFailed = false;
    m_uploadFailCode.clear();
}

void CloudApiEnds::connectClient(Handler handler)
{
    // This drops every connection from the HTTP client to this object, including handlers
    // connected through the CloudAPI pointer, which is the same object, so an answer reaches one
    // handler only.
    disconnect(m_http, nullptr, this, nullptr);
    connect(m_http, &HttpClient::finish, static_cast<CloudAPI*>(this), handler);
}

CloudApiEnds::StepEnded CloudApiEnds::handOn(Handler next, const std::function<void()>& send)
{
    // The handler is connected before the send, so an answer emitted during send already finds
    // next.
    connectClient(next);
    send();
    return {};
}

void CloudApiEnds::cascadeOrFinish(int ret, HttpClient* obj, const QString& nextProcString)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "cascade or finished!!" << ret << nextProcString;
    // Cutting all of obj's connections leaves no handler on it until the next step connects one.
    if (obj)
        disconnect(obj, nullptr, nullptr, nullptr);
    emit receiveFinish(ret, nextProcString, QPrivateSignal());
}

CloudApiEnds::StepEnded CloudApiEnds::endStep(const stepend::Verdict& verdict, HttpClient* obj, const StepTexts& texts,
                                              const QString& nextProcString)
{
    // Every step overwrites m_resultCode, so a chain reports the code of the last step that ended.
    m_resultCode = QString::number(verdict.reported);
    if (verdict.failed())
        stepend::logFailure(verdict, Q_FUNC_INFO, __LINE__, texts.failed);
    const QString text = stepend::shownText(verdict, texts.done, texts.failed, texts.refused);
    if (!text.isEmpty())
        emit apiInfo(mode(), text);
    // The verdict's code, not the reported one, drives the cascade; recieveCB ends the chain on
    // any non-zero value.
    cascadeOrFinish(verdict.code, obj, nextProcString);
    return {};
}

CloudApiEnds::StepEnded CloudApiEnds::endBatch(const stepend::Verdict& verdict, HttpClient* obj, const QString& step)
{
    // Each batch that is not done overwrites the failure code, so the last failed batch's code
    // wins; the flag stays set until clearUploadFailure.
    if (!verdict.done()) {
        m_uploadFailed = true;
        m_uploadFailCode = QString::number(verdict.reported);
    }
    // The done text is null, so a batch that succeeds shows nothing, while a refused or failed
    // batch shows the send-failed text.
    return endStep(verdict, obj, {QString(), QStringLiteral("打刻データ 送信失敗"), QStringLiteral("打刻データ 送信失敗")}, step);
}

CloudApiEnds::StepEnded CloudApiEnds::stopReceivedForGetTokenFailed(const stepend::Verdict& token, HttpClient* obj,
                                                                    const QString& nextProcString, bool showText)
{
    if (showText)
        emit apiInfo(mode(), QStringLiteral("トークン 取得失敗"));
    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "Get Token Failed!!" << token.code << token.reported;
    m_resultCode = QString::number(token.reported);
    cascadeOrFinish(token.code, obj, nextProcString);
    return {};
}

CloudApiEnds::StepEnded CloudApiEnds::endSingle(const stepend::Verdict& verdict, const StepTexts& texts,
                                                stepend::ExchangeReport report, const stepend::FirmwareDescription& firmware)
{
    disconnect(m_http, nullptr, this, nullptr);
    m_resultCode = QString::number(stepend::singleCode(verdict, report));
    // The mode is freed before any signal, so a slot reacting to the end can claim the client
    // again at once; apiInfo below therefore carries mode 0.
    m_mode = 0;
    const QString text = stepend::shownText(verdict, texts.done, texts.failed, texts.refused);
    if (!text.isEmpty())
        emit apiInfo(mode(), text);
    switch (m_single) {
    case Single::PutUserIDm:
        emit finishedPutUserIDm(m_resultCode, QPrivateSignal());
        break;
    case Single::ServiceName:
        emit finishedGetServiceName(m_resultCode, QPrivateSignal());
        break;
    case Single::FirmwareVersion:
        emit finishedFirmwareVersion(m_resultCode, firmware.version, firmware.size, firmware.hash, QPrivateSignal());
        break;
    case Single::FirmwareFile:
        emit finishedGetFirmware(m_resultCode, QPrivateSignal());
        break;
    }
    return {};
}

void CloudApiEnds::endChain(int ret, const QString& option, int stampCount)
{
    const int running = mode();
    // A chain counts as reported only if its last code is 0 and no stamp batch failed. A refused
    // batch therefore fails the chain even when the status report after it succeeds.
    const bool reported = ret == 0 && !m_uploadFailed;
    if (reported) {
        MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト全部おわり" << option;
    } else {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト失敗" << option;
        if (running == 5)
            MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "全打刻データ 送信失敗";
    }
    // No stamp of this chain stays "being sent".
    DBDakoku::resetDakokuCloudSendStatus();
    m_mode = 0;
    if (isManual(running)) {
        // A batch the service refused is what the upload reports, whatever the later steps
        // answered; an upload whose batch could not get its token reports no count.
        const int count = option == QLatin1String(manualTokenStep) ? -1 : stampCount;
        // The batch failure code outranks m_resultCode: a batch refused with some code, followed
        // by a status report that succeeds, still reports that batch's code.
        emit finishedDakokuSending(m_uploadFailed ? m_uploadFailCode : m_resultCode, count, QPrivateSignal());
    } else {
        emit allUpdateFinish(running, reported ? QStringLiteral("success") : QStringLiteral("failed"), QPrivateSignal());
    }
}
