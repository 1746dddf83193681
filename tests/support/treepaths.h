#pragma once

#include <QString>

#include <string>

// The build names the files the tests reach (the checkout's own files, the programs it made)
// relative to the checkout and to the build tree, so that its objects are the same in every
// clone; these make them absolute for the tree the test runs in.
namespace vnq::test {

// A path relative to the checkout made absolute with VNQ_SOURCE_DIR; an absolute path is
// returned as it is.
std::string inSourceTree(const std::string& path);

// A path relative to the build tree (as the build names its programs and libraries for the
// tests) made absolute with VNQ_BUILD_DIR; an absolute path is returned as it is.
std::string inBuildTree(const std::string& path);

// inBuildTree() as a QString, for QProcess and QFile.
QString builtFile(const std::string& path);

}  // namespace vnq::test
