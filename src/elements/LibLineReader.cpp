/*
 * Holds a whole file in memory and hands out its lines by moving a position through the text. The
 * string_view form of ReadLine does the real work: it finds the line end, advances and throws on
 * an overlong line. The other readers go through it and differ in how they treat the end of the
 * file or that exception. Open must succeed first; until then each read reports the end.
 */
#include "elements/LibLineReader.h"

#include "platform/FileBytes.h"
#include "platform/StringUtil.h"

#include <cstring>

bool CLibLineReader::Open(const std::string& path)
{
    m_position = 0;
    m_at_end = false;
    m_open = qx::ReadFileBytes(path, m_text);
    return m_open;
}

bool CLibLineReader::ReadLine(std::string_view& line)
{
    line = {};
    // The end flag is set by a read that fails, not by the one that returns the last line. Text
    // ending in LF gives no extra empty line.
    if (m_at_end || !m_open || m_position >= m_text.size()) {
        m_at_end = true;
        return false;
    }
    const char* const begin = m_text.data() + m_position;
    const std::size_t left = m_text.size() - m_position;
    const auto* const end = static_cast<const char*>(std::memchr(begin, '\n', left));
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - begin) : left;
    m_position += end != nullptr ? length + 1 : left;
    // One CR goes before the length test, so 1023 characters and CR LF still pass.
    if (length > 0 && begin[length - 1] == '\r')
        --length;
    if (length > kMaxLineLength) {
        m_at_end = true;  // nothing after a line too long reads
        throw CLibInputError("line too long");
    }
    line = std::string_view(begin, length);
    return true;
}

bool CLibLineReader::ReadLine(std::string& line)
{
    line.clear();
    std::string_view view;
    if (!ReadLine(view))
        return false;
    line.assign(view);
    return true;
}

std::size_t CLibLineReader::CountRemainingLines()
{
    if (m_at_end || !m_open || m_position >= m_text.size())
        return 0;
    const char* p = m_text.data() + m_position;
    const char* const end = m_text.data() + m_text.size();
    std::size_t lines = 0;
    // At the end memchr searches zero bytes and gives null. Both "a\nb" and "a\nb\n" count 2.
    while (const auto* const line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
        ++lines;
        p = line_end + 1;
    }
    return lines + (p != end ? 1 : 0);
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
