// Line and number reading of the text converters.
#include "convert/TextLines.h"

#include "platform/StringUtil.h"

#include <cstring>

namespace qx {

namespace {

// A fixed list, so the result does not depend on the locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

CTextLines::CTextLines(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_max_line(max_line), m_delimiter(delimiter)
{
}

// A line of exactly the given length is not long; a dropped CR does not count.
bool CTextLines::Next(std::string_view& line)
{
    m_long = false;
    if (!NextLine(m_text, m_pos, m_delimiter, line))
        return false;
    m_long = line.size() > m_max_line;
    return true;
}

void CTextLines::Seek(std::size_t pos)
{
    m_pos = pos < m_text.size() ? pos : m_text.size();
    m_long = false;
}

// A delimiter at the very end does not open another empty line: "a\n" gives one line, while
// "a\n\nb" gives "a", an empty line and "b".
bool NextLine(std::string_view text, std::size_t& pos, char delimiter, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    const void* hit = std::memchr(text.data() + pos, delimiter, text.size() - pos);
    const std::size_t end =
        hit == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    line = text.substr(pos, end - pos);
    // Without a delimiter the position is the end itself, which makes the next call return false.
    pos = hit == nullptr ? end : end + 1;
    if (delimiter == '\n' && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

bool ScanNumber(std::string_view text, std::size_t& pos, double& value)
{
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    std::size_t used = 0;
    if (i >= text.size() || !ParseDoublePrefix(text.substr(i), value, &used) || used == 0)
        return false;
    // Moved only on success, so a caller can try another reading from the same place.
    pos = i + used;
    return true;
}

// Looks at the form only: "-.5" passes, while "-" or ".e5" does not.
bool BeginsAsNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i < text.size() && text[i] == '.')
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

bool SkipChar(std::string_view text, std::size_t& pos, char c)
{
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i >= text.size() || text[i] != c)
        return false;
    pos = i + 1;
    return true;
}

// For "12,5" separator 0 gives 1, as the comma stops the second number, and separator ',' gives 2.
// A result of 1 covers both a missing separator and a missing second number.
int ScanPair(std::string_view text, char separator, double& x, double& y)
{
    std::size_t pos = 0;
    if (!ScanNumber(text, pos, x))
        return 0;
    if (separator != 0 && !SkipChar(text, pos, separator))
        return 1;
    return ScanNumber(text, pos, y) ? 2 : 1;
}

}  // namespace qx
