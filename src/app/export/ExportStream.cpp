/*
 * Gathers export output in one memory buffer and hands it to the writer when it reaches 1 MiB. The
 * size is checked after an append, so the buffer may exceed that limit. The last part goes out
 * only when the caller calls Flush before committing the writer.
 */
#include "app/export/ExportStream.h"

#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"

#include <cmath>

CExportStream& CExportStream::Eol()
{
    if (m_text)
        m_buffer.push_back('\r');
    m_buffer.push_back('\n');
    MaybeFlush();
    return *this;
}

CExportStream& CExportStream::Raw(std::string_view text)
{
    if (!m_text) {
        m_buffer.append(text);
    } else {
        for (char c : text) {
            // Expects bare line feeds: "a\r\n" would become "a\r\r\n".
            if (c == '\n')
                m_buffer.push_back('\r');
            m_buffer.push_back(c);
        }
    }
    MaybeFlush();
    return *this;
}

CExportStream& CExportStream::TextCell(std::string_view text)
{
    if (m_separator == ',') {
        m_buffer.push_back('"');
        m_buffer.append(text);
        m_buffer.push_back('"');
    } else {
        m_buffer.append(text);
    }
    MaybeFlush();
    return *this;
}

CExportStream& CExportStream::Number(double value)
{
    // The value is still written; the count lets the caller report it.
    if (!std::isfinite(value))
        ++m_non_finite;
    qx::AppendE(m_buffer, value);
    MaybeFlush();
    return *this;
}

CExportStream& CExportStream::UInt16(std::uint16_t value)
{
    // 0x1234 goes out as 0x34, 0x12.
    m_buffer.push_back(static_cast<char>(value & 0xff));
    m_buffer.push_back(static_cast<char>(value >> 8));
    MaybeFlush();
    return *this;
}

std::string CExportStream::TakeText()
{
    // The swap leaves the buffer empty, ready for reuse.
    std::string text;
    text.swap(m_buffer);
    return text;
}

void CExportStream::Flush()
{
    if (m_writer != nullptr && !m_buffer.empty()) {
        m_writer->Write(m_buffer);
        m_buffer.clear();
    }
}
