#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vnq::test::crashdisk {

// The regular files of one directory by name, with their contents. States taken one after
// another share the contents that did not change.
using Files = std::map<std::string, std::shared_ptr<const std::string>>;

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const std::string& content);

std::vector<std::string> regularFileNames(const std::string& dir);
Files readFiles(const std::string& dir);

// Makes dir hold exactly files: its regular files are removed and files written anew.
void putFiles(const std::string& dir, const Files& files);

// Appends states to a file descriptor, each file's content only when it changed since the
// state before.
class StateWriter {
public:
    explicit StateWriter(int fd);
    // False when the state could not be written whole.
    bool write(const Files& files);

private:
    int m_fd;
    Files m_last;
};

// The states a StateWriter wrote to fd, from its beginning; a state cut short is left out.
std::vector<Files> readStates(int fd);

}  // namespace vnq::test::crashdisk
