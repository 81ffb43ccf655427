/*
 * Holds a whole file as one string and reads it through a single position, m_pos, which lines,
 * numbers and single characters all advance. Calls can therefore be mixed: a number read stops in
 * mid-line, and the next line read returns the rest of that line. CurrentLine, AtLineStart and
 * LineNumber look around the position without moving it.
 */
#include "formats/vendor/VendorText.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

bool IsTextSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool CVendorText::Open(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not of `file`, so it still opens, as an empty
    // text.
    text << file.rdbuf();
    if (file.bad())
        return false;
    SetText(text.str());
    return true;
}

void CVendorText::SetText(std::string text)
{
    m_text = std::move(text);
    m_pos = 0;
    m_counted_to = 0;
    m_line_feeds = 0;
    m_long_line = 0;
}

bool CVendorText::Line(std::string& line)
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_text.find('\n', m_pos);
    // A last line without a line feed ends at the end of the text; otherwise the next read starts
    // past the line feed.
    const std::size_t next = end == std::string::npos ? m_text.size() : end + 1;
    if (end == std::string::npos)
        end = m_text.size();
    if (end - m_pos > kMaxLine) {
        // The number must be taken before m_pos jumps to the end, which makes later reads fail
        // too.
        m_long_line = LineNumber();
        m_pos = m_text.size();
        return false;
    }
    // A carriage return before the line feed stays in the line, unlike in CurrentLine.
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = next;
    return true;
}

bool CVendorText::Number(double& value)
{
    while (m_pos < m_text.size() && IsTextSpace(m_text[m_pos]))
        ++m_pos;
    std::size_t used = 0;
    // On failure the white space stays skipped, but the text that did not read is still there for
    // Line or Char.
    if (!qx::ParseDoublePrefix(std::string_view(m_text).substr(m_pos), value, &used) || used == 0)
        return false;
    m_pos += used;
    return true;
}

bool CVendorText::Char(char& c)
{
    while (m_pos < m_text.size() && IsTextSpace(m_text[m_pos]))
        ++m_pos;
    if (m_pos >= m_text.size())
        return false;
    c = m_text[m_pos++];
    return true;
}

std::string CVendorText::CurrentLine() const
{
    const std::size_t at = std::min(m_pos, m_text.size());
    // Searching from at - 1 keeps a line feed at the position itself as the end of this line. In
    // "ab\ncd" with at 4, the search finds 2 and the line starts at 3.
    const std::size_t from = at == 0 ? 0 : m_text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const std::size_t end = m_text.find('\n', at);
    std::string rest = m_text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    return rest;
}

bool CVendorText::AtLineStart() const
{
    for (std::size_t at = std::min(m_pos, m_text.size()); at > 0; --at) {
        const char c = m_text[at - 1];
        if (c == '\n')
            return true;
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

long long CVendorText::LineNumber() const
{
    // Counted on from the last position asked about, so that a reader
    // asking at every region goes over the text once.
    const std::size_t end = std::min(m_pos, m_text.size());
    if (end < m_counted_to) {
        m_counted_to = 0;
        m_line_feeds = 0;
    }
    m_line_feeds += std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_counted_to),
                               m_text.begin() + static_cast<std::ptrdiff_t>(end), '\n');
    m_counted_to = end;
    return 1 + m_line_feeds;
}
