/*
 * Runs four single operations: sending a user's IDm and asking for the service name, the latest
 * firmware version and the firmware file. Each public call claims the client with claimSingle,
 * returning false if the client is busy, and startSingle then queues the token request onto this
 * object's thread. The first handler posts the SOAP operation once the token arrives, and the
 * second reads the answer. Each path shown here ends in endSingle, which frees the client and
 * emits the operation's own signal.
 */
#include "cloudapi.h"

#include "firmwaredownload.h"
#include "firmwarefile.h"
#include "httpclient.h"
#include "soapenvelope.h"

#include "debugline.h"
#include "mydebug.h"

#include <QXmlStreamReader>

namespace {

// Every operation here except PutUserIDm sends only the key and the token.
QString plainChildren(const QString& clientKey, const QString& token)
{
    return soap::element(QStringLiteral("client_unique_key"), clientKey) + soap::element(QStringLiteral("token"), token);
}

}  // namespace

// The work is queued so it runs on this object's thread even when the public call came from
// another; claimSingle has already run on the caller's thread.
void CloudAPI::startSingle(Handler first, const QString& startText)
{
    QMetaObject::invokeMethod(
        this,
        [this, first, startText] {
            emit apiInfo(mode(), startText);
            connectClient(first);
            getTokenSeed();
        },
        Qt::QueuedConnection);
}

bool CloudAPI::putUserIDm(int id, QString idm, QString date)
{
    if (!claimSingle(Single::PutUserIDm))
        return false;
    // The user data is kept on the object until resPutUserIDm2 clears it.
    m_userId = id;
    m_idm = idm;
    m_idmUpdateTime = date;
    startSingle(&CloudAPI::resPutUserIDm, QStringLiteral("非接触IDm・UID更新データ 送信中"));
    return true;
}

CloudAPI::StepEnded CloudAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return endSingle(token, {}, stepend::ExchangeReport::ExchangeCode);
    // The id is zero-padded to nine digits: id 42 gives "000000042".
    const QString user = soap::group(
        QStringLiteral("UserIDm"),
        soap::element(QStringLiteral("id_code"), QStringLiteral("%1").arg(m_userId, 9, 10, QLatin1Char('0')))
            + soap::element(QStringLiteral("idm"), m_idm)
            + soap::element(QStringLiteral("idm_update_time"), m_idmUpdateTime));
    return postOperation(QStringLiteral("PutUserIDm"),
                         plainChildren(m_clientUniqueKey, m_token) + soap::group(QStringLiteral("users"), user),
                         &CloudAPI::resPutUserIDm2);
}

// An answer that cannot be read is one without a usable result.
CloudAPI::StepEnded CloudAPI::resPutUserIDm2(int ret, HttpClient* obj)
{
    // Cleared before the answer is read, whatever the outcome.
    m_userId = 0;
    m_idm.clear();
    m_idmUpdateTime.clear();
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "resultCode:" << verdict.reported;
    return endSingle(verdict,
                     {QStringLiteral("非接触IDm・UID更新データ 送信完了"), QStringLiteral("非接触IDm・UID更新データ 送信失敗"),
                      QString()},
                     stepend::ExchangeReport::ExchangeCode);
}

bool CloudAPI::getServiceName()
{
    if (!claimSingle(Single::ServiceName))
        return false;
    startSingle(&CloudAPI::resGetServiceName, QStringLiteral("クラウドサーババージョン 受信中"));
    return true;
}

CloudAPI::StepEnded CloudAPI::resGetServiceName(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return endSingle(token, {});
    return postOperation(QStringLiteral("GetServiceName"), plainChildren(m_clientUniqueKey, m_token),
                         &CloudAPI::resGetServiceName2);
}

CloudAPI::StepEnded CloudAPI::resGetServiceName2(int ret, HttpClient* obj)
{
    // readResult gives the facts of the answer, and decide turns them into the verdict endSingle
    // reports.
    const stepend::Verdict verdict = stepend::decide(readResult(ret, obj));
    return endSingle(verdict, {QStringLiteral("クラウドサーババージョン 受信完了"),
                               QStringLiteral("クラウドサーババージョン 受信失敗"), QString()});
}

bool CloudAPI::getFirmwareVersion()
{
    if (!claimSingle(Single::FirmwareVersion))
        return false;
    startSingle(&CloudAPI::resGetFirmwareVersion, QStringLiteral("最新ファームウェアバージョン 受信中"));
    return true;
}

CloudAPI::StepEnded CloudAPI::resGetFirmwareVersion(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return endSingle(token, {});
    return postOperation(QStringLiteral("GetFirmwareVersion"), plainChildren(m_clientUniqueKey, m_token),
                         &CloudAPI::resGetFirmwareVersion2);
}

// Nothing of an answer that cannot be read describes a firmware.
CloudAPI::StepEnded CloudAPI::resGetFirmwareVersion2(int ret, HttpClient* obj)
{
    QString version, hash;
    // Size defaults to 0, and toInt below also gives 0 for text that is not a number.
    int size = 0;
    m_answerResult.clear();
    const bool complete = ret == 0 && readAnswer(obj, [&](QXmlStreamReader& r) {
        const auto name = r.name();
        if (name == QLatin1String("result"))
            return takeResult(r);
        if (name == QLatin1String("version"))
            version = r.readElementText();
        else if (name == QLatin1String("size"))
            size = r.readElementText().toInt();
        else if (name == QLatin1String("hash"))
            hash = r.readElementText();
        return true;
    });
    const stepend::Verdict verdict = stepend::decide(answerFacts(ret, complete));
    if (verdict.failed()) {
        version.clear();
        hash.clear();
        size = 0;
    }
    return endSingle(verdict,
                     {QStringLiteral("最新ファームウェアバージョン 受信完了"), QStringLiteral("最新ファームウェアバージョン 受信失敗"),
                      QString()},
                     stepend::ExchangeReport::NoAnswer, {version, size, hash});
}

bool CloudAPI::getFirmwareFile()
{
    if (!claimSingle(Single::FirmwareFile))
        return false;
    startSingle(&CloudAPI::resGetFirmwareFile, QStringLiteral("ファームウェア更新データ 受信中"));
    return true;
}

CloudAPI::StepEnded CloudAPI::resGetFirmwareFile(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    // The firmware screen waits for its own signal; the cascade is not involved.
    if (token.failed())
        return endSingle(token, {QString(), QStringLiteral("トークン 取得失敗"), QString()},
                         stepend::ExchangeReport::ExchangeCode);
    // Unlike the other posts, this one passes HttpClient::PostToTempFile, and its answer is read
    // by takeFirmwareDownload rather than readAnswer.
    return postOperation(QStringLiteral("GetFirmwareFile"), plainChildren(m_clientUniqueKey, m_token),
                         &CloudAPI::resGetFirmwareFile2, HttpClient::PostToTempFile);
}

// The body is the firmware screen's to decode: a download is done when it holds the closing
// tags the screen needs.
CloudAPI::StepEnded CloudAPI::resGetFirmwareFile2(int ret, HttpClient*)
{
    // ret and the closing-tag check become the facts; obj goes unused, since the body is reached
    // through takeFirmwareDownload.
    const stepend::Facts facts = takeFirmwareDownload(ret, firmwarefile::soapAnswerClosed);
    return endSingle(stepend::decide(facts), {QStringLiteral("ファームウェア更新データ 受信完了"),
                                              QStringLiteral("ファームウェア更新データ 受信失敗"), QString()});
}
