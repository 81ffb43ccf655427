// libFuzzer target: the MultiPak readers on any bytes. Whatever the main
// reader reads as a spectrum must write as a MultiPak file that reads back
// as one block.
#include "FuzzScratch.h"
#include "app/QuorXPSApp.h"
#include "formats/phi/PHIBinaryFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static const std::string input = FuzzScratchPath("in.spe");
    static const std::string output = FuzzScratchPath("out.spe");
    if (!WriteFuzzInput(input, data, size))
        return 0;
    CPHIBinaryFile phi(FuzzReporter());
    {
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        phi.ReadMultiPakLineScan(input, header, blocks);
    }
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    if (!phi.ReadMultiPak(input, header, blocks) || blocks.empty() || blocks[0].GetNumberOfCorrespondingVariables() != 2)
        return 0;
    if (!phi.WriteMultiPak(output, header, blocks[0]))
        return 0;
    CVamasExp again_header;
    std::vector<CVamasBlock> again;
    if (phi.ReadMultiPak(output, again_header, again) != 1 || again.size() != 1) {
        std::fprintf(stderr, "a written MultiPak file did not read back as one block\n");
        __builtin_trap();
    }
    return 0;
}
