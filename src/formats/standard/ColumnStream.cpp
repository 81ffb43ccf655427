#include "formats/standard/ColumnStream.h"

#include <algorithm>

CColumnStream::CColumnStream(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_delimiter(delimiter), m_lines(text, delimiter, max_line)
{
}

int CColumnStream::LineNumber() const
{
    const std::string_view read = m_text.substr(0, std::min(m_lines.Position(), m_text.size()));
    const auto ends = std::count(read.begin(), read.end(), m_delimiter);
    // A last line without a delimiter counts too.
    return static_cast<int>(ends) + (!read.empty() && read.back() != m_delimiter ? 1 : 0);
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
