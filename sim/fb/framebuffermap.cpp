#include "framebuffermap.h"

#include "fb_info.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

namespace simfb {

void* mapFramebufferFile(void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    struct stat file;
    if (fstat(fd, &file) != 0)
        return MAP_FAILED;
    if (offset < 0 || file.st_size < 0
        || !holdsRange(static_cast<uint64_t>(file.st_size), static_cast<uint64_t>(offset), length)) {
        errno = kFileTooShort;
        return MAP_FAILED;
    }
    return mmap(addr, length, prot, flags | MAP_SHARED, fd, offset);
}

}  // namespace simfb
