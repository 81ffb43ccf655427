// A reading position over text held in memory, as the stream-reading
// converters walk their input: whole lines (one delimiter, a CR before an
// LF delimiter dropped, however long), and numbers read as a
// stream reads them, across blanks and line ends, in the "C" locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace qx {

class CTextCursor {
public:
    CTextCursor(std::string_view text, char delimiter);

    // The next line; false at the end of the text.
    bool Line(std::string_view& line);
    // Reads and drops `count` lines; false when the text ends first.
    bool SkipLines(int count);
    // The next number (or integer) after any blanks and line ends; false,
    // with the position unchanged, where none starts.
    bool Number(double& value);
    bool Integer(int& value);
    // The first number of the next line that holds anything: the number,
    // then the rest of its line is dropped.
    bool LineNumber(double& value);
    bool LineInteger(int& value);
    // Drops the rest of the current line, its delimiter included.
    void SkipRest();
    // Moves to the next line that begins with `prefix` and reads it; false
    // when the text ends first.
    bool FindLineStarting(std::string_view prefix, std::string_view& line);

    std::size_t Position() const { return m_pos; }
    void Seek(std::size_t pos) { m_pos = pos < m_text.size() ? pos : m_text.size(); }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    std::size_t Remaining() const { return m_text.size() - m_pos; }
    std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    char m_delimiter;
};

}  // namespace qx
