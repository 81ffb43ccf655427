// The text conventions of the PHI ASCII and Quantum files: lines ended by a
// line feed (a carriage return before it dropped) of at most 2047
// characters, number sequences across lines and value lines.
#pragma once

#include <string>
#include <vector>

class CPHITextReader {
public:
    // Reads the whole file; false when it cannot be opened.
    bool Open(const std::string& path);

    // The next line; false at the end of the file and for a line longer
    // than 2047 characters. A last line without its line feed is a line.
    bool ReadLine(std::string& line);
    // The next number, across white space and line ends; false (and the
    // format error set) where none can be read.
    bool ReadNumber(double& value);
    // A number sequence: `count` numbers, then the rest of their line.
    bool ReadSequence(long long count, std::vector<double>* values);
    // A value line: one number at the start of a line, the rest skipped.
    bool ReadValueLine(double& value);
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // A number could not be read where one was expected.
    bool FormatError() const { return m_format_error; }
    void SetFormatError() { m_format_error = true; }

    // What went wrong first, and where: "line N: ..."; empty while nothing did.
    const std::string& Failure() const { return m_failure; }
    // Keeps `what` as the failure at the line of `line_start` (the current
    // line when npos), unless one is kept already.
    void Fail(const std::string& what, std::size_t line_start = std::string::npos);
    void ClearFailure() { m_failure.clear(); }
    // The start of the line read last.
    std::size_t LastLineStart() const { return m_line_start; }
    // True when the file's last line, which has no line feed, has been read:
    // its last value may be cut short. Its number is LastLineNumber().
    bool ReadUnendedLastLine() const { return m_added_line_feed && m_pos >= m_text.size(); }
    long long LastLineNumber() const;

private:
    std::string m_text;
    std::size_t m_pos = 0;
    std::size_t m_line_start = 0;
    bool m_format_error = false;
    bool m_added_line_feed = false;
    std::string m_failure;
};
