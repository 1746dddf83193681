/*
 * Runs two chain steps: fetching the service's data update times and sending the terminal's status
 * report. Each step emits its progress text, connects its first handler and asks for a token seed.
 * Once the token arrives, that handler posts the SOAP operation through postOperation and names a
 * second handler for the answer. The update-time answer marks in m_updateStates each kind whose
 * time is newer than the stored one, and recieveCB later walks these to download them. The status
 * report gathers setting values and stamp statistics from the store and ends under the step name
 * "PutInfoEnd".
 */
#include "cloudapi.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "httplogmask.h"
#include "soapenvelope.h"
#include "updatetime.h"

#include "dbdakoku.h"
#include "dbsetting.h"
#include "debugline.h"
#include "mydebug.h"
#include "zsystem.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// Wraps one name and value as a VantroSetting group; the report's settings list is a concatenation
// of these.
QString setting(const QString& name, const QString& value)
{
    return soap::group(QStringLiteral("VantroSetting"),
                       soap::element(QStringLiteral("name"), name) + soap::element(QStringLiteral("value"), value));
}

// The stamp statistics, or nothing when one of the three queries fails.
QString stampStatistics()
{
    // One stamp query: the name prefix for its date settings, its WHERE clause, and the count and
    // date range it returns.
    struct Part {
        const char* prefix;
        const char* where;
        int count;
        QDateTime oldest, newest;
    };
    // The three rows cover all stamps, unsent ones (send 0 or NULL) and sent ones (send above 0);
    // the first row's date settings carry no prefix.
    Part parts[] = {
        {"", "", 0, {}, {}},
        {"unsent_", "WHERE send = 0 OR send IS NULL", 0, {}, {}},
        {"sent_", "WHERE send > 0", 0, {}, {}},
    };
    for (Part& p : parts) {
        // getDakokuCountMaxMin fills count, oldest and newest for the clause; one failure drops
        // the whole statistics, which the caller treats as a store it cannot read.
        if (!DBDakoku::getDakokuCountMaxMin(&p.count, &p.oldest, &p.newest, QString::fromLatin1(p.where)))
            return QString();
    }
    // The three counts are always sent, zero included.
    QString out = setting(QStringLiteral("stamp_count"), QString::number(parts[0].count))
                  + setting(QStringLiteral("unsent_stamp_count"), QString::number(parts[1].count))
                  + setting(QStringLiteral("sent_stamp_count"), QString::number(parts[2].count));
    for (const Part& p : parts) {
        // Dates appear only for parts that hold stamps: with 5 stamps, all sent, the report gets
        // oldest/newest_stamp_date and sent_oldest/newest_stamp_date, but no unsent_ dates.
        if (p.count <= 0)
            continue;
        // Only the day is sent, as yyyyMMdd.
        out += setting(QStringLiteral("%1oldest_stamp_date").arg(QLatin1String(p.prefix)), p.oldest.toString(QStringLiteral("yyyyMMdd")));
        out += setting(QStringLiteral("%1newest_stamp_date").arg(QLatin1String(p.prefix)), p.newest.toString(QStringLiteral("yyyyMMdd")));
    }
    return out;
}

}  // namespace

int CloudAPI::getVantroDataUpdateTime()
{
    emit apiInfo(mode(), QStringLiteral("データ更新日時 受信中"));
    connectClient(&CloudAPI::resGetVantroDataUpdateTime);
    // Only the token request goes out here; its answer reaches resGetVantroDataUpdateTime, which
    // posts the actual query.
    return getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resGetVantroDataUpdateTime(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("GetVantroDataUpdateTime"),
                         soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey)
                             + soap::element(QStringLiteral("token"), m_token),
                         &CloudAPI::resGetVantroDataUpdateTime2);
}

// A kind the store keeps no record of counts as never downloaded; a stored time that cannot be
// read fails the step, and nothing listed is downloaded.
CloudAPI::StepEnded CloudAPI::resGetVantroDataUpdateTime2(int ret, HttpClient* obj)
{
    // Cleared so that an earlier answer's result cannot pass for this one's.
    m_answerResult.clear();
    // -1 marks a field not yet read. Each data_kind, update_time and count triple is taken once
    // all three are set, in any order, and then reset; a kind or count that is not a number stays
    // -1 and keeps the triple open.
    int kind = -1, count = -1;
    qint64 time = -1;
    bool unreadable = false;
    const bool complete = ret == 0 && readAnswer(obj, [&](QXmlStreamReader& r) {
        const auto name = r.name();
        if (name == QLatin1String("result")) {
            if (!takeResult(r))
                return false;
        } else if (name == QLatin1String("data_kind")) {
            bool ok = false;
            kind = r.readElementText().toInt(&ok);
            if (!ok)
                kind = -1;
        } else if (name == QLatin1String("update_time")) {
            time = updatetime::fromSoapText(r.readElementText());
        } else if (name == QLatin1String("count")) {
            bool ok = false;
            count = r.readElementText().toInt(&ok);
            if (!ok)
                count = -1;
        }
        if (kind != -1 && count != -1 && time != -1) {
            // Kinds the client keeps no state for are ignored.
            if (kind >= 0 && kind < UpdateKinds) {
                int storedCount = 0;
                qint64 storedTime = 0;
                const DBSetting::Stored read = DBSetting::getDataUpdate(kind, &storedCount, &storedTime);
                if (read == DBSetting::Stored::Unreadable) {
                    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新日時 読み出し失敗" << kind;
                    unreadable = true;
                } else if (read == DBSetting::Stored::Absent || storedTime < time) {
                    UpdateState& state = m_updateStates[kind];
                    state.updateTime = time;
                    state.value = count;
                    state.dataKind = kind;
                    state.pending = true;
                }
            }
            kind = count = -1;
            time = -1;
        }
        return true;
    });
    stepend::Facts facts = answerFacts(ret, complete);
    // A stored time that could not be read turns into a failed verdict through decide.
    facts.stored = !unreadable;
    const stepend::Verdict verdict = stepend::decide(facts);
    // Nothing of an answer that cannot be read, or of one the store cannot compare, is downloaded.
    if (verdict.failed())
        m_updateStates = QVector<UpdateState>(UpdateKinds);
    // The refused text is null, so a refusal shows the done text.
    return endStep(verdict, obj, {QStringLiteral("データ更新日時 受信完了"), QStringLiteral("データ更新日時 受信失敗"), QString()});
}

int CloudAPI::putVantroInfo()
{
    emit apiInfo(mode(), QStringLiteral("Vantro状態 送信中"));
    connectClient(&CloudAPI::resPutVantroInfo);
    return getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resPutVantroInfo(int ret, HttpClient* obj)
{
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    if (token.failed()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret << token.code;
        // The step name still reaches endChain as the chain's last step, while the text stays
        // hidden.
        return stopReceivedForGetTokenFailed(token, obj, QStringLiteral("PutInfoEnd"), false);
    }
    QString names[DBSetting::ParamListCapacity];
    // Each name at an index pairs with the value at the same index.
    int values[DBSetting::ParamListCapacity] = {};
    QString settings;
    const DBSetting::Stored read = DBSetting::getParamAllForCloud(names, values);
    if (read == DBSetting::Stored::Read) {
        // The list ends at the first empty name or at capacity, whichever comes first.
        for (int i = 0; i < DBSetting::ParamListCapacity && !names[i].isEmpty(); ++i)
            settings += setting(names[i], QString::number(values[i]));
    }
    const QString statistics = stampStatistics();
    // A report without what the store could not give would pass for the terminal's whole state.
    if (read == DBSetting::Stored::Unreadable || statistics.isEmpty())
        return endStep(stepend::storeStep(false), obj,
                       {QStringLiteral("Vantro状態 送信完了"), QStringLiteral("Vantro状態 送信失敗"), QString()},
                       QStringLiteral("PutInfoEnd"));
    // Store values come first, then the stamp statistics.
    settings += statistics;
    return postOperation(QStringLiteral("PutVantroInfo"),
                         soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey)
                             + soap::element(QStringLiteral("token"), m_token)
                             + soap::element(QStringLiteral("version"), ZSystem::applicationVersion())
                             + soap::group(QStringLiteral("settings"), settings),
                         &CloudAPI::resPutVantroInfo2);
}

// The service's result does not change how the report ends: a whole answer ends the chain
// with success, and its result is what a manual upload reports.
CloudAPI::StepEnded CloudAPI::resPutVantroInfo2(int ret, HttpClient* obj)
{
    // readResult gives the facts of the answer, and decide turns them into the verdict whose code
    // ends the chain.
    return endStep(stepend::decide(readResult(ret, obj)), obj,
                   {QStringLiteral("Vantro状態 送信完了"), QStringLiteral("Vantro状態 送信失敗"), QString()},
                   QStringLiteral("PutInfoEnd"));
}
