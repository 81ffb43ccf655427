/*
 * Lays out blocks as tiles: one block per tile, many in the active tile, or one tile for each row
 * or column of the browser selection. A layout command starts with LayoutPreamble, which saves the
 * old tiles, then fills its tiles through SetUpTile and ends by repainting the view and refreshing
 * the sheets. New tiles start from the shared DefaultTileDisplay, which PreparePage renews from
 * the active tile, so it matters whether that runs before or after tiles are made. The last
 * functions switch between the document's files and turn regions or markers into a block
 * selection.
 */
#include "view/QuorXPSView.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "platform/DesktopServices.h"
#include "platform/ImageBuffer.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "quant/QuantRegion.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Static, so one default serves every view; it is not applied until HasDefaultTileDisplay is true.
CTileDisplay CQuorXPSView::DefaultTileDisplay;
bool CQuorXPSView::HasDefaultTileDisplay = false;

namespace {
// Sort values that put a block first or last in its row.
constexpr double kSortFirst = -1e200;
constexpr double kSortLast = 1e200;

// Species and transition are joined without a separator, so "C" and "1s" give "C1s". The same text
// serves the library look-up and the comparison of tile labels.
std::string BlockLabel(const CVamasBlock& block)
{
    std::string species, transition;
    block.GetSpeciesLabel(species);
    block.GetTransitionLabel(transition);
    return species + transition;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// The blocks of `list` split at the -1 separators.
std::vector<std::vector<int>> SplitRows(const std::vector<int>& list)
{
    // Any negative index ends a row, and empty rows are dropped: 3, 4, -1, -1, 7 gives the rows
    // {3, 4} and {7}.
    std::vector<std::vector<int>> rows;
    std::vector<int> row;
    for (int index : list) {
        if (index < 0) {
            if (!row.empty())
                rows.push_back(row);
            row.clear();
        } else {
            row.push_back(index);
        }
    }
    if (!row.empty())
        rows.push_back(row);
    return rows;
}
}  // namespace

// Tries the element library first, then the names for the valence band, then a label with "ke=" or
// "be=". A label that fits none of these sorts first.
double CQuorXPSView::EnergySortValue(const CVamasBlock& block)
{
    const std::string label = qx::Trim(BlockLabel(block));
    if (CElementLib* library = GetAppElementLibrary()) {
        double energy = 0.0;
        if (!label.empty() && library->GetEnergyByName(label, energy))
            return energy;
    }
    const std::string lower = Lower(label);
    if (lower == "bv" || lower == "vb" || lower == "valence band" || lower == "valence")
        return kSortLast;
    // Blanks are removed so that "KE = 1200" is recognised as well as "ke=1200".
    const std::string compact = WithoutBlanks(lower);
    // The number that starts the text after "=", as "%lg" reads it ("ke=1200ev" gives 1200).
    double value = 0.0;
    if (compact.rfind("ke=", 0) == 0 && qx::ParseDoublePrefix(compact.substr(3), value))
        return value;
    // A binding energy is turned into a kinetic one by taking it from the source energy: 1486.6
    // with "be=285" gives 1201.6. Without a source energy the result is -285, which still sorts
    // after the labels that could not be read.
    if (compact.rfind("be=", 0) == 0 && qx::ParseDoublePrefix(compact.substr(3), value)) {
        double source = 0.0;
        if (!block.GetSourceEnergy(source))
            source = 0.0;
        return source - value;
    }
    return kSortFirst;
}

void CQuorXPSView::OrderBlocksByEnergy(std::vector<int>& blocks) const
{
    blocks.clear();
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file) || !m_browser)
        return;
    for (const std::vector<int>& row : SplitRows(m_browser->GetSelectedBlocksByRow())) {
        std::vector<std::pair<double, int>> keyed;
        for (int index : row) {
            const CVamasBlock* block = file->GetBlock(index);
            if (!block)
                return;  // the rows done so far stay
            keyed.emplace_back(EnergySortValue(*block), index);
        }
        // Each row is sorted on its own and rows keep their order. The sort is stable, so blocks
        // with equal energies stay as the browser listed them.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
        for (const auto& entry : keyed)
            blocks.push_back(entry.second);
    }
}

CTileDisplay CQuorXPSView::NewTile()
{
    CTileDisplay tile;
    if (HasDefaultTileDisplay)
        tile.CopyDisplaySettings(DefaultTileDisplay);
    return tile;
}

void CQuorXPSView::SetDefaultTileDisplay(const CTileDisplay& tile, bool keep_annotation_tables)
{
    // Read before the copy, so the previous setting can be put back afterwards.
    const int tables = DefaultTileDisplay.m_draw_annot_tables;
    DefaultTileDisplay.CopyDisplaySettings(tile);
    if (keep_annotation_tables)
        DefaultTileDisplay.m_draw_annot_tables = tables;
    HasDefaultTileDisplay = true;
}

// Must run before a command touches the tiles, because it saves the present list to the last used
// slot. On false nothing has been saved or changed.
bool CQuorXPSView::LayoutPreamble(bool needs_browser)
{
    if (!m_view_document || (needs_browser && !m_browser))
        return false;
    SaveTileList(kLastUsedSlot);
    for (CTileDisplay& tile : m_tiles)
        tile.ClearToggleLabel();
    return true;
}

// The active tile's settings become the default for new tiles once its geometry has been cycled,
// while the default's annotation table setting is kept.
void CQuorXPSView::EndSlideShow(int reset)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    tile->CycleGeometry(reset);
    SetDefaultTileDisplay(*tile, true);
}

void CQuorXPSView::PreparePage()
{
    EndSlideShow(1);
}

// index is the tile's place in m_tiles and position its place on the page; they differ once some
// tiles have a parent. With place false, or without a drawing context, the tile keeps its
// rectangle.
void CQuorXPSView::SetUpTile(int index, int position, qx::CDrawContext* dc, CVamasFile* file,
                             const std::vector<int>& blocks, bool place, bool normalise_check, bool rescale,
                             int reference)
{
    CTileDisplay& tile = m_tiles[index];
    if (place && dc) {
        const qx::CRect page = LogicalClientRect(*dc);
        qx::CRect rect;
        if (m_page_format.GetTileRect(position, page.Width(), page.Height(), rect, 1, 1))
            tile.m_tile_rect = rect;
    }
    if (normalise_check)
        tile.CheckNormaliseMarker(file, blocks);
    // Labels and comment are set before CalcLayout, so the layout is worked out with the texts the
    // tile will show. The blocks go in last, when the rectangle and layout are known.
    tile.UpdateHeaderAndAbscissaLabels(dc, file, blocks);
    if (!m_tiles.empty())
        tile.MatchFirstTileComment(m_tiles.front());
    tile.CalcLayout(dc, file);
    tile.SetBlocks(position, dc, file, blocks, rescale ? 1 : 0, reference);
}

void CQuorXPSView::LayoutTail()
{
    ScrollToPosition(qx::CPoint(0, 0));
    RelayoutTiles();
    Invalidate();
    RefreshSheets();
}

void CQuorXPSView::RefreshSheets()
{
    if (m_sheets)
        m_sheets->UpdateSheets();
}

int CQuorXPSView::PageCountFor(int page_tiles) const
{
    const int per_page = m_page_format.GetTileCount();
    // Rounds up: 7 tiles at 4 per page give (7 + 3) / 4 = 2 pages. If the format reports no tiles
    // per page, each tile counts as a page.
    return per_page > 0 ? (page_tiles + per_page - 1) / per_page : page_tiles;
}

void CQuorXPSView::DisplayOnePerTile(bool replace, bool by_energy, bool apply_defaults)
{
    if (!LayoutPreamble(true))
        return;
    std::vector<int> blocks;
    if (by_energy) {
        qx::WaitCursor wait;
        OrderBlocksByEnergy(blocks);
    } else {
        blocks = m_browser->GetSelectedBlocksInSelectionOrder();
    }
    LayOutOnePerTile(blocks, replace, apply_defaults, false);
}

void CQuorXPSView::DisplayBlocksOnePerTile(const std::vector<int>& blocks, bool replace)
{
    if (blocks.empty() || !LayoutPreamble(false))
        return;
    LayOutOnePerTile(blocks, replace, false, true);
}

// With prepare_first the default is renewed from the tile active before the change, so tiles
// created here start from its settings. Otherwise PreparePage runs once the tiles exist. An empty
// block list leaves the tiles in place but still resets the active tile and the scroll position.
void CQuorXPSView::LayOutOnePerTile(std::vector<int> blocks, bool replace, bool apply_defaults, bool prepare_first)
{
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    if (prepare_first)
        PreparePage();
    // The tiles are measured and placed only: the whole view is painted after.
    qx::CImageBuffer scratch(1, 1);
    auto dc = PreparedMappingDC(scratch);
    const int n = static_cast<int>(blocks.size());
    if (n > 0) {
        SetPageCount(PageCountFor(n));
        bool rescale = false;
        // When the number of tiles already fits and replace is false, the tiles are reused with
        // their display settings, and SetUpTile is told not to rescale.
        if (replace || GetTileCount() != n) {
            m_tiles.assign(n, NewTile());
            rescale = true;
        }
        if (!prepare_first)
            PreparePage();
        for (int j = 0; j < n; ++j) {
            if (apply_defaults && HasDefaultTileDisplay)
                m_tiles[j].CopyDisplaySettings(DefaultTileDisplay);
            SetUpTile(j, j, dc.get(), file, {blocks[j]}, true, false, rescale, -1);
        }
    }
    SetActiveTile(0, 0, 0);
    LayoutTail();
}

void CQuorXPSView::DisplayManyPerTile(bool replace, bool apply_defaults)
{
    if (!LayoutPreamble(true))
        return;
    LayOutInActiveTile(m_browser->GetSelectedBlocksInSelectionOrder(), replace, apply_defaults);
}

void CQuorXPSView::DisplayBlocksInActiveTile(const std::vector<int>& blocks, bool replace)
{
    if (!LayoutPreamble(false))
        return;
    LayOutInActiveTile(blocks, replace, false);
}

void CQuorXPSView::LayOutInActiveTile(std::vector<int> blocks, bool replace, bool apply_defaults)
{
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    int reference = -1;
    // The first block shown so far is noted before SetUpTile puts in the new list. It stays -1
    // when the content is replaced or the tile was empty.
    if (!replace && HasActiveTile()) {
        const std::vector<int> shown = m_tiles[m_active_tile].GetBlockIndices();
        reference = shown.empty() ? -1 : shown.front();
    }
    auto dc = PreparedClientDC();
    if (!blocks.empty()) {
        // An existing active tile keeps its rectangle. A tile is created only when there are none;
        // if tiles exist but none is active, nothing is laid out.
        if (CTileDisplay* tile = GetActiveTile()) {
            if (apply_defaults && HasDefaultTileDisplay)
                tile->CopyDisplaySettings(DefaultTileDisplay);
            SetUpTile(m_active_tile, m_active_tile, dc.get(), file, blocks, false, true, replace, reference);
            SetActiveTile(-1, 0, 0);
        } else if (m_tiles.empty()) {
            SetPageCount(1);
            m_tiles.push_back(NewTile());
            SetUpTile(0, 0, dc.get(), file, blocks, true, false, true, -1);
            SetActiveTile(0, 0, 0);
        }
    }
    Invalidate();
    RefreshSheets();
}

void CQuorXPSView::DisplayTileByRow()
{
    if (!LayoutPreamble(true))
        return;
    PreparePage();
    LayOutRows(SplitRows(m_browser->GetSelectedBlocksByRow()), false);
}

void CQuorXPSView::OverlayByColumn()
{
    if (!LayoutPreamble(true))
        return;
    PreparePage();
    LayOutRows(SplitRows(m_browser->GetSelectedBlocksByColumn()), false);
}

// Adds to the tiles already shown and skips PreparePage, so the active tile's geometry and the
// shared default stay as they are.
void CQuorXPSView::AddTilesByRow()
{
    if (!LayoutPreamble(true))
        return;
    LayOutRows(SplitRows(m_browser->GetSelectedBlocksByRow()), true);
}

// Makes one tile for each row, in place of the present tiles or after them. With no rows the old
// tiles are kept, even when append is false.
void CQuorXPSView::LayOutRows(const std::vector<std::vector<int>>& rows, bool append)
{
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    auto dc = PreparedClientDC();
    const int r = static_cast<int>(rows.size());
    if (r > 0) {
        const int existing = append ? GetTileCount() : 0;
        // Only tiles without a parent take a place on the page. With 5 tiles, 2 of them with a
        // parent, the first added tile has index 5 but position 3; adding 4 rows at 4 per page
        // needs (4 + 3 + 3) / 4 = 2 pages.
        const int page_tiles = append ? static_cast<int>(std::count_if(m_tiles.begin(), m_tiles.end(), [](const CTileDisplay& t) {
                                            return t.m_parent_tile_index < 0;
                                        }))
                                      : 0;
        const int per_page = m_page_format.GetTileCount();
        SetPageCount(per_page > 0 ? (r + page_tiles + per_page - 1) / per_page : r + existing);
        if (!append)
            m_tiles.clear();
        for (int i = 0; i < r; ++i) {
            m_tiles.push_back(NewTile());
            m_tiles.back().m_parent_tile_index = -1;
            SetUpTile(existing + i, page_tiles + i, dc.get(), file, rows[i], true, true, true, -1);
        }
        SetActiveTile(0, 0, 0);
    }
    LayoutTail();
}

// Gives the first block for each distinct label the tile shows, with blocks and labels in step:
// C1s, O1s, C1s yields two entries. Blocks without a label are passed over.
bool CQuorXPSView::GetTileBlockLabels(int tile, std::vector<int>& blocks, std::vector<std::string>& labels) const
{
    blocks.clear();
    labels.clear();
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file) || tile < 0 || tile >= GetTileCount())
        return false;
    for (int index : m_tiles[tile].GetBlockIndices()) {
        const CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        const std::string label = BlockLabel(*block);
        if (label.empty() || std::find(labels.begin(), labels.end(), label) != labels.end())
            continue;
        labels.push_back(label);
        blocks.push_back(index);
    }
    return !labels.empty();
}

// Keeps those of blocks whose label is listed, in the order given. If none fits, the tile's own
// list is left alone and the result is false.
bool CQuorXPSView::SelectTileBlocksByLabels(int tile, const std::vector<int>& blocks,
                                            const std::vector<std::string>& labels)
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file) || tile < 0 || tile >= GetTileCount())
        return false;
    std::vector<int> chosen;
    for (int index : blocks) {
        const CVamasBlock* block = file->GetBlock(index);
        if (block && std::find(labels.begin(), labels.end(), BlockLabel(*block)) != labels.end())
            chosen.push_back(index);
    }
    if (chosen.empty())
        return false;
    m_tiles[tile].SetBlockIndices(chosen);
    return true;
}

void CQuorXPSView::DisplaySelectionByTileLabels(const std::vector<int>& blocks)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    auto dc = PreparedClientDC();
    for (int i = 0; i < GetTileCount(); ++i) {
        std::vector<int> firsts;
        std::vector<std::string> labels;
        // Tiles that were empty have no labels to match and are passed over. A tile that finds no
        // match keeps its blocks but is still measured again below.
        const bool showed = !m_tiles[i].GetBlockIndices().empty();
        GetTileBlockLabels(i, firsts, labels);
        SelectTileBlocksByLabels(i, blocks, labels);
        if (!showed)
            continue;
        CTileDisplay& tile = m_tiles[i];
        tile.UpdateHeaderAndAbscissaLabels(dc.get(), file, tile.GetBlockIndices());
        tile.MatchFirstTileComment(m_tiles.front());
        tile.CalcLayout(dc.get(), file);
        tile.ResetZoom();
        tile.CalcRanges(i, dc.get(), file, 0);
        tile.StepAbscissa(file, dc.get(), 0.0, 1, 0, 0.1, 0, 1, 0);
    }
}

namespace {
// `end` moved to the nearest of the abscissa values around it (the later one on a tie).
double SnapToAbscissa(double end, const double* values, int count)
{
    // Needs at least two values, since the first two decide the direction. For 10, 12, 14 and an
    // end of 12.5 the first value above is 14; 12 is closer, so 12 is returned. An end at or
    // beyond the last value comes back unchanged.
    const bool ascending = values[1] >= values[0];
    for (int p = 1; p < count; ++p) {
        if (ascending ? values[p] > end : values[p] < end) {
            const double before = std::fabs(end - values[p - 1]), after = std::fabs(values[p] - end);
            return before < after ? values[p - 1] : values[p];
        }
    }
    return end;
}
}  // namespace

bool CQuorXPSView::SelectBlocksByRegionsOfSecondFile()
{
    CVamasFile* second = nullptr;
    CVamasBlock* block = nullptr;
    if (!m_view_document || m_view_document->GetFileIndex() != 1 || !GetVamasFile(second) || !GetActiveBlock(block) ||
        !block)
        return false;
    // The limits are copied out before the document switches files, because the block belongs to
    // the second file. Start and end may come in either order, so each pair is stored low to high.
    std::vector<std::pair<double, double>> ranges;
    for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block->GetRegion(r);
        ranges.emplace_back(std::min(region->GetStart(), region->GetEnd()), std::max(region->GetStart(), region->GetEnd()));
    }
    m_view_document->CycleFileIndex();
    m_view_document->UpdateAllViews();
    CVamasFile* main = nullptr;
    if (!GetVamasFile(main))
        return true;
    std::vector<int> blocks;
    for (int i = 0; i < main->GetNumberOfBlocks(); ++i) {
        double value = 0.0;
        if (!main->GetBlockLabelVariableValue(i, &value))
            continue;
        for (const auto& [lo, hi] : ranges)
            if (value >= lo && value <= hi) {
                blocks.push_back(i);
                // One matching range is enough; without the break a block inside two overlapping
                // ranges would be listed twice.
                break;
            }
    }
    if (!blocks.empty() && m_browser) {
        // OverlayByColumn takes its blocks from the browser, so the selection has to be made
        // first. The function returns true once the file has been switched, even when no block
        // matched.
        m_browser->SelectOnly(blocks);
        m_browser->Repaint();
        OverlayByColumn();
    }
    return true;
}

// Links a selection of blocks in the first file with a marker range on the second. Leaving file 0
// sets the markers from the selected blocks' variable values; coming back to it selects and
// displays the blocks whose values lie between the markers. If the active block of file 1 has
// regions, these are used in place of the markers.
void CQuorXPSView::CycleFileIndexAndSelect()
{
    if (!m_view_document)
        return;
    const int index = m_view_document->GetFileIndex();
    CVamasBlock* block = nullptr;
    const bool has_block = GetActiveBlock(block) && block;
    if (index == 1 && has_block && block->GetNumberOfRegions() > 0) {
        SelectBlocksByRegionsOfSecondFile();
        return;
    }
    if (index == 1 && has_block) {
        int count = 0;
        const double* values = nullptr;
        // More than two values are required, which also satisfies SnapToAbscissa's need for two.
        // Unset markers are not snapped, or they would turn into real limits.
        if (block->HasAbscissaVariable() == 1 && block->GetAbscissaVariable(count, values) && values && count > 2) {
            if (m_marker_x1 != kUnsetMarker)
                m_marker_x1 = SnapToAbscissa(m_marker_x1, values, count);
            if (m_marker_x2 != kUnsetMarker)
                m_marker_x2 = SnapToAbscissa(m_marker_x2, values, count);
        }
    }
    CVamasFile* file = nullptr;
    if (index == 0 && m_browser && GetVamasFile(file)) {
        const std::vector<int> selected = m_browser->GetSelectedBlocks();
        double value = 0.0;
        // The first selected block gives one marker and the last gives the other; a single block
        // clears the second marker.
        if (!selected.empty() && file->GetBlockLabelVariableValue(selected.front(), &value)) {
            m_marker_x1 = value;
            m_marker_x2 = kUnsetMarker;
        }
        if (selected.size() > 1 && file->GetBlockLabelVariableValue(selected.back(), &value))
            m_marker_x2 = value;
    }
    m_view_document->CycleFileIndex();
    m_view_document->UpdateAllViews();
    // The file is fetched again because the switch changed which one the document refers to.
    // Blocks are picked only on arrival at file 0.
    if (m_view_document->GetFileIndex() != 0 || !GetVamasFile(file))
        return;
    // An unset marker is a very low value, so one marker alone bounds the
    // range from above.
    const double lo = std::min(m_marker_x1, m_marker_x2);
    const double hi = std::max(m_marker_x1, m_marker_x2);
    std::vector<int> blocks;
    for (int i = 0; i < file->GetNumberOfBlocks(); ++i) {
        double value = 0.0;
        if (file->GetBlockLabelVariableValue(i, &value) && value >= lo && value <= hi)
            blocks.push_back(i);
    }
    if (blocks.empty() || !m_browser)
        return;
    // DisplayOnePerTile reads the browser's selection, so it must already hold the blocks found
    // here.
    m_browser->SelectOnly(blocks);
    m_browser->Repaint();
    DisplayOnePerTile(true, false, false);
}
