#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// A scan of the checkout's sources for a file of the board written or read around the board's
// rule (common/platform/vnq_boardfile.h for the programs, sim/board/VnQo/bin/_boardfile.sh for the
// shell, whose reads go through the programs' rule by the read tool vnq_board_read), or a folder
// made around the root folders rule (common/platform/vnq_rootfolders.h; root_folders and
// board_folders in the scripts): every write, every folder made and every read must go through
// them, or be one of the few exceptions it names.
namespace boardwritescan {

struct Finding {
    QString file;  // relative to the checkout
    int line;      // 1-based
    QString kind;  // the way around the rule ("a redirection into a file", "tee", ...)
    QString text;  // the line's
};

// The writes around the rule in one file's text; file is its path relative to the checkout,
// which tells its kind (a C or C++ source, a shell script) and its exceptions.
QVector<Finding> scanText(const QString& file, const QByteArray& text);

// Every source the scan covers in the checkout at root (the programs' sources in app/,
// reader/, Vistrel/, tools/ and sim/, and the shell scripts in sim/ and scripts/ and vq),
// relative to root.
QStringList coveredFiles(const QString& root);

// The reads around the rule in one source's text (file as scanText() takes it), each of which
// would wait on a FIFO at the path or follow a link: in a C or C++ source an open for reading by a
// path, by the system's call, Qt's, a stream's, stdio's or a library's; in a shell script any
// command given a path under the board root but the rule's read tool (board_read, vnq_board_read),
// the project's own programs and the commands that read no file there (test, rm, printf, ...), a
// command that reads the files it names whatever they are (cat, head, tail, grep, awk, sed, ...),
// a < redirection from a file, a $(< file) or a file sourced with . or source, but of the kernel's
// /proc and the checkout's own files.
QVector<Finding> scanReads(const QString& file, const QByteArray& text);

// The same of a set of sources (their paths relative to the checkout, and their texts), read
// together: a board path given to a shell function of one script, which another script sources,
// is followed into it.
QVector<Finding> scanReads(const QMap<QString, QByteArray>& sources);

// Every source the read scan covers in the checkout at root (the programs' sources in app/,
// reader/, Vistrel/, tools/, sim/ and common/, and the shell scripts in sim/ and scripts/ and vq),
// relative to root. The drivers' own opens of their devices (src/, glib/, arch/) are left out.
QStringList readCoveredFiles(const QString& root);

QString describe(const Finding& finding);

// A C or C++ source's text with its comments and the insides of its literals blanked, each line
// break and position kept: its code alone, for a scan.
QString codeOf(const QString& text);

// A C or C++ source's text with its comments blanked and its string literals kept, each line
// break and position kept: what its code says, the paths it names among it.
QString literalsOf(const QString& text);

}  // namespace boardwritescan
