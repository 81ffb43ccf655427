#include "formats/standard/ColumnStream.h"

CColumnStream::CColumnStream(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_lines(text, delimiter, max_line)
{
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
