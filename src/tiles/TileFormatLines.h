// The lines of a tile-format text being read: LF or CR LF ends a line, a
// line keeps at most 2047 characters (the rest of a longer line is lost, as
// the file readers of the format do), and past the end every line is empty.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

class CTileFormatLines {
public:
    explicit CTileFormatLines(std::string text) : m_text(std::move(text)) {}

    std::string Next();
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Lines handed out so far, counting from 1 for the first.
    int LineNumber() const { return m_line; }

    static constexpr std::size_t kMaxLine = 2047;

private:
    std::string m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};
