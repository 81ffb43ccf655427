// The magnitude below which a dwell time, height, area, pass energy or other
// divisor counts as zero.
#pragma once

namespace numerics {

inline constexpr double kTiny = 1e-200;

}  // namespace numerics
