// Little- and big-endian integers and IEEE numbers read from a bounded
// buffer: every read checks what remains and fails without moving.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qx {

// Loads from raw bytes (no bounds: the caller has checked them).
inline std::uint16_t LoadUInt16(const unsigned char* b, bool big_endian)
{
    std::uint16_t v = 0;
    std::memcpy(&v, b, 2);
    if (big_endian == (std::endian::native == std::endian::little))
        v = __builtin_bswap16(v);
    return v;
}

inline std::uint32_t LoadUInt32(const unsigned char* b, bool big_endian)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b, 4);
    if (big_endian == (std::endian::native == std::endian::little))
        v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t LoadUInt64(const unsigned char* b, bool big_endian)
{
    std::uint64_t v = 0;
    std::memcpy(&v, b, 8);
    if (big_endian == (std::endian::native == std::endian::little))
        v = __builtin_bswap64(v);
    return v;
}
// Stores most significant byte first or last.
void StoreUInt32(unsigned char* bytes, std::uint32_t value, bool big_endian);
void StoreUInt64(unsigned char* bytes, std::uint64_t value, bool big_endian);
void StoreFloat64(unsigned char* bytes, double value, bool big_endian);

class CByteReader {
public:
    CByteReader(const unsigned char* data, std::size_t size, bool big_endian = false)
        : m_data(data), m_size(size), m_big_endian(big_endian)
    {
    }

    void SetBigEndian(bool big_endian) { m_big_endian = big_endian; }
    bool IsBigEndian() const { return m_big_endian; }
    std::size_t Position() const { return m_pos; }
    std::size_t Size() const { return m_size; }
    std::size_t Remaining() const { return m_size - m_pos; }
    // The unread bytes (at least Remaining() of them).
    const unsigned char* Current() const { return m_data + m_pos; }

    // False, position unchanged, when fewer than the bytes needed remain.
    bool Seek(std::size_t position);
    bool Skip(std::size_t count);
    bool ReadBytes(void* out, std::size_t count);
    bool ReadUInt8(std::uint8_t& value);
    bool ReadInt16(std::int16_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadFloat32(float& value);
    bool ReadFloat64(double& value);

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_big_endian;
};

}  // namespace qx
