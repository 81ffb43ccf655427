// Line and number reading position of the stream-reading text converters.
#include "convert/TextCursor.h"

#include "convert/TextLines.h"
#include "platform/StringUtil.h"

#include <cstring>

namespace qx {

// Keeps a view, not a copy, so the text must outlive the cursor and the lines it returns.
CTextCursor::CTextCursor(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter)
{
}

bool CTextCursor::Line(std::string_view& line)
{
    return NextLine(m_text, m_pos, m_delimiter, line);
}

// Lines read before the text ran out stay consumed.
bool CTextCursor::SkipLines(int count)
{
    std::string_view line;
    for (int i = 0; i < count; ++i)
        if (!Line(line))
            return false;
    return true;
}

// Stops right behind the number, so a following Line returns the rest of that same line.
bool CTextCursor::Number(double& value)
{
    return ScanNumber(m_text, m_pos, value);
}

bool CTextCursor::Integer(int& value)
{
    std::size_t i = m_pos;
    // strchr also finds the terminating NUL of its list, so a NUL in the text has to be excluded
    // separately.
    while (i < m_text.size() && std::strchr(" \t\r\n\v\f", m_text[i]) != nullptr && m_text[i] != '\0')
        ++i;
    std::size_t used = 0;
    if (i >= m_text.size() || !ParseIntPrefix(m_text.substr(i), value, &used) || used == 0)
        return false;
    m_pos = i + used;
    return true;
}

bool CTextCursor::LineNumber(double& value)
{
    if (!Number(value))
        return false;
    SkipRest();
    return true;
}

bool CTextCursor::LineInteger(int& value)
{
    if (!Integer(value))
        return false;
    SkipRest();
    return true;
}

// Directly before a delimiter this drops just the delimiter; at the end of the text it does
// nothing.
void CTextCursor::SkipRest()
{
    std::string_view rest;
    NextLine(m_text, m_pos, m_delimiter, rest);
}

// A failed search leaves the position at the end.
bool CTextCursor::FindLineStarting(std::string_view prefix, std::string_view& line)
{
    while (Line(line))
        if (StartsWith(line, prefix))
            return true;
    return false;
}

}  // namespace qx
