#pragma once

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count, which GCC ships no header of.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vnq::test {

// The bytes the process's allocations hold at this moment, as its allocator counts them:
// AddressSanitizer's in the sanitizer build, glibc's otherwise.
inline size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace vnq::test
