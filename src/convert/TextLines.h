// Line and number reading over text held in memory, as the text converters
// read their input: lines end at one delimiter (a CR before an LF delimiter
// is dropped) and are returned whole, however long (a line longer than the
// given length is flagged, so that a reader with a limit can refuse it or
// cut it itself; no line is ever lost), and numbers read as "%lg" reads
// them, in the "C" locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace qx {

class CTextLines {
public:
    CTextLines(std::string_view text, char delimiter, std::size_t max_line);

    // The next line, whole; false at the end of the text.
    bool Next(std::string_view& line);
    // Offset of the next line in the text; Seek goes back to such an offset.
    std::size_t Position() const { return m_pos; }
    void Seek(std::size_t pos);
    // Whether the last line returned is longer than the given length.
    bool LastWasLong() const { return m_long; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_max_line;
    char m_delimiter;
    bool m_long = false;
};

// The whole line of `text` from `pos` on, up to `delimiter` (a CR before an
// LF delimiter dropped); `pos` moves past the delimiter. False at the end.
bool NextLine(std::string_view text, std::size_t& pos, char delimiter, std::string_view& line);
// Reads a number after any white space from `pos` on, as "%lg" does, and
// moves `pos` past it. False (pos unchanged) where none starts.
bool ScanNumber(std::string_view text, std::size_t& pos, double& value);
// " %lg %lg " (separator 0) or " %lg , %lg " (separator ','): the number of
// values read, 0 to 2.
int ScanPair(std::string_view text, char separator, double& x, double& y);
// True when `text` begins, after blanks, as a number does (a sign, a point,
// a digit): a number there that does not read is out of range.
bool BeginsAsNumber(std::string_view text);
// Skips white space from `pos` on; true when `c` follows (pos moves past it).
bool SkipChar(std::string_view text, std::size_t& pos, char c);
// Whether `line` holds `needle`.
inline bool Has(std::string_view line, std::string_view needle)
{
    return line.find(needle) != std::string_view::npos;
}

}  // namespace qx
