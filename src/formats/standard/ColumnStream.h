// A column text file held in memory, read as the column readers read their
// text streams: whole lines up to the shared line delimiter, and numbers
// extracted across line ends.
#pragma once

#include "convert/TextLines.h"

#include <cstddef>
#include <string_view>

class CColumnStream {
public:
    CColumnStream(std::string_view text, char delimiter, std::size_t max_line);

    // The next line; false at the end of the text.
    bool Line(std::string_view& line) { return m_lines.Next(line); }
    // The next number after any white space, line ends included; false,
    // position unchanged, when none starts there.
    bool Number(double& value);
    // Reads and drops the rest of the current line; false at the end.
    bool SkipRestOfLine();
    // Back to the first line.
    void Rewind() { m_lines.Seek(0); }
    // Offset of the next line or number; Seek goes back to such an offset.
    std::size_t Position() const { return m_lines.Position(); }
    void Seek(std::size_t pos) { m_lines.Seek(pos); }
    // The number, counted from 1, of the line last read (0 before any).
    int LineNumber() const;
    // The number of the line that holds the next character that is not
    // white space; 0 when only white space is left.
    int NextTextLine() const;

private:
    std::string_view m_text;
    char m_delimiter;
    qx::CTextLines m_lines;
};
