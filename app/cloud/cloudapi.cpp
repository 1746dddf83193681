#include "cloudapi.h"

#include "clientkey.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "httplogmask.h"
#include "loggabletext.h"
#include "soapenvelope.h"

#include "debugline.h"
#include "mydebug.h"
#include "zsystem.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

CloudAPI* CloudAPI::getInstance()
{
    static CloudAPI* instance = new CloudAPI();
    return instance;
}

QString CloudAPI::deriveClientKey(const QString& serialNumber)
{
    return clientKeyFromSerial("QOC01", testClientKey, serialNumber);
}

namespace {

struct CloudInfo {
    QString url, clientKey, cloudKey;
};

CloudInfo readCloudInfo()
{
    CloudInfo info;
    ZSystem::getCloudInfo(&info.url, &info.clientKey, &info.cloudKey);
    if (info.url.isEmpty())
        info.url = QString::fromLatin1(CloudAPI::defaultServiceUrl);
    if (info.clientKey.isEmpty())
        info.clientKey = CloudAPI::deriveClientKey(ZSystem::termSerialNumber());
    if (info.cloudKey.isEmpty())
        info.cloudKey = QString::fromLatin1(CloudAPI::defaultCloudKey);
    return info;
}

}  // namespace

CloudAPI::CloudAPI(QObject* parent)
    : CloudApiEnds(parent)
{
    const CloudInfo info = readCloudInfo();
    m_serviceUrl = info.url;
    m_clientUniqueKey = info.clientKey;
    m_cloudKey = info.cloudKey;
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "クラウドURL:" << vnq::loggableText(m_serviceUrl);
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "クラウドKEY:"
              << vnq::loggableText(m_clientUniqueKey) + QStringLiteral(", ") + logmask::maskSecret(m_cloudKey);
    connect(this, &CloudAPI::receiveFinish, this, &CloudAPI::recieveCB);
}

CloudAPI::StepEnded CloudAPI::postOperation(const QString& operation, const QString& children, Handler handler,
                                            int method)
{
    return handOn(handler, [&] {
        const QList<QString> headers = {
            QStringLiteral("Content-Type: text/xml; charset=utf-8"),
            QStringLiteral("SOAPAction: \"%1/%2\"").arg(m_serviceUrl, operation),
        };
        httpClient()->httpRequest(HttpClient::MethodNum(method), m_serviceUrl, headers,
                                  soap::envelope(m_serviceUrl, operation, children));
        // The firmware screen shows how far a firmware download has come.
        if (method & HttpClient::TempFileBit)
            connect(httpClient(), &HttpClient::downProgress, this, &CloudAPI::downloadProgress);
    });
}

int CloudAPI::getTokenSeed()
{
    // The handler the caller connected stays: GetTokenSeed answers to it.
    const QList<QString> headers = {
        QStringLiteral("Content-Type: text/xml; charset=utf-8"),
        QStringLiteral("SOAPAction: \"%1/GetTokenSeed\"").arg(m_serviceUrl),
    };
    return httpClient()->httpRequest(HttpClient::Post, m_serviceUrl, headers,
                                     soap::envelope(m_serviceUrl, QStringLiteral("GetTokenSeed"),
                                                    soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey)));
}

bool CloudAPI::readAnswer(HttpClient* obj, const std::function<bool(QXmlStreamReader&)>& onElement)
{
    QByteArray data = *obj->getRecvData();
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    QXmlStreamReader reader(QString::fromUtf8(data));
    // Once onElement stops, nothing more is taken, but the answer is read on: only one well
    // formed to its end counts.
    bool taking = true;
    while (!reader.atEnd()) {
        ++selftick;
        reader.readNext();
        // A document type could declare entities; no answer of the service has one.
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return false;
        if (taking && reader.tokenType() == QXmlStreamReader::StartElement)
            taking = onElement(reader);
    }
    return !reader.hasError();
}

bool CloudAPI::takeResult(QXmlStreamReader& reader)
{
    m_answerResult = reader.readElementText();
    bool numeric = false;
    const int result = m_answerResult.toInt(&numeric);
    return !numeric || result >= 0;
}

stepend::Facts CloudAPI::answerFacts(int ret, bool complete) const
{
    stepend::Facts facts;
    facts.exchange = ret;
    bool numeric = false;
    facts.result = m_answerResult.toInt(&numeric);
    facts.readWhole = complete && numeric;
    return facts;
}

stepend::Facts CloudAPI::readResult(int ret, HttpClient* obj)
{
    m_answerResult.clear();
    if (ret != 0)
        return answerFacts(ret, false);
    return answerFacts(ret, readAnswer(obj, [this](QXmlStreamReader& r) {
        return r.name() != QLatin1String("result") || takeResult(r);
    }));
}

stepend::Verdict CloudAPI::resGetTokenSeed(int ret, HttpClient* obj)
{
    m_answerResult.clear();
    m_seed.clear();
    m_token.clear();
    stepend::Facts facts = answerFacts(ret, false);
    if (ret == 0) {
        const bool complete = readAnswer(obj, [this](QXmlStreamReader& r) {
            if (r.name() == QLatin1String("result"))
                m_answerResult = r.readElementText();
            else if (r.name() == QLatin1String("seed"))
                m_seed = r.readElementText();
            return true;
        });
        facts = answerFacts(ret, complete);
        // A token cannot be made without a seed: such an answer is of no use.
        if (facts.result == 0 && m_seed.isEmpty())
            facts.readWhole = false;
    }
    const stepend::Verdict verdict = stepend::decideToken(facts);
    if (verdict.failed())
        return verdict;
    m_token = QString::fromLatin1(
        QCryptographicHash::hash((m_cloudKey + m_seed).toLocal8Bit(), QCryptographicHash::Md5).toHex());
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "token" << logmask::maskSecret(m_token);
    return verdict;
}

void CloudAPI::uploadProgress(int, int) {}

void CloudAPI::downloadProgress(int recieved, int total)
{
    emit downProgress(recieved, total);
}
