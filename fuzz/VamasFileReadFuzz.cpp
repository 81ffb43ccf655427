// libFuzzer target: CVamasFile::Read on any bytes. Whatever reads must also
// write, and what is written must read again with as many blocks: the
// writer never makes a file the reader refuses.
#include "FuzzScratch.h"
#include "app/QuorXPSApp.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static const std::string input = FuzzScratchPath("in.vms");
    static const std::string output = FuzzScratchPath("out.vms");
    if (!WriteFuzzInput(input, data, size))
        return 0;
    CVamasFile file;
    if (!file.Read(input, 0))
        return 0;
    if (!file.Write(output)) {
        std::fprintf(stderr, "a file that read did not write: %s\n", file.GetLastError().c_str());
        __builtin_trap();
    }
    CVamasFile again;
    if (!again.Read(output, 0) || again.GetNumberOfBlocks() != file.GetNumberOfBlocks()) {
        std::fprintf(stderr, "a written file did not read back: %s\n", again.GetLastError().c_str());
        __builtin_trap();
    }
    return 0;
}
