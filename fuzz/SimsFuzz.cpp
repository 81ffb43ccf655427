// libFuzzer target: the ToF-SIMS list-file readers and their operations,
// and the ToF spectrum text readers (see SimsFuzzOne.h). The seeds in
// fuzz/seeds/Sims also run in test_formats_sims.
#include "SimsFuzzOne.h"

#include "platform/headless/HeadlessDesktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    if (!fuzzone::RunSims(data, size))
        __builtin_trap();
    return 0;
}
