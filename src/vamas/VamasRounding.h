// Doubles to ints for channel indices and printed counts: clamped in
// floating point first, so that a NaN or a huge value never reaches a cast.
#pragma once

#include "platform/NumberCast.h"

#include <cmath>

namespace vamas_rounding {

// trunc(x) within [low, high]; NaN gives low.
inline int TruncWithin(double x, int low, int high)
{
    if (!(x > low))
        return low;
    return x < high ? static_cast<int>(x) : high;
}

// floor(x) within the int range; NaN gives 0.
inline int FloorToInt(double x)
{
    return qx::ClampToInt(std::floor(x));
}

// floor(x + 0.5) within the int range; NaN gives 0.
inline int RoundToInt(double x)
{
    return FloorToInt(x + 0.5);
}

}  // namespace vamas_rounding
