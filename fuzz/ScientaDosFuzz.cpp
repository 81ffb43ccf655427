// libFuzzer target: a Scienta DOS data set on any bytes: the input's parts
// (cut at "QXFZ") are the experiment record in SPECIFIC, the region records
// in REGIONS and the result records in RESULTS. Whatever is written reads
// back consistent.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/vendor/ScientaDOS.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    desktop->Clear();
    const auto parts = folderfuzz::Parts(data, size, 3);
    const std::string folder = folderfuzz::FreshFolder("dos");
    const char* const folders[] = {"SPECIFIC", "REGIONS", "RESULTS"};
    for (std::size_t i = 0; i < 3; ++i)
        if (!folderfuzz::Write(folder + "/" + folders[i] + "/run", i < parts.size() ? parts[i] : std::string_view()))
            return 0;
    std::string path = folder + "/SPECIFIC/run.dos";
    CScientaDOS(FuzzReporter()).Convert(path);
    if (!folderfuzz::WrittenFilesConsistent(folder))
        __builtin_trap();
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
