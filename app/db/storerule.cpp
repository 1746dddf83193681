#include "storerule.h"

#include "mydebug.h"
#include "platform/boardfile.h"
#include "platform/boardroot.h"
#include "storefolder.h"
#include "storevfs.h"
#include "superjournal.h"

#include "vnq_boardfile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq {

namespace {

// 0 when info is that of a regular file of one name, else the errno that refuses what stands
// there: a file with another name (a hard link) may be one outside the root, which a write would
// reach through it.
int regularFileError(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return info.st_nlink > 1 ? VNQ_EHARDLINKED : 0;
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return VNQ_ENOTREGULAR;
}

// What stands at path, not followed: 0 for a regular file of one name, else the errno that
// refuses it (ENOENT for nothing).
int regularFileAt(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno;
    return regularFileError(info);
}

// Whether a name of a path is "." or "..": the system takes ".." from where the link before it
// leads, never from the path's own folder.
bool isDotPart(const QString& part)
{
    return part == QLatin1String(".") || part == QLatin1String("..");
}

// The first folder between the board root and file that is no real folder of the root's own.
// The folders are looked at as file names them, the board root as its path or as its cleaned
// path begins file: a "." or ".." on the way is refused, never cleaned away, as SQLite and the
// system would not.
StoreFault folderFault(const QString& file)
{
    QString at = boardRoot();
    const QString cleanRoot = QDir::cleanPath(at);
    if (!file.startsWith(at + QLatin1Char('/'))) {
        if (!cleanRoot.isEmpty() && file.startsWith(cleanRoot + QLatin1Char('/')))
            at = cleanRoot;
        else
            return {file, EXDEV, {}};
    }
    const QStringList folders = file.mid(at.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (std::any_of(folders.cbegin(), folders.cend(), isDotPart))
        return {file, EINVAL, QStringLiteral("its path has a . or .. part")};
    for (int i = 0; i + 1 < folders.size(); ++i) {
        at += QLatin1Char('/') + folders.at(i);
        struct stat info;
        if (::lstat(QFile::encodeName(at).constData(), &info) != 0)
            return {at, errno, {}};
        if (S_ISLNK(info.st_mode))
            return {at, ELOOP, {}};
        if (!S_ISDIR(info.st_mode))
            return {at, ENOTDIR, QStringLiteral("no folder stands there")};
    }
    return {};
}

// A journal beside the store that names a super-journal where anything stands (not followed:
// a link that leads nowhere too). The journal is opened without following a link or waiting,
// should something else have been put there since it was looked at.
StoreFault superJournalFault(const QString& journal)
{
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? StoreFault{} : StoreFault{journal, errno, {}};
    struct stat info;
    int error = ::fstat(fd, &info) == 0 ? regularFileError(info) : errno;
    QByteArray name;
    if (error == 0)
        error = superJournalNamedBy(fd, &name);
    ::close(fd);
    if (error != 0)
        return {journal, error, {}};
    struct stat named;
    if (name.isEmpty() || (::lstat(name.constData(), &named) != 0 && errno == ENOENT))
        return {};
    return {journal, EEXIST, QStringLiteral("names a super-journal, ") + QFile::decodeName(name)};
}

StoreFault faultAt(const QString& file, StoreUse use)
{
    StoreFault fault = folderFault(file);
    if (fault.error != 0 || use == StoreUse::Folder)
        return fault;
    if (const int error = regularFileAt(file))
        return {file, error, {}};
    if (use == StoreUse::File)
        return {};
    for (const char* beside : besideAStore) {
        const QString sibling = file + QLatin1String(beside);
        const int error = regularFileAt(sibling);
        if (error != 0 && error != ENOENT)
            return {sibling, error, {}};
    }
    return superJournalFault(journalOf(file));
}

// The fault with its reason, where its errno alone says it, as the board's files say theirs.
StoreFault described(StoreFault fault)
{
    if (fault.error != 0 && fault.reason.isEmpty())
        fault.reason = fileFailureReason(fault.at, fault.error);
    return fault;
}

// Whether this refusal of file is the first in this process: each is logged once for each file,
// path at fault and errno.
bool firstRefusal(const QString& file, const StoreFault& fault)
{
    const QString key = fault.at == file ? file : file + QLatin1Char('\n') + fault.at;
    return vnq_first_write_failure(QFile::encodeName(key).constData(), fault.error);
}

// "<file> not opened: <reason>", or "<file> not opened: <path at fault>: <reason>".
QString refusalText(const QString& file, const StoreFault& fault)
{
    QString reason = fault.reason;
    if (fault.at != file)
        reason = fault.at + QStringLiteral(": ") + reason;
    return QStringLiteral("%1 not opened: %2").arg(file, reason);
}

// The fault, logged once for each store, path and reason, in the name of the rule's function
// that met it; one that is not there is not logged.
void logRefusal(const QString& file, const StoreFault& fault, const char* function, int line)
{
    if (fault.error != 0 && fault.error != ENOENT && firstRefusal(file, fault))
        MyDebug() << "<ERR>" << function << "[" << line << "]:" << refusalText(file, fault);
}

}  // namespace

QString journalOf(const QString& file)
{
    return file + QLatin1String(besideAStore[0]);
}

StoreFault storeFault(const QString& file, StoreUse use)
{
    return described(faultAt(file, use));
}

int storeRefusal(const QString& file, StoreUse use)
{
    const StoreFault fault = storeFault(file, use);
    logRefusal(file, fault, Q_FUNC_INFO, __LINE__);
    return fault.error;
}

int readStoreFile(const QString& file, QByteArray* content)
{
    StoreFault fault = storeFault(file, StoreUse::File);
    if (fault.error == 0) {
        if (const int error = readFile(file, ReadBound::largeFile(), content))
            fault = described({file, error, {}});
    }
    logRefusal(file, fault, Q_FUNC_INFO, __LINE__);
    return fault.error;
}

QString SqliteStore::uri() const
{
    return QStringLiteral("file:%1?mode=rw&vfs=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_file, "/")), QLatin1String(storeVfsName()));
}

std::optional<SqliteStore> sqliteStore(const QString& file, StoreFault* fault)
{
    StoreFault found = storeFault(file, StoreUse::Sqlite);
    // A store a cut-off copy left at another name, or left hard-linked to its new one's name,
    // is settled first.
    if (found.at == file && (found.error == ENOENT || found.error == VNQ_EHARDLINKED)) {
        settleFolderOf(file);
        found = storeFault(file, StoreUse::Sqlite);
    }
    logRefusal(file, found, Q_FUNC_INFO, __LINE__);
    if (fault)
        *fault = found;
    if (found.error != 0)
        return std::nullopt;
    return SqliteStore(file);
}

}  // namespace vnq
