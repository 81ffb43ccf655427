// libFuzzer target: the ToF-SIMS list-file readers and their operations,
// and the ToF spectrum text readers (see SimsFuzzOne.h). The seeds in
// fuzz/seeds/Sims also run in test_formats_sims.
#include "SimsFuzzOne.h"

#include "platform/headless/HeadlessDesktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    const bool ok = fuzzone::RunSims(data, size, fuzzone::SimsReach::kChosen);
    // The messages of one input go with it: a record that grew from input
    // to input would have libFuzzer look for a leak after every one.
    desktop->Clear();
    if (!ok)
        __builtin_trap();
    return 0;
}
