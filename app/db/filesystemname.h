#pragma once

#include <QString>

namespace vnq {

// The name of the file system of the folder of file (there or not), as a line that says what it
// refused names it:
// "nfs", "exfat", "vfat", "fuse", ..., or "a file system of type 0x<magic>" for one of no name
// here, "an unknown file system" where it cannot be told.
QString fileSystemName(const QString& file);

}  // namespace vnq
