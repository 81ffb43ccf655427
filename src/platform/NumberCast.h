// Doubles to ints, clamped in floating point first, so that a NaN or a huge
// value never reaches a cast.
#pragma once

#include <cmath>
#include <limits>

namespace qx {

// A double as an int, truncated toward zero within the int range (NaN gives `nan_value`).
inline int ClampToInt(double v, int nan_value = 0)
{
    if (std::isnan(v))
        return nan_value;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace qx
