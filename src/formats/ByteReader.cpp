/*
 * Moves a cursor through a bounded buffer and decodes numbers in the reader's byte order, with
 * free functions for storing numbers. Each read compares its size with Remaining() before it
 * touches the data, and the cursor never passes m_size.
 */
#include "formats/ByteReader.h"

namespace qx {

void StoreUInt32(unsigned char* b, std::uint32_t v, bool big_endian)
{
    // Shifts work on the value, so the host's byte order does not matter: 0x01020304 is stored as
    // 04 03 02 01, or 01 02 03 04 with big_endian.
    for (int i = 0; i < 4; ++i) {
        const unsigned char byte = static_cast<unsigned char>(v >> (8 * i));
        b[big_endian ? 3 - i : i] = byte;
    }
}

void StoreUInt64(unsigned char* b, std::uint64_t v, bool big_endian)
{
    for (int i = 0; i < 8; ++i) {
        const unsigned char byte = static_cast<unsigned char>(v >> (8 * i));
        b[big_endian ? 7 - i : i] = byte;
    }
}

void StoreFloat64(unsigned char* b, double value, bool big_endian)
{
    // Copying the bits avoids the aliasing trouble of a pointer cast.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    StoreUInt64(b, bits, big_endian);
}

bool CByteReader::Seek(std::size_t position)
{
    // A position equal to the size is allowed and leaves nothing to read.
    if (position > m_size)
        return false;
    m_pos = position;
    return true;
}

bool CByteReader::Skip(std::size_t count)
{
    // Compared with what remains rather than by adding to m_pos, since that sum could wrap around
    // for a huge count.
    if (count > Remaining())
        return false;
    m_pos += count;
    return true;
}

bool CByteReader::ReadBytes(void* out, std::size_t count)
{
    if (count > Remaining())
        return false;
    std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

bool CByteReader::ReadUInt8(std::uint8_t& value)
{
    if (Remaining() < 1)
        return false;
    value = m_data[m_pos++];
    return true;
}

bool CByteReader::ReadInt16(std::int16_t& value)
{
    if (Remaining() < 2)
        return false;
    value = static_cast<std::int16_t>(LoadUInt16(m_data + m_pos, m_big_endian));
    m_pos += 2;
    return true;
}

bool CByteReader::ReadInt32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool CByteReader::ReadUInt32(std::uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    value = LoadUInt32(m_data + m_pos, m_big_endian);
    m_pos += 4;
    return true;
}

bool CByteReader::ReadFloat32(float& value)
{
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw))
        return false;
    // ReadUInt32 has already put the bytes in order and moved the cursor.
    std::memcpy(&value, &raw, 4);
    return true;
}

bool CByteReader::ReadFloat64(double& value)
{
    if (Remaining() < 8)
        return false;
    const std::uint64_t raw = LoadUInt64(m_data + m_pos, m_big_endian);
    std::memcpy(&value, &raw, 8);
    m_pos += 8;
    return true;
}

}  // namespace qx
