// The processing sheet's operations that open a new document made from the
// displayed spectra, leaving the source file as it was.
#include "pages/processing/ProcessingPrSh.h"

#include "pages/processing/ProcessingContext.h"
#include "processing/SpectrumSplit.h"
#include "vamas/VamasFile.h"

namespace {

// One name, built from the source document's title and `suffix`, serves as both the path and the
// title of the new document. `file` must not be null, and its ownership passes to the context.
int Open(IProcessingContext* context, std::unique_ptr<CVamasFile> file, const char* suffix, bool underscores)
{
    const std::string name = CSpectrumSplit::ResultName(context->GetDocumentTitle(), suffix, underscores);
    file->SetPath(name);
    return context->OpenNewDocument(std::move(file), name) ? 1 : 0;
}

}  // namespace

int CProcessingPrSh::SplitByOrdinate()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    std::unique_ptr<CVamasFile> result;
    // The file test comes first, and `result` is used only after the split has succeeded.
    if (!file || !GetActiveTileBlocks(blocks) || !CSpectrumSplit::ByOrdinate(*file, blocks, result))
        return 0;
    return Open(m_context, std::move(result), "_Ordx2", false);
}

int CProcessingPrSh::SplitByAbscissa()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    std::unique_ptr<CVamasFile> result;
    if (!file || !GetActiveTileBlocks(blocks) || !CSpectrumSplit::ByAbscissa(*file, blocks, false, result))
        return 0;
    return Open(m_context, std::move(result), "_AbscX2", false);
}

// Joins the blocks of all tiles into one list, tile by tile: tiles {0, 1} and {4} give {0, 1, 4}.
// A block shown in two tiles is listed twice.
int CProcessingPrSh::SplitSpectrumInTwo()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<std::vector<int>> tiles;
    if (!file || file->GetNumberOfBlocks() == 0 || !m_context->GetAllTileBlockIndices(tiles) || tiles.empty())
        return 0;
    std::vector<int> blocks;
    for (const std::vector<int>& tile : tiles) {
        // One empty tile cancels the whole operation, before any split is made.
        if (tile.empty())
            return 0;
        blocks.insert(blocks.end(), tile.begin(), tile.end());
    }
    std::unique_ptr<CVamasFile> result;
    // Passes true where SplitByAbscissa passes false for the active tile alone, although both
    // results get the same suffix.
    if (!CSpectrumSplit::ByAbscissa(*file, blocks, true, result))
        return 0;
    return Open(m_context, std::move(result), "_AbscX2", true);
}
