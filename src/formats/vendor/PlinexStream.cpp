/*
 * Holds a whole dump in memory and hands it out from one moving position: keys up to "=", values
 * up to the line terminator, single numbers and brace lists. Open and SetText load the text and
 * clear the failed mark. Once that mark is set, reads keep failing until new text is loaded. Key
 * and SkipToLineEnd report this by returning false, so that loops can end on it, while the other
 * reads and Seek throw a Failure with the line number.
 */
#include "formats/vendor/PlinexStream.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The longest number text looked at.
constexpr std::size_t kNumberWindow = 64;

}  // namespace

bool CPlinexStream::Open(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return false;
    SetText(text.str());
    return true;
}

void CPlinexStream::SetText(std::string text)
{
    // With the pairs reduced to "\n", a "\r" still in the text stands alone, which
    // DetectTerminator relies on.
    qx::ReplaceAll(text, "\r\n", "\n");
    m_text = std::move(text);
    m_pos = 0;
    m_failed = false;
}

char CPlinexStream::DetectTerminator() const
{
    const std::size_t end = m_text.find('\n');
    if (end == std::string::npos || end > kMaxText)
        return '\r';
    // Without any "\r" find returns npos, the largest value, so the comparison is false and "\n"
    // is chosen.
    return m_text.find('\r') < end ? '\r' : '\n';
}

long long CPlinexStream::LineNumber() const
{
    const std::size_t end = std::min(m_pos, m_text.size());
    return 1 + std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(end), m_terminator);
}

void CPlinexStream::Fail(const char* what)
{
    // Callers rely on Fail not returning: Text, for one, goes on to use the found end unchecked.
    const long long line = LineNumber();
    m_failed = true;
    throw Failure(what, line);
}

bool CPlinexStream::Key(std::string& key)
{
    if (m_failed)
        return false;
    // Line ends are not looked at, so a key may span lines and include what the previous read left
    // over.
    const std::size_t end = m_text.find('=', m_pos);
    if (end == std::string::npos || end - m_pos > kMaxText) {
        m_failed = true;
        return false;
    }
    key.assign(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
}

std::string CPlinexStream::Text()
{
    if (m_failed)
        Fail("the file ends inside a value");
    const std::size_t end = m_text.find(m_terminator, m_pos);
    if (end == std::string::npos)
        Fail("the file ends inside a value, before its line end");
    if (end - m_pos > kMaxText)
        Fail("a value is longer than 2047 characters");
    std::string text(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    return text;
}

void CPlinexStream::SkipBlanks()
{
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
        ++m_pos;
}

double CPlinexStream::Number()
{
    if (m_failed)
        Fail("the file ends before a number");
    SkipBlanks();
    // Number text beyond the window is not seen by the parser.
    const std::string_view rest = std::string_view(m_text).substr(m_pos, std::min(kNumberWindow, m_text.size() - m_pos));
    double value = 0.0;
    std::size_t used = 0;
    if (!qx::ParseDoublePrefix(rest, value, &used) || used == 0)
        Fail(m_pos < m_text.size() ? "a number does not read" : "the file ends before a number");
    m_pos += used;
    // A number that touches the end of the text may have been cut short, so it is refused although
    // it parsed.
    if (m_pos >= m_text.size())
        Fail("the file ends right after a number, without a line end");
    return value;
}

int CPlinexStream::Integer()
{
    if (m_failed)
        Fail("the file ends before a number");
    SkipBlanks();
    const std::string_view rest = std::string_view(m_text).substr(m_pos, std::min(kNumberWindow, m_text.size() - m_pos));
    int value = 0;
    std::size_t used = 0;
    if (!qx::ParseIntPrefix(rest, value, &used) || used == 0)
        Fail(m_pos < m_text.size() ? "a whole number does not read" : "the file ends before a number");
    m_pos += used;
    if (m_pos >= m_text.size())
        Fail("the file ends right after a number, without a line end");
    return value;
}

char CPlinexStream::NonBlank()
{
    if (m_failed)
        Fail("the file ends inside a list");
    SkipBlanks();
    if (m_pos >= m_text.size())
        Fail("the file ends inside a list");
    return m_text[m_pos++];
}

void CPlinexStream::List(std::vector<double>& values, std::size_t limit)
{
    values.clear();
    if (m_failed)
        Fail("the file ends before a list");
    const std::size_t open = m_text.find('{', m_pos);
    if (open == std::string::npos || open - m_pos >= kMaxText)
        Fail("no \"{\" opens the list");
    m_pos = open + 1;
    char separator = 0;
    // Reaching the limit is no failure: the position then stays inside the list. An empty list
    // "{}" does fail, as a number is read first.
    while (separator != '}' && values.size() < limit) {
        values.push_back(Number());
        separator = NonBlank();
    }
}

bool CPlinexStream::SkipToLineEnd()
{
    if (m_failed)
        return false;
    int level = 0;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos++];
        // Line ends inside braces do not count, so a list over several lines is skipped as one
        // value.
        if ((c == '\n' || c == m_terminator) && level == 0)
            return true;
        if (c == '{')
            ++level;
        else if (c == '}')
            --level;
    }
    m_failed = true;
    return false;
}

void CPlinexStream::Seek(std::size_t pos)
{
    // Going back does not revive a failed stream; the position right at the end of the text is
    // allowed.
    if (m_failed || pos > m_text.size())
        Fail("the list that ends here could not be read");
    m_pos = pos;
}
