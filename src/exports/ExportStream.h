// The output of the TAB/CSV exports: cells and numbers appended to a buffer
// that goes to an atomic file writer in large pieces, or stays in memory
// when no writer is attached. In text mode every line end is CR LF; in
// binary mode bytes pass unchanged.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {
class CAtomicFileWriter;
}

class CExportStream {
public:
    explicit CExportStream(char separator = ',', bool text_mode = true) : m_separator(separator), m_text(text_mode) {}

    char GetSeparator() const { return m_separator; }
    void SetSeparator(char separator) { m_separator = separator; }
    bool IsTextMode() const { return m_text; }
    // Everything written later goes to `writer` (null: kept in memory).
    void SetWriter(qx::CAtomicFileWriter* writer) { m_writer = writer; }

    CExportStream& Sep()
    {
        *Reserve(1) = m_separator;
        ++m_used;
        return *this;
    }
    CExportStream& Eol()
    {
        char* out = Reserve(2);
        if (m_text)
            *out++ = '\r';
        *out++ = '\n';
        m_used = static_cast<std::size_t>(out - m_buffer.data());
        return *this;
    }
    // Text as it is; in text mode each line feed becomes CR LF.
    CExportStream& Raw(std::string_view text);
    // A fixed word of a table, never quoted.
    CExportStream& Word(std::string_view text)
    {
        Append(text);
        return *this;
    }
    // A text cell: between double quotes with the comma separator, nothing
    // inside changed; unchanged with TAB.
    CExportStream& TextCell(std::string_view text);
    // "%e": one digit, a point, six digits, "e", sign, two or more exponent digits.
    CExportStream& Number(double value);
    // Two bytes, low byte first.
    CExportStream& UInt16(std::uint16_t value);

    // What was written, when no writer is attached (or not yet flushed).
    std::string GetText() const { return m_buffer.substr(0, m_used); }
    // Hands the buffer to the writer.
    void Flush();

private:
    // Room for `count` more bytes at the end; flushes to the writer or grows.
    char* Reserve(std::size_t count)
    {
        if (m_used + count > m_buffer.size())
            MakeRoom(count);
        return m_buffer.data() + m_used;
    }
    void MakeRoom(std::size_t count);
    void Append(std::string_view text)
    {
        std::memcpy(Reserve(text.size()), text.data(), text.size());
        m_used += text.size();
    }
    static constexpr std::size_t kFlushSize = 1 << 20;

    std::string m_buffer;  // its first m_used bytes are written
    std::size_t m_used = 0;
    qx::CAtomicFileWriter* m_writer = nullptr;
    char m_separator;
    bool m_text;
};
