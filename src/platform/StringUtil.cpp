/*
 * Turns numbers into text and back without regard to the process locale, and adds ASCII case,
 * trimming, splitting and replacing helpers. FormatV and Scan switch the calling thread to the "C"
 * locale, while the other number routines rest on charconv. FormatG and FormatE first try a quick
 * route: SplitNormal takes the double apart, ScaledDigits makes an integer of its leading digits,
 * and that integer is laid out as text. Where rounding is in doubt the quick route returns null
 * and std::to_chars decides. ParseDouble, ParseInt and ParseInt64 run a prefix parser through
 * ParseWhole, which lets only blanks follow the number.
 */
#include "platform/StringUtil.h"

#include "platform/PlainDecimal.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qx {
namespace {

locale_t ClassicLocale()
{
    // Created once on first use and kept for the life of the program, so the handle stays valid
    // for each CLocaleScope and strtod_l call.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches this thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
    // uselocale affects the calling thread only and returns the handle it replaced, which the
    // destructor puts back. Scopes must therefore end on the thread that opened them, in reverse
    // order.
    CLocaleScope() : m_old(uselocale(ClassicLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Only A to Z change. Bytes from 0x80 up pass through, so multi-byte UTF-8 characters survive, and
// the result does not depend on the locale as tolower would.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Start of the number after blanks and an optional '+' that from_chars refuses.
std::size_t NumberStart(std::string_view text, std::size_t& after_blanks)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    after_blanks = i;
    // The '+' is skipped only when something other than a sign follows. "+5" starts at the 5, but
    // "+-5" stays on the '+', which from_chars refuses, instead of being read as -5.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-' && text[i + 1] != '+')
        ++i;
    return i;
}

// from_chars would also accept "inf" and "nan", so a digit, or a point with a digit after it, is
// required here first. "-.5" passes; "-", "." and "nan" do not.
bool IsDecimalStart(std::string_view text, std::size_t i)
{
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    if (c >= '0' && c <= '9')
        return true;
    return c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
}

}  // namespace

// Formats into a stack buffer first and allocates the exact length only when the text does not
// fit. A formatting error gives an empty string.
std::string FormatV(const char* fmt, va_list args)
{
    CLocaleScope c_locale;
    char buffer[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy and leaves `args`
    // fresh for a second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length without the terminator, which also needs room: 255 characters
    // fit the buffer, 256 were cut short and take the second pass.
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n), '\0');
    // The extra byte is for the terminator, which lands on the null the string already keeps after
    // its last character.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = FormatV(fmt, args);
    va_end(args);
    return out;
}

// The new text is complete before `out` changes, so an argument may point into `out` itself. A
// formatting error appends nothing.
void AppendFormat(std::string& out, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    out += FormatV(fmt, args);
    va_end(args);
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The two characters for n, from 0 to 99, stand at 2n and 2n + 1, so one division by 100 yields
// two digits.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Entry k is 10^k. The table is used to split a digit string into a leading and a trailing part
// with one division and one remainder.
constexpr unsigned long long kIntegerPowersOfTen[] = {1ULL,
                                                      10ULL,
                                                      100ULL,
                                                      1000ULL,
                                                      10000ULL,
                                                      100000ULL,
                                                      1000000ULL,
                                                      10000000ULL,
                                                      100000000ULL,
                                                      1000000000ULL,
                                                      10000000000ULL,
                                                      100000000000ULL,
                                                      1000000000000ULL,
                                                      10000000000000ULL,
                                                      100000000000000ULL,
                                                      1000000000000000ULL,
                                                      10000000000000000ULL,
                                                      100000000000000000ULL,
                                                      1000000000000000000ULL};

// Exactly `width` decimal digits of `value` (leading zeros included) ending
// at `end`. The digits go straight to their place: copying them from a
// scratch buffer stalls on the store-to-load forwarding of the small writes.
void WriteFixedDigits(char* end, unsigned long long value, int width)
{
    // Fills from the right, two digits at a time. Value 5 at width 3 writes "05", then the odd
    // leading '0', giving "005". Digits beyond `width` would be dropped, so callers pass a value
    // that fits.
    while (width >= 2) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
        width -= 2;
    }
    if (width == 1)
        *--end = static_cast<char>('0' + value % 10);
}

// Writes the P significant digits `digits` (exactly P of them) with decimal
// exponent `exponent` (value = d1.d2..dP x 10^exponent) the way "%.*g"
// does: trailing zeros dropped, exponent style outside -4..P-1.
char* FormatGDigits(char* out, bool negative, unsigned long long digits, int exponent, int precision)
{
    // `count` is what remains of the P digits once trailing zeros go. For 1486.6 at precision 6
    // the digits 148660 become 14866 with count 5; the exponent stays 3, as it belongs to the
    // first digit.
    int count = precision;
    while (count > 1 && digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    if (negative)
        *out++ = '-';
    // The choice of style compares with the requested precision, not the shortened count. At
    // precision 6, 100000 (exponent 5) stays in plain form although only one digit is left, while
    // 1000000 becomes "1e+06".
    if (exponent < -4 || exponent >= precision) {
        const unsigned long long rest_power = kIntegerPowersOfTen[count - 1];
        *out++ = static_cast<char>('0' + digits / rest_power);
        if (count > 1) {
            *out++ = '.';
            // The fixed width keeps zeros right after the point: digits 105 leave a remainder of
            // 5, written as "05" to give 1.05.
            WriteFixedDigits(out + count - 1, digits % rest_power, count - 1);
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        // printf writes at least two exponent digits. A double's decimal exponent never needs more
        // than three.
        const int width = e < 100 ? 2 : 3;
        WriteFixedDigits(out + width, static_cast<unsigned long long>(e), width);
        return out + width;
    }
    if (exponent >= 0) {
        const int integer_digits = exponent + 1;
        // All remaining digits lie before the point, so the zeros dropped above are put back as
        // padding and no point is written.
        if (count <= integer_digits) {
            WriteFixedDigits(out + count, digits, count);
            out += count;
            std::memset(out, '0', static_cast<std::size_t>(integer_digits - count));
            return out + (integer_digits - count);
        }
        // Splits the digits at the point: 14866 with exponent 3 has four integer digits, so
        // dividing by 10 gives 1486 and a remainder of 6, written as "1486.6".
        const unsigned long long fraction_power = kIntegerPowersOfTen[count - integer_digits];
        WriteFixedDigits(out + integer_digits, digits / fraction_power, integer_digits);
        out += integer_digits;
        *out++ = '.';
        WriteFixedDigits(out + (count - integer_digits), digits % fraction_power, count - integer_digits);
        return out + (count - integer_digits);
    }
    *out++ = '0';
    *out++ = '.';
    // Zeros between the point and the first digit: 0.00123 has exponent -3 and needs two. The
    // style test above limits this to three.
    std::memset(out, '0', static_cast<std::size_t>(-exponent - 1));
    out += -exponent - 1;
    WriteFixedDigits(out + count, digits, count);
    return out + count;
}

// The P <= 15 significant digits of a normal, non-zero magnitude by scaling
// with an exact power of ten: the scaled value is the exact one rounded
// once, so rounding it to an integer gives printf's digits unless it lies
// within its rounding error of a midpoint; then (and outside the exact
// powers) this returns false for the exact path.
bool ScaledDigits(double magnitude, int binary_exponent, int precision, unsigned long long& digits, int& exponent)
{
    const double high = kExactPowersOfTen[precision];
    // floor(e2 log10 2), exact enough here; corrected below.
    exponent = (binary_exponent * 78913) >> 18;
    const double low = kExactPowersOfTen[precision - 1];
    // The estimate is normally right or one too low. The bound keeps a value on the edge of a
    // power of ten from swinging between two exponents for ever.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int shift = precision - 1 - exponent;
        // Beyond 10^22 the power itself would be rounded, adding a second error that the tolerance
        // below does not allow for; it would also index past the table.
        if (shift > 22 || shift < -22)
            return false;
        // A negative shift divides by the exact power, since 10^-k has no exact double and
        // multiplying by it would round twice.
        const double scaled = shift >= 0 ? magnitude * kExactPowersOfTen[shift] : magnitude / kExactPowersOfTen[-shift];
        if (scaled >= high) {
            ++exponent;
            continue;
        }
        if (scaled < low) {
            --exponent;
            continue;
        }
        // Being below 2^53, the whole part converts back without loss, so `fraction` holds exactly
        // what the cast cut off.
        const auto whole = static_cast<long long>(scaled);  // below 1e15
        const double fraction = scaled - static_cast<double>(whole);
        // The scaled value is within half an ulp (at most scaled x 2^-53) of
        // the exact one; keep well clear of that.
        const double tolerance = scaled * 0x1p-50;
        // Too close to a tie to trust the scaled value. 0.125 at precision 2 scales to 12.5, so
        // the exact path has to choose between 0.12 and 0.13.
        if (std::fabs(fraction - 0.5) <= tolerance)
            return false;
        digits = static_cast<unsigned long long>(whole + (fraction > 0.5 ? 1 : 0));
        // Rounding up can add a digit. 999999.7 at precision 6 rounds to 1000000, which becomes
        // 100000 with the exponent raised from 5 to 6, and prints as "1e+06".
        if (static_cast<double>(digits) >= high) {
            digits /= 10;
            ++exponent;
        }
        return true;
    }
    return false;
}

// Sign, magnitude and binary exponent of a finite value; false for zero and
// subnormals, which the callers format otherwise.
bool SplitNormal(double value, bool& negative, double& magnitude, int& binary_exponent)
{
    // Copying the bytes is the well-defined way to look at the bits of a double; a pointer cast
    // would break the aliasing rules.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    negative = (bits >> 63) != 0;
    magnitude = negative ? -value : value;
    // The 11 exponent bits carry a bias of 1023, so a field of zero, used by zero and subnormals,
    // comes out as -1023. Infinity and NaN are not caught here; callers test isfinite first.
    binary_exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    return value != 0.0 && binary_exponent != -1023;
}

// "%.*g" for P <= 15 through ScaledDigits; null where the exact path must decide.
char* FormatGScaled(char* out, double value, int precision)
{
    bool negative = false;
    double magnitude = 0.0;
    int binary_exponent = 0;
    // Zero has no leading digit to scale to, so it is written directly. -0.0 compares equal to
    // 0.0, hence signbit, and prints as "-0" like printf.
    if (value == 0.0) {
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    unsigned long long digits = 0;
    int exponent = 0;
    if (!SplitNormal(value, negative, magnitude, binary_exponent) ||
        !ScaledDigits(magnitude, binary_exponent, precision, digits, exponent))
        return nullptr;
    return FormatGDigits(out, negative, digits, exponent, precision);
}

// "%.*e" with P decimals (P + 1 <= 15 significant digits) through
// ScaledDigits; null where the exact path must decide.
char* FormatEScaled(char* out, double value, int precision)
{
    bool negative = false;
    double magnitude = 0.0;
    int binary_exponent = 0;
    unsigned long long digits = 0;
    int exponent = 0;
    // Zero keeps its decimals in this style, so it runs through the common layout with digits and
    // exponent 0: precision 2 gives "0.00e+00".
    if (value == 0.0) {
        digits = 0;
        negative = std::signbit(value);
    } else if (!SplitNormal(value, negative, magnitude, binary_exponent) ||
               !ScaledDigits(magnitude, binary_exponent, precision + 1, digits, exponent)) {
        return nullptr;
    }
    if (negative)
        *out++ = '-';
    // Splits off the leading digit. 1486.6 at precision 6 has digits 1486600, giving '1', then
    // "486600", then "e+03". Trailing zeros stay, unlike in FormatGDigits.
    const unsigned long long rest_power = kIntegerPowersOfTen[precision];
    *out++ = static_cast<char>('0' + digits / rest_power);
    if (precision > 0) {
        *out++ = '.';
        WriteFixedDigits(out + precision, digits % rest_power, precision);
        out += precision;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    const int width = e < 100 ? 2 : 3;
    WriteFixedDigits(out + width, static_cast<unsigned long long>(e), width);
    return out + width;
}

}  // namespace

// Writes no terminator; the returned pointer is the only mark of where the text ends.
char* FormatG(char* out, double value, int precision)
{
    if (precision < 0)
        precision = 6;
    if (precision == 0)
        precision = 1;  // printf treats %.0g as %.1g
    // Keeps the text inside kFormatGBuffer: sign, point, 40 digits and a three-digit exponent take
    // 47 characters.
    if (precision > 40)
        precision = 40;
    // With 15 digits the scaled integer stays below 10^15 and so within the range a double holds
    // exactly, which ScaledDigits depends on.
    if (precision <= 15 && std::isfinite(value)) {
        if (char* end = FormatGScaled(out, value, precision))
            return end;
    }
    // Handles what the quick route leaves: near ties, subnormals, very large or small values, more
    // than 15 digits, infinity and NaN.
    return std::to_chars(out, out + kFormatGBuffer, value, std::chars_format::general, precision).ptr;
}

void AppendG(std::string& out, double value, int precision)
{
    char buffer[kFormatGBuffer];
    out.append(buffer, FormatG(buffer, value, precision));
}

void AppendExactG(std::string& out, double value, int precision)
{
    char buffer[kFormatGBuffer];
    char* end = FormatG(buffer, value, precision);
    double back = 0.0;
    // Each round tests the text made so far and, if it does not read back, writes one more digit.
    // 0.1 + 0.2 at precision 15 gives "0.3", again "0.3" at 16, and "0.30000000000000004" at 17.
    // That last text needs no test, as 17 digits identify any double. Infinity and NaN skip the
    // loop, since they would never parse.
    for (int digits = precision + 1; digits <= 17 && std::isfinite(value); ++digits) {
        if (ParseDoublePrefix(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), back) && back == value)
            break;
        end = FormatG(buffer, value, digits);
    }
    out.append(buffer, end);
}

char* FormatE(char* out, double value, int precision)
{
    if (precision < 0)
        precision = 6;
    if (precision > 40)
        precision = 40;
    // One digit before the point plus 14 decimals makes the 15 that ScaledDigits can handle.
    if (precision <= 14 && std::isfinite(value)) {
        if (char* end = FormatEScaled(out, value, precision))
            return end;
    }
    return std::to_chars(out, out + kFormatGBuffer, value, std::chars_format::scientific, precision).ptr;
}

void AppendE(std::string& out, double value, int precision)
{
    char buffer[kFormatGBuffer];
    out.append(buffer, FormatE(buffer, value, precision));
}

void AppendInt(std::string& out, long long value)
{
    // The longest value, the most negative 64-bit one, takes 20 characters with its sign, so
    // to_chars cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

int Scan(const char* text, const char* fmt, ...)
{
    // Without this, a locale with a decimal comma would make "%lf" stop at the point in "1.5".
    CLocaleScope c_locale;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsscanf(text, fmt, args);
    va_end(args);
    return n;
}

// Tries ParsePlainDecimal first and falls back to from_chars when that returns null. `value` is
// written only on success.
bool ParseDoublePrefix(std::string_view text, double& value, std::size_t* used)
{
    if (used)
        *used = 0;
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        double v = 0.0;
        if (const char* q = ParsePlainDecimal(p, end, v)) {
            value = v;
            // Counted from the start of `text`, so skipped blanks are included: " 1.5" uses 4.
            if (used)
                *used = static_cast<std::size_t>(q - text.data());
            return true;
        }
    }
    std::size_t after_blanks = 0;
    const std::size_t start = NumberStart(text, after_blanks);
    if (!IsDecimalStart(text, start))
        return false;
    double v = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports underflow and overflow alike; underflow reads as
        // the nearest representable value (zero or subnormal), overflow fails.
        std::string copy(first, result.ptr);
        errno = 0;
        v = strtod_l(copy.c_str(), nullptr, ClassicLocale());
        // Tells the two range errors apart: "1e999" becomes infinite and fails, while "1e-400"
        // becomes 0 and succeeds.
        if (std::isinf(v))
            return false;
    } else if (result.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v))
        return false;
    value = v;
    if (used)
        *used = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

// Stops at the first character that is not a digit: "3.7" gives 3 with one character used. No
// digits, or a value outside int, fails and leaves `value` alone.
bool ParseIntPrefix(std::string_view text, int& value, std::size_t* used)
{
    if (used)
        *used = 0;
    std::size_t after_blanks = 0;
    const std::size_t start = NumberStart(text, after_blanks);
    int v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v, 10);
    if (result.ec != std::errc())
        return false;
    value = v;
    if (used)
        *used = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

namespace {

// `prefix` must report the characters it used. They are always asked for here, as default
// arguments are lost when a function is passed as a parameter.
template <class T, class Prefix>
bool ParseWhole(std::string_view text, T& value, Prefix prefix)
{
    // Parsed into a local so that text such as "42 x", which fails only after its number was read,
    // leaves `value` unchanged.
    T v{};
    std::size_t used = 0;
    if (!prefix(text, v, &used))
        return false;
    for (std::size_t i = used; i < text.size(); ++i)
        if (!IsBlank(text[i]))
            return false;
    value = v;
    return true;
}

bool ParseInt64Prefix(std::string_view text, long long& value, std::size_t* used)
{
    if (used)
        *used = 0;
    std::size_t after_blanks = 0;
    const std::size_t start = NumberStart(text, after_blanks);
    long long v = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), v, 10);
    if (result.ec != std::errc())
        return false;
    value = v;
    if (used)
        *used = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

}  // namespace

bool ParseDouble(std::string_view text, double& value)
{
    return ParseWhole(text, value, ParseDoublePrefix);
}

bool ParseInt(std::string_view text, int& value)
{
    return ParseWhole(text, value, ParseIntPrefix);
}

bool ParseInt64(std::string_view text, long long& value)
{
    return ParseWhole(text, value, ParseInt64Prefix);
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    MakeLower(out);
    return out;
}

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    MakeUpper(out);
    return out;
}

// Works in place and never changes the length, so positions found in the folded text also hold in
// the original.
void MakeLower(std::string& text)
{
    for (char& c : text)
        c = LowerAscii(c);
}

void MakeUpper(std::string& text)
{
    for (char& c : text)
        c = UpperAscii(c);
}

// Orders by lower-cased bytes, so '_' sorts before the letters. When one text is the start of the
// other, the shorter comes first: "abc" against "ABCD" gives -1.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would sort before ASCII.
        const unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The length test must come first: with a longer suffix the unsigned subtraction would wrap
    // and substr would throw.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from)
{
    // An empty needle matches at once, even at the very end of `hay`, as std::string::find does.
    if (needle.empty())
        return from <= hay.size() ? from : std::string::npos;
    if (needle.size() > hay.size())
        return std::string::npos;
    const char first = LowerAscii(needle[0]);
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        // A cheap test of one character that spares most positions the full comparison.
        if (LowerAscii(hay[i]) != first)
            continue;
        if (EqualsNoCase(hay.substr(i, needle.size()), needle))
            return i;
    }
    return std::string::npos;
}

// The result points into the caller's text and is valid only as long as that is. Text of blanks
// alone gives an empty view, because the second loop stops at `b`.
std::string_view TrimView(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && IsBlank(text[b]))
        ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text)
{
    std::size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}

std::string WithCrLfLineEnds(std::string_view text)
{
    std::string out;
    // Room for one line end in 16 characters; text with shorter lines merely makes the string
    // grow.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Dropping each CR first keeps an existing CR LF from becoming CR CR LF.
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiters, bool keep_empty)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = text.find_first_of(delimiters, start);
        // After a trailing delimiter `start` equals the text size, where substr still gives an
        // empty field. So "a," yields "a" and "", and empty text yields one empty field, unless
        // keep_empty is false.
        const std::string_view field = text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
        if (keep_empty || !field.empty())
            fields.emplace_back(field);
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    return fields;
}

std::size_t ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty `from` would be found at every position, and the loop would not end.
    if (from.empty())
        return 0;
    std::size_t count = 0;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so a `to` that contains `from` is not replaced again:
        // "a" by "aa" turns "aa" into "aaaa" and counts 2. Neither view may point into `text`,
        // which changes under them.
        pos += to.size();
        ++count;
    }
    return count;
}

}  // namespace qx
