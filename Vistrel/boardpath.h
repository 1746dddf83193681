#pragma once

#include <QString>

namespace vistrel {

// The file that holds an absolute board path ("/tmp/vistrel.uds" under VNQ_ROOT); a relative
// path ("./start.xml") is returned unchanged, relative to the working directory.
QString boardPath(const QString& path);

// The file that holds a file name a client sent: an absolute name is a board path, a relative
// one ("../Parts/a.png") is taken from the working directory. "." and ".." are resolved by
// the name's own text; a name that leads out of the board root (VNQ_ROOT, or the whole file
// system without it) has no file and gives an empty string.
QString boardFileInside(const QString& name);

// Removes what the display server's file replacements of an earlier run left behind, ended
// before their rename: in /var/tmp (the hit table) and in the picture folders under
// /VnQo/app/Parts (the caches). Done at the start.
void removeWriteLeftovers();

}  // namespace vistrel
