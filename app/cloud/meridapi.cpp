/*
 * Runs chains of JSON POST exchanges against the service through httpClient(), from one instance
 * for the process. A data request is claimed, then queued to the event loop, where it clears
 * per-run state and starts with a token request, or with the firmware file in mode 9. Each answer
 * handler reads the answer into facts, decides a verdict and ends the step; later bodies carry the
 * client key and the token, and the release step returns to idle. An answer counts only as
 * well-formed UTF-8 JSON whose top level is an object with an integer result.
 */
#include "meridapi.h"

#include "clientkey.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "httplogmask.h"
#include "jsonmember.h"
#include "loggabletext.h"
#include "meridbody.h"
#include "qtjson.h"

#include "debugline.h"
#include "mydebug.h"
#include "zsystem.h"

#include <QTextCodec>

MeridAPI* MeridAPI::getInstance()
{
    // Built on the first call and handed to every later call.
    static MeridAPI* instance = new MeridAPI();
    return instance;
}

QString MeridAPI::deriveClientKey(const QString& serialNumber)
{
    return clientKeyFromSerial("QOM10", testClientKey, serialNumber);
}

bool MeridAPI::answerResult(const QByteArray& answer, int* result, QVariantMap* object)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(answer.constData(), answer.size(), &state);
    // Any invalid UTF-8 byte, or a sequence cut at the end, refuses the answer before it is
    // parsed.
    if (state.invalidChars > 0 || state.remainingChars > 0 || !QtJson::isWellFormed(text))
        return false;
    bool parsed = false;
    const QVariant tree = QtJson::parse(text, parsed);
    if (!parsed || tree.type() != QVariant::Map)
        return false;
    const QVariantMap map = tree.toMap();
    int code = 0;
    if (!jsonmember::integer(map.value(QStringLiteral("result")), &code))
        return false;
    *result = code;
    if (object)
        *object = map;
    return true;
}

MeridAPI::MeridAPI(QObject* parent)
    : MeridApiEnds(parent)
{
    ZSystem::getMeridInfo(&m_baseUrl, &m_clientKey);
    // An empty URL from the system settings falls back to defaultServiceUrl, and an empty key to
    // one derived from the terminal's serial number.
    if (m_baseUrl.isEmpty())
        m_baseUrl = QString::fromLatin1(defaultServiceUrl);
    if (m_clientKey.isEmpty())
        m_clientKey = deriveClientKey(ZSystem::termSerialNumber());
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "MeridURL:" << vnq::loggableText(m_baseUrl);
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "MeridKEY:" << logmask::maskSecret(m_clientKey);
    connect(this, &MeridAPI::receiveFinish, this, &MeridAPI::recieveCB);
}

bool MeridAPI::startDataRequest(int mode, QString str1, QString str2, QString str3)
{
    if (!claim(mode))
        return false;
    // The run is queued, so it starts from the event loop after this call returns.
    return QMetaObject::invokeMethod(
        this, [this, mode, str1, str2, str3] { runDataRequest(mode, str1, str2, str3); }, Qt::QueuedConnection);
}

void MeridAPI::runDataRequest(int mode, const QString& str1, const QString& str2, const QString& str3)
{
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "データリクエスト開始" << mode;
    // A token left from an earlier chain is logged and dropped, so no run starts with a stale one.
    if (!m_token.isEmpty()) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "トークンが残っている";
        m_token.clear();
    }
    m_batchSize = 0;
    m_stampCount = 0;
    m_renewals = 0;
    clearUploadFailure();
    m_batchRowids.clear();
    if (mode == 6) {
        m_idmUserId = str1.toInt();
        m_idm = str2;
        m_idmDate = str3;
    }
    if (mode == 9)
        getFirmwareFile();
    else
        getTokenSeed();
}

int MeridAPI::post(const QString& path, const QString& body, Handler handler)
{
    // Earlier connections from the client to this object are cut first, so its finish reaches only
    // this step's handler.
    disconnect(httpClient(), nullptr, this, nullptr);
    connect(httpClient(), &HttpClient::finish, this, handler);
    return httpClient()->httpRequest(HttpClient::Post, m_baseUrl + path,
                                     {QStringLiteral("Content-Type: application/json; charset=utf-8")}, body);
}

MeridBody MeridAPI::tokenBody() const
{
    return MeridBody().member(QStringLiteral("client_key"), m_clientKey).member(QStringLiteral("token"), m_token);
}

void MeridAPI::postStep(const QString& progress, const QString& path, const QString& body, Handler handler)
{
    emit apiInfo(mode(), progress);
    post(path, body, handler);
}

stepend::Facts MeridAPI::readAnswer(int ret, HttpClient* obj, QVariantMap* object) const
{
    stepend::Facts facts;
    facts.exchange = ret;
    // readWhole needs an exchange that ended with 0 and an answer that answerResult accepts.
    facts.readWhole = ret == 0 && answerResult(*obj->getRecvData(), &facts.result, object);
    return facts;
}

void MeridAPI::getTokenSeed()
{
    post(QStringLiteral("getToken"), MeridBody().member(QStringLiteral("client_key"), m_clientKey).text(),
         &MeridAPI::resGetTokenSeed);
}

// The token member is taken whatever the result; without one, an answer with result 0 is of
// no use.
MeridAPI::StepEnded MeridAPI::resGetTokenSeed(int ret, HttpClient* obj)
{
    QVariantMap answer;
    stepend::Facts facts = readAnswer(ret, obj, &answer);
    m_token = jsonmember::textOrEmpty(answer.value(QStringLiteral("token")));
    if (facts.readWhole && facts.result == 0 && m_token.isEmpty())
        facts.readWhole = false;
    const stepend::Verdict verdict = stepend::decideToken(facts);
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ret:" << ret << "this->resultCode:" << verdict.reported
                << ", token:" << logmask::maskSecret(m_token);
    QString step = QStringLiteral("トークン取得 失敗");
    // A token obtained while a batch was already counted reads as resuming the upload.
    if (!verdict.failed())
        step = m_batchSize > 0 ? QStringLiteral("打刻データ 送信再開") : QStringLiteral("トークン取得 成功");
    return endStep(verdict, obj, {QString(), QString(), QString(), step});
}

void MeridAPI::deleteTokenSeed()
{
    // The body is built before the token is cleared, so the release still names it.
    const QString body = tokenBody().text();
    m_token.clear();
    post(QStringLiteral("/releaseToken"), body, &MeridAPI::resDeleteTokenSeed);
}

// The release is only logged: the chain has ended already.
MeridAPI::StepEnded MeridAPI::resDeleteTokenSeed(int ret, HttpClient* obj)
{
    const stepend::Verdict verdict = stepend::decide(readAnswer(ret, obj));
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ret:" << ret << "this->resultCode:" << verdict.reported;
    logFailedAnswer(verdict.reported, ret, obj);
    return becomeIdle();
}

void MeridAPI::uploadProgress(int sent, int total)
{
    emit upProgress(sent, total);
}

void MeridAPI::downloadProgress(int recieved, int total)
{
    // In mode 9 the firmware size replaces the layer's total.
    emit downProgress(recieved, mode() == 9 ? m_firmwareSize : total);
}
