// Line-oriented VAMAS text: a reader over an input stream with the rules of
// the VAMAS readers (lines of at most 16,383 characters, a chosen line
// delimiter, integer items that skip blank lines) and a writer that ends
// every line in CR LF. Stream failures raise CVamasStreamError,
// which the file-level operations catch as "stream failure".
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

class CVamasStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CVamasTextReader {
public:
    // With the delimiter '\n' a line's trailing CR is dropped (LF and CR LF
    // files); with '\r' lines end at CR (the second pass over CR-only files).
    explicit CVamasTextReader(std::istream& in, char delimiter = '\n') : m_in(in), m_delimiter(delimiter) {}

    static constexpr std::size_t kMaxLine = 16383;

    // One line; raises at the end of the stream or for a longer line.
    std::string ReadLine();
    // One line trimmed at both ends.
    std::string ReadTrimmedLine();
    // Skips white space (blank lines too), reads an integer, discards the
    // rest of its line. Raises when no integer is there.
    int ReadInt();
    // The same for a real number (locale-free).
    double ReadDouble();
    // True when only white space remains.
    bool AtEnd();
    int GetLineNumber() const { return m_line_number; }

private:
    std::string ReadNumberLine();

    std::istream& m_in;
    char m_delimiter;
    int m_line_number = 0;
};

class CVamasTextWriter {
public:
    explicit CVamasTextWriter(std::ostream& out) : m_out(out) {}
    void WriteLine(const std::string& text);
    void WriteInt(long long value);
    // Raises CVamasStreamError when the stream has failed.
    void Check();

private:
    std::ostream& m_out;
};
