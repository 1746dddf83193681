#pragma once

#include <QByteArray>

#include <cstddef>

namespace vistrel {

// How the display server reads a file of the board (a picture, its cache, "./start.xml", the
// font): as the board's rule reads a file (vnq_open_existing), a regular file only, never
// through a link and never waiting on what stands at the path (a FIFO). A refusal is logged
// once for each file and reason, "<path> not read: <reason>"; a file that is not there is not
// logged.

// The descriptor (close-on-exec), or -1 with errno set.
int openBoardFile(const char* path);

// The whole file into *content, when it holds no more than bound bytes (VNQ_SMALL_FILE_BOUND for
// a file of a few lines, vnq_boardfile.h): a file past it is refused at once, by its size, "it is
// larger than <bound> bytes". False when it cannot be read.
bool readBoardFile(const char* path, size_t bound, QByteArray* content);

}  // namespace vistrel
