#include "meridapi.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "meridbody.h"

#include "dbdakoku.h"
#include "debugline.h"
#include "mydebug.h"
#include "pagecache.h"

namespace {

int flagNumber(const QString& flag)
{
    if (flag == QLatin1String("A"))
        return 1;
    if (flag == QLatin1String("C"))
        return 2;
    if (flag == QLatin1String("D"))
        return 3;
    if (flag == QLatin1String("S"))
        return 6;
    return 0;
}

}  // namespace

// Rows are {user_id, date, stamptime, kubun, flag, rowid}.
void MeridAPI::putStamp()
{
    emit apiInfo(mode(), QStringLiteral("打刻データ 送信中 %1件").arg(m_stampCount));
    m_batchRowids.clear();
    QList<QStringList> rows;
    const bool read = mode() == 5 ? DBDakoku::readUploadBatch(DBDakoku::Upload::All2, &rows, StampBatch, m_stampCount)
                                  : DBDakoku::readUploadBatch(DBDakoku::Upload::Unsend2, &rows, StampBatch);
    if (!read)
        rows.clear();
    m_batchSize = rows.size();
    QString stamps;
    for (const QStringList& row : rows) {
        ++selftick;
        if (row.size() < 6)
            continue;
        if (mode() != 5)
            m_batchRowids << row[5].toInt();
        const QString time = DBDakoku::toDakokuSendStamptime(row[1], row[2]);
        if (!stamps.isEmpty())
            stamps += QLatin1Char(',');
        stamps += MeridBody()
                      .member(QStringLiteral("ymd"), time.left(8).toLongLong())
                      .member(QStringLiteral("hms"), time.mid(8).toLongLong())
                      .member(QStringLiteral("id_code"), row[0].toLongLong())
                      .member(QStringLiteral("kubun"), qlonglong(row[3].toFloat()))
                      .member(QStringLiteral("flag"), flagNumber(row[4]))
                      .text();
    }
    if (m_batchSize == 0) {
        // None left, or a store that cannot be read, which fails the upload: its stamps are
        // still there, unsent.
        const stepend::Verdict verdict = stepend::storeStep(read);
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << (read ? "打刻データ 送信完了" : "打刻データ 読み出し失敗");
        stepend::endWithoutAnswer(endStep(
            verdict, nullptr, {QString(), QStringLiteral("打刻データ 送信失敗"), QString(), QStringLiteral("打刻データ 送信完了")}));
        if (verdict.done()) {
            DBDakoku::trimDakokuSent(30000);
            dropPageCache();
        }
        return;
    }
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "打刻件数" << m_batchSize;
    post(QStringLiteral("/putStamp"),
         tokenBody()
             .raw(QStringLiteral("stamps"), QLatin1Char('[') + stamps + QLatin1Char(']'))
             .text(),
         &MeridAPI::resPutStamp);
}

void MeridAPI::dropPageCache()
{
    vnq::dropPageCache();
}

// A batch counts as sent only when the service answered it whole with result 0 and its rows
// are marked sent; -1101 renews the token and sends the same rows again, a few times at most.
// A batch the service refused stops the upload, and the chain goes on with its next stage. One
// whose exchange failed, whose answer cannot be read, or whose rows the store cannot mark (they
// would be read and sent again and again) ends the chain failed.
MeridAPI::StepEnded MeridAPI::resPutStamp(int ret, HttpClient* obj)
{
    const bool marking = mode() != 5;
    const stepend::Verdict verdict = stepend::decideAndKeep(
        readAnswer(ret, obj), [&] { return !marking || DBDakoku::setDakokuCloudSendSuccess(m_batchRowids); });
    QString step = QStringLiteral("打刻データ 送信失敗");
    if (verdict.done()) {
        m_renewals = 0;
        m_stampCount += m_batchSize;
        m_batchSize = 0;
        step = QStringLiteral("打刻データ 送信成功");
    } else if (verdict.outcome == stepend::Outcome::Refused && verdict.reported == TokenExpired
               && m_renewals < MaxTokenRenewals) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "何らかのエラー発生:" << verdict.reported;
        ++m_renewals;
        return endStep(verdict, obj, {QString(), QString(), QString(), QStringLiteral("打刻データ トークンタイムアウト")});
    } else {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "何らかのエラー発生:" << verdict.reported;
        m_batchSize = 0;
        m_renewals = 0;
    }
    return endBatch(verdict, obj, {QString(), step, step, step});
}
