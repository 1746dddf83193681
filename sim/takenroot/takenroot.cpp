#include "takenroot.h"

#include "vnq_boardroot.h"
#include "vnq_rootfolders.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace vnq::sim {

std::optional<TakenRoot> TakenRoot::take(const QString& given, const QString& naming, const QString& who, QString* refusal)
{
    const auto root = std::make_shared<vnq_board_root>();
    const QByteArray givenName = QFile::encodeName(given);
    const QByteArray namingText = naming.toUtf8();
    if (vnq_board_root_take(root.get(), givenName.constData(), nullptr, VNQ_BOARD_ROOT_WRITE, namingText.constData()) != 0) {
        *refusal = QFile::decodeName(root->refusal);
        return std::nullopt;
    }
    return TakenRoot(root, QFile::decodeName(root->path), naming, who);
}

std::optional<std::vector<RootFolder>> TakenRoot::makeFolders(const QStringList& folders, QString* refusal) const
{
    std::vector<QByteArray> names;
    std::vector<const char*> given;
    for (const QString& folder : folders)
        names.push_back(QFile::encodeName(folder));
    for (const QByteArray& name : names)
        given.push_back(name.constData());
    char fault[VNQ_BOARD_ROOT_PATH_MAX + 256];
    if (vnq_board_root_folders(taken.get(), given.data(), given.size(), VNQ_ROOT_FOLDERS_MAKE, fault, sizeof fault) != 0) {
        const int error = errno;
        const QString at = QFile::decodeName(fault);
        const QString folder = at.mid(rootPath.size() + 1);
        const QString advice = QStringLiteral("; move it away, or use another board root (%1)").arg(naming);
        if (error == ELOOP && !folder.isEmpty())
            *refusal = QStringLiteral("%1 is a link where %2 puts its own %3 folder").arg(at, who, folder) + advice;
        else if (error == ENOTDIR && !folder.isEmpty())
            *refusal = QStringLiteral("%1 is no folder where %2 puts its %3 folder").arg(at, who, folder) + advice;
        else
            *refusal = QStringLiteral("cannot make %1: %2").arg(at, QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    std::vector<RootFolder> made;
    for (const QString& folder : folders)
        made.push_back(RootFolder(rootPath + QLatin1Char('/') + folder));
    return made;
}

}  // namespace vnq::sim
