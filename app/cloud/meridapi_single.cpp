#include "meridapi.h"

#include "firmwaredownload.h"
#include "firmwarefile.h"
#include "httpclient.h"
#include "jsonmember.h"
#include "loggabletext.h"

#include "debugline.h"
#include "mydebug.h"

#include <QUrl>

namespace {

// The step the firmware download ends with, done or not.
const QString firmwareFileStep = QStringLiteral("ファームウェア更新データ 受信完了");

}  // namespace

void MeridAPI::putUserIDm()
{
    postStep(QStringLiteral("非接触IDm・UID更新データ 送信中"), QStringLiteral("/putUserIDm"),
             tokenBody()
                 .member(QStringLiteral("id_code"), QStringLiteral("%1").arg(m_idmUserId, 9, 10, QLatin1Char('0')))
                 .member(QStringLiteral("idm_no"), m_idm)
                 .text(),
             &MeridAPI::resPutUserIDm);
}

MeridAPI::StepEnded MeridAPI::resPutUserIDm(int ret, HttpClient* obj)
{
    const stepend::Facts facts = readAnswer(ret, obj);
    m_idm.clear();
    m_idmDate.clear();
    return endStep(stepend::decide(facts), obj,
                   {QStringLiteral("非接触IDm・UID更新データ 送信完了"), QStringLiteral("非接触IDm・UID更新データ 送信失敗"),
                    QString(), QStringLiteral("ユーザーIDm情報更新 完了")});
}

void MeridAPI::getServiceName()
{
    postStep(QStringLiteral("バージョン情報取得 受信中"), QStringLiteral("/getServiceName"), tokenBody().text(),
             &MeridAPI::resGetServiceName);
}

MeridAPI::StepEnded MeridAPI::resGetServiceName(int ret, HttpClient* obj)
{
    QVariantMap answer;
    const stepend::Facts facts = readAnswer(ret, obj, &answer);
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "this->resultCode:" << facts.result
                << ", service_name:"
                << QStringLiteral("\"%1\"").arg(vnq::loggableText(jsonmember::textOrEmpty(answer.value(QStringLiteral("service_name")))));
    return endStep(stepend::decide(facts), obj,
                   {QStringLiteral("バージョン情報取得 受信完了"), QStringLiteral("バージョン情報取得 受信失敗"), QString(),
                    QStringLiteral("バージョン情報取得 受信完了")});
}

void MeridAPI::getFirmwareVersion()
{
    postStep(QStringLiteral("最新ファームウェアバージョン 受信中"), QStringLiteral("/getVantroFirmwareInfo"), tokenBody().text(),
             &MeridAPI::resGetFirmwareVersion);
}

// The firmware fields hold until the next version answer; members of the wrong type read as
// empty (a size as 0).
MeridAPI::StepEnded MeridAPI::resGetFirmwareVersion(int ret, HttpClient* obj)
{
    m_firmwareVersion.clear();
    m_firmwareHash.clear();
    m_firmwareUrl.clear();
    m_firmwareSize = 0;
    QVariantMap answer;
    const stepend::Facts facts = readAnswer(ret, obj, &answer);
    if (facts.readWhole) {
        m_firmwareVersion = jsonmember::textOrEmpty(answer.value(QStringLiteral("version")));
        m_firmwareHash = jsonmember::textOrEmpty(answer.value(QStringLiteral("hash")));
        m_firmwareUrl = jsonmember::textOrEmpty(answer.value(QStringLiteral("url")));
        if (!jsonmember::integer(answer.value(QStringLiteral("size")), &m_firmwareSize) || m_firmwareSize < 0)
            m_firmwareSize = 0;
    }
    return endStep(stepend::decide(facts), obj,
                   {QStringLiteral("最新ファームウェアバージョン 受信完了"), QStringLiteral("最新ファームウェアバージョン 受信失敗"),
                    QString(), QStringLiteral("ファームウェア情報 受信完了")});
}

void MeridAPI::finishSingle(const QString& option)
{
    const int running = mode();
    static const QString expected[] = {QStringLiteral("ユーザーIDm情報更新 完了"), QStringLiteral("バージョン情報取得 受信完了"),
                                       QStringLiteral("ファームウェア情報 受信完了"), firmwareFileStep};
    if (option != expected[running - 6])
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << QStringLiteral("\"%1\"").arg(option);
    signalSingleEnd({m_firmwareVersion, m_firmwareSize, m_firmwareHash});
    endChain();
}

// https always; http only from a service that is itself reached over http.
bool MeridAPI::firmwareUrlAllowed() const
{
    const QUrl url(m_firmwareUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
           || (scheme == QLatin1String("http") && QUrl(m_baseUrl).scheme().toLower() == QLatin1String("http"));
}

// Fetched without a token: the URL of the last version answer, as it stands. A URL that may
// not be fetched ends the step as a request that could not start: no usable answer came.
void MeridAPI::getFirmwareFile()
{
    emit apiInfo(mode(), QStringLiteral("ファームウェア更新データ 受信中"));
    disconnect(httpClient(), nullptr, this, nullptr);
    if (!firmwareUrlAllowed()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ファームウェアURL不正"
                  << vnq::loggableText(m_firmwareUrl.left(200));
        stepend::Facts facts;
        facts.exchange = HttpClient::StartFailed;
        stepend::endWithoutAnswer(endFirmwareFile(stepend::decide(facts)));
        return;
    }
    connect(httpClient(), &HttpClient::finish, this, &MeridAPI::resGetFirmwareFile);
    connect(httpClient(), &HttpClient::downProgress, this, &MeridAPI::downloadProgress);
    httpClient()->httpRequest(HttpClient::GetToTempFile, m_firmwareUrl, {}, QString());
}

// A download is done when the image has the size and MD5 the last version answer announced.
MeridAPI::StepEnded MeridAPI::resGetFirmwareFile(int ret, HttpClient*)
{
    const firmwarefile::Expected announced{m_firmwareSize, m_firmwareHash};
    return endFirmwareFile(stepend::decide(
        takeFirmwareDownload(ret, [&](const QString& file) { return firmwarefile::matches(file, announced); })));
}

// The body is an image, not an answer to log.
MeridAPI::StepEnded MeridAPI::endFirmwareFile(const stepend::Verdict& verdict)
{
    return endStep(verdict, nullptr,
                   {QStringLiteral("ファームウェア更新データ 受信完了"), QStringLiteral("ファームウェア更新データ 受信失敗"),
                    QString(), firmwareFileStep});
}
