/*
 * Places the view's tiles on the page and recomputes what they show, with small accessors for the
 * blocks each tile holds. Relayout sets the rectangles and the layout inside them, rescaling
 * recalculates the ranges, and refreshing rebuilds labels and transforms without recalculating
 * ranges. The work on blocks needs the current VAMAS file, so most of these methods return early
 * without one. Tiles without blocks are passed over when rescaling or refreshing, but they still
 * take part in the relayout.
 */
#include "view/QuorXPSView.h"

#include "platform/ImageBuffer.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>

// Needs a document and a drawing context, but not a VAMAS file: without one, file stays null and
// only rectangles and layout are worked out.
bool CQuorXPSView::RelayoutTiles()
{
    CVamasFile* file = nullptr;
    // Layout measures only: the window's picture need not be brought up to date for it.
    qx::CImageBuffer scratch(1, 1);
    auto dc = PreparedMappingDC(scratch);
    if (!m_view_document || !dc)
        return false;
    GetVamasFile(file);
    const qx::CRect page = LogicalClientRect(*dc);
    // Counts page tiles only, as insets use up no cell of the page. With tiles page, inset, page,
    // the third tile takes cell 1, not 2.
    int page_tile = 0;
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        tile.m_tile_index = i;
        if (tile.m_parent_tile_index < 0) {
            qx::CRect rect;
            // A tile for which the format gives no rectangle keeps its old one, yet its cell
            // number is still used up.
            if (m_page_format.GetTileRect(page_tile++, page.Width(), page.Height(), rect, 1, 1))
                tile.m_tile_rect = rect;
        } else if (tile.m_parent_tile_index < GetTileCount() && tile.m_parent_tile_index != i) {
            // Reads the parent's rectangle, so a parent should stand earlier in the list to have
            // its new one already. InsertPageTile helps by keeping page tiles ahead of insets.
            tile.PlaceInParentTile(m_tiles[tile.m_parent_tile_index]);
        }
    }
    // Runs only after every rectangle is set, since the layout and the transforms depend on them.
    for (CTileDisplay& tile : m_tiles) {
        tile.CalcLayout(dc.get(), file);
        if (file) {
            tile.PrepareBlockTransforms(dc.get(), file);
            tile.UpdateKeyAnnotation(file, dc.get());
        }
    }
    return true;
}

// Page tiles are given their own blocks again through SetBlocks, while insets only have their
// ranges recalculated. The cached image goes in both cases, as it was drawn for the old ranges.
void CQuorXPSView::RescaleTile(int index, qx::CDrawContext* dc, CVamasFile* file)
{
    CTileDisplay& tile = m_tiles[index];
    if (tile.m_parent_tile_index < 0)
        tile.SetBlocks(index, dc, file, tile.GetBlockIndices(), 1, -1);
    else
        tile.CalcRanges(index, dc, file, 1);
    tile.ReleaseImageCache();
}

void CQuorXPSView::RescaleActiveTile()
{
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    if (!GetVamasFile(file) || !tile || tile->GetBlockIndices().empty())
        return;
    auto dc = PreparedClientDC();
    RescaleTile(m_active_tile, dc.get(), file);
    Invalidate();
    // The open quantification sheet shows the active block anew, no row chosen.
    if (m_sheets)
        m_sheets->SelectQuantificationRows(-1, -1, false);
}

// Pass relabel when the data behind the labels may have changed, as the slice commands do after
// stepping a variable. Labels and layout are then renewed before the ranges.
void CQuorXPSView::RescaleAllTiles(bool relabel)
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return;
    auto dc = PreparedClientDC();
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        const std::vector<int> blocks = tile.GetBlockIndices();
        if (blocks.empty())
            continue;
        if (relabel) {
            tile.UpdateHeaderAndAbscissaLabels(dc.get(), file, blocks);
            tile.MatchFirstTileComment(m_tiles.front());
            tile.CalcLayout(dc.get(), file);
        }
        RescaleTile(i, dc.get(), file);
    }
    Invalidate();
}

// Renews labels first, then the layout, then the transforms. The index must be valid, and asking
// for a repaint is left to the caller.
void CQuorXPSView::RefreshTile(int index, qx::CDrawContext* dc, CVamasFile* file)
{
    CTileDisplay& tile = m_tiles[index];
    tile.UpdateHeaderAndAbscissaLabels(dc, file, tile.GetBlockIndices());
    tile.MatchFirstTileComment(m_tiles.front());
    tile.CalcLayout(dc, file);
    tile.PrepareBlockTransforms(dc, file);
}

// The result says only that a document exists; it is true even if no tile was refreshed.
bool CQuorXPSView::RefreshActiveTile()
{
    if (!m_view_document)
        return false;
    CVamasFile* file = nullptr;
    const CTileDisplay* tile = GetActiveTile();
    if (GetVamasFile(file) && tile && !tile->GetBlockIndices().empty()) {
        auto dc = PreparedClientDC();
        RefreshTile(m_active_tile, dc.get(), file);
        Invalidate();
    }
    return true;
}

void CQuorXPSView::RefreshAllTiles()
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return;
    auto dc = PreparedClientDC();
    for (int i = 0; i < GetTileCount(); ++i)
        if (!m_tiles[i].GetBlockIndices().empty())
            RefreshTile(i, dc.get(), file);
    Invalidate();
}

// Rebuilds the headers alone and then lays out all tiles again, because a changed header may need
// different space.
void CQuorXPSView::RefreshTileHeaders()
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return;
    for (CTileDisplay& tile : m_tiles)
        if (!tile.GetBlockIndices().empty())
            tile.UpdateHeader(file);
    RelayoutTiles();
}

// The document is marked as modified only if the tile reports that its title was really stored, so
// merely reading a format file does not have to make it dirty.
bool CQuorXPSView::StoreTileTitle(int tile)
{
    CVamasFile* file = nullptr;
    if (tile < 0 || tile >= GetTileCount() || !GetVamasFile(file))
        return false;
    bool stored = false;
    m_tiles[tile].StoreTitleText(nullptr, file, m_tiles[tile].GetBlockIndices(), &stored);
    if (stored)
        m_view_document->SetModified(true);
    return stored;
}

// A positive factor multiplies the widths, a negative one divides by its size: 2 doubles them and
// -2 halves them. Zero is ignored, which also rules out a division by zero.
void CQuorXPSView::ScaleTileLineWidths(int factor)
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file) || factor == 0)
        return;
    auto dc = PreparedClientDC();
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        if (factor > 0) {
            tile.m_line_width *= factor;
            tile.m_shape_width *= factor;
        } else {
            tile.m_line_width /= -factor;
            tile.m_shape_width /= -factor;
        }
        tile.CalcRanges(i, dc.get(), file, 1);
    }
}

void CQuorXPSView::SetActiveTileAbscissaRange(double x1, double x2)
{
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    if (!GetVamasFile(file) || !tile)
        return;
    auto dc = PreparedClientDC();
    tile->SetAbscissaRange(file, dc.get(), x1, x2);
}

// Returns false and leaves blocks untouched for an index outside the list. The variant for the
// active tile relies on this when no tile is active.
bool CQuorXPSView::GetTileBlockIndices(int tile, std::vector<int>& blocks) const
{
    if (tile < 0 || tile >= GetTileCount())
        return false;
    blocks = m_tiles[tile].GetBlockIndices();
    return true;
}

bool CQuorXPSView::GetActiveTileBlockIndices(std::vector<int>& blocks) const
{
    return GetTileBlockIndices(m_active_tile, blocks);
}

// Stores the indices only; labels and ranges stay as they were until the tile is refreshed or
// rescaled. An empty list is refused.
bool CQuorXPSView::SetTileBlockIndices(int tile, const std::vector<int>& blocks)
{
    if (tile < 0 || tile >= GetTileCount() || blocks.empty())
        return false;
    m_tiles[tile].SetBlockIndices(blocks);
    return true;
}

// Collects the first block of each tile, the active tile's ahead of the rest. If the first blocks
// are 4, 7, 2 and tile 1 is active, the result is 7, 4, 2. Duplicates stay, and the list can be
// empty although the result is true.
bool CQuorXPSView::GetLeadBlockIndices(std::vector<int>& blocks) const
{
    blocks.clear();
    if (!HasActiveTile())
        return false;
    // A tile that shows no block contributes nothing.
    auto add_lead = [&blocks](const CTileDisplay& tile) {
        const std::vector<int> indices = tile.GetBlockIndices();
        if (!indices.empty())
            blocks.push_back(indices.front());
    };
    add_lead(m_tiles[m_active_tile]);
    for (int i = 0; i < GetTileCount(); ++i)
        if (i != m_active_tile)
            add_lead(m_tiles[i]);
    return true;
}

// Tiles without blocks add an empty list, so a position in the result equals the tile's index.
bool CQuorXPSView::GetTilesBlockIndices(std::vector<std::vector<int>>& tiles) const
{
    tiles.clear();
    for (const CTileDisplay& tile : m_tiles)
        tiles.push_back(tile.GetBlockIndices());
    return !tiles.empty();
}

// Keeps the first block for each label in the tile's order. If blocks 0, 1, 2 are labelled O1s,
// C1s, O1s, the result is 0, 1. Blocks with no label at all are left out, and true is returned
// even if none remain.
bool CQuorXPSView::GetActiveTileDistinctLabelBlocks(std::vector<int>& blocks) const
{
    blocks.clear();
    CVamasFile* file = nullptr;
    const CTileDisplay* tile = GetActiveTile();
    if (!tile || !GetVamasFile(file))
        return false;
    std::vector<std::string> labels;
    for (int index : tile->GetBlockIndices()) {
        const CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        std::string species, transition;
        block->GetSpeciesLabel(species);
        block->GetTransitionLabel(transition);
        const std::string label = species + transition;
        if (label.empty() || std::find(labels.begin(), labels.end(), label) != labels.end())
            continue;
        labels.push_back(label);
        blocks.push_back(index);
    }
    return true;
}
