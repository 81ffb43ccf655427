// Whether drawing code may use the processor's 256-bit vector lanes. Code
// with a wide and a narrow form of one loop asks this; the two give the same
// results, and tests switch the wide form off to compare them.
#pragma once

#include <atomic>

namespace qx {

// True where the processor has 256-bit lanes and they are allowed.
bool WideVectorLanes();
// Whether the wide lanes are allowed (the default).
std::atomic<bool>& WideVectorLanesAllowed();

}  // namespace qx
