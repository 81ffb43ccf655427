// What one SAI ".xtspc" event-list file says about its layout: twelve
// header words (the eleventh is the number of pixel entries) and a table of
// pixel entries, each the byte offset and length of the pixel's 6-byte
// event records (int32 time bin, uint16 count, little-endian).
#pragma once

#include <cstdint>
#include <vector>

class CEventStream;

class CSAI_PAT_Info {
public:
    CSAI_PAT_Info() = default;
    virtual ~CSAI_PAT_Info() = default;

    enum class Result { kRead, kBadCount, kShort };
    // Reads the header and the pixel table from the start of the stream;
    // kBadCount (table not read) for a pixel count outside 1..kMaxPixels.
    Result Read(CEventStream& in);

    // Low 32 bits of an entry's offset and length, as signed values.
    std::int32_t Offset(std::size_t j) const { return static_cast<std::int32_t>(m_offsets[j] & 0xFFFFFFFFu); }
    std::int32_t Length(std::size_t j) const { return static_cast<std::int32_t>(m_lengths[j] & 0xFFFFFFFFu); }

    static constexpr int kMaxPixels = 2048;
    static constexpr int kHeaderBytes = 48;

    std::vector<std::uint64_t> m_offsets;
    std::vector<std::uint64_t> m_lengths;
    std::int32_t m_word0 = 0;
    float m_word1 = 0.0f;
    float m_word3 = 0.0f;
    float m_word2 = 0.0f;
    std::int32_t m_words4to8[5] = {};
    float m_word9 = 0.0f;
    std::int32_t m_pixel_count = 0;  // header word 10
    std::int32_t m_word11 = 0;
};
