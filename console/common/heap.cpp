#include "heap.h"

#include <malloc.h>

namespace velmora {

void returnLargeBlocksToSystem()
{
    // A fixed limit turns glibc's moving one off; the trim limit follows it.
    constexpr int largeBlock = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * largeBlock);
}

} // namespace velmora
