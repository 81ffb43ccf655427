// libFuzzer target: the SES wave reader on any bytes, read as a binary
// wave and as a packed experiment. Whatever it accepts has consistent
// blocks: each holds as many values per variable as the wave has points
// per slice. The seeds in fuzz/seeds/IgorWave also run in test_formats_vendor.
#include "formats/vendor/ScientaIgor.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool packed : {false, true}) {
        CScientaIgor reader;
        reader.SetInput(std::vector<unsigned char>(data, data + size));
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
    return 0;
}
