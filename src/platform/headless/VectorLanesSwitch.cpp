/*
 * Stores the new setting and returns the old in one exchange, so callers can restore it.
 */
#include "platform/headless/VectorLanesSwitch.h"

#include "platform/VectorLanes.h"

namespace qx {

bool AllowWideVectorLanes(bool allow) { return WideVectorLanesAllowed().exchange(allow); }

}  // namespace qx
