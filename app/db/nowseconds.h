#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QString>

// The board clock's time in whole seconds since the epoch, as the tables keep their times.
inline qint64 nowSeconds()
{
    return vnq::clock().now().toSecsSinceEpoch();
}

inline QString nowSecondsText()
{
    return QString::number(nowSeconds());
}
