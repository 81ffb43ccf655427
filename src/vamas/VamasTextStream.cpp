#include "vamas/VamasTextStream.h"

#include "platform/PlainDecimal.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Room for the longest line, its CR LF and a good read-ahead.
static_assert(CVamasTextReader::kBufferSize > CVamasTextReader::kMaxLine + 2);

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

CVamasTextReader::CVamasTextReader(std::istream& in, char delimiter)
    : m_in(in), m_delimiter(delimiter), m_buffer(new char[kBufferSize + 1])
{
    m_buffer[0] = '\0';
    if (std::streambuf* sb = m_in.rdbuf()) {
        const auto here = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        if (here != std::streampos(-1)) {
            const auto end = sb->pubseekoff(0, std::ios_base::end, std::ios_base::in);
            if (end != std::streampos(-1) && sb->pubseekpos(here, std::ios_base::in) == here)
                m_size = static_cast<long long>(end - here);
        }
    }
}

long long CVamasTextReader::GetRemainingBytes() const
{
    if (m_size < 0)
        return -1;
    const long long left = m_size - m_fetched + static_cast<long long>(m_end - m_begin);
    return left > 0 ? left : 0;
}

void CVamasTextReader::Fail(const char* what) const
{
    throw CVamasStreamError(qx::Format("%s at line %d", what, m_line_number + 1));
}

void CVamasTextReader::FailOnLastLine(const char* what) const
{
    throw CVamasStreamError(qx::Format("%s at line %d", what, m_line_number));
}

bool CVamasTextReader::Fill()
{
    if (m_stream_end)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        m_buffer[m_end] = '\0';
    }
    std::streambuf* sb = m_in.rdbuf();
    const std::streamsize got =
        sb != nullptr ? sb->sgetn(m_buffer.get() + m_end, static_cast<std::streamsize>(kBufferSize - m_end)) : 0;
    if (got <= 0) {
        m_stream_end = true;
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    m_buffer[m_end] = '\0';
    m_fetched += got;
    return true;
}

std::string_view CVamasTextReader::NextLine()
{
    std::size_t scanned = m_begin;
    const char* found = nullptr;
    for (;;) {
        found = static_cast<const char*>(std::memchr(m_buffer.get() + scanned, m_delimiter, m_end - scanned));
        if (found != nullptr)
            break;
        // A CR before the delimiter may still follow: allow two extra characters.
        if (m_end - m_begin > kMaxLine + 2)
            Fail("line too long");
        const std::size_t offset = m_end - m_begin;
        if (!Fill()) {
            if (m_end == m_begin)
                Fail("unexpected end of file");
            break;
        }
        scanned = m_begin + offset;
    }
    const char* first = m_buffer.get() + m_begin;
    std::size_t length = found != nullptr ? static_cast<std::size_t>(found - first) : m_end - m_begin;
    m_begin += length + (found != nullptr ? 1 : 0);
    if (m_delimiter == '\n' && length > 0 && first[length - 1] == '\r')
        --length;
    if (length > kMaxLine)
        Fail("line too long");
    ++m_line_number;
    return std::string_view(first, length);
}

std::string CVamasTextReader::ReadLine()
{
    return std::string(NextLine());
}

std::string CVamasTextReader::ReadTrimmedLine()
{
    return std::string(qx::TrimView(NextLine()));
}

std::string_view CVamasTextReader::NextNumberLine()
{
    for (;;) {
        const std::string_view line = NextLine();
        for (char c : line) {
            if (!IsBlank(c))
                return line;
        }
    }
}

void CVamasTextReader::NoteTrailingText(std::string_view line, std::size_t used)
{
    if (m_trailing_line != 0)
        return;
    for (std::size_t i = used; i < line.size(); ++i) {
        if (!IsBlank(line[i])) {
            m_trailing_line = m_line_number;
            m_trailing_text = std::string(line.substr(0, std::min<std::size_t>(line.size(), 80)));
            return;
        }
    }
}

int CVamasTextReader::ReadInt()
{
    // As ReadDouble's: up to nine digits alone on a line the buffer holds
    // are read in place.
    constexpr std::size_t kWindow = 64;
    if (m_end - m_begin > kWindow) {
        const char* const first = m_buffer.get() + m_begin;
        const char* const limit = first + kWindow;
        const bool negative = *first == '-';
        const char* const digits = first + (negative ? 1 : 0);
        const char* q = digits;
        int magnitude = 0;
        while (q - digits < 9 && static_cast<unsigned>(*q - '0') < 10u)
            magnitude = magnitude * 10 + (*q++ - '0');
        if (q > digits && static_cast<unsigned>(*q - '0') >= 10u) {
            while (q < limit && (*q == ' ' || *q == '\t'))
                ++q;
            if (m_delimiter == '\n' && q < limit && *q == '\r')
                ++q;
            if (q < limit && *q == m_delimiter) {
                m_begin += static_cast<std::size_t>(q - first) + 1;
                ++m_line_number;
                return negative ? -magnitude : magnitude;
            }
        }
    }
    int value = 0;
    std::size_t used = 0;
    const std::string_view line = NextNumberLine();
    if (!qx::ParseIntPrefix(line, value, &used))
        FailOnLastLine("integer expected");
    NoteTrailingText(line, used);
    return value;
}

double CVamasTextReader::ReadDouble()
{
    // The common line, a number alone at the start of a line the buffer
    // holds, is read in place; anything else takes the general way below.
    constexpr std::size_t kWindow = 64;
    if (m_end - m_begin > kWindow) {
        const char* const first = m_buffer.get() + m_begin;
        const char c = *first;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double value = 0.0;
            const char* const limit = first + kWindow;
            if (const char* number_end = qx::ParsePlainDecimal(first, limit, value)) {
                const char* q = number_end;
                while (q < limit && (*q == ' ' || *q == '\t'))
                    ++q;
                if (m_delimiter == '\n' && q < limit && *q == '\r')
                    ++q;
                if (q < limit && *q == m_delimiter) {
                    m_begin += static_cast<std::size_t>(q - first) + 1;
                    ++m_line_number;
                    return value;
                }
            }
        }
    }
    double value = 0.0;
    std::size_t used = 0;
    const std::string_view line = NextNumberLine();
    if (!qx::ParseDoublePrefix(line, value, &used))
        FailOnLastLine("number expected");
    NoteTrailingText(line, used);
    return value;
}

std::size_t CVamasTextReader::ReadPlainNumbers(double* out, std::size_t count)
{
    // As ReadDouble's in-place way: the number, blanks and the line end
    // within this window.
    constexpr std::size_t kWindow = 64;
    std::size_t done = 0;
    while (done < count) {
        if (m_end - m_begin <= kWindow) {
            if (!Fill() || m_end - m_begin <= kWindow)
                break;
        }
        const char* const base = m_buffer.get();
        const char* p = base + m_begin;
        // Stop where fewer than a window's characters remain.
        const char* const stop = base + m_end - kWindow;
        int lines = 0;
        while (done < count && p < stop) {
            // The NUL after the text ends any run of digits.
            const char* const limit = p + kWindow;
            double value = 0.0;
            const char* q = qx::ParseTerminatedDecimal(p, value);
            if (q == nullptr)
                break;
            while (q < limit && (*q == ' ' || *q == '\t'))
                ++q;
            if (m_delimiter == '\n' && q < limit && *q == '\r')
                ++q;
            if (q >= limit || *q != m_delimiter)
                break;
            out[done++] = value;
            ++lines;
            p = q + 1;
        }
        m_line_number += lines;
        m_begin = static_cast<std::size_t>(p - base);
        if (p < stop)
            break;  // a line to leave to ReadDouble
    }
    return done;
}

bool CVamasTextReader::ReadNonBlankLine(std::string& line)
{
    for (;;) {
        if (m_begin == m_end && !Fill())
            return false;
        const std::string_view view = qx::TrimView(NextLine());
        if (!view.empty()) {
            line = std::string(view);
            return true;
        }
    }
}

void CVamasTextWriter::WriteLine(std::string_view text)
{
    if (text.size() > CVamasTextReader::kMaxLine)
        text = text.substr(0, CVamasTextReader::kMaxLine);
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        std::string copy(text);
        for (char& c : copy) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        m_out.write(copy.data(), static_cast<std::streamsize>(copy.size()));
    }
    m_out.write("\r\n", 2);
    Check();
}

void CVamasTextWriter::WriteInt(long long value)
{
    std::string text;
    qx::AppendInt(text, value);
    WriteLine(text);
}

void CVamasTextWriter::AppendReal(std::string& out, double value, int precision)
{
    qx::AppendG(out, std::isfinite(value) ? value : 0.0, precision);
}

namespace {

// "000" to "999", the first digit in the lowest byte, and the number of
// significant digits (at least one) in the highest byte.
constexpr std::array<std::uint32_t, 1000> MakeTriples()
{
    std::array<std::uint32_t, 1000> triples{};
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t significant = i >= 100 ? 3 : i >= 10 ? 2 : 1;
        triples[i] = ('0' + i / 100) | (('0' + i / 10 % 10) << 8) | (('0' + i % 10) << 16) | (significant << 24);
    }
    return triples;
}

constexpr std::array<std::uint32_t, 1000> kTriples = MakeTriples();

// The six characters of two triples, `high`'s first.
std::uint64_t JoinTriples(std::uint32_t high, std::uint32_t low)
{
    return (high & 0xFFFFFF) | (std::uint64_t{low & 0xFFFFFF} << 24);
}

// Stores the eight bytes of `v`, lowest first.
void StoreBytes(char* out, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &v, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<char>(v >> (8 * i));
    }
}

// The number micros / 10^6 (below 10^6) in fixed point with the fewest
// decimals that hold it exactly, none for a whole number; `whole` is its
// integer part. Writes up to 16 characters at `out` whatever the text's
// length; returns its end.
inline __attribute__((always_inline)) char* FormatMicros(char* out, bool negative, std::uint32_t whole,
                                                        std::uint64_t micros)
{
    const auto fraction = static_cast<std::uint32_t>(micros - std::uint64_t{whole} * 1000000);
    *out = '-';
    out += negative ? 1 : 0;
    const std::uint32_t high = kTriples[whole / 1000];
    const std::uint32_t low = kTriples[whole % 1000];
    // Leading zeros of the six digits; the last digit stays.
    const int lead = whole >= 1000 ? 3 - static_cast<int>(high >> 24) : 6 - static_cast<int>(low >> 24);
    StoreBytes(out, JoinTriples(high, low) >> (8 * lead));
    out += 6 - lead;
    if (fraction == 0)
        return out;
    *out++ = '.';
    const std::uint64_t decimals = JoinTriples(kTriples[fraction / 1000], kTriples[fraction % 1000]);
    StoreBytes(out, decimals);
    // Trailing zeros dropped: in the digits' values, the zero bytes above the last nonzero one.
    constexpr std::uint64_t kSixZeros = 0x303030303030ULL;
    return out + 8 - (std::countl_zero(decimals - kSixZeros) >> 3);
}

// Where the general form is fixed-point (magnitudes from 1e-4 below 1e6):
// the fewest decimals (at most six) that read back as `value`, if any do;
// null otherwise. When some n / 10^k does, the nearest millionths,
// n * 10^(6-k), name the same number, so one rounding settles every k;
// scaled / 10^6 is one correctly rounded division, as a reader's conversion
// of the text is. Then `value` truncated is the text's integer part. (rint
// rounds as nearbyint does and is expanded inline.)
inline __attribute__((always_inline)) char* FormatFixedPoint(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return nullptr;
    const double scaled = std::rint(magnitude * 1e6);
    if (scaled / 1e6 != magnitude)
        return nullptr;
    return FormatMicros(out, value < 0.0, static_cast<std::uint32_t>(magnitude),
                        static_cast<std::uint64_t>(static_cast<long long>(scaled)));
}

}  // namespace

char* CVamasTextWriter::FormatExactReal(char* out, double value)
{
    if (char* end = FormatFixedPoint(out, value))
        return end;
    char* const end = out + qx::kFormatGBuffer;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e6)
        return std::to_chars(out, end, value, std::chars_format::general).ptr;
    // Values too small to matter (and subnormals, which some readers refuse) are 0.
    if (!std::isfinite(value) || magnitude < 1e-300)
        value = 0.0;
    if (value > -1e15 && value < 1e15 && value == std::trunc(value))
        return std::to_chars(out, end, static_cast<long long>(value)).ptr;
    return std::to_chars(out, end, value, std::chars_format::general).ptr;
}

void CVamasTextWriter::WriteReal(double value, int precision)
{
    std::string text;
    AppendReal(text, value, precision);
    WriteLine(text);
}

void CVamasTextWriter::WriteExactReal(double value, int precision)
{
    std::string text;
    qx::AppendExactG(text, std::isfinite(value) ? value : 0.0, precision);
    WriteLine(text);
}

namespace {

// One value as FormatExactReal writes it, and CR LF.
inline __attribute__((always_inline)) char* FormatValueLine(char* at, double value)
{
    char* end = FormatFixedPoint(at, value);
    if (end == nullptr) [[unlikely]]
        end = CVamasTextWriter::FormatExactReal(at, value);
    std::memcpy(end, "\r\n", 2);
    return end + 2;
}

}  // namespace

void CVamasTextWriter::WriteValueLines(const double* const* values, int variables, int points)
{
    if (variables <= 0 || points <= 0)
        return;
    // Each value takes at most a formatted number and CR LF; the values are
    // formed in batches into the stream's own memory where it offers it.
    constexpr std::size_t kLine = qx::kFormatGBuffer + 2;
    constexpr int kBatch = static_cast<int>(CVamasDirectOutput::kMaxReserve / kLine);
    auto* direct = dynamic_cast<CVamasDirectOutput*>(m_out.rdbuf());
    std::unique_ptr<char[]> own;
    if (direct == nullptr)
        own = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kBatch) * kLine);
    int p = 0, k = 0;
    long long left = static_cast<long long>(variables) * points;
    while (left > 0) {
        const int batch = static_cast<int>(std::min<long long>(left, kBatch));
        char* const begin = direct != nullptr ? direct->Reserve(static_cast<std::size_t>(batch) * kLine) : own.get();
        char* at = begin;
        if (variables == 1) {
            const double* v = values[0] + p;
            for (int i = 0; i < batch; ++i)
                at = FormatValueLine(at, v[i]);
            p += batch;
        } else {
            for (int i = 0; i < batch; ++i) {
                at = FormatValueLine(at, values[k][p]);
                if (++k == variables) {
                    k = 0;
                    ++p;
                }
            }
        }
        if (direct != nullptr)
            direct->Commit(at);
        else
            WriteRaw(std::string_view(begin, static_cast<std::size_t>(at - begin)));
        left -= batch;
    }
}

void CVamasTextWriter::WriteRaw(std::string_view lines)
{
    m_out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    Check();
}

void CVamasTextWriter::Check()
{
    if (!m_out)
        throw CVamasStreamError("write failed");
}
