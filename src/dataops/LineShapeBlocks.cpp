/*
 * Runs the "BackgroundSubtract" step on each selected block that has a region, then lets `copy`
 * append blocks and puts the line-shape prefix on those past the old end.
 */
#include "dataops/LineShapeBlocks.h"

#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace dataops {

std::vector<int> CreateLineShapeBlocks(CVamasFile& file, const std::vector<int>& selected,
                                       const std::function<bool(CVamasFile&)>& copy)
{
    std::vector<int> created;
    if (selected.empty())
        return created;
    const int before = file.GetNumberOfBlocks();
    for (int index : selected) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr || block->GetNumberOfRegions() < 1)
            continue;
        std::string text = "BackgroundSubtract";
        CProcessing engine;
        engine.ApplyHistoryEntry(text, block);
        block->InsertHistoryEntry(-1, text);
    }
    if (!copy || !copy(file))
        return created;
    // New blocks are known by position alone: with 10 blocks before and 12 after, 10 and 11 are
    // renamed, so `copy` must append.
    for (int index = before; index < file.GetNumberOfBlocks(); ++index) {
        CVamasBlock* block = file.GetBlock(index);
        block->SetBlockIdentifier(kLineShapePrefix + block->GetBlockIdentifier());
        created.push_back(index);
    }
    return created;
}

}  // namespace dataops
