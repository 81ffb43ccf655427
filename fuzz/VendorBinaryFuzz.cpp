// libFuzzer target: the vendor binary readers (see VendorBinaryFuzzOne.h).
// The seeds in fuzz/seeds/VendorBinary also run in test_formats_vendor.
#include "VendorBinaryFuzzOne.h"

#include "platform/headless/HeadlessDesktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    if (!fuzzone::RunVendorBinary(data, size))
        __builtin_trap();
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
