#include "platform/boardroot.h"

#include "vnq_boardroot.h"

#include <QFile>
#include <QtGlobal>

#include <vector>

namespace vnq {

QString boardRoot()
{
    QString root = QString::fromLocal8Bit(qgetenv("VNQ_ROOT"));
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root == QLatin1String("/"))
        return QString();
    return root;
}

QString boardPath(const QString& absolutePath)
{
    if (!absolutePath.startsWith(QLatin1Char('/')))
        return absolutePath;
    return boardRoot() + absolutePath;
}

QString boardSocketPath(const QString& absolutePath)
{
    const QByteArray name = QFile::encodeName(absolutePath);
    std::vector<char> path(VNQ_BOARD_ROOT_PATH_MAX + static_cast<size_t>(name.size()));
    if (!vnq_board_socket_path(path.data(), path.size(), name.constData()))
        return QString();
    return QFile::decodeName(path.data());
}

}  // namespace vnq
