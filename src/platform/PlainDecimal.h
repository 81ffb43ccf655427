// The fast way to read a plain decimal ("-123.45" or "1.5e+03", at most 15
// digits), shared by the number parser and the VAMAS reader's hot loop.
#pragma once

namespace qx {

namespace plain_decimal_detail {

// The parse of ParsePlainDecimal; unbounded, it ignores `limit` and relies on
// a byte that is no digit after the text.
template <bool kBounded>
[[gnu::always_inline]] inline const char* Parse(const char* p, const char* limit, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto within = [limit](const char* at) { return !kBounded || at < limit; };
    const bool negative = within(p) && *p == '-';
    const char* q = p + (negative ? 1 : 0);
    const char* const integer_start = q;
    unsigned long long mantissa = 0;
    while (within(q) && static_cast<unsigned>(*q - '0') < 10u)
        mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
    const long integer_digits = q - integer_start;
    long fraction_digits = 0;
    if (within(q) && *q == '.') {
        const char* const fraction_start = ++q;
        while (within(q) && static_cast<unsigned>(*q - '0') < 10u)
            mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
        fraction_digits = q - fraction_start;
    }
    if (static_cast<unsigned long>(integer_digits + fraction_digits - 1) >= 15) [[unlikely]]
        return nullptr;
    long exponent = 0;
    if (within(q) && (*q == 'e' || *q == 'E')) [[unlikely]] {
        const char* e = q + 1;
        const bool exponent_negative = within(e) && *e == '-';
        if (within(e) && (*e == '-' || *e == '+'))
            ++e;
        const char* const exponent_start = e;
        while (within(e) && static_cast<unsigned>(*e - '0') < 10u && e - exponent_start < 4)
            exponent = exponent * 10 + (*e++ - '0');
        // No digits, or more than the table covers: the general reader decides.
        if (e == exponent_start || (within(e) && static_cast<unsigned>(*e - '0') < 10u))
            return nullptr;
        exponent = exponent_negative ? -exponent : exponent;
        q = e;
    }
    long scale = exponent - fraction_digits;
    if (scale > 22 && scale <= 22 + 15) {
        // 1e+37 and its kind: the part of the power beyond 10^22 taken into
        // the mantissa while that stays an exact double (below 2^53).
        static constexpr unsigned long long kScales[] = {1,           10,           100,           1000,
                                                         10000,       100000,       1000000,       10000000,
                                                         100000000,   1000000000,   10000000000,   100000000000,
                                                         1000000000000, 10000000000000, 100000000000000,
                                                         1000000000000000};
        const unsigned long long factor = kScales[scale - 22];
        if (mantissa <= (1ULL << 53) / factor) {
            mantissa *= factor;
            scale = 22;
        }
    }
    if (scale < -22 || scale > 22)
        return nullptr;
    double v = static_cast<double>(mantissa);
    if (scale < 0)
        v /= kPowers[-scale];
    else if (scale > 0)
        v *= kPowers[scale];
    value = negative ? -v : v;
    return q;
}

}  // namespace plain_decimal_detail

// Reads a plain decimal at `p` (an optional '-', digits, an optional '.'
// and digits; at least one digit, at most 15) with an optional exponent
// ('e' or 'E', a sign, digits), looking no further than `limit`. With at most
// 15 digits and a power of ten within 10^22 both are exact doubles (a larger
// power's excess is moved into the mantissa while it stays below 2^53), so
// one multiplication or division rounds correctly (the value from_chars gives).
// Returns the end of the number, or null when the text there is not such a
// number. Always inlined: the VAMAS reader calls it once a value, and the
// call with its saved registers costs a quarter of the parse.
[[gnu::always_inline]] inline const char* ParsePlainDecimal(const char* p, const char* limit, double& value)
{
    return plain_decimal_detail::Parse<true>(p, limit, value);
}

// The same where the text is known to end in a byte that is not a digit
// (a NUL put after a buffer's text, say): no test of a limit per character.
[[gnu::always_inline]] inline const char* ParseTerminatedDecimal(const char* p, double& value)
{
    return plain_decimal_detail::Parse<false>(p, nullptr, value);
}

}  // namespace qx
