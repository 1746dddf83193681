#include "platform/boardfile.h"

#include "vnq_boardfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vnq {

namespace {

// The line to log for a failed write of file with error, or "" when it was logged before. The
// reason is that of what stands at cause, the file itself unless given.
QString failureLine(const QByteArray& file, int error, const QByteArray& cause = QByteArray())
{
    if (!vnq_first_write_failure(file.constData(), error))
        return QString();
    char reason[128];
    vnq_write_failure_reason((cause.isEmpty() ? file : cause).constData(), error, reason, sizeof reason);
    const QString why = QString::fromLocal8Bit(reason);
    return QStringLiteral("%1 not written: %2")
        .arg(QFile::decodeName(file), cause.isEmpty() ? why : QFile::decodeName(cause) + QStringLiteral(": ") + why);
}

bool failed(const QByteArray& file, int error, QString* failure, const QByteArray& cause = QByteArray())
{
    const QString line = failureLine(file, error, cause);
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

// The most a read takes whole.
constexpr qint64 wholeReadLimit = qint64(1) << 30;

// Reads the open file from where it stands to its end into *content, or fails with *content as it
// was: EFBIG for more than wholeReadLimit bytes, EIO for a read that failed. The file's size is
// only a first guess: the kernel's files say none, and a file may grow while it is read.
int readToEnd(QFile* in, QByteArray* content)
{
    if (in->size() > wholeReadLimit)
        return EFBIG;
    QByteArray whole;
    whole.reserve(int(in->size()));
    char buffer[65536];
    for (;;) {
        const qint64 got = in->read(buffer, sizeof buffer);
        if (got < 0)
            return EIO;
        if (got == 0)
            break;
        if (whole.size() + got > wholeReadLimit)
            return EFBIG;
        whole.append(buffer, int(got));
    }
    *content = whole;
    return 0;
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

bool copyFile(const QString& from, const QString& file, QString* failure)
{
    QByteArray content;
    if (const int error = readFile(from, &content))
        return failed(QFile::encodeName(file), error, failure, QFile::encodeName(from));
    return replaceFile(file, content, failure);
}

int openForReading(QFile* file, Links links)
{
    const QByteArray name = QFile::encodeName(file->fileName());
    const int fd = links == Links::Followed ? vnq_open_followed(name.constData())
                                            : vnq_open_existing(name.constData(), O_RDONLY);
    if (fd < 0)
        return errno;
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    return 0;
}

int readFile(const QString& file, QByteArray* content, Links links)
{
    QFile in(file);
    if (const int error = openForReading(&in, links))
        return error;
    return readToEnd(&in, content);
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
    if (error == 0 || error == ENOENT || !vnq_first_write_failure(QFile::encodeName(file).constData(), error))
        return QString();
    return QStringLiteral("%1 not read: %2").arg(file, fileFailureReason(file, error));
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
