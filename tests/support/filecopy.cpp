#include "filecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vnq::test {

bool copyUnsynced(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray content = in.readAll();
    return out.write(content) == content.size() && out.setPermissions(in.permissions());
}

bool copyFilesUnsynced(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir folder(from);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = folder.filePath(name);
        const QString copy = to + QLatin1Char('/') + name;
        if (QFileInfo(file).isSymLink()) {
            // The link itself, with its target as written (a name beside it stays one).
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(file).constData(), target, sizeof target);
            if (length <= 0 || length == ssize_t(sizeof target)
                || ::symlink(QByteArray(target, int(length)).constData(), QFile::encodeName(copy).constData()) != 0)
                return false;
        } else if (!copyUnsynced(file, copy)) {
            return false;
        }
    }
    return true;
}

bool writeUnsynced(const QString& path, const QByteArray& content, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && (size < 0 || file.resize(size));
}

}  // namespace vnq::test
