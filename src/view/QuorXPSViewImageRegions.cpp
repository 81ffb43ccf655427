// "Spectra from Regions": one block per quantification region of each block
// of the active tile, merged into one new document.
#include "view/QuorXPSView.h"

#include "commands/CommandIds.h"
#include "dataops/MergeVamasFiles.h"
#include "images/ImageFrame.h"
#include "images/ImageViewRegionSpectra.h"
#include "platform/StringUtil.h"
#include "view/ViewDocument.h"

#include <ctime>

namespace {

constexpr const char* kRegionsSuffix = "_vb_regions";

// The merged document's name from the current file's path and the time.
std::string RegionsName(const std::string& path, const std::tm& when)
{
    // As an example, "/data/my scan.vms" loses its extension and folder, becomes "my_scan", and
    // ends as "my_scan_vb_regions" followed by the time stamp.
    std::string name = path;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string::npos && slash > 0)
        name = name.substr(slash + 1);
    for (char& c : name)
        if (c == ' ')
            c = '_';
    // Cuts off the suffix and stamp of an earlier run, so they are replaced instead of piling up.
    // The search starts at 1 so that at least one character of the name is left.
    if (const std::size_t at = name.find(kRegionsSuffix, 1); at != std::string::npos)
        name.resize(at);
    name += kRegionsSuffix;
    char stamp[64] = {};
    // The colons are left out because the name also becomes a file path, and Windows does not
    // allow them in file names.
    if (std::strftime(stamp, sizeof stamp, "-%b%d%y%H:%M:%S", &when) > 0) {
        for (const char* c = stamp; *c; ++c)
            if (*c != ':')
                name += *c;
    }
    return name;
}

}  // namespace

void CQuorXPSView::RegisterImageCommands()
{
    AddCommand(cmd::kSpectraFromRegions, [this] { CreateSpectraFromRegions(); });
}

void CQuorXPSView::CreateSpectraFromRegions()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!GetImageSource(source) || !GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    const bool irregular = source.file->GetExperiment().GetScanMode() == kScanIrregular;
    std::vector<std::unique_ptr<CVamasFile>> parts;
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        if (!block)
            continue;
        // The scan mode of the file picks the conversion for every block. A null result adds
        // nothing, and the command stops later if no block gave a part.
        auto part = irregular ? images::RegionsToIrregularSpectra(*source.file, *block)
                              : images::RegionsToRegularSpectra(*source.file, *block);
        if (part)
            parts.push_back(std::move(part));
    }
    if (parts.empty() || !source.documents)
        return;
    // Borrowed pointers for the merge: parts keeps ownership and must outlive the call.
    std::vector<CVamasFile*> files;
    for (const auto& part : parts)
        files.push_back(part.get());
    std::unique_ptr<CVamasFile> merged = CMergeVamasFiles().MergeFilesByExpVariable(files, false);
    if (!merged)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    const std::string name = RegionsName(source.file->GetFileName(), when);
    // Path, region list and block numbers are set while the document is still owned here, since
    // merged is empty once it has been moved into OpenNewDocument.
    merged->SetPath(name + ".vms");
    merged->BuildSpectralRegionList();
    merged->RenumberBlocks();
    source.documents->OpenNewDocument(std::move(merged), name);
}
