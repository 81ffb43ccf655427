/*
 * Fills the object in one forward pass over the stream: the header words, a check of the count,
 * then the pixel table. Members are set as they are read, so only kRead means that they all come
 * from the same file.
 */
#include "formats/sims/SAI_PAT_Info.h"

#include "formats/ByteReader.h"
#include "formats/sims/EventStream.h"

#include <cstring>

CSAI_PAT_Info::Result CSAI_PAT_Info::Read(CEventStream& in)
{
    unsigned char h[kHeaderBytes];
    if (!in.ReadBytes(h, sizeof h))
        return Result::kShort;
    auto i32 = [&h](int word) { return static_cast<std::int32_t>(qx::LoadUInt32(h + 4 * word, false)); };
    auto f32 = [&i32](int word) {
        const std::uint32_t bits = static_cast<std::uint32_t>(i32(word));
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    m_word0 = i32(0);
    m_word1 = f32(1);
    m_word2 = f32(2);
    m_word3 = f32(3);
    for (int w = 0; w < 5; ++w)
        m_words4to8[w] = i32(4 + w);
    m_word9 = f32(9);
    m_pixel_count = i32(10);
    m_word11 = i32(11);
    // Checked before the cast below, which would turn a negative count into a huge size; on this
    // return both tables keep their earlier contents.
    if (m_pixel_count < 1 || m_pixel_count > kMaxPixels)
        return Result::kBadCount;
    const std::size_t n = static_cast<std::size_t>(m_pixel_count);
    // Entries that a short read does not reach stay 0.
    m_offsets.assign(n, 0);
    m_lengths.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
        unsigned char e[16];
        if (!in.ReadBytes(e, sizeof e))
            return Result::kShort;
        m_offsets[j] = qx::LoadUInt64(e, false);
        m_lengths[j] = qx::LoadUInt64(e + 8, false);
    }
    return Result::kRead;
}
