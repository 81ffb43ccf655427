// A window around the processing sheet for tests: a file of synthetic XPS
// blocks, the active block and tile, a browser selection in rows, and a
// record of repaints, rescales and modified marks.
#pragma once

#include "../tiles/TileTestSupport.h"
#include "geometry/BlockTransform.h"
#include "pages/processing/ProcessingContext.h"

#include <map>
#include <memory>
#include <vector>

namespace processing_pages_test {

// Queries answer from public fields that a test sets beforehand, and commands only bump counters
// or store their arguments, to be checked afterwards. Clearing `has_view` makes the block, file,
// transform, tile and browser queries fail together; the row, title, reference and library queries
// ignore it.
class CFakeProcessingContext : public IProcessingContext {
public:
    explicit CFakeProcessingContext(int blocks = 3) : file(tile_test::MakeXpsFile(blocks)) {}

    // Without a view this is null even though `file` still holds its blocks, so a test can check
    // through `file` that they stayed untouched.
    CVamasBlock* GetActiveBlock() override { return has_view && file ? file->GetBlock(active) : nullptr; }
    CVamasFile* GetCurrentFile() override { return has_view ? file.get() : nullptr; }
    bool GetActiveTransform(CBlockTransform& transform) override
    {
        // Starting from a fresh transform keeps anything the caller left in its argument out of
        // the answer; only `binding` varies the mapping.
        transform = CBlockTransform();
        transform.SetRescaleXAxis(0);
        transform.SetDataMapping(binding ? 1 : 0, 1486.6, 0, 1.0);
        return has_view;
    }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile_blocks;
        return has_view;
    }
    bool GetAllTileBlockIndices(std::vector<std::vector<int>>& list) override
    {
        list = tiles;
        return has_view;
    }
    bool GetBrowserSelection(std::vector<int>& blocks) override
    {
        blocks = selection;
        return has_view;
    }
    bool GetRowBlocks(int block, std::vector<int>& blocks) override
    {
        const auto row = rows.find(block);
        // A block without an entry in `rows` is a row of its own: with `rows` empty, block 2 gives
        // {2}.
        blocks = row != rows.end() ? row->second : std::vector<int>{block};
        return true;
    }
    void RescaleActiveTile() override { ++rescales; }
    void RescaleAllTiles() override { ++rescales; }
    void InvalidateView(bool) override { ++repaints; }
    void SetModified() override { ++modified; }
    bool IsWorkerRunning() const override { return worker_running; }
    void RefreshQuantificationSheet() override { ++quant_refreshes; }
    bool GetSelectedQuantRegion(std::string& name, std::string& position) override
    {
        // An empty name stands for no selected region, and both outputs are then left as the
        // caller had them.
        if (quant_name.empty())
            return false;
        name = quant_name;
        position = quant_position;
        return true;
    }
    std::string GetDocumentTitle() override { return title; }
    const CVamasBlock* GetReferenceBlock() override { return reference; }
    // The comma expression counts the call and then returns true, so a snapshot is never refused
    // here.
    bool PrepareSnapshot() override { return ++snapshot_preparations, true; }
    void BlockOrderChanged() override { ++order_changes; }
    bool OpenNewDocument(std::unique_ptr<CVamasFile> new_file, const std::string& name) override
    {
        // The fake takes ownership, and a document kept from an earlier call is destroyed, so
        // pointers into it must not be held across calls.
        opened = std::move(new_file);
        opened_name = name;
        return true;
    }
    void SetCurrentFilePath(const std::string& path) override { current_path = path; }
    bool GetLibraryEnergy(const std::string& name, double& energy) override
    {
        if (name != "C 1s")
            return false;
        // The one known name gives 1201.8; for other names `energy` is not written.
        energy = 1486.6 - 284.8;
        return true;
    }

    // A test may put another file here, which destroys the old blocks and leaves pointers to them
    // dangling.
    std::unique_ptr<CVamasFile> file;
    std::string title = "scan1.vms";
    // Not owned: the test keeps the block alive while it is set.
    const CVamasBlock* reference = nullptr;
    int snapshot_preparations = 0;
    int order_changes = 0;
    int active = 0;
    bool has_view = true;
    bool binding = false;
    bool worker_running = false;
    std::vector<int> tile_blocks{0};
    std::vector<int> selection;
    std::vector<std::vector<int>> tiles;
    std::map<int, std::vector<int>> rows;
    std::string quant_name;
    std::string quant_position;
    std::unique_ptr<CVamasFile> opened;
    std::string opened_name;
    std::string current_path;
    int rescales = 0;
    int repaints = 0;
    int modified = 0;
    int quant_refreshes = 0;
};

// The block's first ordinate.
inline std::vector<double> Counts(const CVamasBlock& block)
{
    // The ordinates are copied into a vector, so counts taken before a processing step can be
    // compared with those after it.
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    return std::vector<double>(values, values + count);
}

inline std::vector<std::string> History(const CVamasBlock& block)
{
    // Entries come in index order, so back() is the line recorded last.
    std::vector<std::string> lines;
    for (int i = 0; i < block.GetNumberOfHistoryEntries(); ++i) {
        std::string line;
        block.GetHistoryEntry(i, line);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace processing_pages_test
