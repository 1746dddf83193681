/*
 * Checks or makes the run's folders under a board root through vnq_board_root_folders and, on
 * failure, turns errno and the path it named into a status 1 refusal: a link, a non-folder and any
 * other error are each worded apart.
 */
#include "rootfolders.h"

#include "vnq_boardroot.h"
#include "vnq_rootfolders.h"

#include <cerrno>
#include <cstring>

namespace vnq::supervise {

Refusal inTheWay(const std::string& path, const std::string& what, const std::string& name)
{
    return Refusal{1, path + " is " + what + " where the run puts its " + name
                          + "; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)"};
}

Refused rootFolders(const vnq_board_root& root, const std::vector<std::string>& folders, bool make)
{
    std::vector<const char*> names;
    for (const std::string& folder : folders)
        names.push_back(folder.c_str());
    char fault[VNQ_BOARD_ROOT_PATH_MAX + 256] = "";
    if (vnq_board_root_folders(&root, names.data(), names.size(), make ? VNQ_ROOT_FOLDERS_MAKE : VNQ_ROOT_FOLDERS_LOOK, fault, sizeof fault) == 0)
        return std::nullopt;
    // Saved at once, before the string work below can change errno.
    const int error = errno;
    const std::string at = fault;
    const std::string prefix = std::string(root.path) + "/";
    // Root "/r" and fault "/r/sim/tmp" give "sim/tmp"; a fault path outside the root stays whole.
    const std::string under = at.compare(0, prefix.size(), prefix) == 0 ? at.substr(prefix.size()) : at;
    if (error == ELOOP)
        return inTheWay(at, "a link", "own " + under + " folder");
    if (error == ENOTDIR)
        return inTheWay(at, "no folder", under + " folder");
    return Refusal{1, "folder " + at + " not made: " + (error == EINVAL ? std::string("no folder under the board root") : std::strerror(error))};
}

}  // namespace vnq::supervise
