// Reading helpers of the standard-format text readers over text held in memory.
#pragma once

#include "convert/TextLines.h"
#include "platform/StringUtil.h"

#include <cstddef>
#include <string_view>

namespace standard_formats {

// Lines that count only when their delimiter ends them: the last line of a
// text without a final delimiter is met with the end of the file, as a
// text stream that fails at its end meets it. Long lines are read whole.
class CEndedLines {
public:
    CEndedLines(std::string_view text, char delimiter, std::size_t max_line)
        : m_lines(text, delimiter, max_line), m_text(text), m_delimiter(delimiter)
    {
    }
    bool Next(std::string_view& line)
    {
        if (!m_lines.Next(line))
            return false;
        return !(m_lines.Position() >= m_text.size() && m_text.back() != m_delimiter);
    }
    std::size_t Position() const { return m_lines.Position(); }

private:
    qx::CTextLines m_lines;
    std::string_view m_text;
    char m_delimiter;
};

// Reads an integer after any white space from `pos` on, as " %d" does, and
// moves `pos` past it; false (pos past the white space) where none starts.
inline bool ScanInteger(std::string_view text, std::size_t& pos, int& value)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n' ||
                                 text[pos] == '\v' || text[pos] == '\f'))
        ++pos;
    std::size_t used = 0;
    if (pos >= text.size() || !qx::ParseIntPrefix(text.substr(pos), value, &used) || used == 0)
        return false;
    pos += used;
    return true;
}

}  // namespace standard_formats
