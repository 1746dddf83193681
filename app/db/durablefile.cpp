#include "durablefile.h"

#include "filecalls.h"
#include "vnq_boardfile.h"

#include <QFile>
#include <QFileInfo>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>

namespace vnq {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes fd and hands back the first error: the one passed in, else the close's.
int closeKeeping(int fd, int error)
{
    const int closed = fileCalls().close(fd) == 0 ? 0 : errno;
    return error != 0 ? error : closed;
}

int writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = fileCalls().write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// Whether renameat2()'s errno says the file system takes not its flag: EINVAL, or ENOSYS from a
// kernel without renameat2().
bool flagRefused(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// Whether link()'s errno says the file system has no hard links.
bool linkRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// A name for the old file of file kept while a new one takes its place (vnq_kept_name()), where
// nothing stands now.
int freeKeptName(const QByteArray& file, QByteArray* kept)
{
    // Another name is asked for while one is taken; as many as mkostemp() tries.
    constexpr int attempts = 100;
    char name[PATH_MAX];
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (vnq_kept_name(file.constData(), name, sizeof name) != 0)
            return errno;
        struct stat info;
        if (::lstat(name, &info) != 0 && errno == ENOENT) {
            *kept = name;
            return 0;
        }
    }
    return EEXIST;
}

int copyContents(int in, int out)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = fileCalls().read(in, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = writeAll(out, buffer, got))
            return error;
    }
}

}  // namespace

int removeFileIfPresent(const QString& path)
{
    if (fileCalls().unlink(native(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int syncDirectoryOf(const QString& path)
{
    const int fd = fileCalls().open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    return closeKeeping(fd, fileCalls().fsync(fd) == 0 ? 0 : errno);
}

int copyFileDurably(const QString& from, const QString& to)
{
    const int in = fileCalls().open(native(from).constData(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0)
        return errno;
    // A new file only: whatever stands at the name (a link, a FIFO) is neither followed nor
    // written; the caller removed an earlier copy.
    const int out = fileCalls().open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    if (out < 0)
        return closeKeeping(in, errno);
    int error = copyContents(in, out);
    if (error == 0 && fileCalls().fsync(out) != 0)
        error = errno;
    error = closeKeeping(out, error);
    error = closeKeeping(in, error);
    return error != 0 ? error : syncDirectoryOf(to);
}

int makeReplacementFile(const QString& file, QString* made, int* descriptor)
{
    // Another name is asked for while one is taken; as many as mkostemp() tries.
    constexpr int attempts = 100;
    char name[PATH_MAX];
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (vnq_replacement_name(native(file).constData(), name, sizeof name) != 0)
            return errno;
        const int fd = fileCalls().open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *made = QFile::decodeName(name);
            *descriptor = fd;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int takeOwnerAndMode(int descriptor, const QString& of, QString* step)
{
    struct stat old;
    struct stat fresh;
    *step = QStringLiteral("owner");
    if (::lstat(native(of).constData(), &old) != 0 || ::fstat(descriptor, &fresh) != 0)
        return errno;
    if ((old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid)
        && fileCalls().fchown(descriptor, old.st_uid, old.st_gid) != 0)
        return errno;
    *step = QStringLiteral("mode");
    const mode_t permissions = old.st_mode & 07777;
    if (permissions != (fresh.st_mode & 07777) && fileCalls().fchmod(descriptor, permissions) != 0)
        return errno;
    return 0;
}

int takeOwnerAndModeOf(const QString& file, const QString& of, QString* step)
{
    *step = QStringLiteral("owner");
    const int fd = fileCalls().open(native(file).constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    return closeKeeping(fd, takeOwnerAndMode(fd, of, step));
}

int closeSynced(int descriptor)
{
    return closeKeeping(descriptor, fileCalls().fsync(descriptor) == 0 ? 0 : errno);
}

int renameOverNothing(const QString& from, const QString& to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (fileCalls().renameat2(source.constData(), target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!flagRefused(errno))
        return errno;
    if (fileCalls().link(source.constData(), target.constData()) != 0)
        return linkRefused(errno) ? stepRefused : errno;
    if (fileCalls().unlink(source.constData()) == 0)
        return 0;
    // Not placed: the second name goes again.
    const int error = errno;
    fileCalls().unlink(target.constData());
    return error;
}

int swapIntoPlace(const QString& fresh, const QString& target, QString* old)
{
    const QByteArray from = native(fresh);
    const QByteArray to = native(target);
    if (fileCalls().renameat2(from.constData(), to.constData(), RENAME_EXCHANGE) == 0) {
        *old = fresh;
        return 0;
    }
    if (!flagRefused(errno))
        return errno;
    QByteArray kept;
    if (const int error = freeKeptName(to, &kept))
        return error;
    if (fileCalls().rename(to.constData(), kept.constData()) != 0)
        return errno;
    if (fileCalls().rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // Where the old file cannot be put back now, it is a kept one, put back later.
        fileCalls().rename(kept.constData(), to.constData());
        return error;
    }
    *old = QFile::decodeName(kept);
    return 0;
}

int renameFile(const QString& from, const QString& to)
{
    return fileCalls().rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

}  // namespace vnq
