// The fast way to read a plain decimal ("-123.45", no exponent, at most 15
// digits), shared by the number parser and the VAMAS reader's hot loop.
#pragma once

namespace qx {

// Reads a plain decimal at `p` (an optional '-', digits, an optional '.'
// and digits; at least one digit, at most 15), looking no further than
// `limit`. With at most 15 digits both the digits and the power of ten are
// exact doubles, so one division rounds correctly (the value from_chars
// gives). Returns the end of the number, or null when the text there is
// not such a number or an exponent follows it.
inline const char* ParsePlainDecimal(const char* p, const char* limit, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < limit && *p == '-';
    const char* q = p + (negative ? 1 : 0);
    const char* const integer_start = q;
    unsigned long long mantissa = 0;
    while (q < limit && static_cast<unsigned>(*q - '0') < 10u)
        mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
    const long integer_digits = q - integer_start;
    long fraction_digits = 0;
    if (q < limit && *q == '.') {
        const char* const fraction_start = ++q;
        while (q < limit && static_cast<unsigned>(*q - '0') < 10u)
            mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
        fraction_digits = q - fraction_start;
    }
    if (integer_digits + fraction_digits <= 0 || integer_digits + fraction_digits > 15 ||
        (q < limit && (*q == 'e' || *q == 'E')))
        return nullptr;
    double v = static_cast<double>(mantissa);
    if (fraction_digits > 0)
        v /= kPowers[fraction_digits];
    value = negative ? -v : v;
    return q;
}

}  // namespace qx
