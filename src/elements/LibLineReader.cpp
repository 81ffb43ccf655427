#include "elements/LibLineReader.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool CLibLineReader::Open(const std::string& path)
{
    m_text.clear();
    m_position = 0;
    m_at_end = false;
    m_open = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // What reads is the file's text, in one piece where its size is known;
    // a read that fails ends it there.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            m_text.resize(static_cast<std::size_t>(size));
            m_text.resize(std::fread(m_text.data(), 1, m_text.size(), file));
        }
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        m_text.append(chunk, got);
    std::fclose(file);
    m_open = true;
    return true;
}

bool CLibLineReader::ReadLine(std::string& line)
{
    line.clear();
    if (m_at_end || !m_open || m_position >= m_text.size()) {
        m_at_end = true;
        return false;
    }
    const char* const begin = m_text.data() + m_position;
    const std::size_t left = m_text.size() - m_position;
    const auto* const end = static_cast<const char*>(std::memchr(begin, '\n', left));
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - begin) : left;
    m_position += end != nullptr ? length + 1 : left;
    if (length > 0 && begin[length - 1] == '\r')
        --length;
    if (length > kMaxLineLength) {
        m_at_end = true;  // nothing after a line too long reads
        throw CLibInputError("line too long");
    }
    line.assign(begin, length);
    return true;
}

std::size_t CLibLineReader::CountRemainingLines()
{
    if (m_at_end || !m_open || m_position >= m_text.size())
        return 0;
    const char* const begin = m_text.data() + m_position;
    const char* const end = m_text.data() + m_text.size();
    const auto lines = static_cast<std::size_t>(std::count(begin, end, '\n'));
    return lines + (end[-1] != '\n' ? 1 : 0);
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
