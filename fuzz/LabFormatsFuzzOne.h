// One run of the laboratory readers over any bytes, shared by the fuzz
// target and the seed regression test of test_formats_lab: every block the
// readers fill is consistent.
#pragma once

#include "FuzzScratch.h"
#include "formats/lab/BristolFile.h"
#include "formats/ByteReader.h"
#include "formats/lab/DovrentFile.h"
#include "formats/lab/EclipseDir.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/MontrealFile.h"
#include "formats/lab/QueshFile.h"
#include "formats/lab/UnTokyoFile.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace labfuzz {

// Traps unless the ordinate array of each corresponding variable can be fetched and holds exactly
// GetPointsPerOrdinate() values: a block that claims 100 points but hands back 99 stops the run. A
// block with zero points passes without its arrays being fetched.
inline void Check(const CVamasBlock& block)
{
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
        int count = 0;
        const double* values = nullptr;
        if (block.GetPointsPerOrdinate() > 0 &&
            (block.GetOrdinateArray(v, count, values) == 0 || count != block.GetPointsPerOrdinate()))
            __builtin_trap();
    }
}

inline void CheckAll(const std::vector<CVamasBlock>& blocks)
{
    for (const CVamasBlock& block : blocks)
        Check(block);
}

// Swallows std::exception, so a reader may refuse its input by throwing and the next reader still
// gets its turn. A throw also skips the check that follows the reader. The trap in Check is not an
// exception, so it still ends the process from in here.
template <typename F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace labfuzz

namespace labfuzz {

// Each reader gets its own stream over the same text and fresh header and block objects, so how
// far one reader got, or what it left half filled, cannot affect the next.
inline void LabFormatsFuzzOne(const std::string& text)
{
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        std::vector<CVamasBlock> blocks;
        CMontrealFile(FuzzReporter()).ParseFile(in, exp, blocks);
        CheckAll(blocks);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        CVamasBlock block;
        CBristolFile(FuzzReporter()).ParseKeywordFile(in, exp, block);
        Check(block);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        std::vector<CVamasBlock> blocks;
        CBristolFile(FuzzReporter()).ParseSequence(in, exp, blocks);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        std::vector<CVamasBlock> blocks;
        std::vector<int> numbers;
        CDovrentFile(FuzzReporter()).ParseRunFile(in, exp, blocks, numbers);
        CheckAll(blocks);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        std::vector<CVamasBlock> blocks;
        CDovrentFile(FuzzReporter()).ParseSp0File(in, exp, blocks);
        CheckAll(blocks);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        CVamasBlock block;
        CDovrentFile(FuzzReporter()).ParseRegionData(in, exp, block);
        Check(block);
    });
    Guarded([&] {
        CLabStream in(text);
        CVamasExp exp;
        CVamasBlock block;
        CUnTokyoFile(FuzzReporter()).ReadAsdSpectrum(in, exp, block);
        Check(block);
    });
    for (int technique : {CQueshFile::kXPS, CQueshFile::kSIMS}) {
        Guarded([&] {
            CLabStream in(text);
            CVamasExp exp;
            CVamasBlock block;
            CQueshFile reader(FuzzReporter());
            // Reads up to four regions from one stream into the same block. Only a result of 2
            // asks for another round. The check comes before the result is looked at, so the block
            // must be consistent even after a read that failed.
            for (int n = 0; n < 4; ++n) {
                const int result = technique == CQueshFile::kSIMS ? reader.ReadSimsRegion(in, exp, block, "x")
                                                                  : reader.ReadSpectrumRegion(in, exp, block, technique);
                Check(block);
                if (result != 2)
                    break;
            }
        });
    }
    Guarded([&] {
        qx::CByteReader bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false);
        CVamasExp exp;
        CVamasBlock block;
        CEclipseDir(FuzzReporter()).ReadDataSet(bytes, "x.dts", exp, block);
        Check(block);
    });
    // SP files write their VAMAS file beside themselves: a scratch file.
    const std::string path = FuzzScratchPath("lab.sp");
    // This conversion runs outside Guarded, so an exception that escapes it is not swallowed here.
    // The call gets a copy of the path, which keeps the original name for the removal below.
    if (WriteFuzzInput(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
        std::string entry = path;
        CUnTokyoFile(FuzzReporter()).ConvertSpFile(entry);
        std::remove(path.c_str());
        // The result is ignored because the output need not exist. Removing it keeps one input's
        // output from being there when the next one runs.
        std::remove(FuzzScratchPath("lab.vms").c_str());
    }
}

}  // namespace labfuzz
