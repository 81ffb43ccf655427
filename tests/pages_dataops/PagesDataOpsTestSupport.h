// A data-operation context over a file in memory for the page tests: one
// tile of every block, each block with a linear-background region, and a
// record of what the page asked for.
#pragma once

#include "dataops/NewFileResult.h"
#include "pages/dataops/DataOpsContext.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace pages_dataops_test {

class CMemoryContext : public IDataOpsContext {
public:
    CMemoryContext(const std::vector<std::vector<double>>& spectra, double start, double step, double region_start,
                   double region_end)
    {
        file.SetNumberOfBlocks(static_cast<int>(spectra.size()));
        for (std::size_t b = 0; b < spectra.size(); ++b) {
            CVamasBlock& block = *file.GetBlock(static_cast<int>(b));
            vamas_test::FillCounts(block, start, step, spectra[b]);
            block.SetSampleIdentifier("S");
            block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, region_start, region_end));
            CalculateBackground(block);
            tile.push_back(static_cast<int>(b));
        }
    }
    CVamasFile* GetCurrentFile() override { return &file; }
    CVamasBlock* GetActiveBlock() override { return file.GetBlock(0); }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    std::vector<std::vector<int>> GetTileBlockIndices() override { return {tile}; }
    const IBlockGrid* GetGrid() override { return nullptr; }
    std::string GetDocumentTitle() override { return "run 1.vms"; }
    bool OpenNewDocument(CNewFileResult& result) override
    {
        opened.push_back(std::move(result.file));
        names.push_back(result.name);
        return true;
    }
    void ApplyToActiveBlock(const std::string& text) override { applied.push_back(text); }
    // What each change asked the view to do: "file" (every tile rescaled),
    // "redraw" (scales kept), "tile" or "tile layout" (the active tile),
    // "blocks" (blocks appended, every view updated).
    void FileChanged(bool modified) override { Changed(modified, "file"); }
    void Redraw(bool modified) override { Changed(modified, "redraw"); }
    void ActiveTileChanged(bool modified, bool relayout) override
    {
        Changed(modified, relayout ? "tile layout" : "tile");
    }
    void BlocksAdded() override { Changed(true, "blocks"); }
    void Changed(bool modified, const char* how)
    {
        changes += modified ? 1 : 0;
        refreshes.push_back(std::string(how) + (modified ? ", modified" : ""));
    }
    int GetSelectedCompIndex() override { return comp_index; }

    CVamasFile file;
    std::vector<int> tile;
    std::vector<std::unique_ptr<CVamasFile>> opened;
    std::vector<std::string> names;
    std::vector<std::string> applied;
    int changes = 0;
    std::vector<std::string> refreshes;
    int comp_index = -1;
};

}  // namespace pages_dataops_test
