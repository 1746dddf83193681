#include "platform/boardfile.h"

#include "vnq_boardfile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vnq {

namespace {

// The line to log for a failed write of file with error, or "" when it was logged before. The
// reason is that of what stands at cause, the file itself unless given, read within bound.
QString failureLine(const QByteArray& file, int error, const QByteArray& cause = QByteArray(),
                    ReadBound bound = ReadBound::largeFile())
{
    if (!vnq_first_write_failure(file.constData(), error))
        return QString();
    char reason[128];
    if (cause.isEmpty())
        vnq_write_failure_reason(file.constData(), error, reason, sizeof reason);
    else
        vnq_read_failure_reason(cause.constData(), error, bound.bytes(), reason, sizeof reason);
    const QString why = QString::fromLocal8Bit(reason);
    return QStringLiteral("%1 not written: %2")
        .arg(QFile::decodeName(file), cause.isEmpty() ? why : QFile::decodeName(cause) + QStringLiteral(": ") + why);
}

bool failed(const QByteArray& file, int error, QString* failure, const QByteArray& cause = QByteArray(),
            ReadBound bound = ReadBound::largeFile())
{
    const QString line = failureLine(file, error, cause, bound);
    if (failure)
        *failure = line;
    return false;
}

bool written(int result, const QByteArray& file, QString* failure)
{
    if (result == 0)
        return true;
    return failed(file, errno, failure);
}

// The descriptor of file opened for reading by the rule, a link at the path followed or refused;
// or -1 with errno set.
int openToRead(const QByteArray& file, Links links)
{
    return links == Links::Followed ? vnq_open_followed(file.constData()) : vnq_open_existing(file.constData(), O_RDONLY);
}

bool openAs(int (*open)(const char*), QFile* file, QIODevice::OpenMode mode, QString* failure)
{
    const QByteArray name = QFile::encodeName(file->fileName());
    const int fd = open(name.constData());
    if (fd < 0)
        return failed(name, errno, failure);
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(name, EIO, failure);
    }
    return true;
}

}  // namespace

bool replaceFile(const QString& file, const QByteArray& content, QString* failure)
{
    const QByteArray name = QFile::encodeName(file);
    return written(vnq_replace_file(name.constData(), content.constData(), size_t(content.size())), name, failure);
}

bool copyFile(const QString& from, const QString& file, ReadBound bound, QString* failure)
{
    QByteArray content;
    if (const int error = readFile(from, bound, &content))
        return failed(QFile::encodeName(file), error, failure, QFile::encodeName(from), bound);
    return replaceFile(file, content, failure);
}

int openForReading(QFile* file, Links links)
{
    const int fd = openToRead(QFile::encodeName(file->fileName()), links);
    if (fd < 0)
        return errno;
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    return 0;
}

int readFile(const QString& file, ReadBound bound, QByteArray* content, Links links)
{
    const int fd = openToRead(QFile::encodeName(file), links);
    if (fd < 0)
        return errno;
    char* whole = nullptr;
    size_t size = 0;
    const int read = vnq_read_to_end(fd, bound.bytes(), &whole, &size);
    const int error = errno;
    ::close(fd);
    if (read != 0)
        return error;
    *content = QByteArray(whole, int(size));
    std::free(whole);
    return 0;
}

int readFileStart(const QString& file, qint64 bytes, QByteArray* content)
{
    QFile in(file);
    if (const int error = openForReading(&in))
        return error;
    *content = in.read(bytes);
    return in.error() == QFileDevice::NoError ? 0 : EIO;
}

QString fileFailureReason(const QString& file, int error)
{
    char reason[128];
    return QString::fromLocal8Bit(vnq_write_failure_reason(QFile::encodeName(file).constData(), error, reason, sizeof reason));
}

QString readFailure(const QString& file, int error)
{
    return readFailure(file, error, ReadBound::largeFile());
}

QString readFailure(const QString& file, int error, ReadBound bound)
{
    const QByteArray name = QFile::encodeName(file);
    if (error == 0 || error == ENOENT || !vnq_first_write_failure(name.constData(), error))
        return QString();
    char reason[128];
    vnq_read_failure_reason(name.constData(), error, bound.bytes(), reason, sizeof reason);
    return QStringLiteral("%1 not read: %2").arg(file, QString::fromLocal8Bit(reason));
}

bool writeInPlace(const QString& file, const QByteArray& content, QString* failure)
{
    const QByteArray name = QFile::encodeName(file);
    return written(vnq_write_in_place(name.constData(), content.constData(), size_t(content.size())), name, failure);
}

bool openForAppending(QFile* file, QString* failure)
{
    return openAs(vnq_open_append, file, QIODevice::WriteOnly | QIODevice::Append, failure);
}

bool openForWriting(QFile* file, QString* failure)
{
    return openAs(vnq_open_write, file, QIODevice::WriteOnly, failure);
}

void removeLeftovers(const QStringList& folders)
{
    for (const QString& folder : folders)
        vnq_remove_leftovers(QFile::encodeName(folder).constData());
}

}  // namespace vnq
