/*
 * Manages the tiles of a view, answers questions about the active one and decides how much of the
 * window to repaint. The getters go from the active tile to its block indices and from there to
 * the file, and return 1 or 0, which callers test before they use the outputs. Repaint methods
 * turn logical rectangles into device pixels through a prepared context, and two of them redraw
 * the whole view when a visible tile holds a block with a quantification annotation. The format
 * presets and the last deactivated view are shared by all views.
 */
#include "view/QuorXPSView.h"

#include "settings/DisplaySettings.h"
#include "platform/DesktopServices.h"
#include "platform/ImageBuffer.h"

#include "view/SelectionSource.h"
#include "view/ViewSheets.h"
#include "view/ViewDocument.h"
#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

// Empty until InitTileFormatPresets or StoreTileFormatPresets fills it; each new view starts from
// a copy.
std::vector<CTileFormat> CQuorXPSView::TileFormatPresets;
CQuorXPSView* CQuorXPSView::LastDeactivatedView = nullptr;
int CQuorXPSView::ViewDestroyedFlag = 0;

namespace {
constexpr int kViewFormatCount = 20;
constexpr int kViewColourCount = 16;

// Limits a caller's count to 0 to 16: -1 becomes 0 and 40 becomes 16.
int ClampColourCount(int count) { return std::clamp(count, 0, kViewColourCount); }
}  // namespace

CQuorXPSView::CQuorXPSView()
{
    // The presets are taken only as a full set of 20. Otherwise the view builds its own formats
    // from the numbers 1 to 20, so m_formats has 20 entries either way.
    if (static_cast<int>(TileFormatPresets.size()) == kViewFormatCount) {
        m_formats = TileFormatPresets;
    } else {
        for (int i = 1; i <= kViewFormatCount; ++i)
            m_formats.emplace_back(i);
    }
    ResetCursorMarkers();
    RegisterZoomCommands();
    RegisterViewCommands();
    // A function-local static is initialised once, so the command texts are registered by the
    // first view and not again by later ones. The comma expression only supplies a value to store.
    static const bool texts_registered = (RegisterCommandTexts(), true);
    (void)texts_registered;
}

CQuorXPSView::~CQuorXPSView()
{
    // Clears the shared pointer before it can dangle; a pointer to another view is left alone.
    if (LastDeactivatedView == this)
        LastDeactivatedView = nullptr;
}

void CQuorXPSView::InitTileFormatPresets()
{
    TileFormatPresets.clear();
    for (int i = 1; i <= kViewFormatCount; ++i)
        TileFormatPresets.emplace_back(i);
}

void CQuorXPSView::StoreTileFormatPresets() const
{
    // An incomplete set is not stored, so it cannot replace good presets that the constructor
    // would otherwise accept.
    if (static_cast<int>(m_formats.size()) == kViewFormatCount)
        TileFormatPresets = m_formats;
}

qx::MapMode CQuorXPSView::DrawingMapMode()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->GetDrawingMapMode() : qx::MapMode::LoMetric;
}

void CQuorXPSView::OnPrepareDC(qx::CDrawContext& dc, qx::CPrintInfo* info)
{
    // The mode is set before the base class prepares the context, so the base class already works
    // in the view's units.
    dc.SetMapMode(DrawingMapMode());
    qx::CView::OnPrepareDC(dc, info);
}

// Returns null without a window or a client context, so callers must test the result before
// converting or drawing with it.
std::unique_ptr<qx::CDrawContext> CQuorXPSView::PreparedClientDC()
{
    if (!HasWindow())
        return nullptr;
    auto dc = GetClientDC();
    if (dc)
        OnPrepareDC(*dc, nullptr);
    return dc;
}

// Gives a context for converting coordinates without touching the window: it draws into the
// scratch image if it draws at all. The caller owns that image and declares it before the context,
// so that it is destroyed after it.
std::unique_ptr<qx::CDrawContext> CQuorXPSView::PreparedMappingDC(qx::CImageBuffer& scratch)
{
    if (!HasWindow())
        return nullptr;
    const qx::DeviceCaps caps = GetCaps();
    // The image context takes a single resolution, so it can stand in for the window only when
    // both directions have the same dpi. With 96 by 96 it is used; with 96 by 120 the client
    // context takes over.
    auto dc = caps.dpi_x == caps.dpi_y && qx::HasDesktop() ? qx::Desktop().CreateImageContext(scratch, caps.dpi_y) : nullptr;
    if (!dc)
        return PreparedClientDC();
    OnPrepareDC(*dc, nullptr);
    return dc;
}

void CQuorXPSView::OnInitialUpdate()
{
    // One tile per selected block of the browser, replacing any tiles.
    m_tiles.clear();
    m_active_tile = 0;
    m_highlighted_component = -1;
    SetPageCount(1);
    DisplayOnePerTile(true, false, false);
    // The element library sheet marks the lines of the file's source.
    CVamasFile* file = nullptr;
    CBlockTransform transform;
    if (!m_sheets || !GetVamasFile(file) || !GetActiveTileTransform(transform))
        return;
    // A file without blocks leaves the element library sheet as it was.
    if (const CVamasBlock* first = file->GetBlock(0)) {
        std::string label;
        first->GetAnalysisSourceLabel(label);
        m_sheets->UpdateElementLibrarySheet(label, &transform);
    }
}

void CQuorXPSView::OnSize(int cx, int cy)
{
    SetPageCount(m_page_count);
    RelayoutTiles();
}

int CQuorXPSView::GetVamasFile(CVamasFile*& file) const
{
    file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    return file ? 1 : 0;
}

// A result of 1 says that the active tile lists a block index, not that the block exists. Callers
// that use the block have to test the pointer too. With several blocks in the tile the first one
// counts.
int CQuorXPSView::GetActiveBlock(CVamasBlock*& block) const
{
    block = nullptr;
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file) || !HasActiveTile())
        return 0;
    const std::vector<int> indices = m_tiles[m_active_tile].GetBlockIndices();
    if (indices.empty())
        return 0;
    block = file->GetBlock(indices.front());  // null for an index out of range
    return 1;
}

// Null when the active tile shows no block, even if a file is open. The pointer refers to data
// inside the file object and must not outlive it.
const CVamasExp* CQuorXPSView::ActiveExperiment() const
{
    CVamasBlock* block = nullptr;
    CVamasFile* file = nullptr;
    if (!GetActiveBlock(block) || !GetVamasFile(file))
        return nullptr;
    return &file->GetExperiment();
}

int CQuorXPSView::GetExperimentMode(int& mode) const
{
    const CVamasExp* experiment = ActiveExperiment();
    // The fallback 0 is also the code of "MAP", so only the return value tells a real mode from a
    // missing one.
    mode = experiment ? experiment->GetExperimentMode() : 0;
    return experiment ? 1 : 0;
}

int CQuorXPSView::GetScanMode(int& mode) const
{
    const CVamasExp* experiment = ActiveExperiment();
    // As above, 0 doubles as the code of "REGULAR".
    mode = experiment ? experiment->GetScanMode() : 0;
    return experiment ? 1 : 0;
}

int CQuorXPSView::GetActiveTileTransform(CBlockTransform& transform) const
{
    const CTileDisplay* tile = GetActiveTile();
    return tile ? tile->GetReferenceTransform(transform) : 0;
}

// Without an active tile neither the colours nor the background are written, so the caller's
// values stay.
int CQuorXPSView::GetActiveTileSpectraColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->GetSpectraColours(colours, ClampColourCount(count));
    background = tile->m_colour_background;
    return 1;
}

int CQuorXPSView::GetActiveTileComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background,
                                                int& by_index) const
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->GetSynthCompColours(colours, ClampColourCount(count));
    background = tile->m_colour_background;
    by_index = tile->m_colour_with_comp_index;
    return 1;
}

int CQuorXPSView::SetActiveTileComponentColours(const qx::COLORREF* colours, int count, int to_blocks)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->SetSynthCompColours(colours, count, to_blocks);
    return 1;
}

int CQuorXPSView::GetActiveTileRegionLimitColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const
{
    const CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->GetRegionLimitColours(colours, ClampColourCount(count));
    background = tile->m_colour_background;
    return 1;
}

int CQuorXPSView::SetActiveTileLastRegionMarker(int flag)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->SetDrawLastRegionMarker(flag);
    return 1;
}

int CQuorXPSView::SetActiveTileAvWidthMarkers(int flag)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return 0;
    tile->SetDrawRegionAvWidthMarkers(flag);
    return 1;
}

int CQuorXPSView::GetActiveTileAbscissaRange(double& minimum, double& maximum) const
{
    const CTileDisplay* tile = GetActiveTile();
    return tile ? tile->GetAbscissaRange(minimum, maximum) : 0;
}

int CQuorXPSView::GetActiveTileRange(double& minimum, double& maximum) const
{
    const CTileDisplay* tile = GetActiveTile();
    return tile ? tile->GetOrdinateRange(minimum, maximum) : 0;
}

// Needs an active tile, a file and a client context; if one of them is missing, nothing changes
// and the result is 0.
int CQuorXPSView::ZoomActiveTile(double x1, double x2)
{
    CTileDisplay* tile = GetActiveTile();
    CVamasFile* file = nullptr;
    auto dc = PreparedClientDC();
    if (!tile || !GetVamasFile(file) || !dc)
        return 0;
    tile->ZoomTo(file, dc.get(), x1, x2, 1, 0, 0.0, 0, 0, 0);
    return 1;
}

void CQuorXPSView::ExpandAbscissaScale(bool control_down)
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return;
    auto dc = PreparedClientDC();
    CTileDisplay* tile = GetActiveTile();
    if (dc && tile) {
        // With Control held the factor is 0.9, otherwise 1.1.
        const double factor = control_down ? 0.9 : 1.1;
        tile->StepAbscissa(file, dc.get(), 0.0, 1, 0, 0.1, 0, 0, 0);
        // A logarithmic scale cannot show a negative minimum, so the zero baseline is switched on
        // before the expansion. DefaultTileDisplay is changed too, so the setting reaches beyond
        // this tile.
        if (tile->m_use_log_scale && tile->m_min_ordinate < 0.0)
            tile->m_zero_baseline = DefaultTileDisplay.m_zero_baseline = 1;
        tile->ExpandAbscissa(file, dc.get(), factor, 0, 1, 1);
    }
    Invalidate();
}

// A negative index keeps the active tile and only marks its blocks in the browser again.
void CQuorXPSView::SetActiveTile(int index, int select, int deselect)
{
    if (index >= 0) {
        // The comparison needs the old index, so it must come before the assignment.
        if (index != m_active_tile)
            m_highlighted_component = -1;  // the component list's column belongs to the block left
        m_active_tile = index;
    }
    if (!m_browser)
        return;
    std::vector<int> blocks;
    std::vector<qx::COLORREF> colours;
    if (const CTileDisplay* tile = GetActiveTile()) {
        blocks = tile->GetBlockIndices();
        // The colour list has to match the block list in length; an index without an entry in
        // m_blocks gets colour 0.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            colours.push_back(i < tile->m_blocks.size() ? tile->m_blocks[i].m_spectrum_colour : 0);
    }
    // An active tile without blocks, or no active tile, is passed on as the single index -1, so
    // the browser never receives empty lists.
    if (blocks.empty()) {
        blocks.assign(1, -1);
        colours.assign(1, 0);
    }
    // A press on the active tile marks what is marked already: the browser is not drawn again.
    if (m_browser->MarkDisplayedBlocks(blocks, colours, select != 0, deselect != 0))
        m_browser->Repaint();
}

// A negative index, or one for which the block has no component, removes the highlight. For a
// valid index the label is toggled at each call, while the highlight stays on that component.
void CQuorXPSView::ToggleComponentHighlight(int index)
{
    CVamasBlock* block = nullptr;
    if (!m_view_document || !GetActiveBlock(block) || !block)
        return;
    CTileDisplay* tile = GetActiveTile();
    CComponent* component = index >= 0 ? block->GetComponent(index) : nullptr;
    if (!component || !tile) {
        m_highlighted_component = -1;
        Invalidate();
        return;
    }
    component->ToggleShowLabel();
    tile->m_draw_comp_labels = 1;
    m_highlighted_component = index;
    Invalidate();
}

// InvalidateCursorMarkers looks at m_marker_x1 alone to see whether marks exist, so the four
// values have to be reset together.
void CQuorXPSView::ResetCursorMarkers()
{
    m_marker_x1 = m_marker_x2 = m_marker_y1 = m_marker_y2 = kUnsetMarker;
}

namespace {
// Device pixels around a mark that repaint with it.
constexpr int kMarkMargin = 3;
}  // namespace

void CQuorXPSView::InvalidateCursorMarkers(const qx::CDrawContext& dc)
{
    CBlockTransform transform;
    if (m_marker_x1 == kUnsetMarker || !GetActiveTileTransform(transform))
        return;
    // A mapping mode with y pointing up gives a rectangle whose top and bottom are swapped in
    // pixels. It must be normalised before it is inflated, or the margin would shrink it: 300 to
    // 100 becomes 100 to 300 and then 97 to 303.
    qx::CRect r = dc.LPtoDP(qx::CRect(transform.GetClientX1(), transform.GetClientY1(), transform.GetClientX2(),
                                      transform.GetClientY2()));
    r.NormalizeRect();
    r.InflateRect(kMarkMargin, kMarkMargin);
    InvalidateRect(r);
}

void CQuorXPSView::InvalidateIfQuantAnnotations()
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return;
    const auto annotated = [file](const CTileDisplay& tile) {
        for (int index : tile.GetBlockIndices())
            if (const CVamasBlock* block = file->GetBlock(index); block && block->HasQuantAnnotation())
                return true;
        return false;
    };
    // The client context renders the view: made only when a tile has something to redraw.
    if (std::none_of(m_tiles.begin(), m_tiles.end(), annotated))
        return;
    auto dc = PreparedClientDC();
    if (!dc)
        return;
    const qx::CRect visible = LogicalClientRect(*dc);
    for (const CTileDisplay& tile : m_tiles) {
        qx::CRect rect = tile.m_tile_rect;
        // Normalised edges make the four comparisons valid whichever way y points. A tile that
        // only touches the visible area still counts as visible.
        rect.NormalizeRect();
        if (rect.right < visible.left || rect.left > visible.right || rect.bottom < visible.top ||
            rect.top > visible.bottom)
            continue;
        if (annotated(tile)) {
            Invalidate();
            return;
        }
    }
}

// Repaints just the visible tiles that show the first block of the active tile. Without a tile,
// file, context or block to go by, it repaints the whole view.
void CQuorXPSView::InvalidateActiveBlockTiles()
{
    CVamasFile* file = nullptr;
    qx::CImageBuffer scratch;
    auto dc = HasActiveTile() && GetVamasFile(file) ? PreparedMappingDC(scratch) : nullptr;
    const std::vector<int> active = dc ? m_tiles[m_active_tile].GetBlockIndices() : std::vector<int>();
    if (active.empty()) {
        Invalidate();
        return;
    }
    const qx::CRect visible = LogicalClientRect(*dc);
    std::vector<qx::CRect> changed;
    for (const CTileDisplay& tile : m_tiles) {
        qx::CRect rect = tile.m_tile_rect;
        rect.NormalizeRect();
        if (rect.right < visible.left || rect.left > visible.right || rect.bottom < visible.top ||
            rect.top > visible.bottom)
            continue;
        const std::vector<int> shown = tile.GetBlockIndices();
        // One annotated block in a visible tile is enough to redraw everything, and the rectangles
        // collected so far are dropped.
        for (int index : shown)
            if (const CVamasBlock* block = file->GetBlock(index); block && block->HasQuantAnnotation()) {
                Invalidate();
                return;
            }
        if (std::find(shown.begin(), shown.end(), active.front()) != shown.end()) {
            rect = dc->LPtoDP(rect);
            rect.NormalizeRect();
            changed.push_back(rect);
        }
    }
    // Invalidated only after the loop, because a later tile may still call for a full repaint.
    for (const qx::CRect& rect : changed)
        InvalidateRect(rect);
}

void CQuorXPSView::InvalidateActiveDataArea()
{
    const CTileDisplay* tile = GetActiveTile();
    auto dc = PreparedClientDC();
    if (!tile || !dc)
        return;
    qx::CRect r = dc->LPtoDP(tile->m_data_area_rect);
    r.NormalizeRect();
    r.InflateRect(kMarkMargin, kMarkMargin);
    InvalidateRect(r);
}

void CQuorXPSView::InvalidateTileZoomBox(const qx::CDrawContext& dc, int index)
{
    if (index < 0 || index >= GetTileCount())
        return;
    // The tile's own transform gives the corners of the box in logical units.
    CTransform box;
    m_tiles[index].GetTileTransform(box);
    int mode = 0;
    if (!GetExperimentMode(mode))
        mode = 0;
    qx::CRect r(box.GetClientX1(), box.GetClientY1(), box.GetClientX2(), box.GetClientY2());
    // In mode 2, kModeMAPSV, the mark is a line and is repainted whether or not the tile is
    // zoomed; in other modes there is a box only while it is zoomed.
    if (mode == 2) {
        qx::CPoint a, b;
        box.GetLinePoints(a, b);
        r = qx::CRect(a.x, a.y, b.x, b.y);
    } else if (!m_tiles[index].m_zoomed) {
        return;
    }
    r = dc.LPtoDP(r);
    // A vertical line has no width: with both ends at pixel 100, the margin makes the area 97 to
    // 103, so there is something to repaint.
    r.NormalizeRect();
    r.InflateRect(kMarkMargin, kMarkMargin);
    InvalidateRect(r);
}

void CQuorXPSView::DrawTileZoomBox(qx::CDrawContext* dc, int index)
{
    if (!dc || index < 0 || index >= GetTileCount())
        return;
    int mode = 0;
    if (!GetExperimentMode(mode))
        mode = 0;
    // The choice between line and box must stay the same as in InvalidateTileZoomBox, or the area
    // repainted would not cover the mark drawn.
    if (mode == 2)
        m_tiles[index].DrawZoomLineMark(dc);
    else
        m_tiles[index].DrawZoomBoxMark(dc);
}
