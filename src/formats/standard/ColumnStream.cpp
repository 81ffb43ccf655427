/*
 * Keeps one read position, inside m_lines, that whole-line reads and number reads share, so a
 * reader can switch between them at any point, and turns that position into line numbers.
 */
#include "formats/standard/ColumnStream.h"

#include "formats/standard/ConversionFailure.h"

#include <cctype>

CColumnStream::CColumnStream(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_delimiter(delimiter), m_lines(text, delimiter, max_line)
{
}

int CColumnStream::LineNumber() const
{
    return standard_formats::LineNumberAt(m_text, m_lines.Position(), m_delimiter);
}

int CColumnStream::NextTextLine() const
{
    std::size_t pos = m_lines.Position();
    while (pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[pos])))
        ++pos;
    if (pos >= m_text.size())
        return 0;
    return standard_formats::LineNumberAt(m_text, pos + 1, m_delimiter);
}

bool CColumnStream::Number(double& value)
{
    std::size_t pos = m_lines.Position();
    if (!qx::ScanNumber(m_text, pos, value))
        return false;
    m_lines.Seek(pos);
    return true;
}

bool CColumnStream::SkipRestOfLine()
{
    std::string_view rest;
    return m_lines.Next(rest);
}
