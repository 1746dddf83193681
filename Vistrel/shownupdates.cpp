#include "shownupdates.h"

#include "boardpath.h"
#include "srvlog.h"
#include "vnq_boardfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace vistrel {

void publishShownUpdates(quint64 shown)
{
    // A simulated board whose run laid out its folders (a bare root of a test has none).
    if (qEnvironmentVariableIsEmpty("VNQ_ROOT") || !QFileInfo(boardPath(QStringLiteral("/var/tmp"))).isDir())
        return;
    const QString path = boardPath(QStringLiteral("/var/tmp/vistrel-shown.txt"));
    const QByteArray file = QFile::encodeName(path);
    const QByteArray text = QByteArray::number(shown) + '\n';
    if (vnq_replace_file(file.constData(), text.constData(), size_t(text.size())) == 0)
        return;
    const int error = errno;
    if (vnq_first_write_failure(file.constData(), error)) {
        char reason[128];
        VISTREL_SRV_ERR() << path << "not written:" << vnq_write_failure_reason(file.constData(), error, reason, sizeof reason);
    }
}

}  // namespace vistrel
