#include "mockboardroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>

#include <unistd.h>

namespace mockboardroot {

namespace {

// As many links on one path as the kernel follows.
constexpr int linkLimit = 40;

// The link's target as it is written, or an empty string for no link.
QString linkTarget(const QString& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

}  // namespace

QString resolved(const QString& path)
{
    QStringList rest = QDir::current().absoluteFilePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done;  // resolved so far; empty for "/"
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            done = done.section(QLatin1Char('/'), 0, -2);
            continue;
        }
        const QString next = done + QLatin1Char('/') + part;
        const QString target = links < linkLimit ? linkTarget(next) : QString();
        if (target.isEmpty()) {
            done = next;
            continue;
        }
        ++links;
        rest = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
        if (target.startsWith(QLatin1Char('/')))
            done.clear();
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

QString fault(const QString& root)
{
    const QString folder = QStringLiteral("; a board root is a folder (--root <dir>)");
    const QFileInfo info(root);
    if (info.exists() && !info.isDir())
        return QStringLiteral("board root %1 is no folder").arg(root) + folder;
    // Nor a folder under something that is none, where no folder can be made.
    QString up = root;
    while (!QFileInfo(up).exists() && !QFileInfo(up).isSymLink() && up != QLatin1String("/"))
        up = QFileInfo(up).path();
    if (!QFileInfo(up).isDir())
        return QStringLiteral("board root %1 cannot be a folder: %2 is no folder").arg(root, up) + folder;
    if (!info.isDir())
        return QStringLiteral("no board root at %1; ./vq run lays one out there").arg(root);
    return QString();
}

}  // namespace mockboardroot
