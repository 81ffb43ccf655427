// The spectrum view: the page of display tiles of a VAMAS document. It
// keeps the tiles by value, each holding block indices only; every paint
// and every service looks the blocks up again in the document's current
// file. The document and the browser beside the view are reached through
// IViewDocument and ISelectionSource.
//
// Sources by topic: QuorXPSView.cpp (construction and tile services),
// QuorXPSViewPaint.cpp (painting, cursor markers, scroll sizes),
// QuorXPSViewTiles.cpp (re-layout, refresh, rescale and block indices).
#pragma once

#include "display/BlockTransform.h"
#include "platform/View.h"
#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CVamasBlock;
class CVamasFile;
class IViewDocument;
class ISelectionSource;
class IViewSheets;
class CPropagateStopDlg;
class CComponent;
class CTileFormatFile;
class CVamasExp;
class CQuantRegion;

class CQuorXPSView : public qx::CView {
public:
    // The unset value of the cursor markers.
    static constexpr double kUnsetMarker = -1e200;
    // The mapping mode of all tile drawing.
    static constexpr qx::MapMode kDrawingMapMode = qx::MapMode::LoMetric;
    // Misc colours of the page: background and message text.
    static constexpr qx::COLORREF kPageBackgroundColour = qx::RGB(240, 240, 240);
    static constexpr qx::COLORREF kMessageTextColour = qx::RGB(0, 0, 0);

    CQuorXPSView();
    ~CQuorXPSView() override;

    void SetViewDocument(IViewDocument* document) { m_view_document = document; }
    IViewDocument* GetViewDocument() const { return m_view_document; }
    void SetSelectionSource(ISelectionSource* browser) { m_browser = browser; }
    ISelectionSource* GetBrowserView() const { return m_browser; }
    // The main frame's sheets; null without a main frame.
    void SetViewSheets(IViewSheets* sheets) { m_sheets = sheets; }

    // ---- Framework operations -----------------------------------------------
    void OnPrepareDC(qx::CDrawContext& dc, qx::CPrintInfo* info) override;
    void OnInitialUpdate() override;
    void OnUpdate(qx::CView* sender, long hint) override {}
    void OnDraw(qx::CDrawContext& dc) override;
    void OnSize(int cx, int cy) override;
    void OnDestroy() override { ViewDestroyedFlag = 1; }

    // ---- Mouse modes and read-out (QuorXPSViewMouse.cpp) -------------------
    void OnMouse(const qx::MouseEvent& event) override;
    void OnLButtonDown(qx::Modifiers flags, qx::CPoint point);
    void OnMouseMove(qx::Modifiers flags, qx::CPoint point);
    void OnLButtonUp(qx::Modifiers flags, qx::CPoint point);
    void OnRButtonDown(qx::Modifiers flags, qx::CPoint point);
    void BeginDrag(qx::Modifiers flags, qx::CPoint point);
    void ShowReadout(qx::CPoint point);
    void UpdateReadout(qx::CPoint point);
    void CloseReadout();
    // The read-out texts: at the press, and while moving with the distance from the press.
    static std::string FormatReadout(double x, double y);
    static std::string FormatReadoutWithDelta(double x, double y, double dx, double dy);
    const std::string& GetReadoutText() const { return m_readout_text; }
    static constexpr int kReadoutEditId = 103;

    // ---- Services -----------------------------------------------------------
    int GetVamasFile(CVamasFile*& file) const;
    int GetActiveBlock(CVamasBlock*& block) const;
    int GetExperimentMode(int& mode) const;
    int GetScanMode(int& mode) const;
    int GetActiveTileTransform(CBlockTransform& transform) const;
    int GetActiveTileSpectraColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const;
    int SetActiveTileSpectraColours(const qx::COLORREF* colours, int count);
    int GetActiveTileComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background,
                                      int& by_index) const;
    int SetActiveTileComponentColours(const qx::COLORREF* colours, int count, int to_blocks);
    int GetActiveTileRegionLimitColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const;
    int ToggleColourByComponentIndex();
    int ToggleCombinedComponents();
    int SetActiveTileLastRegionMarker(int flag);
    int SetActiveTileAvWidthMarkers(int flag);
    int GetActiveTileAbscissaRange(double& minimum, double& maximum) const;
    int GetActiveTileRange(double& minimum, double& maximum) const;
    int ZoomActiveTile(double x1, double x2);
    void ExpandAbscissaScale(bool control_down);
    void SetActiveTile(int index, int select, int deselect);
    int SetPageCount(int pages);
    void ResetCursorMarkers();
    void DrawCursorMarkers(qx::CDrawContext* dc);
    void DrawTileZoomBox(qx::CDrawContext* dc, int index);
    static void InitTileFormatPresets();
    void StoreTileFormatPresets() const;

    // ---- Zoom, stepping and display toggles (QuorXPSViewZoom.cpp) ------------
    void OnZoomIn();
    void OnZoomOut();
    void OnResetZoom();
    void StepActiveTile(double fraction, bool rescale_ordinate);
    void OnAutoscaleOrdinate(bool repeat_for_labels);
    // Ordinate scale step (or, with independent ranges, the offset change).
    void ScaleActiveOrdinate(double step, int offset_change);
    void OnKeyDown(int key, qx::Modifiers modifiers) override;
    void OnKeyUp(int key, qx::Modifiers modifiers) override;
    // The Ctrl key as last pressed or released over the view.
    bool m_control_down = false;

    // ---- Tile-format files (QuorXPSViewTileFormat.cpp) ----------------------
    // Writes the page (picture size, VAMAS path, tiles, page format)
    // atomically; false for an empty path, no document or a failed write.
    bool WriteTileFormatFile(const std::string& path);
    // Reads a page as saved. With `ask`, a file saved for another VAMAS file
    // asks whether to rescale the intensity scales; a side file takes
    // `rescale` as given. False (the page unchanged) when the file cannot be
    // read; `messages` says what was skipped or why it failed.
    bool ReadTileFormatFile(const std::string& path, bool ask, bool rescale, bool side_file,
                            std::vector<std::string>* messages = nullptr);
    // Reads the page tiles and spreads the current file's blocks over them.
    bool LoadPageLayoutFile(const std::string& path, std::vector<std::string>* messages = nullptr);
    // The page count for the page tiles and the page tile format.
    void UpdatePageCountForTiles();

    // ---- Tile refresh and block indices (QuorXPSViewTiles.cpp) -------------
    bool RelayoutTiles();
    void RescaleActiveTile();
    void RescaleAllTiles(bool relabel);
    bool RefreshActiveTile();
    void RefreshAllTiles();
    void RefreshTileHeaders();
    void ScaleTileLineWidths(int factor);
    void SetActiveTileAbscissaRange(double x1, double x2);
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) const;
    bool GetTileBlockIndices(int tile, std::vector<int>& blocks) const;
    bool SetTileBlockIndices(int tile, const std::vector<int>& blocks);
    bool GetLeadBlockIndices(std::vector<int>& blocks) const;
    bool GetActiveTileDistinctLabelBlocks(std::vector<int>& blocks) const;
    int GetTileCount() const { return static_cast<int>(m_tiles.size()); }

    bool HasActiveTile() const { return m_active_tile >= 0 && m_active_tile < GetTileCount(); }
    CTileDisplay* GetActiveTile() { return HasActiveTile() ? &m_tiles[m_active_tile] : nullptr; }
    const CTileDisplay* GetActiveTile() const { return HasActiveTile() ? &m_tiles[m_active_tile] : nullptr; }
    // ---- Worker runs (QuorXPSViewWorker.cpp) ---------------------------------
    // Runs `step` for items 0 .. items-1 on a worker thread while the modal
    // stop dialog shows the progress; Stop Now ends the run after the item in
    // hand. Returns the number of items done; -1 when another worker is
    // running (nothing started). The view repaints afterwards.
    int RunWorker(int items, const std::function<void(int item)>& step);
    // The worker's messages, on the interface thread.
    void OnStopDialogProgress(int done);
    void OnStopDialogClose();
    // While a worker runs it owns the document's blocks: painting reads none.
    bool IsWorkerRunning() const { return m_stop_dialog != nullptr; }
    CPropagateStopDlg* GetStopDialog() const { return m_stop_dialog; }

    int m_page_count = 1;
    std::vector<CTileDisplay> m_tiles;
    int m_active_tile = 0;
    int m_previous_active_tile = 0;
    CTileFormat m_page_format{1};
    int m_format_index = 0;
    std::vector<CTileFormat> m_formats;
    int m_print_direct = 0;
    double m_marker_x1 = kUnsetMarker;
    double m_marker_x2 = kUnsetMarker;
    double m_marker_y1 = kUnsetMarker;
    double m_marker_y2 = kUnsetMarker;
    // Mouse-drag state.
    qx::CPoint m_band_start, m_band_end, m_press_point;
    qx::CRect m_drag_rect;
    int m_region_drag = 0;
    int m_regions_hit = 0;
    int m_component_drag = 0;
    int m_component_block = -1;
    int m_picked_block = -1;
    double m_press_x = kUnsetMarker;
    double m_press_y = kUnsetMarker;
    double m_press_position = 0.0;
    double m_press_area = 0.0;
    double m_press_fwhm = 0.0;
    CComponent* m_drag_component = nullptr;
    CQuantRegion* m_drag_region = nullptr;
    std::array<int, 8> m_propagate_options{0, 0, 0, 0, 0, 0, 0, 1};

    static std::vector<CTileFormat> TileFormatPresets;
    static CQuorXPSView* LastDeactivatedView;
    static int ViewDestroyedFlag;

private:
    // A client context prepared for the view's mapping; null without a window.
    std::unique_ptr<qx::CDrawContext> PreparedClientDC();
    // The client rectangle in logical units of `dc`, normalised.
    qx::CRect LogicalClientRect(const qx::CDrawContext& dc) const;
    void PaintWithoutFile(qx::CDrawContext& dc);
    // Page tiles take ranges from the data, inset tiles rebuild block displays.
    void RescaleTile(int index, qx::CDrawContext* dc, CVamasFile* file);
    void RefreshTile(int index, qx::CDrawContext* dc, CVamasFile* file);

    // The band of the mouse drag in device units, normalised.
    qx::CRect BandRect() const;
    void DrawBand();
    // Commits a region drag: the band's edges, clamped to the data, become the limits.
    void CommitRegionDrag(qx::Modifiers flags, const qx::CRect& logical_band, double release_y);

    // Runs `action` on the active tile with the file and a prepared context,
    // then repaints; false (nothing done) without them.
    bool WithActiveTile(const std::function<void(CTileDisplay&, CVamasFile*, qx::CDrawContext*)>& action);
    void RegisterZoomCommands();
    // Reads a tile-format file for the current file; false without one.
    bool ReadTffForView(const std::string& path, CVamasFile*& file, CTileFormatFile& in,
                        std::vector<std::string>* messages);
    // The file's tiles and page format become the view's.
    void AdoptTileFormatFile(CTileFormatFile& in);
    // The current file's experiment header while the active tile shows a block.
    const CVamasExp* ActiveExperiment() const;

    IViewDocument* m_view_document = nullptr;
    IViewSheets* m_sheets = nullptr;
    std::string m_readout_text;
    ISelectionSource* m_browser = nullptr;
    CPropagateStopDlg* m_stop_dialog = nullptr;
};
