// libFuzzer target: the MultiPak wafer-site exports on any bytes: the
// input's parts (cut at "QXFZ") are ".spe" files in two site folders, and
// one of the four ".op" operations (chosen by the input's length) runs on
// them. Whatever is written reads back consistent.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/phi/PHIBinaryFile.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    const auto parts = folderfuzz::Parts(data, size, 3);
    {
        const int mode = 1 + static_cast<int>(size % 4);
        desktop->Clear();
        const std::string folder = folderfuzz::FreshFolder("wafer");
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!folderfuzz::Write(folder + "/site" + std::to_string(i % 2) + "/p" + std::to_string(i) + ".spe", parts[i]))
                return 0;
        const std::string chosen = folder + "/sites.op" + std::to_string(mode);
        folderfuzz::Write(chosen, "");
        CPHIBinaryFile(FuzzReporter()).ConvertOpDirectory(chosen, mode);
        if (!folderfuzz::WrittenFilesConsistent(folder))
            __builtin_trap();
    }
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
