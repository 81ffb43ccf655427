// The output of the TAB/CSV exports: cells and numbers appended to a buffer
// that goes to an atomic file writer in large pieces, or stays in memory
// when no writer is attached. In text mode every line end is CR LF; in
// binary mode bytes pass unchanged.
#pragma once

#include <cstdint>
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
        m_buffer.push_back(m_separator);
        return *this;
    }
    CExportStream& Eol();
    // Text as it is; in text mode each line feed becomes CR LF.
    CExportStream& Raw(std::string_view text);
    // A fixed word of a table, never quoted.
    CExportStream& Word(std::string_view text)
    {
        m_buffer.append(text);
        MaybeFlush();
        return *this;
    }
    // A text cell: between double quotes with the comma separator, nothing
    // inside changed; unchanged with TAB.
    CExportStream& TextCell(std::string_view text);
    // "%e": one digit, a point, six digits, "e", sign, two or more exponent digits.
    CExportStream& Number(double value);
    // Numbers written that were NaN or infinite.
    long long GetNonFiniteCount() const { return m_non_finite; }
    // Two bytes, low byte first.
    CExportStream& UInt16(std::uint16_t value);

    // What was written, when no writer is attached (or not yet flushed).
    const std::string& GetText() const { return m_buffer; }
    std::string TakeText();
    // Hands the buffer to the writer.
    void Flush();

private:
    void MaybeFlush()
    {
        if (m_writer != nullptr && m_buffer.size() >= kFlushSize)
            Flush();
    }
    static constexpr std::size_t kFlushSize = 1 << 20;

    std::string m_buffer;
    qx::CAtomicFileWriter* m_writer = nullptr;
    long long m_non_finite = 0;
    char m_separator;
    bool m_text;
};
