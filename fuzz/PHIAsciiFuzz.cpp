// libFuzzer target: the older PHI readers on any bytes, through their
// convert entries: ".phi" and ".asc" (mode 0), ".ers" (mode 1) and ".qua".
// Whatever they write reads back consistent, and only in their folder.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/phi/PHIFile_1.h"
#include "formats/phi/PHIFile_2.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const struct {
        const char* name;
        int mode;  // -1: the ".qua" reader
    } runs[] = {{"run.phi", 0}, {"run.asc", 0}, {"run.ers", 1}, {"run.qua", -1}};
    for (const auto& run : runs) {
        desktop->Clear();
        const std::string folder = folderfuzz::FreshFolder("phi");
        std::string path = folder + "/" + run.name;
        if (!folderfuzz::Write(path, bytes))
            return 0;
        if (run.mode < 0)
            CPHIFile_2(FuzzReporter()).Convert(path);
        else
            CPHIFile_1(FuzzReporter()).Convert(path, run.mode);
        if (!folderfuzz::WrittenFilesConsistent(folder))
            __builtin_trap();
    }
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
