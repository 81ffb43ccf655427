// The text of a Plinex dump, describe file or library dump, read the way
// their readers take it: key texts up to "=", text values up to the line
// terminator, numbers, brace lists and skips over the rest of a value.
// Carriage-return line-feed pairs read as one line feed. A read that fails
// throws CPlinexStream::Failure, which says what did not read and on which
// line; a skip or a key that cannot be read leaves the stream failed
// instead, so the next key ends the input.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

class CPlinexStream {
public:
    struct Failure : std::runtime_error {
        Failure(const std::string& what, long long at_line) : std::runtime_error(what), line(at_line) {}
        long long line;  // where the read started
        // "line 12: a number does not read"
        std::string Where() const { return "line " + std::to_string(line) + ": " + what(); }
    };

    static constexpr std::size_t kMaxText = 2047;

    // Reads the file; false when it cannot be opened.
    bool Open(const std::string& path);
    void SetText(std::string text);

    // The terminator of the first line: carriage return when that line holds
    // one or when no line feed comes within 2048 characters, else line feed.
    char DetectTerminator() const;
    void SetTerminator(char terminator) { m_terminator = terminator; }
    char GetTerminator() const { return m_terminator; }

    // Text up to the next "=" (consumed), at most 2047 characters; false
    // (stream failed) when none can be read.
    bool Key(std::string& key);
    // The rest of the line up to the terminator (consumed); throws at the end
    // of the text or for more than 2047 characters.
    std::string Text();
    // A number after optional white space; throws when none reads or when
    // the text ends right after it.
    double Number();
    int Integer();
    // The next character that is not white space; throws at the end.
    char NonBlank();
    // Skips to the first "{" (within 2047 characters, else throws) and reads
    // numbers, each followed by a separator, until the separator is "}" or
    // `limit` values are read.
    void List(std::vector<double>& values, std::size_t limit);
    // Skips the rest of a value: to the next line end at brace level 0.
    // False (stream failed) at the end of the text.
    bool SkipToLineEnd();

    std::size_t Tell() const { return m_pos; }
    // The number of the line the next read starts on, from 1.
    long long LineNumber() const;
    // Throws on a failed stream.
    void Seek(std::size_t pos);
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    std::size_t Remaining() const { return m_pos < m_text.size() ? m_text.size() - m_pos : 0; }

private:
    void SkipBlanks();
    [[noreturn]] void Fail(const char* what);

    std::string m_text;
    std::size_t m_pos = 0;
    bool m_failed = false;
    char m_terminator = '\n';
};
