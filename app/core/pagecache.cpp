#include "pagecache.h"

#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "platform/commandrunner.h"

namespace vnq {

void dropPageCache()
{
    commandRunner().shell(QStringLiteral("sync"));
    QString failure;
    if (!writeInPlace(boardPath(QStringLiteral("/proc/sys/vm/drop_caches")), QByteArrayLiteral("3\n"), &failure))
        logWriteFailure(Q_FUNC_INFO, __LINE__, failure);
}

}  // namespace vnq
