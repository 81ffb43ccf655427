// libFuzzer target: an RBD folder on any bytes: the input's parts (cut at
// "QXFZ") are the ".txt" exports beside an ".rbd" file, read into one VAMAS
// file. Whatever is written reads back consistent.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/vendor/RBDFile.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    desktop->Clear();
    const auto parts = folderfuzz::Parts(data, size, 4);
    const std::string folder = folderfuzz::FreshFolder("rbd");
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!folderfuzz::Write(folder + "/cycle" + std::to_string(i) + ".txt", parts[i]))
            return 0;
    std::string path = folder + "/run.rbd";
    folderfuzz::Write(path, "");
    CRBDFile(FuzzReporter()).ConvertRbd(path);
    if (!folderfuzz::WrittenFilesConsistent(folder))
        __builtin_trap();
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
