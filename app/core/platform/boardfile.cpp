#include "platform/boardfile.h"

#include "vnq_boardfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace vnq {

namespace {

QString reason(int error)
{
    return vnq_refused_link(error) ? QStringLiteral("a link stands there") : QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

bool replaceFile(const QString& file, const QByteArray& content, QString* error)
{
    if (vnq_replace_file(QFile::encodeName(file).constData(), content.constData(), size_t(content.size())) == 0)
        return true;
    if (error)
        *error = reason(errno);
    return false;
}

bool openForAppending(QFile* file, QString* error)
{
    const int fd = vnq_open_append(QFile::encodeName(file->fileName()).constData());
    if (fd < 0) {
        if (error)
            *error = reason(errno);
        return false;
    }
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file->errorString();
        return false;
    }
    return true;
}

}  // namespace vnq
