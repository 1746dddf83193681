/*
 * Downloads the operation settings (kind 5) and the communication cycle (kind 6). Each is a token
 * request followed by a SOAP query, and both finish through finishSettingsDownload. Values parsed
 * from an answer collect in a DownloadedSettings and are applied only as a whole. The kind's
 * UpdateState then loses its pending mark, so recieveCB moves on to the next kind, and its
 * updateTime is zeroed when the download was not done.
 */
#include "cloudapi.h"

#include "httpclient.h"
#include "settingstore.h"
#include "soapenvelope.h"

#include "dbsetting.h"
#include "debugline.h"
#include "mydebug.h"

#include <QXmlStreamReader>

namespace {

// The key and the token are the only children both queries send.
QString requestChildren(const QString& clientKey, const QString& token)
{
    return soap::element(QStringLiteral("client_unique_key"), clientKey) + soap::element(QStringLiteral("token"), token);
}

}  // namespace

// The settings of an answer are written, all together, only once it was read to its end and
// its result is not negative; the kind is recorded only when they were and the result is 0.
// An answer that cannot be read, or settings the store cannot write, leave setting.db as it
// was and fail the download.
CloudAPI::StepEnded CloudAPI::finishSettingsDownload(int kind, const stepend::Facts& answer,
                                                     const DownloadedSettings& settings, HttpClient* obj,
                                                     const QString& doneText, const QString& failedText)
{
    stepend::Facts facts = answer;
    if (facts.exchange == 0 && facts.readWhole && facts.result >= 0)
        facts.stored = settings.apply();
    const stepend::Verdict verdict = stepend::decide(facts);
    UpdateState& state = m_updateStates[kind];
    // Pending is cleared on every outcome, so recieveCB moves to the next kind and never asks for
    // this one twice in a run.
    state.pending = false;
    if (!verdict.done()) {
        // Not recorded: the next full update asks for this kind again.
        state.updateTime = 0;
        // Only answers that were not done yet did not fail are logged here; endStep already logs
        // failures.
        if (!verdict.failed())
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "受信データ不完全" << kind << verdict.reported;
    }
    return endStep(verdict, obj, {doneText, failedText, QString()});
}

int CloudAPI::getVantroSetting()
{
    emit apiInfo(mode(), QStringLiteral("運用設定データ 受信中"));
    connectClient(&CloudAPI::resGetVantroSetting);
    return getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resGetVantroSetting(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("GetVantroSetting"), requestChildren(m_clientUniqueKey, m_token),
                         &CloudAPI::resGetVantroSetting2);
}

CloudAPI::StepEnded CloudAPI::resGetVantroSetting2(int ret, HttpClient* obj)
{
    m_answerResult.clear();
    QString key;
    // -99 marks no value yet. A name and value pair is added once both are read, in either order;
    // a value that is not a number stays -99, so the pair never completes and a later element can
    // fill it.
    int value = -99;
    DownloadedSettings settings;
    const bool complete = ret == 0 && readAnswer(obj, [&](QXmlStreamReader& r) {
        const auto name = r.name();
        if (name == QLatin1String("result")) {
            if (!takeResult(r))
                return false;
        } else if (name == QLatin1String("name")) {
            key = r.readElementText();
        } else if (name == QLatin1String("value")) {
            bool ok = false;
            value = r.readElementText().toInt(&ok);
            if (!ok)
                value = -99;
        }
        if (!key.isEmpty() && value != -99) {
            // Clearing both after each pair keeps one pair's name from pairing with the next
            // value.
            settings.add(key, value);
            key.clear();
            value = -99;
        }
        return true;
    });
    return finishSettingsDownload(5, answerFacts(ret, complete), settings, obj, QStringLiteral("運用設定データ 受信完了"),
                                  QStringLiteral("運用設定データ 受信失敗"));
}

int CloudAPI::getCommCycle()
{
    emit apiInfo(mode(), QStringLiteral("通信周期 受信中"));
    connectClient(&CloudAPI::resGetCommCycle);
    return getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resGetCommCycle(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("GetCommCycle"), requestChildren(m_clientUniqueKey, m_token),
                         &CloudAPI::resGetCommCycle2);
}

CloudAPI::StepEnded CloudAPI::resGetCommCycle2(int ret, HttpClient* obj)
{
    // Only these four elements are taken; any other name in the answer is ignored.
    static const QStringList items = {QStringLiteral("start_sec"), QStringLiteral("cycle_sec"),
                                      QStringLiteral("unserviced_start"), QStringLiteral("unserviced_end")};
    m_answerResult.clear();
    DownloadedSettings settings;
    const bool complete = ret == 0 && readAnswer(obj, [&](QXmlStreamReader& r) {
        const QString name = r.name().toString();
        // The result element is handed to takeResult, whose answer decides whether the reading
        // goes on.
        if (name == QLatin1String("result"))
            return takeResult(r);
        if (items.contains(name)) {
            bool ok = false;
            const int value = r.readElementText().toInt(&ok);
            // Negative values and values that are not numbers are dropped: cycle_sec -5 is not
            // added, yet the rest of the answer still applies.
            if (ok && value >= 0)
                settings.add(name, value);
        }
        return true;
    });
    // Kind 6 is the index whose pending mark and updateTime this download settles.
    return finishSettingsDownload(6, answerFacts(ret, complete), settings, obj, QStringLiteral("通信周期 受信完了"),
                                  QStringLiteral("通信周期 受信失敗"));
}
