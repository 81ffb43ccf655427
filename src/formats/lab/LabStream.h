// The text of a laboratory or Avantage file, read line by line as the readers
// expect: a line ends at a line feed (a carriage return before it is
// dropped) and holds at most 2047 characters. Reaching the end of the text,
// a last line without its line feed, or a longer line raises
// CLabStreamError, and the stream stays failed afterwards.
#pragma once

#include "platform/Reporter.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class CLabStreamError : public std::runtime_error {
public:
    CLabStreamError() : std::runtime_error("File : Input format error") {}
};

class CLabStream {
public:
    // Takes the bytes of a dump; UTF-16 text with its byte-order mark is
    // turned into 8-bit text first (DecodeUtf16).
    explicit CLabStream(std::string bytes);

    // False when the file cannot be read.
    static bool ReadFileBytes(const std::string& path, std::string& bytes);

    // The next line; throws at the end or for a line too long.
    const std::string& Next();
    // The same without throwing: kEnd at the end of the text (or a last line
    // without its line feed), kTooLong for a line beyond the limit.
    enum class Status { kLine, kEnd, kTooLong, kNotNumber };
    Status TryNext(std::string& line);
    // The next number, across line ends, as "%lg" reads it: kLine when read,
    // kEnd when only white space remains, kNotNumber for anything else.
    Status TryNumber(double& value);
    // A number that something follows (a number that ends the text is cut
    // short); throws CLabStreamError otherwise.
    double Value();
    // The next `count` bytes as they stand; false (nothing read) when fewer remain.
    bool NextBytes(std::size_t count, std::string& bytes);
    // The next character as it stands (no white space skipped).
    bool NextChar(char& c);
    bool Failed() const { return m_failed; }
    // The number, counted from 1, of the line last read (or the one a
    // number was last read from).
    int LineNumber() const;
    // Where and why reading failed ("line 12: the file ends inside its
    // data"); `what` names the fault when the stream itself did not fail.
    std::string Failure(const std::string& what = std::string()) const;
    // Fails the stream with `fault` at the line last read and throws
    // CLabStreamError: what a reader finds the file cannot hold.
    [[noreturn]] void Fault(const std::string& fault);
    // Bytes not read yet.
    std::size_t Remaining() const { return m_text.size() - m_pos; }

    // Ends a last line that has no line feed with one, so that it reads as
    // a line; true when one was added.
    bool EndLastLine();
    // True when that added line feed has been read: the last value read
    // may be cut short.
    bool ReadUnendedLastLine() const { return m_added_line_feed && m_pos >= m_text.size(); }
    // The number of the last line.
    int LastLineNumber() const { return LineAt(m_text.empty() ? 0 : m_text.size() - 1); }
    // What a reader found short but read on past ("line 9: ..."), in order.
    void AddNote(const std::string& note) { m_notes.push_back(note); }
    const std::vector<std::string>& Notes() const { return m_notes; }

    // Whether `bytes` is little-endian UTF-16 text with its mark FF FE.
    static bool IsUtf16(const std::string& bytes);
    // The low byte of each UTF-16 unit after the mark; units above 255
    // become '?'. A final odd byte is dropped.
    static std::string DecodeUtf16(const std::string& bytes);

    static constexpr std::size_t kMaxLine = 2047;

private:
    std::string m_text;
    std::size_t m_pos = 0;
    bool m_failed = false;
    std::string m_line;
    // What made the stream fail, and the line it failed on.
    std::string m_fault;
    int m_fault_line = 0;
    bool m_added_line_feed = false;
    std::vector<std::string> m_notes;
    void Fail(const std::string& fault, std::size_t at);
    // The number of the line that holds the byte at `at`.
    int LineAt(std::size_t at) const;
};

namespace lab {

enum class OpenMissing { kSuccess, kFailure };

// Runs `parse` on the file at `path` by the readers' opening rules: a null
// path is success with nothing done, an empty path failure, and a file
// that cannot be read success with nothing read (or failure, as asked).
// With `messages`, a stream error is told there as "File : Input format
// error" and another standard exception as "System : Standard library
// error"; either
// way the result is 0. `final_line_feed` takes a last line without its
// line feed as a line. With `failure`, a stream error (or another standard
// exception) is not shown but described there ("line 7: ...").
int ReadWith(const char* path, const std::function<int(CLabStream&)>& parse, qx::IReporter* messages,
             OpenMissing missing = OpenMissing::kSuccess, bool final_line_feed = false, std::string* failure = nullptr);

}  // namespace lab
