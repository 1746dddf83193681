#pragma once

#include <QVector>
#include <QtGlobal>

// One data kind's pending update in a cloud client's request chain: the server's update time
// (seconds since 1970, local clock, 64 bits; 0 = none newer received), the count that goes with it,
// the kind and whether it must still be downloaded.
struct UpdateState {
    qint64 updateTime = 0;
    int value = 0;
    int dataKind = 0;
    bool pending = false;
};

// Records, once a chain's downloads are over, every kind with a newer update time (above 0) as
// updated, with its count. False, after a log line, at the first kind the store cannot record:
// the step then ends as a failed store does, and the next full update asks for the kinds again.
bool recordUpdateTimes(const QVector<UpdateState>& states);
