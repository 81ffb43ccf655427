/*
 * Turns the packed values of an entry into doubles. The two-character type selects the decoding,
 * while the width kept in the entry gives the byte count by which a reader moves on, so type and
 * width of an entry must agree.
 */
#include "formats/phi/MultiPakValues.h"

#include "formats/ByteReader.h"

#include <cstring>

int MultiPakValueWidth(const char* type)
{
    // The second character is looked at only after the first has matched, so an empty type ends at
    // 0.
    if (type[0] == 'f' && type[1] == '8')
        return 8;
    if ((type[0] == 'f' || type[0] == 'u') && type[1] == '4')
        return 4;
    if (type[0] == 'u' && type[1] == '1')
        return 1;
    return 0;
}

void DecodeMultiPakValues(const unsigned char* bytes, const CMultiPakEntry& entry, bool big_endian,
                          std::int64_t count, double factor, double* out)
{
    const char* type = entry.type;
    if (type[0] == 'f' && type[1] == '8') {
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint64_t raw = qx::LoadUInt64(bytes + 8 * i, big_endian);
            double value = 0.0;
            // The bits are copied, not converted: the integer already has the host's byte order
            // and holds the pattern of the double.
            std::memcpy(&value, &raw, 8);
            out[i] = value * factor;
        }
    } else if (type[0] == 'f' && type[1] == '4') {
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint32_t raw = qx::LoadUInt32(bytes + 4 * i, big_endian);
            float value = 0.0f;
            std::memcpy(&value, &raw, 4);
            out[i] = static_cast<double>(value) * factor;
        }
    } else if (type[0] == 'u' && type[1] == '4') {
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(qx::LoadUInt32(bytes + 4 * i, big_endian)) * factor;
    } else {
        // Types not matched above are read as single unsigned bytes, so the type has to be checked
        // beforehand.
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(bytes[i]) * factor;
    }
}

std::size_t MultiPakTableBytes(const CMultiPakEntry& entry)
{
    // Each factor is widened before multiplying, so the product is not formed in int. 3 × 4 values
    // of width 4 give 48 bytes.
    return static_cast<std::size_t>(entry.a) * static_cast<std::size_t>(entry.b) * static_cast<std::size_t>(entry.width);
}

std::size_t ReadMultiPakTable(const unsigned char* bytes, const CMultiPakEntry& entry, bool big_endian,
                              std::vector<double>& table)
{
    const std::size_t size = static_cast<std::size_t>(entry.a) * static_cast<std::size_t>(entry.b);
    table.assign(size, 0.0);
    DecodeMultiPakValues(bytes, entry, big_endian, static_cast<std::int64_t>(size), 1.0, table.data());
    return MultiPakTableBytes(entry);
}
