#include "treepaths.h"

#include <cstdlib>

namespace vnq::test {

namespace {

std::string under(const char* variable, const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    const char* tree = std::getenv(variable);
    return std::string(tree ? tree : ".") + "/" + path;
}

}  // namespace

std::string inSourceTree(const std::string& path)
{
    return under("VNQ_SOURCE_DIR", path);
}

std::string inBuildTree(const std::string& path)
{
    return under("VNQ_BUILD_DIR", path);
}

QString builtFile(const std::string& path)
{
    return QString::fromStdString(inBuildTree(path));
}

}  // namespace vnq::test
