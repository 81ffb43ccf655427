// Line and number reading of the text converters.
#include "convert/TextLines.h"

#include "platform/StringUtil.h"

#include <cstring>

namespace qx {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

CTextLines::CTextLines(std::string_view text, char delimiter, std::size_t max_line)
    : m_text(text), m_max_line(max_line), m_delimiter(delimiter)
{
}

bool CTextLines::Next(std::string_view& line)
{
    if (m_stopped || m_pos >= m_text.size())
        return false;
    const std::size_t rest = m_text.size() - m_pos;
    const std::size_t window = rest < m_max_line + 1 ? rest : m_max_line + 1;
    const void* hit = std::memchr(m_text.data() + m_pos, m_delimiter, window);
    if (hit == nullptr) {
        if (rest <= m_max_line) {
            line = m_text.substr(m_pos);
            m_pos = m_text.size();
        } else {
            line = m_text.substr(m_pos, m_max_line);
            m_pos += m_max_line;
            m_stopped = true;
        }
    } else {
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data());
        if (end - m_pos > m_max_line) {
            line = m_text.substr(m_pos, m_max_line);
            m_pos += m_max_line;
            m_stopped = true;
        } else {
            line = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
        }
    }
    if (m_delimiter == '\n' && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

void CTextLines::Seek(std::size_t pos)
{
    m_pos = pos < m_text.size() ? pos : m_text.size();
    m_stopped = false;
}

bool ScanNumber(std::string_view text, std::size_t& pos, double& value)
{
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    std::size_t used = 0;
    if (i >= text.size() || !ParseDoublePrefix(text.substr(i), value, &used) || used == 0)
        return false;
    pos = i + used;
    return true;
}

bool SkipChar(std::string_view text, std::size_t& pos, char c)
{
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i >= text.size() || text[i] != c)
        return false;
    pos = i + 1;
    return true;
}

int ScanPair(std::string_view text, char separator, double& x, double& y)
{
    std::size_t pos = 0;
    if (!ScanNumber(text, pos, x))
        return 0;
    if (separator != 0 && !SkipChar(text, pos, separator))
        return 1;
    return ScanNumber(text, pos, y) ? 2 : 1;
}

}  // namespace qx
