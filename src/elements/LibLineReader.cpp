#include "elements/LibLineReader.h"

#include "platform/StringUtil.h"

bool CLibLineReader::Open(const std::string& path)
{
    m_file.open(path, std::ios::in | std::ios::binary);
    m_at_end = false;
    return m_file.is_open();
}

bool CLibLineReader::ReadLine(std::string& line)
{
    line.clear();
    if (m_at_end || !m_file.is_open()) {
        m_at_end = true;
        return false;
    }
    std::streambuf* buffer = m_file.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (!any) {
                m_at_end = true;
                return false;
            }
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (line.size() > kMaxLineLength)
            throw CLibInputError("line too long");
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxLineLength)
        throw CLibInputError("line too long");
    return true;
}

std::size_t CLibLineReader::CountRemainingLines()
{
    if (m_at_end || !m_file.is_open())
        return 0;
    const std::streampos start = m_file.tellg();
    if (start == std::streampos(-1))
        return 0;
    std::size_t lines = 0;
    bool open_line = false;
    char chunk[16384];
    while (m_file.read(chunk, sizeof chunk) || m_file.gcount() > 0) {
        const std::streamsize got = m_file.gcount();
        for (std::streamsize i = 0; i < got; ++i)
            lines += chunk[i] == '\n';
        open_line = chunk[got - 1] != '\n';
    }
    m_file.clear();
    m_file.seekg(start);
    return lines + (open_line ? 1 : 0);
}

bool CLibLineReader::ReadLineOrEnd(std::string& line)
{
    try {
        return ReadLine(line);
    } catch (const CLibInputError&) {
        line.clear();
        m_at_end = true;
        return false;
    }
}

std::string CLibLineReader::ReadRequiredLine()
{
    std::string line;
    if (!ReadLine(line))
        throw CLibInputError("unexpected end of file");
    return line;
}

double CLibLineReader::ReadNumberLine()
{
    std::string line;
    do {
        if (!ReadLine(line))
            throw CLibInputError("unexpected end of file");
    } while (qx::TrimView(line).empty());
    double value = 0.0;
    if (!qx::ParseDoublePrefix(line, value))
        throw CLibInputError("number expected");
    return value;
}
