/*
 * Fetches the user master from the service in three steps: getVantroUser asks for a token seed,
 * resGetVantroUser posts GetVantroUser with that token, and resGetVantroUser2 takes the answer.
 * The answer is written through fillUserMaster into a reload copy of the master. That copy
 * replaces master.db only when the verdict is done; otherwise it is removed. m_answerResult is
 * cleared before the answer is read, so takeResult fills it for this answer alone.
 */
#include "cloudapi.h"

#include "commandquote.h"
#include "heartbeat.h"
#include "httpclient.h"
#include "soapenvelope.h"
#include "usermasterbatches.h"

#include "dbmaster.h"
#include "debugline.h"
#include "mydebug.h"
#include "platform/boardroot.h"
#include "platform/clock.h"
#include "platform/commandrunner.h"

#include <QXmlStreamReader>

int CloudAPI::getVantroUser()
{
    emit apiInfo(mode(), QStringLiteral("氏名マスタ 受信中"));
    connectClient(&CloudAPI::resGetVantroUser);
    return getTokenSeed();
}

CloudAPI::StepEnded CloudAPI::resGetVantroUser(int ret, HttpClient* obj)
{
    DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << ret;
    const stepend::Verdict token = resGetTokenSeed(ret, obj);
    // When the token step fails, the chain stops here and GetVantroUser is never posted.
    if (token.failed())
        return stopReceivedForGetTokenFailed(token, obj);
    return postOperation(QStringLiteral("GetVantroUser"),
                         soap::element(QStringLiteral("client_unique_key"), m_clientUniqueKey)
                             + soap::element(QStringLiteral("token"), m_token),
                         &CloudAPI::resGetVantroUser2);
}

stepend::Facts CloudAPI::fillUserMaster(HttpClient* obj)
{
    const QString registered = vnq::clock().now().toString(QStringLiteral("yyyyMMddhhmmss"));
    UserMasterBatches batches(
        [this](int total) { emit apiInfo(mode(), QStringLiteral("氏名マスタ 登録中(%1件)").arg(total)); });
    QString name, idm;
    bool idmSeen = false, malformed = false;
    // -1 and -9999 mean "not seen yet": a user is complete only once id is at least 0 and group is
    // at least -1.
    int id = -1, group = -9999;
    m_answerResult.clear();
    // The callback runs once per element; returning false stops the reading, so `complete` is
    // false.
    const bool complete = readAnswer(obj, [&](QXmlStreamReader& r) {
        const auto element = r.name();
        if (element == QLatin1String("result")) {
            if (!takeResult(r))
                return false;
        } else if (element == QLatin1String("id_code")) {
            // An id that is no int would become user 0: the whole answer is refused, as a
            // malformed user of the JSON service is.
            bool ok = false;
            id = r.readElementText().toInt(&ok);
            if (!ok) {
                MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ユーザー不正";
                malformed = true;
                return false;
            }
        } else if (element == QLatin1String("name")) {
            name = r.readElementText();
        } else if (element == QLatin1String("group_code")) {
            bool ok = false;
            // A group_code that is no int falls back to -9999, so that user is never stored unless
            // a later group_code parses.
            group = r.readElementText().toInt(&ok);
            if (!ok)
                group = -9999;
        } else if (element == QLatin1String("idm")) {
            idm = r.readElementText();
            idmSeen = true;
        }
        // Fields may come in any order: the user is stored as soon as all four have been seen,
        // then every field resets for the next user; an idm element must be present even when it
        // is empty.
        if (!name.isEmpty() && id >= 0 && group >= -1 && idmSeen) {
            // Both an empty idm and "0" are stored as "CLEAR".
            if (idm.isEmpty() || idm == QLatin1String("0")) {
                DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "IDm未登録ユーザ: " << id << name;
                idm = QStringLiteral("CLEAR");
            }
            batches.add({QString::number(id), name, QString::number(group), idm, registered});
            name.clear();
            idm.clear();
            idmSeen = false;
            id = -1;
            group = -9999;
        }
        return true;
    });
    // usable is false only when an id_code failed to parse; stored is whatever batches.finish
    // reports.
    stepend::Facts facts = answerFacts(0, complete);
    facts.usable = !malformed;
    facts.stored = batches.finish();
    return facts;
}

// The master is replaced only by a copy that holds the whole answer; otherwise master.db stays
// as it is and the kind is not recorded, so the next full update asks again. An answer that
// cannot be read, or a master the store could not write, ends the chain failed.
CloudAPI::StepEnded CloudAPI::resGetVantroUser2(int ret, HttpClient* obj)
{
    m_answerResult.clear();
    stepend::Verdict verdict;
    // A nonzero ret is a failed exchange, decided without reading any answer or touching the
    // master.
    if (ret != 0)
        verdict = stepend::decide(answerFacts(ret, false));
    else if (!DBMaster::makeMasterReloadCopy())
        verdict = stepend::storeStep(false);
    else
        verdict = stepend::decideAndKeep(fillUserMaster(obj), [] { return DBMaster::replaceMasterByReloadCopy(); });
    // Slot 1 of m_updateStates is this master's; its pending flag is cleared whatever the verdict.
    UpdateState& state = m_updateStates[1];
    state.pending = false;
    if (!verdict.done()) {
        DBMaster::removeMasterReloadCopy();
        state.updateTime = 0;
        // Only a verdict that is neither done nor failed is logged here, with what the service
        // reported.
        if (!verdict.failed())
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "氏名マスタ 更新なし" << verdict.reported;
    }
    return endStep(verdict, obj,
                   {QStringLiteral("氏名マスタ 受信完了"), QStringLiteral("氏名マスタ 受信失敗"), QStringLiteral("氏名マスタ 受信失敗")});
}
