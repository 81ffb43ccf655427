/*
 * Collects export bytes in one growing buffer and passes them to the writer when room runs out.
 * Nothing here flushes at the end, so with a writer attached the caller must call Flush after the
 * last cell.
 */
#include "exports/ExportStream.h"

#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"

#include <algorithm>

void CExportStream::MakeRoom(std::size_t count)
{
    // Flushing empties the buffer, so it grows only if the new piece alone does not fit.
    if (m_writer != nullptr && m_used > 0)
        Flush();
    if (m_used + count > m_buffer.size()) {
        const std::size_t floor = m_writer != nullptr ? kFlushSize : 4096;
        m_buffer.resize(std::max({m_buffer.size() * 2, m_used + count, floor}));
    }
}

CExportStream& CExportStream::Raw(std::string_view text)
{
    if (!m_text) {
        Append(text);
        return *this;
    }
    for (char c : text) {
        if (c == '\n')
            Append("\r\n");
        else
            Append(std::string_view(&c, 1));
    }
    return *this;
}

CExportStream& CExportStream::TextCell(std::string_view text)
{
    if (m_separator == ',') {
        Append("\"");
        Append(text);
        Append("\"");
    } else {
        Append(text);
    }
    return *this;
}

CExportStream& CExportStream::Number(double value)
{
    // Reserve may move the buffer, so the used length is worked out afterwards from the end
    // pointer FormatE returns.
    char* out = Reserve(qx::kFormatGBuffer);
    m_used = static_cast<std::size_t>(qx::FormatE(out, value) - m_buffer.data());
    return *this;
}

CExportStream& CExportStream::UInt16(std::uint16_t value)
{
    char* out = Reserve(2);
    out[0] = static_cast<char>(value & 0xff);
    out[1] = static_cast<char>(value >> 8);
    m_used += 2;
    return *this;
}

void CExportStream::Flush()
{
    // Without a writer the bytes stay for GetText.
    if (m_writer != nullptr && m_used > 0) {
        m_writer->Write(std::string_view(m_buffer.data(), m_used));
        m_used = 0;
    }
}
