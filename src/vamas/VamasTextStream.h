// Line-oriented VAMAS text: a reader over an input stream with the rules of
// the VAMAS readers (lines of at most 16,383 characters, a chosen line
// delimiter, integer items that skip blank lines) and a writer that ends
// every line in CR LF. Stream failures raise CVamasStreamError,
// which the file-level operations catch as "stream failure".
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

class CVamasStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CVamasTextReader {
public:
    // With the delimiter '\n' a line's trailing CR is dropped (LF and CR LF
    // files); with '\r' lines end at CR (the second pass over CR-only files).
    // The reader buffers ahead: nothing else may read from `in` meanwhile.
    explicit CVamasTextReader(std::istream& in, char delimiter = '\n');

    static constexpr std::size_t kMaxLine = 16383;
    // The text is read in pieces of this size into one buffer, reused for
    // the whole stream; a line may span two pieces.
    static constexpr std::size_t kBufferSize = 1 << 18;

    // One line; raises at the end of the stream or for a longer line.
    std::string ReadLine();
    // One line trimmed at both ends.
    std::string ReadTrimmedLine();
    // Skips white space (blank lines too), reads an integer, discards the
    // rest of its line. Raises when no integer is there.
    int ReadInt();
    // The same for a real number (locale-free).
    double ReadDouble();
    // Plain decimals alone on their lines (each as ReadDouble reads it), up
    // to `count` of them into `out`; stops early, before any other line,
    // which ReadDouble then reads. The number read.
    std::size_t ReadPlainNumbers(double* out, std::size_t count);
    // The next line that holds more than white space, trimmed; false at the
    // end of the stream.
    bool ReadNonBlankLine(std::string& line);
    // The first line on which a number was followed by more than white space
    // (0 when none), and that line's text.
    int GetTrailingTextLine() const { return m_trailing_line; }
    const std::string& GetTrailingText() const { return m_trailing_text; }
    int GetLineNumber() const { return m_line_number; }
    // Bytes of the stream not yet read, or -1 when its size is unknown.
    long long GetRemainingBytes() const;

private:
    // The next line as a view into the buffer, valid until the next read.
    std::string_view NextLine();
    std::string_view NextNumberLine();
    void NoteTrailingText(std::string_view line, std::size_t used);
    // A failure at the next line, not yet read.
    [[noreturn]] void Fail(const char* what) const;
    // A failure in the line just read.
    [[noreturn]] void FailOnLastLine(const char* what) const;
    bool Fill();

    std::istream& m_in;
    char m_delimiter;
    int m_line_number = 0;
    std::unique_ptr<char[]> m_buffer;  // kBufferSize, and a NUL after the text
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_stream_end = false;
    long long m_size = -1;      // bytes from the start position to the end
    long long m_fetched = 0;    // bytes taken from the stream so far
    int m_trailing_line = 0;
    std::string m_trailing_text;
};

// A stream buffer that lets the writer format text straight into its own
// memory: Reserve hands out room for at least `bytes` characters (at most
// kMaxReserve), Commit takes the text written there up to `end`.
class CVamasDirectOutput {
public:
    static constexpr std::size_t kMaxReserve = std::size_t{1} << 14;
    virtual ~CVamasDirectOutput() = default;
    virtual char* Reserve(std::size_t bytes) = 0;
    virtual void Commit(char* end) = 0;
};

class CVamasTextWriter {
public:
    explicit CVamasTextWriter(std::ostream& out) : m_out(out) {}
    // One line ended by CR LF. A CR or LF inside the text becomes a blank and
    // a text longer than the reader's line limit is cut there, so every line
    // written reads back as one line.
    void WriteLine(std::string_view text);
    void WriteInt(long long value);
    // A real in the general format with `precision` significant digits
    // ("%g", "%.10g", "%.16lg"); a value that is not finite is written 0, the
    // nearest text every VAMAS reader accepts.
    void WriteReal(double value, int precision = 6);
    // The same with more digits where `precision` would not read back as
    // `value` (up to 17): for numbers the data are placed by.
    void WriteExactReal(double value, int precision);
    // Lines already formed, each ended by CR LF, in one write.
    void WriteRaw(std::string_view lines);
    // The values of `points` points, point after point and within a point
    // variable after variable (values[k][p]), one a line as
    // FormatExactReal writes it.
    void WriteValueLines(const double* const* values, int variables, int points);
    // Raises CVamasStreamError when the stream has failed.
    void Check();

    // Appends `value` as WriteReal writes it, without a line end.
    static void AppendReal(std::string& out, double value, int precision = 6);
    // The shortest text that reads back as `value` (whole numbers as integers),
    // for data values, which six digits would round, at `out`, which has room
    // for qx::kFormatGBuffer characters; returns the end.
    static char* FormatExactReal(char* out, double value);

private:
    std::ostream& m_out;
};
