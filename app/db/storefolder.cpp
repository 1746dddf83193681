#include "storefolder.h"

#include "durablefile.h"
#include "storerule.h"

#include "vnq_boardfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace vnq {

namespace {

// Puts the old store kept at kept back at store, where nothing stands: by a rename that replaces
// nothing, or a plain one on a file system that takes neither that nor a link (nothing stood there
// a moment ago). Returns 0 or the errno.
int putBack(const QString& kept, const QString& store)
{
    const int error = renameOverNothing(kept, store);
    return error == stepRefused ? renameFile(kept, store) : error;
}

}  // namespace

void settleFolderOf(const QString& file)
{
    if (storeRefusal(file, StoreUse::Folder) != 0)
        return;
    const QString folder = QFileInfo(file).path();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    bool putBackAny = false;
    for (const QString& name : names) {
        size_t stem = 0;
        if (vnq_kept_leftover(QFile::encodeName(name).constData(), &stem) != 1)
            continue;
        const QString kept = folder + QLatin1Char('/') + name;
        const QString store = folder + QLatin1Char('/') + QFile::decodeName(QFile::encodeName(name).left(int(stem)));
        struct stat info;
        if (::lstat(QFile::encodeName(kept).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::lstat(QFile::encodeName(store).constData(), &info) == 0 || errno != ENOENT)
            continue;
        putBackAny = putBack(kept, store) == 0 || putBackAny;
    }
    if (putBackAny)
        syncDirectoryOf(file);
    vnq_remove_leftovers(QFile::encodeName(folder).constData());
}

}  // namespace vnq
