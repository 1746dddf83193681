/*
 * Snapshots a directory's regular files into memory and records or restores those snapshots.
 * readFiles and putFiles move a whole state between a directory and a Files map. StateWriter
 * appends successive states to a descriptor as size-prefixed records, sending a file's content
 * only when it differs from the state before. readStates rebuilds the sequence by resolving each
 * unchanged entry against the state that preceded it. Numbers are stored in host byte order, so
 * records are read back on the kind of machine that wrote them.
 */
#include "filestates.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::test::crashdisk {

namespace {

// A state on the descriptor: the number of files, then per file its name, whether its
// content follows (0: the same as in the state before) and the content.
template <typename Number>
void appendNumber(std::string& out, Number value)
{
    // Copies the value's raw bytes with no tag, so writer and reader must agree on each field's
    // type: a uint32 count, uint64 sizes and a uint8 flag.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendBytes(std::string& out, const std::string& bytes)
{
    appendNumber(out, uint64_t(bytes.size()));
    out += bytes;
}

class Reader {
public:
    explicit Reader(const std::string& data)
        : m_data(data)
    {
    }
    bool atEnd() const { return m_at == m_data.size(); }
    template <typename Number>
    bool number(Number& value)
    {
        // Compares the remaining byte count instead of adding to m_at, which cannot overflow
        // because m_at never passes the size.
        if (m_data.size() - m_at < sizeof value)
            return false;
        memcpy(&value, m_data.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool bytes(std::string& out)
    {
        uint64_t size = 0;
        // The size comes from the data; checking it against the remaining bytes rejects a record
        // that was cut short before anything is assigned.
        if (!number(size) || m_data.size() - m_at < size)
            return false;
        out.assign(m_data, m_at, size_t(size));
        m_at += size_t(size);
        return true;
    }

private:
    // Only a reference, so the Reader must not outlive the string; readStates keeps data alive for
    // the whole parse.
    const std::string& m_data;
    size_t m_at = 0;
};

// Unchanged entries share the previous state's pointer, so content is not copied. Returns false on
// a truncated record, which readStates then drops.
bool readState(Reader& in, const Files& before, Files& state)
{
    uint32_t count = 0;
    if (!in.number(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint8_t changed = 0;
        if (!in.bytes(name) || !in.number(changed))
            return false;
        if (changed) {
            std::string content;
            if (!in.bytes(content))
                return false;
            state[name] = std::make_shared<const std::string>(std::move(content));
        } else {
            const auto it = before.find(name);
            // An unchanged flag for a name the previous state lacked cannot be resolved, so the
            // state is rejected.
            if (it == before.end())
                return false;
            state[name] = it->second;
        }
    }
    return true;
}

}  // namespace

std::string readWhole(const std::string& path)
{
    std::string content;
    // A file that cannot be opened yields empty content, the same result as an empty file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[16384];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, size_t(got));
    ::close(fd);
    return content;
}

void writeWhole(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    ssize_t written;
    while (done < content.size() && (written = ::write(fd, content.data() + done, content.size() - done)) > 0)
        done += size_t(written);
    ::close(fd);
}

std::vector<std::string> regularFileNames(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            struct stat st;
            const std::string name(entry->d_name);
            // stat follows symbolic links, so a link to a regular file is listed; "." and ".." are
            // directories and are left out.
            if (::stat((dir + '/' + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

Files readFiles(const std::string& dir)
{
    Files files;
    for (const std::string& name : regularFileNames(dir))
        files[name] = std::make_shared<const std::string>(readWhole(dir + '/' + name));
    return files;
}

void putFiles(const std::string& dir, const Files& files)
{
    // Every regular file goes first, so names missing from files disappear; subdirectories are
    // left alone.
    for (const std::string& name : regularFileNames(dir))
        ::unlink((dir + '/' + name).c_str());
    for (const auto& [name, content] : files)
        writeWhole(dir + '/' + name, *content);
}

StateWriter::StateWriter(int fd)
    : m_fd(fd)
{
}

bool StateWriter::write(const Files& files)
{
    std::string out;
    appendNumber(out, uint32_t(files.size()));
    for (const auto& [name, content] : files) {
        appendBytes(out, name);
        const auto last = m_last.find(name);
        // A name missing from the last state, or content that differs by value, is sent whole.
        const bool changed = last == m_last.end() || *last->second != *content;
        appendNumber(out, uint8_t(changed));
        if (changed)
            appendBytes(out, *content);
    }
    m_last = files;
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t written = ::write(m_fd, out.data() + done, out.size() - done);
        // An interrupted write is retried. Any other error stops with a partial record, which
        // readStates leaves out as cut short.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

std::vector<Files> readStates(int fd)
{
    std::string data;
    char buffer[65536];
    ssize_t got;
    // pread from offset data.size() reads from the start, whatever the descriptor's current offset
    // after the writes.
    while ((got = ::pread(fd, buffer, sizeof buffer, off_t(data.size()))) > 0)
        data.append(buffer, size_t(got));
    std::vector<Files> states;
    Reader in(data);
    Files state;
    // The first state is decoded against empty Files, so each of its entries must carry content.
    // Parsing stops at the first incomplete record, dropping it and anything after it.
    while (!in.atEnd() && readState(in, states.empty() ? Files() : states.back(), state)) {
        states.push_back(state);
        state.clear();
    }
    return states;
}

}  // namespace vnq::test::crashdisk
