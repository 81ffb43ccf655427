// The fast number paths: AppendG must give printf's "%.*g" text exactly and
// ParseDoublePrefix strtod's value; the VAMAS reader and writer rely on both.
#include "platform/StringUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Gives the C library's text as the reference. At 17 digits it has at most 24 characters, as with
// a sign, a point and a three-digit exponent.
std::string StringUtilNumberPrintf(double v, int precision)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
    return buffer;
}

// A failed ASSERT leaves only this helper, so the caller's loop goes on. The value is shown in
// hexadecimal because a decimal text could hide the last bits.
void ExpectSameAsPrintf(double v, int precision)
{
    std::string out;
    qx::AppendG(out, v, precision);
    ASSERT_EQ(out, StringUtilNumberPrintf(v, precision)) << std::hexfloat << v << " precision " << precision;
}

}  // namespace

TEST(AppendG, EdgeValuesMatchPrintf)
{
    // Several values sit where rounding changes the form. At precision 6, 999999.5 rounds up to
    // 1e+06 while 999999.4999999 stays 999999, and 0.000099999995 rounds up to 0.0001, just inside
    // the range written without an exponent.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1486.6, 1234567.0, 1e37, 1e-37, 1e-300, 2e-300, 5e-324,
                             DBL_MAX, -DBL_MAX, DBL_MIN, 999999.5, 999999.4999999, 9999995.0, 0.00012345, 0.0001,
                             0.000099999995, 123456.5, 1234565.0, 0.1234565, 2.5, 3.5, 1e15, 1e16, 1e22, 1e23,
                             123456789012345678.0, 0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, 27.6983, 1486.12345678};
    for (int precision = 1; precision <= 17; ++precision) {
        for (double v : values) {
            ExpectSameAsPrintf(v, precision);
            ExpectSameAsPrintf(-v, precision);
        }
    }
}

TEST(AppendG, RandomValuesMatchPrintf)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> digits(1, 9);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Four kinds of value and seven precisions share no factor, so every pairing comes up within
    // 28 turns.
    const int precisions[] = {6, 10, 8, 16, 1, 15, 3};
    for (int i = 0; i < 200000; ++i) {
        double v = 0.0;
        switch (i % 4) {
        case 0: {  // any bit pattern
            const std::uint64_t b = bits(random);
            std::memcpy(&v, &b, sizeof v);
            // The continue skips the whole turn, not just the switch: infinities and NaNs are not
            // compared here.
            if (!std::isfinite(v))
                continue;
            break;
        }
        case 1:  // short decimals, near the rounding midpoints of the precision
            // An eight-digit count plus a half, such as 12345678.5, is an exact tie at precision
            // 8. Powers of ten move the same digits up and down the scale.
            v = (static_cast<double>(bits(random) % 100000000) + 0.5) * std::pow(10.0, exponent(random));
            break;
        case 2:  // counts and processed counts
            // The remainder is 0 to 3, so the count is divided by 1, 10, 100 or 1000 and has at
            // most three decimals.
            v = static_cast<double>(bits(random) % 10000000) / std::pow(10.0, digits(random) % 4);
            break;
        default:
            // The shift leaves 53 bits, as many as a double holds exactly. Taking 53 from the
            // exponent makes a fraction below 1, which is then scaled by 2^-90 to 2^90.
            v = std::ldexp(static_cast<double>(bits(random) >> 11), exponent(random) * 3 - 53);
            break;
        }
        ExpectSameAsPrintf(v, precisions[i % 7]);
    }
}

TEST(ParseDoublePrefix, DecimalsReadAsStrtodReadsThem)
{
    std::mt19937_64 random(77);
    // Up to 22 digits go past the 19 that always fit an unsigned 64-bit integer.
    std::uniform_int_distribution<int> length(1, 22);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 200000; ++i) {
        std::string text = coin(random) == 0 ? "-" : "";
        const int n = length(random);
        // The point goes before digit number "point", so 0 gives a text like ".5". Both -1 and n
        // are never met in the loop and leave the text without a point.
        const int point = coin(random) == 0 ? -1 : std::uniform_int_distribution<int>(0, n)(random);
        for (int k = 0; k < n; ++k) {
            if (k == point)
                text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        if (coin(random) == 0) {
            // An exponent in each spelling, within and beyond the exact powers
            // of ten, with leading zeros, or one with no digits.
            static const char* const marks[] = {"e", "E", "e+", "e-", "E-", "e0", "e-00"};
            // A mark may stay without digits: in "12e rest" the number ends before the e and two
            // characters are used. "e-00" followed by 7 reads as an exponent of -7.
            text += marks[std::uniform_int_distribution<int>(0, 6)(random)];
            if (coin(random) != 0)
                text += std::to_string(std::uniform_int_distribution<int>(0, 40)(random));
        }
        // Something always follows the number, so the count of characters used must stop in front
        // of it.
        text += coin(random) == 0 ? "\r" : " rest";
        double value = 0.0;
        std::size_t used = 0;
        ASSERT_TRUE(qx::ParseDoublePrefix(text, value, &used)) << text;
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        ASSERT_EQ(value, expected) << text;
        // Minus zero equals zero, so the comparison above would not notice a sign lost from a text
        // like "-000".
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
        ASSERT_EQ(used, static_cast<std::size_t>(end - text.c_str())) << text;
    }
    // Powers beyond 10^22 on mantissas that stay exact when scaled down to
    // it, and the first ones that do not.
    for (const char* text : {"1e+37", "-1E37", "1e38", "9e37", "0e30", "123456789012345e23", "900719925474099e23",
                             "900719925474100e23", "9007199254740993e22", "1e37 rest", "4.5e36", "1.5e-30"}) {
        // The limit is 2^53 = 9007199254740992. With one zero moved into the mantissa,
        // 900719925474099e23 is 9007199254740990e22 and just fits, while 900719925474100e23
        // becomes 9007199254741000e22 and does not.
        double value = 0.0;
        std::size_t used = 0;
        ASSERT_TRUE(qx::ParseDoublePrefix(text, value, &used)) << text;
        char* end = nullptr;
        EXPECT_EQ(value, std::strtod(text, &end)) << text;
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << text;
    }
}

TEST(AppendExactG, KeepsTheShortFormWhereItReadsBackAndTheDoubleEverywhere)
{
    struct Case {
        double value;
        const char* text;
    };
    // Eight digits are enough for 1192.6. For 1192.6 - 0.4 they would give 1192.2, which is
    // another double, so the text grows to 17 digits; 0.123456789 needs nine.
    const Case cases[] = {{1192.6, "1192.6"},
                          {299.0, "299"},
                          {1e-5, "1e-05"},
                          {-0.25, "-0.25"},
                          {1192.6 - 0.4, "1192.1999999999998"},
                          {0.1 + 0.2, "0.30000000000000004"},
                          {0.123456789, "0.123456789"},
                          {3971.0715234, "3971.0715234"}};
    for (const Case& c : cases) {
        std::string out;
        qx::AppendExactG(out, c.value, 8);
        EXPECT_EQ(out, c.text);
    }
    // Any double reads back as itself.
    std::mt19937_64 random(60);
    std::uniform_real_distribution<double> energy(-2000.0, 2000.0);
    for (int i = 0; i < 20000; ++i) {
        const double v = energy(random);
        std::string out;
        qx::AppendExactG(out, v, 8);
        double back = 0.0;
        ASSERT_TRUE(qx::ParseDouble(out, back)) << out;
        // The comparison is exact because a tolerance would hide a lost last digit.
        ASSERT_EQ(back, v) << out;
    }
}
