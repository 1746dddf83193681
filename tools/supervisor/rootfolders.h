#pragma once

#include "saying.h"

#include <string>
#include <vector>

struct vnq_board_root;

namespace vnq::supervise {

// The refusal of a run whose file or folder finds something else in its place, naming what stands
// where: "<path> is <what> where the run puts its <name>; move it away, or run on another root
// (VNQ_ROOT=<dir> ./vq run)".
Refusal inTheWay(const std::string& path, const std::string& what, const std::string& name);

// The folders the run writes in under the root (paths under it), each and each folder on its way
// a real folder of the root's own, through the root folders rule (vnq_rootfolders.h): made, or only
// looked at (make false), in which case a folder not there is no fault. A link on the way, or
// anything but a folder in the place of one, refuses the run, naming it; nothing is made then.
Refused rootFolders(const vnq_board_root& root, const std::vector<std::string>& folders, bool make);

}  // namespace vnq::supervise
