// One run of the standard-formats fuzz target, shared by the libFuzzer
// program and the seed regression test of test_formats_standard. The first
// line of the input is taken as the options of a conversion string, the
// rest as a column file read block by block by the reader of every mode: every block kept holds as many values per variable as it says,
// never more than a block may hold.
#pragma once

#include "formats/standard/NistSTDFiles.h"
#include "vamas/VamasExp.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzone {

inline bool BlockConsistent(const CVamasBlock& block)
{
    const int points = block.GetPointsPerOrdinate();
    if (points < 0 || points > CNistSTDFiles::kMaxPoints)
        return false;
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables() && points > 0; ++v) {
        int count = 0;
        const double* values = nullptr;
        if (block.GetOrdinateArray(v, count, values) == 0 || count != points)
            return false;
    }
    return true;
}

// False when an invariant failed.
inline bool RunStandardFormats(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lf = bytes.find('\n');
    const std::string options(bytes.substr(0, lf == std::string_view::npos ? 0 : lf));
    const std::string_view text = lf == std::string_view::npos ? bytes : bytes.substr(lf + 1);
    for (int mode = CNistSTDFiles::kModeTsf; mode <= CNistSTDFiles::kModeIrl; ++mode) {
        CNistSTDFiles reader;
        CVamasExp header;
        if (!reader.ReadColumnOptions("/fuzz/a.tsf " + options, header))
            continue;
        CColumnStream in(text, CNistSTDFiles::ChooseLineDelimiter(text), CNistSTDFiles::kMaxLine);
        // Each call consumes at least one line, so the blocks are bounded by the lines.
        for (std::size_t calls = 0; calls <= text.size() + 1 && calls < 4096; ++calls) {
            CVamasBlock block;
            const int result = reader.ReadBlock(in, header, block, mode, static_cast<int>(calls) + 1);
            if (mode == CNistSTDFiles::kModeIrl)
                in.Rewind();
            if (result < CNistSTDFiles::kFailed || result > CNistSTDFiles::kNoBlock)
                return false;
            if ((result == CNistSTDFiles::kFileEnded || result == CNistSTDFiles::kMoreBlocks) &&
                !BlockConsistent(block))
                return false;
            if (result != CNistSTDFiles::kMoreBlocks)
                break;
        }
    }
    return true;
}

}  // namespace fuzzone
