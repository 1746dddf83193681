#include "cloudapi.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "soapenvelope.h"

#include "dbdakoku.h"
#include "debugline.h"
#include "mydebug.h"

namespace {

QString wireFlag(const QString& flag)
{
    if (flag == QLatin1String("A"))
        return QStringLiteral("1");
    if (flag == QLatin1String("C"))
        return QStringLiteral("2");
    if (flag == QLatin1String("D"))
        return QStringLiteral("3");
    if (flag == QLatin1String("S"))
        return QStringLiteral("6");
    return QStringLiteral("0");
}

}  // namespace

// Rows are {user_id, date, stamptime, kubun, flag, rowid}.
void CloudAPI::buildStampBatch(const QList<QStringList>& rows, bool logGarbage)
{
    m_batchRowids.clear();
    QString stamps;
    int position = 0;
    for (const QStringList& row : rows) {
        ++selftick;
        ++position;
        if (row.size() < 6)
            continue;
        if (logGarbage && (row[0].isEmpty() || row[1].isEmpty() || row[2].isEmpty() || row[3].isEmpty())) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ゴミ打刻データ？ " << position << row[0]
                      << row[1] << row[2] << row[3] << row[4];
        }
        m_batchRowids << row[5].toInt();
        stamps += soap::group(QStringLiteral("StampRaw"),
                              soap::element(QStringLiteral("id_code"), row[0])
                                  + soap::element(QStringLiteral("kubun"),
                                                  QStringLiteral("%1").arg(int(row[3].toFloat()), 3, 10, QLatin1Char('0')))
                                  + soap::element(QStringLiteral("stamptime"), DBDakoku::toDakokuSendStamptime(row[1], row[2]))
                                  + soap::element(QStringLiteral("flag"), wireFlag(row[4])));
    }
    m_stampBody = QStringLiteral("<stamps>") + stamps + QStringLiteral("</stamps>");
}

void CloudAPI::dakokuDataSending()
{
    sendStampBatch(QStringLiteral("PutStampEnd"));
}

void CloudAPI::sendDakokuData()
{
    sendStampBatch(QStringLiteral("PutStampEndByManual"));
}

void CloudAPI::sendStampBatch(const QString& endStep)
{
    emit apiInfo(mode(), QStringLiteral("打刻データ 送信中 %1件").arg(m_stampCount));
    m_allSent = 0;
    const bool manual = endStep == QLatin1String("PutStampEndByManual");
    QList<QStringList> rows;
    const bool read = mode() == 5
                          ? DBDakoku::readUploadBatch(DBDakoku::Upload::All, &rows, StampBatch, m_stampCount)
                          : DBDakoku::readUploadBatch(DBDakoku::Upload::Unsend, &rows, StampBatch);
    if (!read || rows.isEmpty()) {
        // None left, or a store that cannot be read, which fails the upload: its stamps are
        // still there, unsent.
        m_allSent = 1;
        m_batchRowids.clear();
        m_stampBody = QStringLiteral("<stamps></stamps>");
        stepend::endWithoutAnswer(this->endStep(stepend::storeStep(read), nullptr,
                                                {QString(), QStringLiteral("打刻データ 送信失敗"), QString()}, endStep));
        return;
    }
    buildStampBatch(rows, manual);
    if (mode() != 5)
        DBDakoku::setDakokuCloudSending(m_batchRowids);
    if (manual)
        putStampRawByManual();
    else
        putStampRaw();
}

void CloudAPI::putStampRaw()
{
    connectClient(&CloudAPI::resPutStampRaw);
    getTokenSeed();
}

void CloudAPI::putStampRawByManual()
{
    connectClient(&CloudAPI::resPutStampRawByManual);
    getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resPutStampRaw(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("PutStampRaw"),
                         soap::element(QStringLiteral("token"), m_token)
                             + soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey) + m_stampBody,
                         &CloudAPI::resPutStampRaw2);
}

// A manual batch whose token step failed ends the upload, without a text; the upload reports
// the count -1 (CloudAPI::endChain).
CloudAPI::StepEnded CloudAPI::resPutStampRawByManual(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj, QString::fromLatin1(manualTokenStep), false);
    return postOperation(QStringLiteral("PutStampRaw"),
                         soap::element(QStringLiteral("token"), m_token)
                             + soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey) + m_stampBody,
                         &CloudAPI::resPutStampRaw2ByManual);
}

CloudAPI::StepEnded CloudAPI::resPutStampRaw2(int ret, HttpClient* obj)
{
    return finishStampBatch(ret, obj, QStringLiteral("PutStampEnd"));
}

CloudAPI::StepEnded CloudAPI::resPutStampRaw2ByManual(int ret, HttpClient* obj)
{
    return finishStampBatch(ret, obj, QStringLiteral("PutStampEndByManual"));
}

// A batch counts as delivered only when the service confirmed it (its answer read whole with
// result 0) and its rows are marked sent (mode 5 marks none). An unconfirmed batch's rows go
// back to unsent. A batch the service refused stops the upload, and the chain goes on with its
// next step; one whose exchange failed, whose answer cannot be read or whose rows cannot be
// marked ends the chain failed.
CloudAPI::StepEnded CloudAPI::finishStampBatch(int ret, HttpClient* obj, const QString& step)
{
    const bool marking = mode() != 5;
    const stepend::Verdict verdict = stepend::decideAndKeep(
        readResult(ret, obj), [&] { return !marking || DBDakoku::setDakokuCloudSendSuccess(m_batchRowids); });
    if (verdict.done()) {
        m_stampCount += m_batchRowids.size();
    } else if (marking) {
        DBDakoku::resetDakokuCloudSendStatus(m_batchRowids);
    }
    m_batchRowids.clear();
    return endBatch(verdict, obj, step);
}
