#pragma once

// The C++ front end of the board's read rule (vnq_boardfile.h): every C++ program reads a file of
// the board whole through it, into the container it keeps the content in (a QByteArray, a
// std::string, a std::vector of bytes), filled where it stands: a 1 GiB file takes 1 GiB, not
// twice that for a copy. A read of text is a read of its own kind (readText()), the only one that
// takes a file of a few lines: its content holds no NUL byte. A picture, the font, a firmware
// image, a picture's cache or a store are read as bytes (readFile()).

#include "vnq_boardfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

namespace vnq {

// The most a read of bytes takes whole: a file past it is refused at once, by its size, before
// anything is read, and one that grows past it while read.
class ReadBound {
public:
    // A file that may be large: a download, a store's file or SQL, a CA bundle (1 GiB).
    static constexpr ReadBound largeFile() { return ReadBound(VNQ_LARGE_FILE_BOUND); }
    // A file of a size its reader knows the most of: the screen memory (the smem_len of its
    // description), a picture, a picture's cache. No more than largeFile().
    static constexpr ReadBound ofAtMost(size_t bytes)
    {
        return ReadBound(bytes < VNQ_LARGE_FILE_BOUND ? bytes : VNQ_LARGE_FILE_BOUND);
    }

    constexpr size_t bytes() const { return m_bytes; }

private:
    explicit constexpr ReadBound(size_t bytes)
        : m_bytes(bytes)
    {
    }
    size_t m_bytes;
};

// The most a read of text takes whole, refused past it as a read of bytes is.
class TextBound {
public:
    // A file of a few lines: a status, an address, a GPIO value, a parameter or calibration file,
    // the screen's description, "./start.xml" (64 KiB).
    static constexpr TextBound smallFile() { return TextBound(VNQ_SMALL_FILE_BOUND); }

    constexpr size_t bytes() const { return m_bytes; }

private:
    explicit constexpr TextBound(size_t bytes)
        : m_bytes(bytes)
    {
    }
    size_t m_bytes;
};

// How a read takes a link at the path: refused, as for every file of the board, or followed,
// for a file the system keeps outside the board root (its CA bundle, the checkout's SQL).
enum class Links { Refused, Followed };

namespace boardread {

// Grows the container to hold bytes, keeping what it holds: the room vnq_read_into() fills.
template <class Container>
char* room(void* container, size_t bytes)
{
    auto& c = *static_cast<Container*>(container);
    using Size = decltype(c.size());
    c.reserve(static_cast<Size>(bytes));
    c.resize(static_cast<Size>(bytes));
    return reinterpret_cast<char*>(c.data());
}

// Reads the file at path into read as the rule reads one (vnq_read_into()), opened by the rule,
// from the byte at offset on. 0, or the errno that refused or failed it.
template <class Container>
int readInto(const char* path, size_t bound, vnq_past_bound past, Links links, Container* read, off_t offset = 0)
{
    const int fd = links == Links::Followed ? vnq_open_followed(path) : vnq_open_existing(path, O_RDONLY);
    if (fd < 0)
        return errno;
    if (offset > 0 && ::lseek(fd, offset, SEEK_SET) < 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    size_t size = 0;
    const int result = vnq_read_into(fd, bound, past, &room<Container>, read, &size);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        return error;
    read->resize(static_cast<decltype(read->size())>(size));
    return 0;
}

// The content read as text: 0, or VNQ_ENOTTEXT for one that holds a NUL byte.
template <class Container>
int textRule(const Container& read)
{
    return vnq_check_text(reinterpret_cast<const char*>(read.data()), static_cast<size_t>(read.size())) == 0 ? 0 : errno;
}

}  // namespace boardread

// Reads the whole of the file at path into *content when a regular file of no more than bound
// bytes stands there, never waiting on what stands at the path: a FIFO or a device there is
// refused, not read. Returns 0, or the errno that refused or failed the read: ENOENT for nothing
// there, ELOOP for a link (when refused), EISDIR for a folder, VNQ_ENOTREGULAR for anything else,
// EFBIG for a file larger than bound, or the read's own. A read that fails leaves *content as it
// was: it is whole or none.
template <class Container>
int readFile(const char* path, ReadBound bound, Container* content, Links links = Links::Refused)
{
    Container read;
    if (const int error = boardread::readInto(path, bound.bytes(), VNQ_REFUSE_PAST_BOUND, links, &read))
        return error;
    *content = std::move(read);
    return 0;
}

// As readFile(), for the part of the file past its first offset bytes, which a program appends to
// (a log read for what it said since): the bound is that of the part, and a file no longer than
// offset gives nothing.
template <class Container>
int readFilePast(const char* path, off_t offset, ReadBound bound, Container* content)
{
    Container read;
    if (const int error = boardread::readInto(path, bound.bytes(), VNQ_REFUSE_PAST_BOUND, Links::Refused, &read, offset))
        return error;
    *content = std::move(read);
    return 0;
}

// As readFile(), for a file of text: one that holds a NUL byte is refused too (VNQ_ENOTTEXT).
template <class Container>
int readText(const char* path, TextBound bound, Container* content)
{
    Container read;
    if (const int error = boardread::readInto(path, bound.bytes(), VNQ_REFUSE_PAST_BOUND, Links::Refused, &read))
        return error;
    if (const int error = boardread::textRule(read))
        return error;
    *content = std::move(read);
    return 0;
}

// As readText(), but reads no more than the first bytes of the file, however long it is: for a
// file of which a few characters are looked at (a GPIO line's value, a lock's time). A NUL byte
// among them is refused.
template <class Container>
int readTextStart(const char* path, size_t bytes, Container* content)
{
    Container read;
    if (const int error = boardread::readInto(path, bytes, VNQ_CUT_AT_BOUND, Links::Refused, &read))
        return error;
    if (const int error = boardread::textRule(read))
        return error;
    *content = std::move(read);
    return 0;
}

// The line every program says for a read of path within bound that failed with error,
// "<path> not read: <reason>" (vnq_read_failure_line()).
inline std::string readFailureLine(const char* path, int error, size_t bound)
{
    std::string line(std::string(path).size() + 160, '\0');
    vnq_read_failure_line(path, error, bound, &line[0], line.size());
    line.resize(std::char_traits<char>::length(line.c_str()));
    return line;
}

// The same line the first time path fails so in this process; "" after, and for a file that is
// not there: each failure is said once.
inline std::string firstReadFailureLine(const char* path, int error, size_t bound)
{
    if (error == 0 || error == ENOENT || !vnq_first_write_failure(path, error))
        return std::string();
    return readFailureLine(path, error, bound);
}

}  // namespace vnq
