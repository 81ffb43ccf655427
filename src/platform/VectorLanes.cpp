/*
 * Combines a switch that can change at run time with a processor check made once.
 */
#include "platform/VectorLanes.h"

namespace qx {
namespace {

bool ProcessorHasWideLanes()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace

std::atomic<bool>& WideVectorLanesAllowed()
{
    // Atomic, so one thread may flip it while others read it.
    static std::atomic<bool> allowed{true};
    return allowed;
}

bool WideVectorLanes() { return WideVectorLanesAllowed().load(std::memory_order_relaxed) && ProcessorHasWideLanes(); }

}  // namespace qx
