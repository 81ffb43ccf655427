#include "vamas/VamasTextStream.h"

#include "platform/StringUtil.h"

std::string CVamasTextReader::ReadLine()
{
    std::string line;
    for (;;) {
        const int c = m_in.get();
        if (c == std::char_traits<char>::eof()) {
            if (line.empty())
                throw CVamasStreamError("end of file");
            break;
        }
        if (static_cast<char>(c) == m_delimiter)
            break;
        line.push_back(static_cast<char>(c));
        if (line.size() > kMaxLine + 1)
            throw CVamasStreamError("line too long");
    }
    if (m_delimiter == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxLine)
        throw CVamasStreamError("line too long");
    ++m_line_number;
    return line;
}

std::string CVamasTextReader::ReadTrimmedLine()
{
    return qx::Trim(ReadLine());
}

std::string CVamasTextReader::ReadNumberLine()
{
    for (;;) {
        std::string line = ReadLine();
        const std::string_view view = qx::TrimView(line);
        if (!view.empty())
            return line;
    }
}

int CVamasTextReader::ReadInt()
{
    const std::string line = ReadNumberLine();
    int value = 0;
    if (!qx::ParseIntPrefix(line, value))
        throw CVamasStreamError("integer expected");
    return value;
}

double CVamasTextReader::ReadDouble()
{
    const std::string line = ReadNumberLine();
    double value = 0.0;
    if (!qx::ParseDoublePrefix(line, value))
        throw CVamasStreamError("number expected");
    return value;
}

bool CVamasTextReader::AtEnd()
{
    for (;;) {
        const int c = m_in.peek();
        if (c == std::char_traits<char>::eof())
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return false;
        m_in.get();
    }
}

void CVamasTextWriter::WriteLine(const std::string& text)
{
    m_out << text << "\r\n";
    Check();
}

void CVamasTextWriter::WriteInt(long long value)
{
    std::string text;
    qx::AppendInt(text, value);
    WriteLine(text);
}

void CVamasTextWriter::Check()
{
    if (!m_out)
        throw CVamasStreamError("write failed");
}
