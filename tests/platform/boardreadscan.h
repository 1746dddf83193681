#pragma once

#include "sourcescan.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// A scan of the checkout's sources for a file of the board read around the board's read rule
// (common/platform/vnq_boardfile.h, and its C++ front end vnq_boardread.h, for the programs; the
// read tool vnq_board_read, through board_read of _boardfile.sh, for the shell): every read must
// go through them, or be one of the few exceptions it names.
namespace boardreadscan {

// The reads around the rule in one source's text (file, its path relative to the checkout, tells
// its kind and its exceptions), each of which would wait on a FIFO at the path or follow a link,
// or hold a copy of the rule's own read: in a C or C++ source an open for reading by a path, by the
// system's call, Qt's, a stream's, stdio's or a library's, the rule's whole read called around its
// C++ front end, and a "not read" line of its own; in a shell script any command given a path
// under the board root but the rule's read tool (board_read, vnq_board_read), the project's own
// programs and the commands that read no file there (test, rm, printf, ...), a command that reads
// the files it names whatever they are (cat, head, tail, grep, awk, sed, ...), a < redirection
// from a file, a $(< file) or a file sourced with . or source, but of the kernel's /proc and the
// checkout's own files.
QVector<sourcescan::Finding> scanReads(const QString& file, const QByteArray& text);

// The same of a set of sources (their paths relative to the checkout, and their texts), read
// together: a board path given to a shell function of one script, which another script sources,
// is followed into it.
QVector<sourcescan::Finding> scanReads(const QMap<QString, QByteArray>& sources);

// Every source the scan covers in the checkout at root (sourcescan::programSources()).
QStringList coveredFiles(const QString& root);

}  // namespace boardreadscan
