// A binary list file read in large chunks: header lines, then fixed-size
// records streamed to the end of the file. Memory stays at one chunk
// whatever the file's size; a last record cut short is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class CEventStream {
public:
    CEventStream() = default;
    ~CEventStream();
    CEventStream(const CEventStream&) = delete;
    CEventStream& operator=(const CEventStream&) = delete;

    // False when the path is not a readable regular file.
    bool Open(const std::string& path);
    // Offset of the next unread byte.
    std::uint64_t Tell() const { return m_buffer_offset + m_pos; }
    // Back (or forward) to an offset seen before; false on a failed seek.
    bool Seek(std::uint64_t offset);
    // The next line up to its line feed, which is dropped (a carriage return
    // before it stays). False at the end of the file (also for a last line
    // without a line feed) or for a line longer than `max_length`.
    bool ReadLine(std::string& line, std::size_t max_length);

    // The file's size in bytes.
    std::uint64_t Size() const { return m_size; }
    // The next `size` bytes; false, nothing consumed, when fewer remain.
    bool ReadBytes(void* out, std::size_t size)
    {
        if (m_len - m_pos < size && !Fill(size))
            return false;
        std::memcpy(out, m_buffer.data() + m_pos, size);
        m_pos += size;
        return true;
    }
    bool ReadInt32(std::int32_t& value)
    {
        unsigned char b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                          std::uint32_t{b[3]} << 24);
        return true;
    }

    // Calls `f(record)` for each whole record of `size` bytes from the
    // current offset to the end of the file.
    template <class F>
    void ForEachRecord(std::size_t size, F&& f)
    {
        for (;;) {
            if (m_len - m_pos < size && !Fill(size))
                return;
            const unsigned char* p = m_buffer.data() + m_pos;
            const std::size_t records = (m_len - m_pos) / size;
            for (std::size_t i = 0; i < records; ++i, p += size)
                f(p);
            m_pos += records * size;
        }
    }

    static constexpr std::size_t kChunk = 1 << 20;

private:
    // Keeps the unread bytes and reads more; false when fewer than `need`
    // bytes are then held.
    bool Fill(std::size_t need);

    std::FILE* m_file = nullptr;
    std::vector<unsigned char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::uint64_t m_buffer_offset = 0;
    std::uint64_t m_size = 0;
};
