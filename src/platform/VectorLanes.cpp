#include "platform/VectorLanes.h"

#include <atomic>

namespace qx {
namespace {

std::atomic<bool> g_wide_lanes_allowed{true};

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

bool WideVectorLanes() { return g_wide_lanes_allowed.load(std::memory_order_relaxed) && ProcessorHasWideLanes(); }

bool AllowWideVectorLanes(bool allow) { return g_wide_lanes_allowed.exchange(allow); }

}  // namespace qx
