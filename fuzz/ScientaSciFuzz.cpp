// libFuzzer target: the Scienta ".sci" reader on any bytes, through its
// convert entry. A file it writes reads back consistent.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/vendor/ScientaASCII.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    desktop->Clear();
    const std::string folder = folderfuzz::FreshFolder("sci");
    const std::string input = folder + "/run.sci";
    if (!folderfuzz::Write(input, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    CScientaASCII(FuzzReporter()).ConvertSci(input);
    if (!folderfuzz::WrittenFilesConsistent(folder))
        __builtin_trap();
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
