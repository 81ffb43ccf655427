#include "formats/standard/ColumnStream.h"

#include "formats/standard/ConversionFailure.h"

CColumnStream::CColumnStream(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_delimiter(delimiter), m_lines(text, delimiter, max_line)
{
}

int CColumnStream::LineNumber() const
{
    return standard_formats::LineNumberAt(m_text, m_lines.Position(), m_delimiter);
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
