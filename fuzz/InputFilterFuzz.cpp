// libFuzzer target: the CInputFilter entries and text converters on any
// bytes, one converter chosen by the input (see InputFilterFuzzOne.h).
#include "InputFilterFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "platform/headless/HeadlessDesktop.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    if (!fuzzone::RunInputFilter(data, size, fuzzone::Reach::kChosen)) {
        std::fprintf(stderr, "a converter reported a file that does not read back\n");
        __builtin_trap();
    }
    // The messages of one input go with it: a record that grew from input
    // to input would have libFuzzer look for a leak after every one.
    desktop->Clear();
    return 0;
}
