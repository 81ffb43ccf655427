/*
 * Saves the tile list with its page format in numbered slots, brings it back, and spreads saved or
 * current formatting over other blocks and pages. Saving and restoring copy whole tiles between
 * m_tiles and m_saved_tiles, so later edits to the view leave a slot unchanged. Functions that
 * replace tiles or the page format then update the page count where needed, lay the tiles out and
 * invalidate the view. The format must be in place before that, since page count and tile
 * rectangles follow from it.
 */
#include "view/QuorXPSView.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <deque>

namespace {
// Zooms a tile to its present interval again with the intensity refitted.
void Rezoom(CTileDisplay& tile, CVamasFile* file, qx::CDrawContext* dc)
{
    // The step is 0.0, so the interval itself does not move.
    tile.StepAbscissa(file, dc, 0.0, 1, 0, 0.1, 0, 1, 0);
}

// Length of the cycle in StepTileFormatIndex. It is independent of m_formats.size(), so an index
// below it still needs a check against the vector.
constexpr int kFormatCount = 20;
}  // namespace

// Slots that can be written by number. 0 and 5 give null here; RestoreTileList treats them as
// other names for the user slot and the last used slot.
CQuorXPSView::SavedTileList* CQuorXPSView::Slot(int slot)
{
    switch (slot) {
    case 1: case 2: case 3: case 4: case 6: return &m_saved_tiles[slot];
    default: return nullptr;
    }
}

const CQuorXPSView::SavedTileList* CQuorXPSView::Slot(int slot) const
{
    return const_cast<CQuorXPSView*>(this)->Slot(slot);
}

void CQuorXPSView::SaveTileList(int slot)
{
    if (SavedTileList* saved = Slot(slot)) {
        // Saving an empty view clears the slot, after which HasSavedTileList returns false for it.
        if (m_tiles.empty()) {
            *saved = SavedTileList();
            return;
        }
        // Only the user slot carries the clipboard picture size, and only the switch slot the
        // active tile.
        if (slot == kUserSlot) {
            saved->picture_width = ClipboardImageWidth;
            saved->picture_height = ClipboardImageHeight;
        }
        if (slot == kSwitchSlot)
            saved->active_tile = m_active_tile;
        saved->tiles = m_tiles;
        saved->format = m_page_format;
    }
    Invalidate();
}

bool CQuorXPSView::HasSavedTileList(int slot) const
{
    const SavedTileList* saved = Slot(slot == 0 ? kUserSlot : slot);
    return saved && !saved->tiles.empty();
}

// Refreshes a tile after its block indices have changed. A tile without blocks skips the labels
// but still gets its layout and ranges. The zoom is reset before CalcRanges, so callers that want
// the earlier interval refitted call Rezoom afterwards.
void CQuorXPSView::RebuildTile(int index, qx::CDrawContext* dc, CVamasFile* file)
{
    CTileDisplay& tile = m_tiles[index];
    const std::vector<int> blocks = tile.GetBlockIndices();
    if (!blocks.empty()) {
        tile.UpdateHeaderAndAbscissaLabels(dc, file, blocks);
        tile.MatchFirstTileComment(m_tiles.front());
    }
    tile.CalcLayout(dc, file);
    tile.ResetZoom();
    tile.CalcRanges(index, dc, file, 0);
}

// Slots 0 and 5 can move the saved tiles to another block; the other slots ignore the block
// argument and restore the list as saved. An empty slot or a number outside 0 to 6 leaves the view
// as it is.
void CQuorXPSView::RestoreTileList(int slot, int block)
{
    if (slot < 0 || slot > 6)
        return;
    if (slot == 0 || slot == 5) {
        const SavedTileList& source = m_saved_tiles[slot == 0 ? kUserSlot : kLastUsedSlot];
        if (source.tiles.empty())
            return;
        m_tiles = source.tiles;
        CVamasFile* file = nullptr;
        // A negative block, or no file, restores the saved indices unshifted.
        if (block >= 0 && m_view_document && GetVamasFile(file)) {
            auto dc = PreparedClientDC();
            for (int i = 0; i < GetTileCount(); ++i) {
                std::vector<int> blocks = m_tiles[i].GetBlockIndices();
                int lowest = -1;
                for (int b : blocks)
                    if (b >= 0 && (lowest < 0 || b < lowest))
                        lowest = b;
                // Such a tile has no usable starting point for the shift and keeps its saved
                // indices.
                if (lowest < 0 || !file->GetBlock(lowest))
                    continue;
                // An index shifted past the file's end draws no block.
                for (int& b : blocks)
                    if (b >= 0)
                        b = b + block - lowest;
                m_tiles[i].SetBlockIndices(blocks);
                RebuildTile(i, dc.get(), file);
                Rezoom(m_tiles[i], file, dc.get());
            }
        }
        m_page_format = source.format;
    } else {
        const SavedTileList* saved = Slot(slot);
        if (!saved || saved->tiles.empty())
            return;
        if (slot == kUserSlot) {
            ClipboardImageWidth = saved->picture_width;
            ClipboardImageHeight = saved->picture_height;
        }
        m_tiles = saved->tiles;
        m_page_format = saved->format;
    }
    UpdatePageCountForTiles();
    RelayoutTiles();
    SetActiveTile(0, 0, 0);
    RefreshSheets();
    Invalidate();
}

void CQuorXPSView::RestoreTileDisplayMemory(int slot)
{
    CVamasBlock* block = nullptr;
    CVamasFile* file = nullptr;
    if (!GetActiveBlock(block) || !block || !GetVamasFile(file))
        return;
    // Read before RestoreTileList, which replaces m_tiles and makes tile 0 active. If the slot is
    // empty the tiles stay, and the default below is taken from the tile that was already active.
    const std::vector<int> shown = m_tiles[m_active_tile].GetBlockIndices();
    const int index = shown.empty() ? -1 : shown.front();
    if (index < 0)
        return;
    RestoreTileList(slot, index);
    if (const CTileDisplay* tile = GetActiveTile())
        SetDefaultTileDisplay(*tile, true);
}

void CQuorXPSView::DisplaySelectionUsingSavedFormat(int mode, const std::vector<int>& blocks)
{
    if (blocks.empty())
        return;
    if (mode == 0) {
        const SavedTileList& user = m_saved_tiles[kUserSlot];
        if (user.tiles.empty())
            return;
        m_tiles = user.tiles;
        if (m_tiles.empty())
            return;
        DisplaySelectionByTileLabels(blocks);
        // Assigned after the tiles are filled but before the page count and layout that use it.
        // Modes 1 to 3 leave the view untouched, and other values only refresh it.
        m_page_format = user.format;
    } else if (mode >= 1 && mode <= 3) {
        return;
    }
    UpdatePageCountForTiles();
    RelayoutTiles();
    SetActiveTile(0, 0, 0);
    RefreshSheets();
    Invalidate();
}

// Gives every selected block its own copy of the first saved tile and its insets. Only mode 1 is
// accepted, and false is returned before the view is changed.
bool CQuorXPSView::ApplySavedFormatToSelection(int mode, const std::vector<int>& blocks)
{
    const SavedTileList& user = m_saved_tiles[kUserSlot];
    CVamasFile* file = nullptr;
    if (mode != 1 || !m_view_document || blocks.empty() || user.tiles.empty() || !GetVamasFile(file))
        return false;
    // The family of the first saved tile: it, then breadth-first its insets.
    std::vector<int> family{0};
    for (std::size_t k = 0; k < family.size(); ++k)
        for (int i = 0; i < static_cast<int>(user.tiles.size()); ++i)
            if (user.tiles[i].m_parent_tile_index == family[k] && i != family[k] &&
                std::find(family.begin(), family.end(), i) == family.end())
                family.push_back(i);
    std::vector<int> family_parent(family.size(), -1);
    for (std::size_t k = 1; k < family.size(); ++k) {
        // Turns a parent's index in the saved list into its position in family. Saved parents -1,
        // 2, 0 give the family 0, 2, 1 with positions -1, 0, 1.
        const auto at = std::find(family.begin(), family.end(), user.tiles[family[k]].m_parent_tile_index);
        family_parent[k] = static_cast<int>(at - family.begin());
    }
    // Counts one tile per block, as insets lie inside their parent and take no place on the page.
    const int pages = PageCountFor(static_cast<int>(blocks.size()));
    if (pages <= 0)
        return false;
    SetPageCount(pages);
    auto dc = PreparedClientDC();
    m_tiles.clear();
    for (std::size_t m = 0; m < blocks.size(); ++m) {
        const int root = GetTileCount();
        for (std::size_t k = 0; k < family.size(); ++k) {
            CTileDisplay tile = user.tiles[family[k]];
            // root is where this copy starts. For a second block with a family of three, root is 3
            // and positions -1, 0, 1 become parents -1, 3, 4. Parents always precede their insets,
            // as OnBeginPrinting needs.
            tile.m_parent_tile_index = k == 0 ? -1 : root + family_parent[k];
            tile.SetBlockIndices({blocks[m]});
            m_tiles.push_back(std::move(tile));
            CTileDisplay& added = m_tiles.back();
            added.UpdateHeaderAndAbscissaLabels(dc.get(), file, {blocks[m]});
            added.MatchFirstTileComment(m_tiles.front());
            added.CalcLayout(dc.get(), file);
            added.ResetZoom();
            added.CalcRanges(static_cast<int>(m), dc.get(), file, 0);
            Rezoom(added, file, dc.get());
        }
    }
    ScrollToPosition(qx::CPoint(0, 0));
    RelayoutTiles();
    Invalidate();
    return true;
}

// Takes the page with the active tile as a template and copies its settings to the top-level tiles
// at the same position on the other pages. Insets are skipped.
void CQuorXPSView::ApplyPageFormatToScrolledList()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file) || !HasActiveTile())
        return;
    int root = m_active_tile;
    // Climbs from an inset to its top-level tile. The step limit ends the climb if parent links
    // form a loop, and the check below then gives up.
    for (int steps = 0; steps < GetTileCount() && root >= 0 && root < GetTileCount() &&
                        m_tiles[root].m_parent_tile_index >= 0;
         ++steps)
        root = m_tiles[root].m_parent_tile_index;
    if (root < 0 || root >= GetTileCount() || m_tiles[root].m_parent_tile_index >= 0)
        return;
    const int per_page = m_page_format.GetTileCount();
    std::vector<int> first, last;
    GetPageTileRanges(first, last);
    if (per_page <= 0 || first.empty())
        return;
    std::vector<int> page;
    for (std::size_t p = 0; p < first.size(); ++p) {
        if (root < first[p] || root > last[p])
            continue;
        for (int i = first[p]; i <= last[p]; ++i)
            if (m_tiles[i].m_parent_tile_index < 0)
                page.push_back(i);
    }
    // Only a full page can serve as a template: with four tiles per page, an active tile on a last
    // page of three changes nothing.
    if (static_cast<int>(page.size()) != per_page)
        return;
    // Copies of the template page's tiles, so that copying onto them changes nothing.
    std::vector<CTileDisplay> templates;
    for (int i : page)
        templates.push_back(m_tiles[i]);
    auto dc = PreparedClientDC();
    int q = 0;
    for (int t = 0; t < GetTileCount(); ++t) {
        if (m_tiles[t].m_parent_tile_index >= 0)
            continue;
        // The position advances for each top-level tile, including the template's own, so it has
        // to be updated before the skip below. With three per page and tiles 3 to 5 as the
        // template, tile 1 takes its settings from tile 4 and tile 6 from tile 3.
        const int position = q;
        q = (q + 1) % per_page;
        if (t == page[position])
            continue;
        CTileDisplay& tile = m_tiles[t];
        tile.CopyDisplaySettings(templates[position]);
        tile.CopyLabelsAndStyle(templates[position]);
        const std::vector<int> blocks = tile.GetBlockIndices();
        if (!blocks.empty()) {
            SetTileBlockIndices(t, blocks);
            tile.UpdateHeader(file);
            tile.MatchFirstTileComment(m_tiles.front());
        }
        tile.CalcLayout(dc.get(), file);
        tile.CalcRanges(t, dc.get(), file, 0);
    }
    RelayoutTiles();
    Invalidate();
}

// An index outside m_formats changes nothing. The active tile stays selected, whereas
// StepTileFormatIndex goes back to tile 0.
void CQuorXPSView::UseTileFormat(int index)
{
    if (index < 0 || index >= static_cast<int>(m_formats.size()))
        return;
    m_page_format = m_formats[static_cast<std::size_t>(index)];
    m_format_index = index;
    UpdatePageCountForTiles();
    RelayoutTiles();
    Invalidate();
}

void CQuorXPSView::StepTileFormatIndex(bool forward)
{
    if (forward) {
        // Forward steps go from 19 to 0 and backward steps from 0 to 19. The extra checks bring an
        // index that was already out of range back to 0 or 19.
        m_format_index = (m_format_index + 1) % kFormatCount;
        if (m_format_index < 0)
            m_format_index = 0;
    } else {
        m_format_index = m_format_index - 1;
        if (m_format_index < 0)
            m_format_index = kFormatCount - 1;
        if (m_format_index >= kFormatCount)
            m_format_index = 0;
    }
    // The index may pass the end of m_formats. With 12 formats, positions 12 to 19 leave the page
    // format as it was.
    if (m_format_index < static_cast<int>(m_formats.size()))
        m_page_format = m_formats[m_format_index];
    UpdatePageCountForTiles();
    RelayoutTiles();
    SetActiveTile(0, 0, 0);
    Invalidate();
}
