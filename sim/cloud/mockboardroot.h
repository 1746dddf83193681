#pragma once

#include <QString>

// The board root the mock cloud is given, taken as ./vq takes one for its commands on a board:
// resolved as `realpath -m` resolves it (absolute, every link on its way followed, a part that is
// not there kept as named), and refused, as vq refuses it, where it is no folder, lies under
// something that is no folder, or is not there (./vq run lays one out; the mock makes none).
namespace mockboardroot {

// The path resolved so.
QString resolved(const QString& path);

// What is wrong with the resolved root, in vq's words with the option that names it; empty for a
// folder that is there.
QString fault(const QString& root);

}  // namespace mockboardroot
