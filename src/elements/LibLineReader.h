// Line-by-line reading of library files and imported element tables: lines of
// at most 1023 characters ended by LF or CR LF, from the file read whole.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// A line or number that a library file or table must hold is missing or
// unreadable; the load that meets it ends with "File : Input format error".
class CLibInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CLibLineReader {
public:
    static constexpr std::size_t kMaxLineLength = 1023;

    CLibLineReader() = default;
    CLibLineReader(const CLibLineReader&) = delete;
    CLibLineReader& operator=(const CLibLineReader&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_open; }

    // The next line without its line end; false at the end of the file. A
    // longer line than kMaxLineLength throws CLibInputError.
    bool ReadLine(std::string& line);
    // As ReadLine, the line seen in place: the view stays valid as long as
    // the reader.
    bool ReadLine(std::string_view& line);
    // As ReadLine, but a line that is too long ends the file there.
    bool ReadLineOrEnd(std::string& line);
    // The next line; throws CLibInputError at the end of the file.
    std::string ReadRequiredLine();
    // Skips blank lines, then reads the number that starts the next line and
    // drops the rest of that line; throws CLibInputError at the end of the
    // file or when the line does not begin with a number.
    double ReadNumberLine();
    // True once a read has met the end of the file.
    bool AtEnd() const { return m_at_end; }
    // The lines from the read position to the end of the file (a last line
    // without its end counts); the read position stays.
    std::size_t CountRemainingLines();

private:
    std::string m_text;  // the file
    std::size_t m_position = 0;
    bool m_open = false;
    bool m_at_end = false;
};
