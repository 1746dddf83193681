/*
 * Drives each request's chain: every step's end arrives in recieveCB as a code and a step text,
 * and the running mode with that text picks the next step. Mode 1 runs token, update times,
 * pending downloads, stamps, then status; modes 4 and 5 send stamps before the update times; modes
 * 6 to 8 run one operation after the token. Every chain ends through finishChain, which signals
 * before the token release or the return to idle.
 */
#include "meridapi.h"

#include "httpclient.h"

#include "mydebug.h"


namespace {

const QString tokenOk = QStringLiteral("トークン取得 成功");
const QString tokenFailed = QStringLiteral("トークン取得 失敗");
const QString resumed = QStringLiteral("打刻データ 送信再開");
const QString timesListed = QStringLiteral("データ更新日時 受信成功");
const QString timesNone = QStringLiteral("データ更新日時 受信失敗");
const QString usersDone = QStringLiteral("Vantroユーザー 受信完了");
const QString settingsDone = QStringLiteral("Vantro運用設定 受信完了");
const QString cycleDone = QStringLiteral("通信周期情報 受信完了");
const QString batchSent = QStringLiteral("打刻データ 送信成功");
const QString batchFailed = QStringLiteral("打刻データ 送信失敗");
const QString batchTimeout = QStringLiteral("打刻データ トークンタイムアウト");
const QString stampsDone = QStringLiteral("打刻データ 送信完了");
const QString statusDone = QStringLiteral("Vantro状態 送信完了");

// The final step texts of the three downloads; each sends the cascade back into updateWalk for the
// next pending kind.
bool isDownloadEnd(const QString& option)
{
    return option == usersDone || option == settingsDone || option == cycleDone;
}

}  // namespace

void MeridAPI::recieveCB(int ret, QString option)
{
    const int running = mode();
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << running << ret << option;
    if (running < 1 || running > 9)
        return;

    if (running == 1) {
        // A failed token is checked before the code, so it ends the chain whatever code its step
        // reported.
        if (option == tokenFailed)
            return finishChain(QString());
        if (ret != 0) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト失敗:" << ret << option;
            return finishChain(QString());
        }
        if (option == tokenOk)
            return getVantroDataUpdateTime();
        if (option == timesListed || isDownloadEnd(option))
            return updateWalk(option);
        if (option == timesNone || option == batchSent || option == resumed)
            return putStamp();
        if (option == stampsDone || option == batchFailed)
            return putVantroInfo();
        // A batch whose token ran out asks for a new one; tokenOk then sends mode 1 back to the
        // update times.
        if (option == batchTimeout)
            return getTokenSeed();
        if (option == statusDone)
            return finishChain(QString());
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ありえない " << running << option;
        return finishChain(QString());
    }

    if (running == 2) {
        // Mode 2 only uploads: the token leads straight to putStamp, and the upload's end, done or
        // failed, ends the chain.
        if (option == tokenFailed || option == stampsDone || option == batchFailed)
            return finishChain(QString());
        if (option == tokenOk || option == batchSent || option == resumed)
            return putStamp();
        // A token that ran out during the upload is renewed, as in the other modes.
        if (option == batchTimeout)
            return getTokenSeed();
        return;
    }

    if (running >= 3 && running <= 5) {
        if (option == tokenFailed)
            return finishChain(QString());
        if (ret != 0) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "リクエスト失敗:" << ret << option;
            return finishChain(QString());
        }
        // Mode 3 starts at the update times; modes 4 and 5 send their stamps first and reach the
        // update times when the upload ends.
        if (option == tokenOk)
            return running == 3 ? getVantroDataUpdateTime() : putStamp();
        if (option == timesListed || isDownloadEnd(option))
            return updateWalk(option);
        if (option == timesNone)
            return putVantroInfo();
        if (option == batchSent || option == resumed)
            return putStamp();
        if (option == stampsDone || option == batchFailed)
            return getVantroDataUpdateTime();
        if (option == batchTimeout)
            return getTokenSeed();
        // The only chain end with "success", which signalChainEnd passes on for mode 3 alone.
        if (option == statusDone)
            return finishChain(QStringLiteral("success"));
        MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ありえない " << running << option;
        return finishChain(QString());
    }

    // Modes 6 to 8: one operation behind the token; whatever the step, the mode then ends, as
    // mode 9 (the firmware download, without a token) does with its one step.
    if (running >= 6 && running <= 9) {
        if (option == tokenOk) {
            if (running == 6)
                return putUserIDm();
            return running == 7 ? getServiceName() : getFirmwareVersion();
        }
        return finishSingle(option);
    }

    MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "ありえない " << running << option;
}

// "success" only ends a mode-3 chain that reached its status.
void MeridAPI::finishChain(const QString& option)
{
    // The signal goes first: becomeIdle resets the mode and the reported code that signalChainEnd
    // reads.
    signalChainEnd(option, m_stampCount);
    endChain();
}

// Both ways the token is gone by the time the client is idle: the release takes it.
void MeridAPI::endChain()
{
    // Returning here keeps the mode claimed, so claim refuses other requests until the release is
    // answered.
    if (!m_token.isEmpty()) {
        deleteTokenSeed();
        return;
    }
    stepend::endWithoutAnswer(becomeIdle());
}

void MeridAPI::updateWalk(const QString& option)
{
    // Starts the first pending download of kinds 40, 47 or 33 in list order; its settleDownload
    // clears that flag, so its end resumes this walk at the next one. Other pending kinds are
    // cleared without a download.
    for (UpdateState& state : m_updateStates) {
        if (!state.pending)
            continue;
        switch (state.dataKind) {
        case 40:
            return getVantroSetting();
        case 47:
            return getCommCycle();
        case 33:
            return getVantroUser();
        default:
            state.pending = false;
            break;
        }
    }
    // Update times the store cannot record end the chain as a failed store does; the next full
    // update asks for those kinds again.
    const stepend::Verdict recorded = stepend::storeStep(recordUpdateTimes(m_updateStates));
    if (recorded.failed()) {
        // That step text matches none the cascade knows, so recieveCB ends the chain instead of
        // going on to stamps or status.
        stepend::endWithoutAnswer(
            endStep(recorded, nullptr, {QString(), QString(), QString(), QStringLiteral("データ更新日時 記録失敗")}));
        return;
    }
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新チェックおわり" << option;
    if (mode() == 1)
        putStamp();
    else
        putVantroInfo();
}
