#include "platform/boardfile.h"

#include "vnq_boardfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vnq {

namespace {

// The line to log for a failed write of file with error, or "" when it was logged before. The
// reason is that of what stands at cause, the file itself unless given, read within bound.
QString failureLine(const QByteArray& file, int error, const QByteArray& cause = QByteArray(),
                    size_t bound = VNQ_LARGE_FILE_BOUND)
{
    if (!vnq_first_write_failure(file.constData(), error))
        return QString();
    char reason[128];
    if (cause.isEmpty())
        vnq_write_failure_reason(file.constData(), error, reason, sizeof reason);
    else
        vnq_read_failure_reason(cause.constData(), error, bound, reason, sizeof reason);
    const QString why = QString::fromLocal8Bit(reason);
    return QStringLiteral("%1 not written: %2")
        .arg(QFile::decodeName(file), cause.isEmpty() ? why : QFile::decodeName(cause) + QStringLiteral(": ") + why);
}

bool failed(const QByteArray& file, int error, QString* failure, const QByteArray& cause = QByteArray(),
            size_t bound = VNQ_LARGE_FILE_BOUND)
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

// The line to log the first time file fails so, "" after: as every program says it.
QString firstFailure(const QString& file, int error, size_t bound)
{
    return QString::fromLocal8Bit(
        QByteArray::fromStdString(firstReadFailureLine(QFile::encodeName(file).constData(), error, bound)));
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

bool copyFile(const QString& from, const QString& file, TextBound bound, QString* failure)
{
    QByteArray content;
    if (const int error = readText(from, bound, &content))
        return failed(QFile::encodeName(file), error, failure, QFile::encodeName(from), bound.bytes());
    return replaceFile(file, content, failure);
}

int openForReading(QFile* file, Links links)
{
    const QByteArray name = QFile::encodeName(file->fileName());
    const int fd = links == Links::Followed ? vnq_open_followed(name.constData()) : vnq_open_existing(name.constData(), O_RDONLY);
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
    return readFile(QFile::encodeName(file).constData(), bound, content, links);
}

int readText(const QString& file, TextBound bound, QByteArray* content)
{
    return readText(QFile::encodeName(file).constData(), bound, content);
}

int readTextStart(const QString& file, qint64 bytes, QByteArray* content)
{
    return readTextStart(QFile::encodeName(file).constData(), bytes > 0 ? size_t(bytes) : 0, content);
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

QString readFailureLine(const QString& file, int error, ReadBound bound)
{
    return QString::fromLocal8Bit(
        QByteArray::fromStdString(vnq::readFailureLine(QFile::encodeName(file).constData(), error, bound.bytes())));
}

QString readFailure(const QString& file, int error, ReadBound bound)
{
    return firstFailure(file, error, bound.bytes());
}

QString readFailure(const QString& file, int error, TextBound bound)
{
    return firstFailure(file, error, bound.bytes());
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
