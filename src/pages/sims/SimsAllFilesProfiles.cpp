/*
 * Builds concentration profiles for each browser that has a usable active tile. ListSources and
 * Create both walk the browsers through SourceBlock, which supplies the file and the tile's first
 * block. Create then takes that block's browser row, has CDepthProfileBuilder make the profiles
 * and opens the results as new documents. Browsers without a source are passed over.
 */
#include "pages/sims/SimsAllFilesProfiles.h"

#include "dataops/OpenBrowsers.h"
#include "browser/BrowserView.h"
#include "sims/DepthProfileBuilder.h"
#include "sims/SnmsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The first block of the browser's active tile when the browser has a
// spectrum view, a selection and a file; -1 otherwise.
int SourceBlock(IOpenBrowsers& open, int browser, CVamasFile*& file)
{
    file = open.DocumentFile(open.BrowserDocument(browser));
    if (file == nullptr || !open.HasSpectrumView(browser) || open.SelectedBlocks(browser).empty())
        return -1;
    const int block = open.ActiveTileFirstBlock(browser);
    // A number for which the file has no block counts as no source.
    return file->GetBlock(block) != nullptr ? block : -1;
}

}  // namespace

void CSimsAllFilesProfiles::ListSources(IOpenBrowsers& open, std::vector<std::string>& file_labels,
                                        std::vector<std::string>& block_ids)
{
    for (int browser = 0; browser < open.BrowserCount(); ++browser) {
        CVamasFile* file = nullptr;
        const int block = SourceBlock(open, browser, file);
        const std::string title = open.DocumentTitle(open.BrowserDocument(browser));
        if (block < 0 || title.empty())
            continue;
        // A file without a path is listed by that empty path, not by its title.
        file_labels.push_back(file->GetFileName().empty() ? std::string() : CBrowserView::FileLabel(file, title));
        // Both lists grow together, so equal positions belong to the same browser.
        block_ids.push_back(file->GetBlock(block)->GetBlockIdentifier());
    }
}

int CSimsAllFilesProfiles::Create(IOpenBrowsers& open, bool mass_percent, bool nanometres)
{
    // Results wait here until every browser has been read, because opening a document may change
    // the browsers that the first loop counts through.
    std::vector<std::pair<std::unique_ptr<CVamasFile>, std::string>> made;
    for (int browser = 0; browser < open.BrowserCount(); ++browser) {
        CVamasFile* file = nullptr;
        const int block = SourceBlock(open, browser, file);
        std::unique_ptr<IBlockGrid> grid = block >= 0 ? open.BlockGrid(browser) : nullptr;
        std::vector<int> row;
        if (grid == nullptr || !grid->GetRowBlocks(block, row))
            continue;
        // Negative entries hold no block index and are dropped: {4, -1, 9} becomes {4, 9}.
        row.erase(std::remove_if(row.begin(), row.end(), [](int b) { return b < 0; }), row.end());
        if (row.empty())
            continue;
        std::unique_ptr<CVamasFile> result = CDepthProfileBuilder::Concentrations(*file, row, mass_percent, nanometres);
        if (result)
            made.emplace_back(std::move(result), open.DocumentTitle(open.BrowserDocument(browser)));
    }
    int opened = 0;
    for (auto& [file, title] : made) {
        const std::string name = CDepthProfileBuilder::ResultTitle(
            title, mass_percent ? CSnmsCalibration::kMassSuffix : CSnmsCalibration::kAtomicSuffix);
        file->BuildSpectralRegionList();
        file->RenumberBlocks();
        file->SetPath(name);
        // Ownership of the file passes on here, so region list, numbering and path are set before
        // this call.
        if (open.OpenNewDocument(std::move(file), name))
            ++opened;
    }
    return opened;
}
