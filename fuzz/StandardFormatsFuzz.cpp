// libFuzzer target: the column readers of the standard formats on any
// options and text (see StandardFormatsFuzzOne.h). The seeds in
// fuzz/seeds/StandardFormats also run in test_formats_standard.
#include "StandardFormatsFuzzOne.h"

#include "platform/headless/HeadlessDesktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    if (!fuzzone::RunStandardFormats(data, size))
        __builtin_trap();
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
