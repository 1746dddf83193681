#pragma once

#include <QString>

namespace vnq {

// The directory that stands in for "/" on the simulated board, taken from VNQ_ROOT.
// Empty on the board itself, so every path is then exactly the one the system names.
QString boardRoot();

// Maps an absolute path of the board ("/VnQo/app/DB/setting.db") to the file that holds it.
// Relative paths are returned unchanged.
QString boardPath(const QString& absolutePath);

// The file of the board's local socket absolutePath ("/tmp/iccard.uds") under the board root as
// the board root rule resolves it: absolute, so that a Qt socket, which takes a relative name from
// its temporary folder, and the socket rule see the same file (vnq_board_socket_path()). Empty
// where the root cannot be resolved or the path does not fit.
QString boardSocketPath(const QString& absolutePath);

}  // namespace vnq
