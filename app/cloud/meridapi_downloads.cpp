#include "meridapi.h"

#include "heartbeat.h"
#include "httpclient.h"
#include "httplogmask.h"
#include "jsonmember.h"
#include "loggabletext.h"
#include "qtjson.h"
#include "settingstore.h"
#include "updatetime.h"
#include "usermasterbatches.h"

#include "dbmaster.h"
#include "dbsetting.h"
#include "debugline.h"
#include "mydebug.h"

namespace {

// A user entry as a master row {id, name, group, IDm or "CLEAR", IDm update time}; false when
// a member is missing or of the wrong type, so that no entry can turn into user 0 or lose
// its card.
bool userRow(const QVariant& entry, QStringList* row)
{
    if (entry.type() != QVariant::Map)
        return false;
    const QVariantMap user = entry.toMap();
    int id = 0, group = 0;
    QString name, idm, idmTime;
    if (!jsonmember::integer(user.value(QStringLiteral("id_code")), &id) || id < 0
        || !jsonmember::text(user.value(QStringLiteral("name")), &name)
        || !jsonmember::integer(user.value(QStringLiteral("group_no")), &group)
        || !jsonmember::text(user.value(QStringLiteral("idm_no")), &idm))
        return false;
    const QVariant time = user.value(QStringLiteral("idm_update_time"));
    if (!time.isNull() && !jsonmember::text(time, &idmTime))
        return false;
    if (idm.isEmpty() || idm == QLatin1String("0")) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "IDm未登録ユーザ: " << id;
        idm = QStringLiteral("CLEAR");
    }
    if (idmTime.isEmpty()) {
        DebugLine() << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新日時未登録: " << id;
        idmTime = QStringLiteral("20000101000000");
    }
    *row = QStringList{QString::number(id), name, QString::number(group), idm, idmTime};
    return true;
}

// Takes one settings entry when it is well formed and newer than the stored setting; false when
// the stored setting's time cannot be read.
bool takeSetting(const QVariant& entry, DownloadedSettings* settings)
{
    const QVariantMap item = entry.toMap();
    QString key;
    int value = 0;
    const QString timeText = jsonmember::textOrEmpty(item.value(QStringLiteral("update_time")));
    const qint64 seconds = updatetime::fromMeridText(timeText);
    if (!jsonmember::text(item.value(QStringLiteral("key")), &key) || key.isEmpty()
        || !jsonmember::integer(item.value(QStringLiteral("value")), &value) || seconds < 0) {
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "運用設定 不正"
                  << logmask::bodyForLog(QString::fromUtf8(QtJson::serialize(entry)));
        return true;
    }
    {
        DebugLine line;
        line << "<DBG>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "###" << QStringLiteral("\"%1\"").arg(vnq::loggableText(key));
        // The administrator password never reaches a log.
        if (logmask::isSecretSetting(key))
            line << "****";
        else
            line << value;
        line << timeText << seconds;
    }
    bool newer = false;
    const DBSetting::Stored read = DBSetting::updatableParam(key, seconds, &newer);
    if (read == DBSetting::Stored::Read && newer)
        settings->add(key, value, &seconds);
    return read != DBSetting::Stored::Unreadable;
}

// A communication-cycle member is taken for its setting only when the answer carries it as an
// integer within the setting's bounds.
void takeCycleMember(const QVariantMap& answer, const QString& member, const QString& item, DownloadedSettings* settings)
{
    int value = 0;
    if (jsonmember::integer(answer.value(member), &value)) {
        settings->add(item, value);
        return;
    }
    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "通信周期 値なし" << member;
}

}  // namespace

void MeridAPI::settleDownload(int kind, bool applied)
{
    for (UpdateState& state : m_updateStates) {
        if (state.dataKind == kind && state.pending) {
            state.pending = false;
            if (!applied)
                state.updateTime = 0;
            return;
        }
    }
}

void MeridAPI::getVantroUser()
{
    postStep(QStringLiteral("Vantroユーザー 受信中"), QStringLiteral("/getVantroUser"), tokenBody().text(),
             &MeridAPI::resGetVantroUser);
}

bool MeridAPI::userRows(const QVariantMap& answer, QList<QStringList>* rows)
{
    const QVariant users = answer.value(QStringLiteral("users"));
    if (users.type() != QVariant::List)
        return false;
    for (const QVariant& entry : users.toList()) {
        ++selftick;
        QStringList row;
        if (!userRow(entry, &row)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ユーザー不正" << rows->size();
            return false;
        }
        *rows << row;
    }
    return true;
}

bool MeridAPI::loadUserMaster(const QList<QStringList>& rows)
{
    if (!DBMaster::makeMasterReloadCopy())
        return false;
    UserMasterBatches batches(
        [this](int total) { emit apiInfo(mode(), QStringLiteral("Vantroユーザー 登録中(%1件)").arg(total)); });
    for (const QStringList& row : rows)
        batches.add(row);
    return batches.finish() && DBMaster::replaceMasterByReloadCopy();
}

// The master is replaced as a whole, and only by a copy that holds every user of a complete
// answer with result 0; otherwise master.db stays as it was and the kind is asked for again
// next time. An answer that cannot be read, or a master the store could not write, ends the
// chain failed.
MeridAPI::StepEnded MeridAPI::resGetVantroUser(int ret, HttpClient* obj)
{
    QVariantMap answer;
    stepend::Facts facts = readAnswer(ret, obj, &answer);
    QList<QStringList> rows;
    if (facts.readWhole && facts.result == 0)
        facts.usable = userRows(answer, &rows);
    const stepend::Verdict verdict = stepend::decideAndKeep(facts, [&] { return loadUserMaster(rows); });
    if (!verdict.done())
        DBMaster::removeMasterReloadCopy();
    settleDownload(33, verdict.done());
    return endStep(verdict, obj,
                   {QStringLiteral("Vantroユーザー 受信完了"), QStringLiteral("Vantroユーザー 受信失敗"),
                    QStringLiteral("Vantroユーザー 受信失敗"), QStringLiteral("Vantroユーザー 受信完了")});
}

void MeridAPI::getVantroSetting()
{
    postStep(QStringLiteral("運用設定データ 受信中"), QStringLiteral("/getVantroUnyou"), tokenBody().text(),
             &MeridAPI::resGetVantroSetting);
}

// The entries of an answer read whole with a result that is not negative are written all
// together; the kind is recorded only when they were and the result is 0. Entries the store
// cannot write, or whose stored times it cannot read, fail the download, which writes none.
MeridAPI::StepEnded MeridAPI::resGetVantroSetting(int ret, HttpClient* obj)
{
    QVariantMap answer;
    stepend::Facts facts = readAnswer(ret, obj, &answer);
    const QVariant unyous = answer.value(QStringLiteral("unyous"));
    if (facts.readWhole && facts.result >= 0) {
        DownloadedSettings settings;
        bool compared = true;
        for (const QVariant& entry : unyous.toList()) {
            ++selftick;
            if (!takeSetting(entry, &settings)) {
                compared = false;
                break;
            }
        }
        facts.stored = compared && settings.apply();
    }
    const stepend::Verdict verdict = stepend::decide(facts);
    settleDownload(40, verdict.done() && unyous.type() == QVariant::List);
    return endStep(verdict, obj,
                   {QStringLiteral("運用設定データ 受信完了"), QStringLiteral("運用設定データ 受信失敗"), QString(),
                    QStringLiteral("Vantro運用設定 受信完了")});
}

void MeridAPI::getCommCycle()
{
    postStep(QStringLiteral("通信周期 受信中"), QStringLiteral("/getVantroCommCycle"), tokenBody().text(),
             &MeridAPI::resGetCommCycle);
}

// Only an answer with result 0 may change the stored cycle; its members are written together,
// or the download fails.
MeridAPI::StepEnded MeridAPI::resGetCommCycle(int ret, HttpClient* obj)
{
    QVariantMap answer;
    const stepend::Verdict verdict = stepend::decideAndKeep(readAnswer(ret, obj, &answer), [&] {
        DownloadedSettings settings;
        takeCycleMember(answer, QStringLiteral("comm_mmss"), QStringLiteral("start_sec"), &settings);
        takeCycleMember(answer, QStringLiteral("comm_cycle"), QStringLiteral("cycle_sec"), &settings);
        return settings.apply();
    });
    settleDownload(47, verdict.done());
    return endStep(verdict, obj,
                   {QStringLiteral("通信周期 受信完了"), QStringLiteral("通信周期 受信失敗"), QString(),
                    QStringLiteral("通信周期情報 受信完了")});
}
