// A vendor text file held in memory, read by lines of at most 2047
// characters (ended by a line feed) and by white-space separated numbers.
#pragma once

#include <cstddef>
#include <string>

class CVendorText {
public:
    // False when the file cannot be read.
    bool Open(const std::string& path);
    void SetText(std::string text);

    // The next line without its line feed; false at the end of the text or
    // for a line longer than 2047 characters.
    bool Line(std::string& line);
    // The next number, across line ends; false when none reads.
    bool Number(double& value);
    // The next character that is not white space.
    bool Char(char& c);
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The whole line that holds the next read, without reading it.
    std::string CurrentLine() const;
    // True when only blanks stand between the start of the line and the next read.
    bool AtLineStart() const;
    // The number of the line the next read starts on, from 1.
    long long LineNumber() const;
    // The number of the line longer than 2047 characters that ended the
    // reading, 0 when none did.
    long long LongLine() const { return m_long_line; }

    static constexpr std::size_t kMaxLine = 2047;

private:
    std::string m_text;
    std::size_t m_pos = 0;
    // The line feeds before m_counted_to, kept for LineNumber.
    mutable std::size_t m_counted_to = 0;
    mutable long long m_line_feeds = 0;
    long long m_long_line = 0;
};
