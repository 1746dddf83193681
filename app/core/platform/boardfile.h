#pragma once

#include "vnq_boardfile.h"
#include "vnq_boardread.h"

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

// Writes a copy of the text file from, read within bound, as the whole new file, as replaceFile()
// writes it. from is read only when a regular file of text stands there, never through a link and
// without waiting (a FIFO there is refused); then *failure names it: "<file> not written: <from>:
// <reason>".
bool copyFile(const QString& from, const QString& file, TextBound bound, QString* failure = nullptr);

// The reads of the board's files (vnq_boardread.h), for a file as boardPath() gives it.

// The whole of file as bytes, within bound, as vnq::readFile() reads it.
int readFile(const QString& file, ReadBound bound, QByteArray* content, Links links = Links::Refused);

// The whole of the text file, within bound: one that holds a NUL byte is refused (VNQ_ENOTTEXT).
int readText(const QString& file, TextBound bound, QByteArray* content);

// No more than the first bytes of the text file, for a file of which a few characters are looked
// at (a GPIO line's value, a lock's time).
int readTextStart(const QString& file, qint64 bytes, QByteArray* content);

// Opens file (its fileName()) for reading as readFile() opens it, for a file read in pieces (a
// firmware image, an upload's body). Returns 0, or the errno that refused or failed the open;
// on failure file stays closed.
int openForReading(QFile* file, Links links = Links::Refused);

// Why a step on file failed with error, as the board's files say it ("a FIFO stands there",
// "no space left on the device").
QString fileFailureReason(const QString& file, int error);

// The line for a read of file within bound that failed with error, "<file> not read: <reason>",
// as every program says it (vnq_read_failure_line()).
QString readFailureLine(const QString& file, int error, ReadBound bound);

// The line to log for a read of file that failed with error, "<file> not read: <reason>", the
// first time that file fails so in this process; "" after, and for a file that is not there.
QString readFailure(const QString& file, int error);

// The same for a read within bound: a file past it is "larger than <bound> bytes".
QString readFailure(const QString& file, int error, ReadBound bound);
QString readFailure(const QString& file, int error, TextBound bound);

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
