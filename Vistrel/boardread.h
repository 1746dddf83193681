#pragma once

#include "vnq_boardread.h"

#include <QByteArray>

#include <vector>

namespace vistrel {

// How the display server reads a file of the board (a picture, its cache, "./start.xml", the
// font): through the board's read rule (vnq_boardread.h), a regular file only, never through a
// link and never waiting on what stands at the path (a FIFO). A refusal is logged once for each
// file and reason, "<path> not read: <reason>"; a file that is not there is not logged.

// The descriptor (close-on-exec) of the font, which FreeType reads only as far as its faces
// go; or -1 with errno set.
int openBoardFile(const char* path);

// The whole text file into *content, when it holds no more than a file of a few lines and no NUL
// byte ("./start.xml"). 0, or the errno of the read that failed (vnq::readText()).
int readBoardText(const char* path, QByteArray* content);

// The whole file's bytes into *content, within bound (a picture, a picture's cache). 0, or the
// errno of the read that failed (vnq::readFile()).
int readBoardFile(const char* path, vnq::ReadBound bound, std::vector<unsigned char>* content);

}  // namespace vistrel
