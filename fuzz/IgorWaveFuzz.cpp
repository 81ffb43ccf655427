// libFuzzer target: the SES wave reader on any bytes, read as a binary
// wave and as a packed experiment, each as given and with the header
// checksum of every wave set right (so that mutations reach the fields the
// checksum covers). Whatever it accepts has consistent blocks: each holds
// as many values per variable as the wave has points per slice. The seeds
// in fuzz/seeds/IgorWave also run in test_formats_vendor.
#include "formats/ByteReader.h"
#include "formats/vendor/ScientaIgor.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <vector>

namespace {

// The bytes with the checksum of each wave the reader would find set so
// that the 16-bit words of its headers add up to 0.
std::vector<unsigned char> Sealed(std::vector<unsigned char> b, bool packed)
{
    std::size_t pos = 0;
    for (;;) {
        std::size_t wave = pos, end = b.size();
        if (packed) {
            if (b.size() - pos < 8)
                break;
            const bool big = b[pos] == 0;
            const std::uint32_t type = qx::LoadUInt16(b.data() + pos, big);
            const std::uint32_t size = qx::LoadUInt32(b.data() + pos + 4, big);
            pos += 8;
            if (size > b.size() - pos)
                break;
            wave = pos;
            end = pos + size;
            pos += size;
            if ((type & 0x7fff) != 3)
                continue;
        }
        if (end - wave < 2)
            break;
        const bool big = b[wave] == 0;
        std::size_t covered = 0, check = 0;
        switch (static_cast<std::int16_t>(qx::LoadUInt16(b.data() + wave, big))) {
        case 1: covered = 8 + 126; check = 6; break;
        case 2: covered = 16 + 126; check = 14; break;
        case 3: covered = 20 + 126; check = 18; break;
        case 5: covered = 64 + 320; check = 2; break;
        default: break;
        }
        if (covered != 0 && end - wave >= covered) {
            b[wave + check] = b[wave + check + 1] = 0;
            std::uint16_t sum = 0;
            for (std::size_t at = wave; at < wave + covered; at += 2)
                sum = static_cast<std::uint16_t>(sum + qx::LoadUInt16(b.data() + at, big));
            const std::uint16_t value = static_cast<std::uint16_t>(-sum);
            b[wave + check + (big ? 1 : 0)] = static_cast<unsigned char>(value);
            b[wave + check + (big ? 0 : 1)] = static_cast<unsigned char>(value >> 8);
        }
        if (!packed)
            break;
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> input(data, data + size);
    for (const bool packed : {false, true}) {
        for (const bool sealed : {false, true}) {
            CScientaIgor reader(FuzzReporter());
            reader.SetInput(sealed ? Sealed(input, packed) : input);
            while (reader.ReadWaveHeaders(packed) == 1) {
                if (reader.ReadWaveData() == 0 || reader.ParseSesNote() == 0 || !packed)
                    break;
            }
            for (int b = 0; b < reader.m_block_count; ++b) {
                const CVamasBlock& block = reader.m_blocks[static_cast<std::size_t>(b)];
                for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
                    int count = 0;
                    const double* values = nullptr;
                    if (block.GetOrdinateArray(v, count, values) == 0 || count != block.GetPointsPerOrdinate())
                        __builtin_trap();
                }
            }
        }
    }
    return 0;
}
