// Doubles to window coordinates: truncated toward zero and limited, so a
// huge or non-finite value never reaches an int cast.
#pragma once

namespace qx::display {

constexpr double kClientLimit = 327670000.0;
constexpr double k3DClientLimit = 32000.0;

// NaN gives 0; values beyond +/-limit give the limit.
inline int TruncClamp(double v, double limit = kClientLimit)
{
    if (v != v)
        return 0;
    if (v >= limit)
        return static_cast<int>(limit);
    if (v <= -limit)
        return -static_cast<int>(limit);
    return static_cast<int>(v);
}

}  // namespace qx::display
