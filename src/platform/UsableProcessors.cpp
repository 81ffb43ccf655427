/*
 * Counts the processors in the calling thread's affinity mask, or the machine's when the mask
 * can't be read.
 */
#include "platform/UsableProcessors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace qx {

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 for an unknown count, hence the floor.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace qx
