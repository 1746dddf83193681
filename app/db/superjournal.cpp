#include "superjournal.h"

#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vnq {

namespace {

const unsigned char journalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Reads size bytes at offset; 0, or the errno (EIO for a file that ended before them).
int readAt(int fd, void* data, size_t size, off_t offset)
{
    const ssize_t got = ::pread(fd, data, size, offset);
    if (got < 0)
        return errno;
    return size_t(got) == size ? 0 : EIO;
}

}  // namespace

int superJournalNamedBy(int journal, QByteArray* name)
{
    name->clear();
    struct stat info;
    if (::fstat(journal, &info) != 0)
        return errno;
    // The tail: the name's length, its checksum and the magic, 4, 4 and 8 bytes.
    unsigned char tail[16];
    if (info.st_size < off_t(sizeof tail))
        return 0;
    if (const int error = readAt(journal, tail, sizeof tail, info.st_size - off_t(sizeof tail)))
        return error;
    if (std::memcmp(tail + 8, journalMagic, sizeof journalMagic) != 0)
        return 0;
    const quint32 length = qFromBigEndian<quint32>(tail);
    if (length == 0 || length > PATH_MAX || off_t(length) > info.st_size - off_t(sizeof tail))
        return 0;
    QByteArray named(int(length), '\0');
    if (const int error = readAt(journal, named.data(), length, info.st_size - off_t(sizeof tail) - off_t(length)))
        return error;
    // SQLite takes the name as a C string.
    *name = QByteArray(named.constData(), int(qstrnlen(named.constData(), length)));
    return 0;
}

}  // namespace vnq
