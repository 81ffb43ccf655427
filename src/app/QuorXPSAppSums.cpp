// Sums of the selected spectra of every open browser by sample identifier.
#include "app/QuorXPSApp.h"
#include "dataops/BlockGrid.h"
#include "dataops/OpenBrowsers.h"
#include "dataops/SpectrumSums.h"
#include "vamas/VamasFile.h"

// Returns false only when there are no open browsers or no template. True does not promise a new
// document, since browsers that cannot be summed are passed over.
bool CQuorXPSApp::SumSampleIdAllFiles(bool by_column)
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return false;
    // Collected first: opening documents adds browsers.
    std::vector<std::unique_ptr<CVamasFile>> results;
    const int browsers = open->BrowserCount();
    for (int i = 0; i < browsers; ++i) {
        const int document = open->BrowserDocument(i);
        const CVamasFile* file = open->DocumentFile(document);
        const std::unique_ptr<IBlockGrid> grid = open->BlockGrid(i);
        // A negative value means there is no active tile block to act as reference, and the
        // browser is skipped.
        const int reference = open->ActiveTileFirstBlock(i);
        if (file == nullptr || !grid || !open->HasSpectrumView(i) || reference < 0)
            continue;
        const std::string title = open->DocumentTitle(document);
        CNewFileResult result = by_column ? dataops::SumSpectraByColumn(*file, *grid, reference, title, true, false)
                                          : dataops::SumSpectraByRow(*file, *grid, reference, title, true, false);
        // A sum that yields no file is left out without a message.
        if (result.file)
            results.push_back(std::move(result.file));
    }
    for (std::unique_ptr<CVamasFile>& result : results) {
        // The title is read before the file is handed over, because `result` is empty after the
        // move.
        const std::string title = result->GetFileName();
        open->OpenNewDocument(std::move(result), title);
    }
    return true;
}
