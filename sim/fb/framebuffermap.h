#pragma once

// The one way the simulated framebuffer maps its file ("<board root>/dev/fb0"): the GPU's view of
// the screen memory and every mapping a program asks of the device. A shared mapping reaches past
// the end of a file without complaint, and the first touch of a page there ends the process with
// SIGBUS; so a range is mapped only when the file, as fstat sees the descriptor mapped, holds it
// (holdsRange(), fb_info.h).

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace simfb {

// The errno of a mapping refused because the file is shorter than the range.
constexpr int kFileTooShort = ENXIO;

// Maps length bytes of the open framebuffer file fd from offset, shared, with addr, prot and
// flags as mmap takes them. MAP_FAILED with errno kFileTooShort when the file does not hold them
// all, or with the errno of fstat or mmap.
void* mapFramebufferFile(void* addr, size_t length, int prot, int flags, int fd, off_t offset);

}  // namespace simfb
