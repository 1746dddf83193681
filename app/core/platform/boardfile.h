#pragma once

#include "vnq_boardfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace vnq {

// The terminal's side of the rule for the files it writes on the board (vnq_boardfile.h): no
// write follows a link, waits on what stands at the path (a FIFO nobody reads) or goes to
// anything but a regular file. Each takes a file as boardPath() gives it and returns false when
// the write failed or was refused. *failure then holds the line to log, "<file> not written:
// <reason>", the first time that file fails for that reason in this process, and stays empty
// after: logged by the caller, each failure is logged once.

// Writes content as the whole new file: a new file renamed into place, which replaces a link
// at the path rather than writing through it.
bool replaceFile(const QString& file, const QByteArray& content, QString* failure = nullptr);

// The most a read takes whole, one of the rule's bounds (vnq_boardfile.h): a file past it is
// refused at once, by its size, before anything is read, and one that grows past it while read.
class ReadBound {
public:
    // A file of a few lines: a status, an address, a parameter or calibration file (64 KiB).
    static constexpr ReadBound smallFile() { return ReadBound(VNQ_SMALL_FILE_BOUND); }
    // A file that may be large: a download, a store's file or SQL, a CA bundle (1 GiB).
    static constexpr ReadBound largeFile() { return ReadBound(VNQ_LARGE_FILE_BOUND); }

    constexpr size_t bytes() const { return m_bytes; }

private:
    explicit constexpr ReadBound(size_t bytes)
        : m_bytes(bytes)
    {
    }
    size_t m_bytes;
};

// Writes a copy of from, read within bound, as the whole new file, as replaceFile() writes it.
// from is read only when a regular file stands there, never through a link and without waiting
// (a FIFO there is refused); then *failure names it: "<file> not written: <from>: <reason>".
bool copyFile(const QString& from, const QString& file, ReadBound bound, QString* failure = nullptr);

// How a read takes a link at the path: refused, as for every file of the board, or followed,
// for a file the system keeps outside the board root (its CA bundle).
enum class Links { Refused, Followed };

// Reads the whole of file into *content when a regular file of no more than bound bytes stands
// there, never waiting on what stands at the path: a FIFO or a device there is refused, not read.
// Returns 0, or the errno that refused or failed the read: ENOENT for nothing there, ELOOP for a
// link (when refused), EISDIR for a folder, VNQ_ENOTREGULAR (vnq_boardfile.h) for anything else,
// EFBIG for a file larger than bound, or the read's own. A read that fails leaves *content as it
// was: it is whole or none.
int readFile(const QString& file, ReadBound bound, QByteArray* content, Links links = Links::Refused);

// As readFile(), but reads no more than the first bytes of the file: for a file of which a few
// characters are looked at (a GPIO line's value, a lock's time).
int readFileStart(const QString& file, qint64 bytes, QByteArray* content);

// Opens file (its fileName()) for reading as readFile() opens it, for a file read in pieces (a
// firmware image, an upload's body). Returns 0, or the errno that refused or failed the open;
// on failure file stays closed.
int openForReading(QFile* file, Links links = Links::Refused);

// Why a step on file failed with error, as the board's files say it ("a FIFO stands there",
// "no space left on the device").
QString fileFailureReason(const QString& file, int error);

// The line to log for a read of file that failed with error, "<file> not read: <reason>", the
// first time that file fails so in this process; "" after, and for a file that is not there.
QString readFailure(const QString& file, int error);

// The same for a read within bound: a file past it is "larger than <bound> bytes".
QString readFailure(const QString& file, int error, ReadBound bound);

// Writes content into the file in place, from its start (emptied first): for a kernel file,
// which a rename cannot replace. A link at the path is refused.
bool writeInPlace(const QString& file, const QByteArray& content, QString* failure = nullptr);

// Opens file (its fileName()) for appending; a link there is refused. On failure file stays
// closed.
bool openForAppending(QFile* file, QString* failure = nullptr);

// Opens file (its fileName()) for writing in place, emptied, for a file written in pieces; a
// link there is refused. On failure file stays closed.
bool openForWriting(QFile* file, QString* failure = nullptr);

// Removes the new files that replacements in those folders (board paths as boardPath() gives
// them) left behind when their process was ended before the rename: done at a program's start.
void removeLeftovers(const QStringList& folders);

}  // namespace vnq
