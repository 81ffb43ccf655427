// libFuzzer target: the image folder readers on any bytes: the input's
// parts (cut at "QXFZ") are the ".sai" images of a folder converted by the
// ".sai" entry, and the ".dat" images beside an ".aif" file. Whatever is
// written reads back consistent.
#include "FolderFuzzOne.h"

#include "app/QuorXPSApp.h"
#include "formats/standard/NistSTDFiles.h"
#include "platform/headless/HeadlessDesktop.h"
#include "FuzzReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    static qx::CHeadlessDesktopScope desktop;
    const auto parts = folderfuzz::Parts(data, size, 4);
    for (const char* extension : {".sai", ".dat"}) {
        desktop->Clear();
        const std::string folder = folderfuzz::FreshFolder("images");
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!folderfuzz::Write(folder + "/image" + std::to_string(i) + extension, parts[i]))
                return 0;
        std::string path = folder + "/image0" + extension;
        if (extension[1] == 's') {
            CNistSTDFiles(FuzzReporter()).ConvertSaiFolder(path);
        } else {
            path = folder + "/set.aif";
            folderfuzz::Write(path, "");
            CNistSTDFiles(FuzzReporter()).ConvertAif(path);
        }
        if (!folderfuzz::WrittenFilesConsistent(folder))
            __builtin_trap();
    }
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
