/*
 * Edits the view's list of tiles: copying the active tile, splitting it into slices, adding and
 * moving insets, and deleting. A tile's parent link is an index into this same list and is
 * negative for a page tile, so each insertion or removal in the middle has to shift the links
 * behind it. New page tiles go in ahead of the first inset and new insets go to the end. Cached
 * images are dropped before the list changes, and changes to the number of page tiles are followed
 * by a new page count and layout.
 */
#include "view/QuorXPSView.h"

#include "platform/DesktopServices.h"
#include "view/SplitTileDlg.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

// Static, so one value serves all views; it remembers the count last accepted in the dialog.
int CQuorXPSView::SplitTileCount = 10;

namespace {
// Tiles are placed anew after an edit of the list: no cached image stays.
void ReleaseImageCaches(std::vector<CTileDisplay>& tiles)
{
    for (CTileDisplay& tile : tiles)
        tile.ReleaseImageCache();
}
}  // namespace

// Gives the index of the first inset, or the list's length when there is none: parent links -1,
// -1, 0 give 2.
int CQuorXPSView::PageTileInsertionPoint() const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i].m_parent_tile_index >= 0)
            return i;
    return GetTileCount();
}

// Takes the tile by value, so growth of the vector can't invalidate a source that lies in the
// list.
void CQuorXPSView::InsertPageTile(CTileDisplay tile)
{
    const int at = PageTileInsertionPoint();
    tile.m_parent_tile_index = -1;
    // Parents at or behind the insertion point move up by one. With links -1, -1, 0, 2 the new
    // tile goes in at 2, the link 2 becomes 3 and the link 0 stays. Tiles ahead of the point are
    // page tiles and have no link to mend.
    for (int i = at; i < GetTileCount(); ++i)
        if (m_tiles[i].m_parent_tile_index >= at)
            ++m_tiles[i].m_parent_tile_index;
    m_tiles.insert(m_tiles.begin() + at, std::move(tile));
}

void CQuorXPSView::AddTile()
{
    if (!HasActiveTile())
        return;
    ReleaseImageCaches(m_tiles);
    CTileDisplay copy = m_tiles[m_active_tile];
    if (!m_tiles.empty())
        copy.MatchFirstTileComment(m_tiles.front());
    InsertPageTile(std::move(copy));
    UpdatePageCountForTiles();
    RelayoutTiles();
    RescaleAllTiles(false);
    Invalidate();
}

void CQuorXPSView::OnSplitTile()
{
    CSplitTileDlg dialog;
    dialog.m_count = SplitTileCount;
    if (dialog.DoModal() != qx::IDOK)
        return;
    SplitTileCount = dialog.m_count;
    SplitActiveTile(dialog.m_count);
}

// Adds one zoomed page tile for each part and leaves the original in place. Returns false without
// changes if parts is not positive or there is no active block.
bool CQuorXPSView::SplitActiveTile(int parts)
{
    CVamasFile* file = nullptr;
    CVamasBlock* block = nullptr;
    if (!m_view_document || parts <= 0 || !GetVamasFile(file) || !GetActiveBlock(block) || !block)
        return false;
    auto dc = PreparedClientDC();
    if (!dc)
        return false;
    ReleaseImageCaches(m_tiles);
    // A copy, not a reference, because InsertPageTile may reallocate the list during the loop.
    const CTileDisplay original = m_tiles[m_active_tile];
    const bool time_bins = block->IsToFTimeBinSpectrum() != 0;
    double x1 = original.m_min_abscissa, x2 = original.m_max_abscissa;
    // Time bins are converted to mass before dividing, so the parts are equally wide in mass; each
    // limit is turned back into a time bin before the zoom.
    if (time_bins) {
        x1 = block->TimeBinToMass(x1);
        x2 = block->TimeBinToMass(x2);
    }
    const double width = (x2 - x1) / parts;
    for (int j = 0; j < parts; ++j) {
        CTileDisplay copy = original;
        copy.m_parent_tile_index = -1;
        // Each part reaches a tenth of its width into its neighbours, cut off at the ends of the
        // range. For 0 to 100 in 4 parts the width is 25: part 0 covers 0 to 27.5, part 1 covers
        // 22.5 to 52.5.
        double lower = std::max(x1, x1 + (j - 0.1) * width);
        double upper = std::min(x2, x1 + (j + 1.1) * width);
        if (time_bins) {
            lower = block->MassToTimeBin(lower);
            upper = block->MassToTimeBin(upper);
        }
        copy.ZoomTo(file, dc.get(), lower, upper, 1, 0, 0.0, 0, 0, 0);
        InsertPageTile(std::move(copy));
    }
    UpdatePageCountForTiles();
    RelayoutTiles();
    Invalidate();
    return true;
}

bool CQuorXPSView::CanInsertTile() const
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return false;
    if (tile->m_zoomed)
        return true;
    const int parent = tile->m_parent_tile_index;
    return parent >= 0 && parent < GetTileCount() && m_tiles[parent].m_zoomed;
}

void CQuorXPSView::InsertTile()
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    // The tile's own zoom box comes first; only without one is an inset's parent considered.
    if (tile->m_zoomed)
        InsertInsetTile();
    else if (CanInsertTile())
        InsertSiblingInsetTile();
}

bool CQuorXPSView::InsertInsetTile() { return InsertInset(false); }

bool CQuorXPSView::InsertSiblingInsetTile() { return InsertInset(true); }

// Adds an inset at the parent's zoom box, sized like the active inset if sibling is set. True does
// not prove that a tile was added: it is also returned when no tile is active or the active tile
// shows no blocks.
bool CQuorXPSView::InsertInset(bool sibling)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return false;
    if (!HasActiveTile())
        return true;
    const int active = m_active_tile;
    const int parent = sibling ? m_tiles[active].m_parent_tile_index : active;
    if (parent < 0 || parent >= GetTileCount())
        return false;
    auto dc = PreparedClientDC();
    if (!dc)
        return false;
    ReleaseImageCaches(m_tiles);
    CTileDisplay inset = m_tiles[parent];
    const int placed = sibling ? inset.SetInsetAtZoomBoxWithSizeOf(m_tiles[parent], m_tiles[active])
                               : inset.SetInsetFromZoomBox(m_tiles[parent]);
    if (!placed)
        return false;
    const std::vector<int> blocks = m_tiles[active].GetBlockIndices();
    if (blocks.empty())
        return true;
    inset.SetRangesFromTransform(file, dc.get());
    // The interval is kept here, ahead of the label and layout steps, and applied by ZoomTo once
    // the inset is in the list.
    const double x1 = inset.m_min_abscissa, x2 = inset.m_max_abscissa;
    inset.UpdateHeaderAndAbscissaLabels(dc.get(), file, blocks);
    inset.MatchFirstTileComment(m_tiles.front());
    inset.CalcLayout(dc.get(), file);
    inset.m_zoomed = 0;
    ResetCursorMarkers();
    inset.PrepareBlockTransforms(dc.get(), file);
    inset.m_draw_annot_tables = 0;
    inset.m_parent_tile_index = parent;
    // Appending shifts no index, so no parent link needs mending. The vector may reallocate, which
    // is why the tiles are addressed by index from here on.
    m_tiles.push_back(std::move(inset));
    m_tiles[parent].m_zoomed = 0;
    const int added = GetTileCount() - 1;
    m_tiles[added].m_tile_index = added;
    m_tiles[added].ZoomTo(file, dc.get(), x1, x2, 1, 0, 0.0, 0, 0, 0);
    SetActiveTile(added, 0, 0);
    Invalidate();
    return true;
}

// Moves the active inset to the zoom box of its parent, then clears that box. If the placement
// fails, the box stays.
void CQuorXPSView::AdjustInsetTile()
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile || tile->m_parent_tile_index < 0 || tile->m_parent_tile_index >= GetTileCount())
        return;
    CTileDisplay& parent = m_tiles[tile->m_parent_tile_index];
    if (!m_tiles[m_active_tile].SetInsetFromZoomBox(parent))
        return;
    RelayoutTiles();
    ResetCursorMarkers();
    parent.m_zoomed = 0;
    Invalidate();
}

bool CQuorXPSView::DeleteActiveTile(bool ask)
{
    if (GetTileCount() <= 1 || !HasActiveTile())
        return false;
    const int removed = m_active_tile;
    for (const CTileDisplay& tile : m_tiles) {
        if (tile.m_parent_tile_index == removed) {
            qx::Desktop().Message("Cannot Delete a Tile with an Inset Tile.\nPlease Delete Inset Tile First.");
            return false;
        }
    }
    // Only page tiles are confirmed with the user; an inset goes without a question.
    if (ask && m_tiles[removed].m_parent_tile_index < 0 &&
        qx::Desktop().MessageBox("Remove Tile?", qx::kProgramName, qx::MsgButtons::YesNo, qx::MsgIcon::Question) !=
            qx::MsgAnswer::Yes)
        return false;
    ReleaseImageCaches(m_tiles);
    m_tiles.erase(m_tiles.begin() + removed);
    // Links behind the removed tile move down by one: after removing tile 1, parent 2 becomes 1.
    // No link can equal the removed index, since the loop above refused that case.
    for (CTileDisplay& tile : m_tiles)
        if (tile.m_parent_tile_index > removed)
            --tile.m_parent_tile_index;
    UpdatePageCountForTiles();
    RelayoutTiles();
    Invalidate();
    // The tile before the removed one becomes active. Index 0 exists in any case, because the last
    // remaining tile can't be deleted.
    SetActiveTile(removed > 0 ? removed - 1 : 0, 0, 0);
    return true;
}
