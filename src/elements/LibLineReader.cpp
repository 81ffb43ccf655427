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
    // Room for the longest line, its CR and the end: a line that fills it
    // without ending is too long.
    char buffer[kMaxLineLength + 2];
    m_file.getline(buffer, sizeof buffer);
    const std::streamsize taken = m_file.gcount();
    if (m_file.fail()) {
        if (taken == 0) {  // the end of the file, no line left
            m_at_end = true;
            return false;
        }
        throw CLibInputError("line too long");
    }
    // What was taken counts the LF, unless the file ended the line.
    auto length = static_cast<std::size_t>(taken) - (m_file.eof() ? 0 : 1);
    if (length > 0 && buffer[length - 1] == '\r')
        --length;
    if (length > kMaxLineLength)
        throw CLibInputError("line too long");
    line.assign(buffer, length);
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
