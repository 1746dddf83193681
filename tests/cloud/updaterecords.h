#pragma once

#include "dbsetting.h"

#include <QtGlobal>

namespace vnq::test {

// What setting.db records of a data kind's last update, as the update chains leave it.

// The update time recorded for the kind, or -1 when none can be read.
inline qint64 recorded(int kind)
{
    int count = 0;
    qint64 time = -1;
    return DBSetting::getDataUpdate(kind, &count, &time) == DBSetting::Stored::Read ? time : -1;
}

// The count recorded with it, or -1.
inline int recordedCount(int kind)
{
    int count = -1;
    qint64 time = 0;
    return DBSetting::getDataUpdate(kind, &count, &time) == DBSetting::Stored::Read ? count : -1;
}

}  // namespace vnq::test
