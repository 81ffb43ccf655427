// "%e" formatting against C printf: random and awkward values, every
// precision of the fast path and beyond it.
#include "platform/StringUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The C library gives the reference text. The longest one here, a sign, 17 decimals and a
// three-digit exponent, takes 25 characters.
std::string FormatEPrintf(double value, int precision)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    return buffer;
}

std::string Ours(double value, int precision)
{
    std::string text;
    qx::AppendE(text, value, precision);
    return text;
}

TEST(FormatE, MatchesPrintf)
{
    const double awkward[] = {0.0, -0.0, 1486.6, -0.25, 0.5, 9.9999995, 9.9999994999, 1e-300, 5e-324,
                              1e300, 123456.5, 0.000125, 2.5e-7, 999999.5, 1e22, 1e23,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
    for (double value : awkward)
        for (int precision : {0, 1, 3, 6, 10, 14, 17})
            EXPECT_EQ(Ours(value, precision), FormatEPrintf(value, precision)) << value << " " << precision;
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 200000; ++i) {
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        // Rounding to six decimals and adding 5e-7 lands half a unit past the sixth: 3.1234567
        // becomes 3.123457, then 3.1234575, where a digit less of care rounds the wrong way.
        if (i % 3 == 0)  // values near decimal midpoints
            value = std::round(value * 1e6) / 1e6 + 5e-7;
        // Odd turns still reach every precision from 0 to 14, because 15 is odd too: i = 15 gives
        // 0 and i = 17 gives 2.
        const int precision = i % 2 == 0 ? 6 : static_cast<int>(i % 15);
        ASSERT_EQ(Ours(value, precision), FormatEPrintf(value, precision)) << value << " " << precision;
    }
    // These texts are written out because C leaves printf some freedom in how it spells a NaN.
    EXPECT_EQ(Ours(std::numeric_limits<double>::infinity(), 6), "inf");
    EXPECT_EQ(Ours(-std::numeric_limits<double>::infinity(), 6), "-inf");
    EXPECT_EQ(Ours(std::nan(""), 6), "nan");
}

}  // namespace
