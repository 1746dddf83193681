#include "cloudapi.h"

#include "httpclient.h"

#include "dbdakoku.h"
#include "dbsetting.h"
#include "mydebug.h"

bool CloudAPI::startDataRequest(quint8 mode)
{
    if (!claimChain(mode))
        return false;
    QMetaObject::invokeMethod(this, [this, mode] { runDataRequest(mode); }, Qt::QueuedConnection);
    return true;
}

void CloudAPI::runDataRequest(quint8 mode)
{
    // Stamps left "being sent" by a run that never got its answer go back to unsent.
    DBDakoku::resetDakokuCloudSendStatus();
    m_updateStates = QVector<UpdateState>(UpdateKinds);
    clearUploadFailure();
    m_batchRowids.clear();
    m_stampBody.clear();
    m_stampCount = 0;
    m_allSent = 0;
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "データリクエスト開始" << int(mode);
    if (mode == 1)
        getVantroDataUpdateTime();
    else if (mode == 3)
        dakokuDataSending();
    else
        sendDakokuData();
}

void CloudAPI::recieveCB(int ret, QString option)
{
    if (ret != 0) {
        endChain(ret, option, m_stampCount);
        return;
    }
    if (option == QLatin1String("PutInfoEnd")) {
        endChain(0, option, m_stampCount);
        return;
    }
    if (option == QLatin1String("PutStampEnd") || option == QLatin1String("PutStampEndByManual")) {
        m_stampBody.clear();
        if (uploadFailed()) {
            afterUpload();
        } else if (m_allSent != 1) {
            if (option == QLatin1String("PutStampEnd"))
                dakokuDataSending();
            else
                sendDakokuData();
        } else {
            if (mode() == 5) {
                MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "全打刻データ 送信完了" << m_stampCount;
            } else {
                MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "打刻データ 送信完了" << m_stampCount;
                DBDakoku::trimDakokuSent(30000);
            }
            emit apiInfo(mode(), QStringLiteral("打刻データ 送信完了"));
            afterUpload();
        }
        return;
    }

    // A download step ended: the next pending download, or the commit of the update times.
    for (UpdateState& state : m_updateStates) {
        if (!state.pending)
            continue;
        switch (state.dataKind) {
        case 1:
            getVantroUser();
            return;
        case 5:
            getVantroSetting();
            return;
        case 6:
            getCommCycle();
            return;
        default:
            state.pending = false;
            break;
        }
    }
    // Update times the store cannot record fail the update as a failed store does; the next
    // full update asks for those kinds again.
    const stepend::Verdict recorded = stepend::storeStep(recordUpdateTimes(m_updateStates));
    if (recorded.failed()) {
        stepend::endWithoutAnswer(endStep(recorded, nullptr, {}, option));
        return;
    }
    MyDebug() << "<IFO>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "更新チェックおわり" << option;
    if (mode() == 1)
        dakokuDataSending();
    else
        putVantroInfo();
}

// The step after the stamp upload: the status report in mode 1 (whose downloads came first),
// the data update times otherwise.
void CloudAPI::afterUpload()
{
    if (mode() == 1)
        putVantroInfo();
    else
        getVantroDataUpdateTime();
}
