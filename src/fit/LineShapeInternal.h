// Helpers shared by the line-shape source files; not for other code.
#pragma once

#include "platform/NumberCast.h"
#include "platform/StringUtil.h"
#include "numerics/SGConv.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace lineshape_internal {

inline constexpr double kPi = 3.14159265358979323846;
inline const double kFourLn2 = 4.0 * std::log(2.0);

// The five-point, second-degree Savitzky-Golay filter of every tabulation.
inline const CSGConv& SavitzkyGolay52()
{
    static const CSGConv filter(5, 2);
    return filter;
}

// Gaussian-Lorentzian product (type 0) or sum (any other type), mixing m.
inline double BaseProfile(int type, double m, double u)
{
    const double u2 = u * u;
    if (type == 0)
        return std::exp(-(1.0 - m) * kFourLn2 * u2) / (1.0 + 4.0 * m * u2);
    return (1.0 - m) * std::exp(-kFourLn2 * u2) + m / (1.0 + 4.0 * u2);
}

using qx::ClampToInt;

inline bool InRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// A smoothing window in points made odd (n + 1 when even); 0 and below stay.
inline int MakeOdd(int n)
{
    return (n > 0 && n % 2 == 0 && n < std::numeric_limits<int>::max()) ? n + 1 : n;
}

// A scanf-like reader over a format of "%lg" (a finite floating-point
// number), "%d" (an integer), blanks (any run of white space, also none) and
// literal characters. Gives the number of numbers read into `out` (at most
// `max`); reading stops at the first mismatch.
int ScanText(std::string_view text, std::string_view format, double* out, int max);

using qx::Contains;

// Text upper-cased with every blank removed.
std::string SearchName(std::string_view text);

}  // namespace lineshape_internal
