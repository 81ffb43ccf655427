// libFuzzer target: the Scienta ".rhw" and ".nus" parsers, the LH block
// reader, the RBD export parser, the SpecsLab I parser and the Plinex dump,
// describe and library readers on any text. Whatever they store is consistent: one array of
// values per variable, as long as the block's point count. The seeds in
// fuzz/seeds/VendorText also run in test_formats_vendor.
#include "FuzzScratch.h"

#include "formats/vendor/LHFileSet.h"
#include "formats/vendor/PlinexFile.h"
#include "formats/vendor/PlinexStream.h"
#include "formats/vendor/RBDFile.h"
#include "formats/vendor/ScientaASCII.h"
#include "formats/vendor/SpecsLab1File.h"
#include "formats/vendor/VendorText.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Check(const CVamasBlock& block)
{
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
        int count = 0;
        const double* values = nullptr;
        if (block.GetPointsPerOrdinate() > 0 &&
            (block.GetOrdinateArray(v, count, values) == 0 || count != block.GetPointsPerOrdinate()))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        CVendorText in;
        in.SetText(text);
        CVamasBlock block;
        CScientaASCII(FuzzReporter()).ParseRhw(in, block);
        Check(block);
    }
    {
        CVendorText in;
        in.SetText(text);
        CVamasBlock spectrum, flux;
        CScientaASCII(FuzzReporter()).ParseNus(in, spectrum, flux, size % 2 == 0);
        Check(spectrum);
        Check(flux);
    }
    {
        CVendorText in;
        in.SetText(text);
        CLHFileSet set(FuzzReporter());
        CVamasExp header;
        for (int n = 0; n < 8; ++n) {
            CVamasBlock block;
            const int result = set.ReadBlockData(in, header, block);
            Check(block);
            if (result != 2)
                break;
        }
    }
    {
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        CRBDFile(FuzzReporter()).ConvertClipboard(text.c_str(), "", header, blocks);
        for (const CVamasBlock& block : blocks)
            Check(block);
    }
    {
        CVendorText in;
        in.SetText(text);
        const std::string output = FuzzScratchPath("specslab.vms");
        try {
            CSpecsLab1File(FuzzReporter()).ParseFile(in, output, size % 2 == 0);
        } catch (...) {  // a short data section
        }
        std::remove(output.c_str());
    }
    {
        CPlinexStream in;
        in.SetText(text);
        in.SetTerminator(in.DetectTerminator());
        int count = 0;
        try {
            CPlinexFile(FuzzReporter()).ReadDatasetDump(in, "", 1 + static_cast<int>(size % 3), count);
        } catch (const CPlinexStream::Failure&) {
        }
        in.SetText(text);
        const std::string output = FuzzScratchPath("plinex.vms");
        try {
            CPlinexFile(FuzzReporter()).ReadDescribeFile(in, output);
        } catch (const CPlinexStream::Failure&) {
        }
        std::remove(output.c_str());
        in.SetText(text);
        std::string library;
        try {
            CPlinexFile(FuzzReporter()).WriteLibraryEntries(in, library);
        } catch (const CPlinexStream::Failure&) {
        }
    }
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
