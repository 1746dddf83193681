#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A scan of the checkout's sources for a file of the board written around the board's rule
// (common/platform/vnq_boardfile.h for the programs, sim/board/VnQo/bin/_boardfile.sh for the
// shell): every write must go through it, or be one of the few exceptions it names.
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

QString describe(const Finding& finding);

// A C or C++ source's text with its comments and the insides of its literals blanked, each line
// break and position kept: its code alone, for a scan.
QString codeOf(const QString& text);

}  // namespace boardwritescan
