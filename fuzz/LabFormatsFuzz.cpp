// libFuzzer target: the laboratory readers (Montreal, Bristol keyword and
// sequence files, Dovrent run, sp0 and data files, Quesh records, ASD and
// SP files, Eclipse data sets) on any bytes. The seeds in fuzz/seeds/LabFormats
// (tests/tools/make_lab_fixtures.py) also run in test_formats_lab.
#include "LabFormatsFuzzOne.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    labfuzz::LabFormatsFuzzOne(std::string(reinterpret_cast<const char*>(data), size));
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
