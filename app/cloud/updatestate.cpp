#include "updatestate.h"

#include "dbsetting.h"
#include "mydebug.h"

bool recordUpdateTimes(const QVector<UpdateState>& states)
{
    for (const UpdateState& state : states) {
        if (state.updateTime > 0 && !DBSetting::setDataUpdate(state.dataKind, state.value, state.updateTime)) {
            MyDebug() << "<ERR>" << Q_FUNC_INFO << "[" << __LINE__ << "]:" << "書き込み失敗" << "データ更新日時" << state.dataKind;
            return false;
        }
    }
    return true;
}
