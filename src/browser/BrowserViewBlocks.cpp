/*
 * Removes or rearranges the blocks inside one file and keeps their stored numbers in line with
 * their places. Deletion starts from the selected cells, asks the user and then tells the document
 * through BlockOrderChanged. Reordering works out a list of old indices in the new order and moves
 * the blocks to match; it does not notify the document, which is left to the caller.
 */
#include "browser/BrowserView.h"

#include "platform/DesktopServices.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <numeric>
#include <utility>

int CBrowserView::DeleteSelectedBlocks()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    std::vector<int> blocks;
    if (GetSelectedBlocks(blocks, false) == 0)
        return 0;
    if (!qx::Desktop().Ask("Delete Selected VAMAS Blocks?"))
        return 0;
    // Removing a block shifts those behind it, so the indices are made unique and taken from the
    // highest down. {5, 2, 2} becomes {2, 5} and 5 goes first; if 2 went first, index 5 would then
    // hold the former block 6.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    int removed = 0;
    for (auto at = blocks.rbegin(); at != blocks.rend(); ++at) {
        // The count comes from the file's size because a removal can leave the block in place:
        // with all 3 blocks of a file selected, the result is 2.
        const int before = file->GetNumberOfBlocks();
        file->RemoveBlock(*at);
        removed += before - file->GetNumberOfBlocks();
    }
    file->RenumberBlocks();
    file->BuildSpectralRegionList();
    BlockOrderChanged(m_document);
    return removed;
}

void CBrowserView::BlockOrderChanged(IBrowserDocument* document)
{
    if (document == nullptr)
        return;
    document->SetReinitialiseRowLabels(true);
    document->SetBlockOrderChanged(true);
    document->BlocksChanged();
}

int CBrowserView::ReorderBlocks(IBrowserDocument* document, int order)
{
    CVamasFile* file = document != nullptr ? document->GetVamasFile() : nullptr;
    if (file == nullptr || file->GetNumberOfBlocks() < 1)
        return 0;
    const int count = file->GetNumberOfBlocks();
    // Blocks without a label value keep -1, so they come before non-negative values in ascending
    // order and after them in descending order.
    std::vector<double> values(static_cast<size_t>(count), -1.0);
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        if (file->GetBlockLabelVariableValue(i, &value))
            values[static_cast<size_t>(i)] = value;
    }
    // Entry i is the old index of the block that moves to place i: {2, 0, 1} puts the third block
    // first.
    std::vector<int> positions(static_cast<size_t>(count));
    std::iota(positions.begin(), positions.end(), 0);
    const auto value_of = [&](int i) { return values[static_cast<size_t>(i)]; };
    switch (order) {
    case 0:
        break;
    case 2:
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return value_of(a) > value_of(b); });
        break;
    case 3:
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            return file->GetBlock(a)->GetSampleIdentifier() < file->GetBlock(b)->GetSampleIdentifier();
        });
        break;
    case 4: {
        std::vector<char> placed(static_cast<size_t>(count), 0);
        positions.clear();
        std::vector<int> row_blocks;
        for (int row : m_row_label_clicks) {
            GetRowNumberBlocks(row, row_blocks);
            for (int b : row_blocks) {
                // The clicked rows come from this view's grid, while the file comes from the
                // parameter, hence the range test. With 5 blocks and a clicked row holding 3 and
                // 4, the order becomes 3, 4, 0, 1, 2.
                if (b < 0 || b >= count || placed[static_cast<size_t>(b)] || static_cast<int>(positions.size()) >= count)
                    continue;
                placed[static_cast<size_t>(b)] = 1;
                positions.push_back(b);
            }
        }
        for (int b = 0; b < count; ++b)
            if (!placed[static_cast<size_t>(b)])
                positions.push_back(b);
        break;
    }
    default:
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return value_of(a) < value_of(b); });
        break;
    }
    // Blocks move whole (data, regions, components, annotations).
    std::vector<CVamasBlock> reordered;
    // Each old index must occur exactly once in the list: a repeated one would move from an
    // emptied block, a missing one would lose its block. Block pointers taken before this point
    // are invalid afterwards, even for order 0.
    reordered.reserve(static_cast<size_t>(count));
    for (int p : positions)
        reordered.push_back(std::move(file->m_blocks[static_cast<size_t>(p)]));
    file->m_blocks = std::move(reordered);
    // Each block keeps the index of the place it now holds.
    file->RenumberBlocks();
    return 1;
}
