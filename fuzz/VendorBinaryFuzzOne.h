// One run of the vendor binary fuzz target, shared by the libFuzzer program
// and the seed test of test_formats_vendor. The input is converted as a
// Px440 file, as the one region file of an SSI region folder and as an SSI
// single-file spectrum; every block written holds as many values per variable as it
// says, and nothing is written beside the scratch files.
#pragma once

#include "FuzzScratch.h"
#include "SimsFuzzOne.h"  // SimsFileConsistent: any written VAMAS file

#include "formats/vendor/Px440File.h"
#include "formats/vendor/SSIFiles.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzone {

inline bool RunVendorBinary(const std::uint8_t* data, std::size_t size)
{
    const std::string input = FuzzScratchPath("input.mpa");
    if (!WriteFuzzInput(input, data, size))
        return true;
    std::string path = input;
    int result = CPx440File(FuzzReporter()).Convert(path);
    bool ok = result == 0 ? path == input : SimsFileConsistent(path);
    std::remove(input.c_str());

    const std::string stem = FuzzScratchPath("ssi");
    std::error_code ignored;
    std::filesystem::create_directory(stem, ignored);
    const std::string header = "file_version= 1\nregions= 1\n!\n";
    if (WriteFuzzInput(stem + ".mrs", reinterpret_cast<const std::uint8_t*>(header.data()), header.size()) &&
        WriteFuzzInput(stem + "/1.reg", data, size)) {
        path = stem + ".ssi";
        result = CSSIFiles(FuzzReporter()).ConvertSsi(path);
        ok = ok && (result == 0 || SimsFileConsistent(path));
        path = stem + "/1.reg";
        result = CSSIFiles(FuzzReporter()).ConvertMrs(path, 0);
        ok = ok && (result == 0 || SimsFileConsistent(path));
    }
    std::filesystem::remove_all(stem, ignored);
    std::remove((stem + ".mrs").c_str());
    return ok;
}

}  // namespace fuzzone
