// One run of the vendor binary fuzz target, shared by the libFuzzer program
// and the seed test of test_formats_vendor. The input is converted as a
// Px440 file; every block written holds as many values per variable as it
// says, and nothing is written beside the scratch files.
#pragma once

#include "FuzzScratch.h"

#include "formats/vendor/Px440File.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzone {

inline bool VendorFileConsistent(const std::string& path)
{
    CVamasFile file;
    if (!file.Read(path, 0))
        return true;  // not written
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        const CVamasBlock* block = file.GetBlock(b);
        const int points = block->GetPointsPerOrdinate();
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables() && points > 0; ++v) {
            int count = 0;
            const double* values = nullptr;
            if (block->GetOrdinateArray(v, count, values) == 0 || count != points)
                return false;
        }
    }
    std::remove(path.c_str());
    return true;
}

inline bool RunVendorBinary(const std::uint8_t* data, std::size_t size)
{
    const std::string input = FuzzScratchPath("input.mpa");
    if (!WriteFuzzInput(input, data, size))
        return true;
    std::string path = input;
    const int result = CPx440File().Convert(path);
    const bool ok = result == 0 ? path == input : VendorFileConsistent(path);
    std::remove(input.c_str());
    return ok;
}

}  // namespace fuzzone
