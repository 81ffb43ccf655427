/*
 * Loads a file whole and hands it out as lines and numbers from one shared position. A number read
 * stops right behind its last character, so the sequence and value-line reads end with a line read
 * that drops the rest of that line. The first failure is kept with its line number, and later ones
 * are ignored until it is cleared or another file is opened.
 */
#include "formats/phi/PHITextReader.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kMaxTextLine = 2047;

}  // namespace

bool CPHITextReader::Open(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    m_text.assign(std::istreambuf_iterator<char>(in), {});
    // The added line feed lets ReadLine find an end for the last line too; the flag remembers that
    // the file itself had none.
    m_added_line_feed = !m_text.empty() && m_text.back() != '\n';
    if (m_added_line_feed)
        m_text.push_back('\n');
    m_pos = 0;
    m_line_start = 0;
    m_format_error = false;
    m_failure.clear();
    return true;
}

void CPHITextReader::Fail(const std::string& what, std::size_t line_start)
{
    if (!m_failure.empty())
        return;
    const std::size_t at = std::min(line_start == std::string::npos ? m_pos : line_start, m_text.size());
    const long long line = 1 + std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    m_failure = "line " + std::to_string(line) + ": " + what;
}

long long CPHITextReader::LastLineNumber() const
{
    return std::count(m_text.begin(), m_text.end(), '\n') + (m_text.empty() || m_text.back() != '\n' ? 1 : 0);
}

bool CPHITextReader::ReadLine(std::string& line)
{
    m_line_start = m_pos;
    const std::size_t lf = m_text.find('\n', m_pos);
    if (lf == std::string::npos) {
        Fail(m_pos < m_text.size() || (m_pos > 0 && m_text[m_pos - 1] != '\n')
                 ? "the file ends inside this line, before its line end"
                 : "the file ends here");
        m_pos = m_text.size();
        return false;
    }
    std::size_t end = lf;
    if (end > m_pos && m_text[end - 1] == '\r')
        --end;
    // The count leaves out the line end: 2047 characters pass, 2048 fail. The position then goes
    // to the end of the text, so a caller that reads on stops instead of taking the remainder for
    // a new line.
    if (end - m_pos > kMaxTextLine) {
        Fail("the line is longer than " + std::to_string(kMaxTextLine) + " characters");
        m_pos = m_text.size();
        return false;
    }
    // After a number read the position is inside a line, so this gives only the rest of it, which
    // may be empty.
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = lf + 1;
    return true;
}

bool CPHITextReader::ReadNumber(double& value)
{
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
    std::size_t used = 0;
    const std::size_t length = std::min<std::size_t>(m_text.size() - m_pos, 64);
    if (m_pos >= m_text.size() || !qx::ParseDoublePrefix(std::string_view(m_text).substr(m_pos, length), value, &used)) {
        Fail(m_pos >= m_text.size() ? "the file ends where a number is expected"
                                    : "a number is expected, not \"" +
                                          m_text.substr(m_pos, std::min<std::size_t>(
                                                                   m_text.find_first_of(" \t\r\n", m_pos) - m_pos, 20)) +
                                          "\"");
        m_format_error = true;
        return false;
    }
    m_pos += used;
    return true;
}

bool CPHITextReader::ReadSequence(long long count, std::vector<double>* values)
{
    // With no vector the numbers are still checked and passed over. On failure, those already
    // appended stay in the vector.
    for (long long i = 0; i < count; ++i) {
        double value = 0.0;
        if (!ReadNumber(value))
            return false;
        if (values != nullptr)
            values->push_back(value);
    }
    std::string rest;
    return ReadLine(rest);
}

bool CPHITextReader::ReadValueLine(double& value)
{
    if (!ReadNumber(value))
        return false;
    // The number read crosses line ends, so after blank lines it is the line holding the number
    // that is finished here.
    std::string rest;
    return ReadLine(rest);
}
