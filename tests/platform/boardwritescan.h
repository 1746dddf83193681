#pragma once

#include "sourcescan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A scan of the checkout's sources for a file of the board written around the board's rule
// (common/platform/vnq_boardfile.h for the programs, sim/board/VnQo/bin/_boardfile.sh for the
// shell), or a folder made around the root folders rule (common/platform/vnq_rootfolders.h;
// root_folders and board_folders in the scripts): every write and every folder made must go
// through them, or be one of the few exceptions it names.
namespace boardwritescan {

// The writes around the rule in one file's text; file is its path relative to the checkout,
// which tells its kind (a C or C++ source, a shell script) and its exceptions.
QVector<sourcescan::Finding> scanWrites(const QString& file, const QByteArray& text);

// Every source the scan covers in the checkout at root (the programs' sources in app/, reader/,
// Vistrel/, tools/ and sim/, and the shell scripts in sim/ and scripts/ and vq), relative to root.
QStringList coveredFiles(const QString& root);

}  // namespace boardwritescan
