/*
 * Serves a file's bytes from one buffer, with unread data lying between m_pos and m_len and
 * m_buffer_offset giving the file position of the buffer's first byte. Open must succeed first;
 * reads then take from the buffer and call Fill when it runs short. The stdio position stays at
 * m_buffer_offset + m_len, which lets Fill simply append.
 */
#include "formats/sims/EventStream.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CEventStream::~CEventStream()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool CEventStream::Open(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    m_size = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr)
        return false;
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    // A chunk, or the whole of a smaller file.
    m_buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_size + 1)));
    return true;
}

bool CEventStream::Seek(std::uint64_t offset)
{
    if (m_file == nullptr || offset > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    // An offset inside the held bytes, or just at their end, only moves m_pos; the file position
    // still matches the buffer's end.
    if (offset >= m_buffer_offset && offset <= m_buffer_offset + m_len) {
        m_pos = static_cast<std::size_t>(offset - m_buffer_offset);
        return true;
    }
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    std::clearerr(m_file);
    m_buffer_offset = offset;
    m_pos = m_len = 0;
    return true;
}

bool CEventStream::Fill(std::size_t need)
{
    if (m_file == nullptr)
        return false;
    // Unread bytes move to the front before reading, so a record split across two chunks becomes
    // contiguous. On failure they stay held and Tell is unchanged.
    const std::size_t keep = m_len - m_pos;
    if (keep > 0 && m_pos > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, keep);
    m_buffer_offset += m_pos;
    m_pos = 0;
    m_len = keep;
    if (m_buffer.size() < need)
        m_buffer.resize(need);
    while (m_len < need) {
        const std::size_t got = std::fread(m_buffer.data() + m_len, 1, m_buffer.size() - m_len, m_file);
        if (got == 0)
            return false;
        m_len += got;
    }
    return true;
}

bool CEventStream::ReadLine(std::string& line, std::size_t max_length)
{
    line.clear();
    for (;;) {
        if (m_pos == m_len && !Fill(1))
            return false;
        const unsigned char* begin = m_buffer.data() + m_pos;
        const void* lf = std::memchr(begin, '\n', m_len - m_pos);
        const std::size_t take = lf != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - begin)
                                               : m_len - m_pos;
        // Checked before appending, so a line gathered over several chunks never exceeds
        // max_length.
        if (line.size() + take > max_length)
            return false;
        line.append(reinterpret_cast<const char*>(begin), take);
        m_pos += take;
        if (lf != nullptr) {
            ++m_pos;
            return true;
        }
    }
}
