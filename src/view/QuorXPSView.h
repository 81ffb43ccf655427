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

#include "geometry/BlockTransform.h"
#include "platform/Overlay.h"
#include "platform/View.h"
#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CVamasBlock;
class CVamasFile;
class IViewDocument;
class ISelectionSource;
class IViewSheets;
class IToFProfileReaders;
class CPropagateStopDlg;
class CComponent;
class CTileFormatFile;
class CVamasExp;
class CQuantRegion;
class CQuorXPSDoc;
class CTileDisplayPropSh;
namespace qx {
class CImageBuffer;
}
namespace images {
class IImageDocuments;
struct CImageSource;
}  // namespace images

class CQuorXPSView : public qx::CView {
public:
    // The unset value of the cursor markers.
    static constexpr double kUnsetMarker = -1e200;
    // The mapping mode of all tile drawing, printing and pictures (the
    // "Font Size Switch" of the vertical text dialog chooses it).
    static qx::MapMode DrawingMapMode();
    // Misc colours of the page: background and message text.
    static constexpr qx::COLORREF kPageBackgroundColour = qx::RGB(240, 240, 240);
    qx::COLORREF PageBackgroundColour() const;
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
    // Without Shift and Ctrl: the active block's analysis to the browser
    // selection (asking which way when the tile shows several labels).
    void OnRButtonUp(qx::Modifiers flags, qx::CPoint point);
    void BeginDrag(qx::Modifiers flags, qx::CPoint point);
    // After a press picked a tile: the open sheets follow a new active tile
    // (or a destroyed view); otherwise the quantification rows are let go.
    void RefreshSheetsAfterPress(bool tile_changed);
    void ShowReadout(qx::CPoint point);
    void UpdateReadout(qx::CPoint point);
    void CloseReadout();
    // The read-out text of an image tile at `device`: the spectrum index, and
    // the intensity (with `with_pixel`, then the pixel too) inside the image;
    // false when the active tile shows no image.
    bool ImageReadoutText(qx::CPoint device, bool with_pixel, std::string& text);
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
    int GetActiveTileComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background,
                                      int& by_index) const;
    int SetActiveTileComponentColours(const qx::COLORREF* colours, int count, int to_blocks);
    int GetActiveTileRegionLimitColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const;
    int SetActiveTileLastRegionMarker(int flag);
    int SetActiveTileAvWidthMarkers(int flag);
    int GetActiveTileAbscissaRange(double& minimum, double& maximum) const;
    int GetActiveTileRange(double& minimum, double& maximum) const;
    int ZoomActiveTile(double x1, double x2);
    // The component list's column `index`: that component of the active
    // block has its name label toggled and is shown highlighted (its area,
    // markers and label) until another column, or none (an index naming no
    // component), is chosen; the tile's component labels come on.
    void ToggleComponentHighlight(int index);
    int GetHighlightedComponent() const { return m_highlighted_component; }
    void ExpandAbscissaScale(bool control_down);
    void SetActiveTile(int index, int select, int deselect);
    int SetPageCount(int pages);
    void ResetCursorMarkers();
    // The XOR marks of the active tile, drawn when the view paints.
    void DrawCursorMarkers(qx::CDrawContext* dc);
    // The first block of the active tile with every abscissa moved by
    // `offset`, in XOR white within the data area (the calibration line).
    void DrawCursorLine(qx::CDrawContext* dc, double offset);
    void DrawTileZoomBox(qx::CDrawContext* dc, int index);
    // The places of those marks repaint (a changed mark shows at the next
    // paint; `dc` maps logical to device units).
    void InvalidateCursorMarkers(const qx::CDrawContext& dc);
    // The view repaints when a tile on the visible page shows a block with a
    // quantification annotation (they show values of the browser's selection).
    void InvalidateIfQuantAnnotations();
    // The active tile's data area repaints (the calibration line moved).
    void InvalidateActiveDataArea();
    // The tiles on the visible page that show the active tile's first block
    // repaint (its regions or components changed); the whole view when a
    // visible tile holds a quantification annotation, which may list them.
    void InvalidateActiveBlockTiles();
    void InvalidateTileZoomBox(const qx::CDrawContext& dc, int index);
    static void InitTileFormatPresets();
    void StoreTileFormatPresets() const;

    // ---- Zoom, stepping and display toggles (QuorXPSViewZoom.cpp) ------------
    void OnZoomIn();
    void OnZoomOut();
    void OnResetZoom();
    void StepActiveTile(double fraction, bool rescale_ordinate);
    void OnAutoscaleOrdinate(bool repeat_for_labels);
    // Log On<->Off: the active tile and the default tile display, or, on the
    // display switch, the "Log Scale" option of every tile.
    void OnToggleLogScale();
    // Ordinate scale step (or, with independent ranges, the offset change).
    void ScaleActiveOrdinate(double step, int offset_change);
    void OnKeyDown(int key, qx::Modifiers modifiers) override;
    void OnKeyUp(int key, qx::Modifiers modifiers) override;
    // The Ctrl key as last pressed or released over the view.
    bool m_control_down = false;
    // The Ctrl key that the view's commands read: the browser's, which sees
    // every key of the main window; the view's own without a browser.
    bool IsControlDown() const;
    // Normalisation of the active tile: none, normalised, independent
    // ranges; with the display switch on, its normalisation options.
    void ToggleNormalise();
    // The display shortcuts (QuorXPSViewShortcuts.cpp): 0 to 4 looks copied
    // to every tile, 5 to 7 read and 8 to 10 write the option files 1 to 3
    // of the tile-format defaults folder, 11 colour scale, 12 offset
    // spectra, 13 combined components.
    void ApplyShortcutDisplay(int code);
    // "<help file without its extension>TFD/Option<n>.tff"; empty without a help path.
    static std::string ShortcutOptionFile(int option);
    // The name "Save Tile Format File ..." proposes for a document: its file
    // name with ".vms" (or else its last extension) replaced by ".tff".
    static std::string DefaultTileFormatFileName(const std::string& document_path);
    // The active tile's ranges again and the browser marks refreshed.
    void RecalcActiveTile();

    // ---- Slices (QuorXPSViewSlices.cpp) ----------------------------------------
    // The active corresponding variable of every block of the current file
    // (slices) or of the active tile's blocks (ordinate index): stepped
    // without wrapping, reset to the first or set to the last.
    void StepSlices(int delta);
    void ResetSlices();
    void LastSlices();
    void StepOrdinateIndex(int delta);
    void ResetOrdinateIndex();
    void LastOrdinateIndex();

    // ---- Display switch (QuorXPSViewDisplaySwitch.cpp) ------------------------
    // Enters the switch (the page saved in slot 6, one tile per option), or
    // leaves it asking whether to apply the chosen options; with `toggle` the
    // active tile's option flips on every tile.
    void RunDisplaySwitch(bool toggle);
    void ToggleDisplaySwitchOption();
    // The active tile's settings to every tile of the switch.
    void RefreshDisplaySwitch();
    // Ends the switch without restoring; the number of tiles.
    int ClearDisplaySwitchLabels();

    // ---- The file's comment and identifiers (QuorXPSViewFileInfo.cpp) ----------
    // The experiment comment in the comment editor ("VAMAS File Comments"),
    // headed by the total acquisition time when asked.
    void EditFileComments(bool with_acquisition_time);
    // The "VAMAS File Instrument" dialog: the four identifiers and the file description.
    void EditInstrumentIdentifiers();
    // The editing text: the comment lines, each ended by CR LF, after the
    // acquisition-time line (an older one left out) when asked.
    static std::string FileCommentText(const CVamasFile& file, bool with_acquisition_time);
    // The edited text as the comment lines; the last non-empty "FileDesc:"
    // line gives the file description.
    static void SetFileComments(CVamasFile& file, const std::string& text);

    // ---- Printing (QuorXPSViewPrint.cpp) -------------------------------------
    // The job has m_page_count pages; each prints one band of the page sheet
    // with the file path, page and date above and the footnote below.
    bool OnPreparePrinting(qx::CPrintInfo& info) override;
    void OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    void OnEndPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    // Runs a print job (the print dialog unless m_print_direct, or the
    // preview); the pages printed, -1 when cancelled or failed.
    int PrintView(bool preview);
    // Prints every page into a PDF file; false with a message when the file
    // cannot be written (a file already there is kept).
    bool PrintToPdf(const std::string& path);
    // The first header line: " [Page p of n] " and the path, or a space and the path for one page.
    static std::string PrintHeaderLine(const std::string& path, int page, int pages);

    // ---- Pictures and the clipboard (QuorXPSViewPicture.cpp) -----------------
    // Pictures are SVG (vector) or PNG (bitmap). The tiles are laid out for
    // the picture and afterwards for the window again.
    // One SVG file per page, "<base>_Page001-of-2.svg" in `folder`; the
    // picture rectangle (pixels) is `rect` when it has a height, else the
    // client area. False when nothing or not every page could be written.
    bool SavePageMetafiles(const std::string& folder, const std::string& base, bool rescale, const qx::CRect& rect,
                           std::vector<std::string>* written = nullptr);
    // Splits the path at its last '/' into folder and base name.
    bool SavePageMetafilesForFile(const std::string& path, bool rescale);
    // All pages in one SVG file, 640 x 800 pixels a page.
    bool SaveAllPagesMetafile(const std::string& path);
    // The "Save Picture" command: one SVG file per page.
    void SavePicture();
    void GetNormalizedClientRect(qx::CRect& rect) const;
    // Clipboard: the active tile, all pages, the screen page of the active tile as a bitmap.
    void CopyActiveTileMetafile();
    void CopyAllPagesMetafile(bool fill);
    bool CopyPageBitmap(bool ask_size);
    void EditCopy();
    void CopyBitmap();
    // First and last tile of every page; the tiles (page tiles, then their insets) of one page.
    void GetPageTileRanges(std::vector<int>& first, std::vector<int>& last) const;
    int GetPageTiles(int page, const std::vector<int>& first, const std::vector<int>& last,
                     std::vector<int>& tiles) const;
    static std::string PagePictureName(const std::string& base, int page, int pages, const std::string& extension);
    // The image size of clipboard pictures (pixels, 32..5120).
    static int ClipboardImageWidth;
    static int ClipboardImageHeight;
    // The image-size dialog (the display text, the scale text): true for
    // "Use Image Size", false for "Use Tile Display Size". Unset: the client size.
    static std::function<bool(const std::string&, const std::string&)> ChooseImageSize;

    // ---- Image commands (QuorXPSViewImage*.cpp) -------------------------------
    // Where the results of image operations open; null: none open.
    void SetImageDocuments(images::IImageDocuments* documents) { m_image_documents = documents; }
    // The current file, the document's title and where results open; false without a file.
    bool GetImageSource(images::CImageSource& source) const;
    // The last drag on the active image tile in pixels of its first image
    // (P1 where it began); false without an active tile, a drawn image or a
    // "MAPSV" file.
    bool GetDraggedImagePoints(int& x1, int& y1, int& x2, int& y2);
    // The pixel of the active image tile's first image under device point
    // `device` (it may lie outside the image); its value when it lies inside.
    // False as GetDraggedImagePoints.
    bool GetImagePixelAt(qx::CPoint device, int& column, int& row, std::optional<double>& value);
    // The blocks of each tile become the variables of one block, one new
    // document per tile; stops at a tile without blocks or at a failure.
    void ConvertBlocksToVariables();
    // Spectra to images in layout `mode` (0 rows of variables, 1 stacked
    // spectra, 2..8 stage maps or, in a "MAPSV" file, a mosaic turned by
    // `angle` degrees, 10 covariance and 12 angle image; any other mode, 9
    // among them, one image per channel) over the browser selection or the
    // active tile, as the user answers (QuorXPSViewImageSpectra.cpp).
    void CreateImagesFromSpectra(int mode, double angle);
    // Each variable of the active tile's blocks as a block of a new document.
    void ConvertVariablesToBlocks();
    // One block per quantification region of each active-tile block, merged
    // into a new "_vb_regions" document.
    void CreateSpectraFromRegions();
    // A band line scan across the box dragged on the active image tile
    // (QuorXPSViewImageLineScans.cpp); false when none opened.
    bool LineScanFromDrawnBand();
    // The field of view that makes the dragged line `length` long, for the
    // one image of the active tile; false without it or a line.
    bool CalculateFieldOfView(double length, double& x, double& y);
    // The images of the active tile turned (0) or shifted (1) by the dragged
    // line, or (2, two tile blocks) the browser's selection shifted in
    // proportion to its label values between those of the two.
    void RotateOrShiftImages(int mode);
    // Zone line scans of the active tile's images; the number of zones of
    // its first image (0: none made).
    int LineScanFromZones();
    // Look-up ranges for the active tile's first image from the "Image Lookup
    // Table Range" dialog, proposed from the dragged line (on the colour bar:
    // its heights; with the histogram or line scan shown: the page's limits;
    // else the values at its ends). The steps, equalisation and scale are
    // kept for the run.
    void AddImageLutRanges(double page_minimum, double page_maximum);
    // A rectangle (or ellipse) zone of the dragged line on the active tile's
    // first image; its corners in pixels. A click takes the last zone's size
    // (10 x 10 at first). False when nothing was written.
    bool DefineImageZone(qx::CPoint& corner1, qx::CPoint& corner2, bool circular);
    // Stores the dragged line as the active tile's line-scan line: a click
    // gives the row across the whole image; with `shift` the previous line
    // moves to start at the drag's start, keeping its length and direction.
    // With `create` the images are scanned along the line, or across every
    // row and column when the drag spans at most 3 pixels each way.
    bool PlaceImageLineScan(bool shift, bool create = false);

    // ---- Command table (QuorXPSViewCommands.cpp) ----------------------------
    // The prompts and tool tips of the commands, for the status bar (also
    // where the view is shown without the main frame).
    static void RegisterCommandTexts();
    void OnSaveTileFormatFile();
    void OnLoadTileFormatFile();
    void OnLoadPageLayoutFile();
    // A tile-format file of the tile-format defaults folder, read as a page layout.
    void OnLoadTffFromDefaults();
    // The blocks of all tiles, each once, exported by the browser as CSV or tab-spaced text.
    void OnSaveAsciiFromTiles();

    // ---- Layout commands (QuorXPSViewLayout.cpp) ------------------------------
    // Each first keeps the present layout in the last-used slot.
    // One tile per block of the browser selection (selection order, or by
    // energy within each browser row); without `replace` a page of as many
    // tiles as blocks keeps its tiles and changes only their blocks.
    void DisplayOnePerTile(bool replace, bool by_energy, bool apply_defaults);
    void DisplayBlocksOnePerTile(const std::vector<int>& blocks, bool replace = true);
    // The selection overlaid in the active tile (a first tile when there is none).
    void DisplayManyPerTile(bool replace, bool apply_defaults);
    void DisplayBlocksInActiveTile(const std::vector<int>& blocks, bool replace = true);
    // One tile per selected browser row or column; tiles added per row.
    void DisplayTileByRow();
    void OverlayByColumn();
    void AddTilesByRow();
    void OrderBlocksByEnergy(std::vector<int>& blocks) const;
    // The sort value of a block when ordering by energy.
    static double EnergySortValue(const CVamasBlock& block);
    // Every tile shows the blocks of the list that carry the labels it showed.
    void DisplaySelectionByTileLabels(const std::vector<int>& blocks);
    bool GetTileBlockLabels(int tile, std::vector<int>& blocks, std::vector<std::string>& labels) const;
    bool SelectTileBlocksByLabels(int tile, const std::vector<int>& blocks, const std::vector<std::string>& labels);
    // Back from the second file: the main-file blocks whose label values lie
    // in the active block's regions are selected and overlaid by column.
    bool SelectBlocksByRegionsOfSecondFile();
    // Switches between the main and the second file, carrying the label-variable range across.
    void CycleFileIndexAndSelect();
    // The display settings new tiles take.
    static CTileDisplay DefaultTileDisplay;
    static bool HasDefaultTileDisplay;
    static void SetDefaultTileDisplay(const CTileDisplay& tile, bool keep_annotation_tables);
    // The active tile leaves a table or slide-show geometry for 2D (`reset`
    // 1) or steps to the next geometry (0); its settings then become the
    // default tile display. Nothing without an active tile.
    void EndSlideShow(int reset);
    // A new tile with the default display settings.
    static CTileDisplay NewTile();

    // ---- Tile display settings (QuorXPSViewDisplaySettings.cpp) ---------------
    // Every other tile (and the active one with `include_active`) takes the
    // active tile's display settings; with `copy_ordinate_range` page tiles
    // also take its ordinate range.
    void ApplyTileDisplayToAllTiles(bool include_active, bool copy_ordinate_range);
    void OnApplyTileDisplayToAll();
    // A copy of the active tile, or of a default tile when there is none.
    void GetActiveTileDisplay(CTileDisplay& tile) const;
    // The active tile becomes `tile` and new tiles take its look (the
    // default's annotation-tables setting kept); false without an active tile.
    bool SetActiveTileDisplay(const CTileDisplay& tile);
    // Apply (or OK) in the tile display sheet: the edited shape lists to the
    // active tile; the sheet into the active tile, or with "Apply To All
    // Tiles" into every tile (ranges per second and energies moved by each
    // tile's own dwell time and source energy); headers, layout and ranges
    // again; the browser marks refreshed.
    void OnApplyTileDisplay(CTileDisplayPropSh& sheet);
    // The active tile's five text fonts and colours, then its look to every
    // tile and to tiles made later.
    void SetActiveTileFonts(const qx::LogFont& font, qx::COLORREF colour);
    // Axis labels off or on, then the header's comments and parameters on and off.
    void OnToggleYAxis();
    static int YAxisCycleStep;

    // ---- Saved tile lists (QuorXPSViewSavedTiles.cpp) ------------------------
    // Slots 1 (the user's), 2 (temporary), 3, 4 (last used) and 6 (display
    // switch); 0 and 5 restore slots 1 and 4 shifted to the block `block`.
    static constexpr int kUserSlot = 1;
    static constexpr int kTemporarySlot = 2;
    static constexpr int kLastUsedSlot = 4;
    static constexpr int kSwitchSlot = 6;
    void SaveTileList(int slot);
    void RestoreTileList(int slot, int block);
    bool HasSavedTileList(int slot) const;
    void RestoreTileDisplayMemory(int slot);
    void DisplaySelectionUsingSavedFormat(int mode, const std::vector<int>& blocks);
    bool ApplySavedFormatToSelection(int mode, const std::vector<int>& blocks);
    // The page of the active tile lends its tiles' looks to every page.
    void ApplyPageFormatToScrolledList();
    void StepTileFormatIndex(bool forward);
    // Entry `index` of the twenty formats becomes the page tile format and
    // the current entry; the pages follow the page tiles, laid out again.
    void UseTileFormat(int index);

    // ---- Tile list editing and inset tiles (QuorXPSViewTileList.cpp) ---------
    // A copy of the active tile as a page tile (before the first inset).
    void AddTile();
    // The active tile replaced by `parts` copies, each zoomed to one part of its interval.
    bool SplitActiveTile(int parts);
    // An inset showing the zoom box of the active tile (or of an active inset's parent).
    bool CanInsertTile() const;
    void InsertTile();
    bool InsertInsetTile();
    bool InsertSiblingInsetTile();
    // Moves the active inset to the zoom box drawn on its parent.
    void AdjustInsetTile();
    // Never the last tile or a tile with insets; a page tile after "Remove Tile?" when `ask`.
    bool DeleteActiveTile(bool ask);
    // The number of new tiles last entered for a split.
    static int SplitTileCount;
    // The "Split Tile" dialog, then the split into the number entered.
    void OnSplitTile();

    // ---- Selection and block commands (QuorXPSViewBlockCommands.cpp) -----------
    // The browser's commands are run by the browser beside the view; its
    // display options and the next experimental variable keep the tiles.
    // Edits the comment lines of the active tile's first block ("Edit Block
    // Comment"); true when they were changed.
    bool OnEditBlockComment();
    bool OnEditBlockInfo();
    // Comment text split at its line ends, every line kept; a final line
    // end adds no empty line.
    static std::vector<std::string> SplitCommentText(const std::string& text);

    // ---- Pasting VAMAS text (QuorXPSViewPaste.cpp) ---------------------------
    // VAMAS text on the clipboard is saved where the user chooses and opened;
    // other text goes through ClipboardTextConverter into a new document (or
    // `target`). Text that is neither is left alone.
    void PasteVamasFromClipboard(CQuorXPSDoc* target);
    // VAMAS text into the scratch file, opened as a new document.
    void PasteVamasFileFromClipboard();
    // Begins with the VAMAS identifier line (case-sensitive).
    static bool IsVamasText(const std::string& text);
    // Converts instrument column text into a file (RBD export text unless
    // replaced); unset: none is converted.
    static std::function<std::unique_ptr<CVamasFile>(const std::string&)> ClipboardTextConverter;
    // RBD export text as a new file; null when it gives no block.
    static std::unique_ptr<CVamasFile> ConvertRbdClipboardText(const std::string& text);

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
    // A tile that draws its title from its own text stores it as its header
    // block's title annotation; the document is marked modified when it did.
    bool StoreTileTitle(int tile);
    void ScaleTileLineWidths(int factor);
    void SetActiveTileAbscissaRange(double x1, double x2);
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) const;
    bool GetTileBlockIndices(int tile, std::vector<int>& blocks) const;
    bool SetTileBlockIndices(int tile, const std::vector<int>& blocks);
    bool GetLeadBlockIndices(std::vector<int>& blocks) const;
    // The block indices of every tile, in tile order; false without tiles.
    bool GetTilesBlockIndices(std::vector<std::vector<int>>& tiles) const;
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
    // As above for items that ask `stopped` within their work and end early
    // when it answers true; the run then ends after that item.
    int RunWorker(int items, const std::function<void(int item, const std::function<bool()>& stopped)>& step);
    // As the first form for steps that answer whether their item moved the
    // bar: an item answered false (skipped) sends no progress.
    int RunWorkerReporting(int items, const std::function<bool(int item)>& step);
    // The worker's messages, on the interface thread.
    void OnStopDialogProgress(int done);
    void OnStopDialogClose();
    // While a worker runs it owns the document's blocks: painting reads none.
    bool IsWorkerRunning() const { return m_stop_dialog != nullptr; }
    CPropagateStopDlg* GetStopDialog() const { return m_stop_dialog; }

    // ---- Worker launchers and propagation (QuorXPSViewLaunchers.cpp) ------------
    // What the propagation dialog shows and returns: the source text, the
    // eight options, the report mode, and whether every selected block has
    // the source's species and transition.
    struct PropagationChoice {
        const CVamasBlock* source = nullptr;
        std::string source_text;
        std::array<int, 8> options{};
        int report_mode = 0;
        bool all_match = true;
        // The selected blocks it goes to: block identifier and file name.
        std::vector<std::pair<std::string, std::string>> blocks;
    };
    // Runs the "Browser Operations" dialog on `choice`; true for OK. The
    // program sets ChoosePropagation to it.
    static bool RunBrowserOperations(PropagationChoice& choice);
    // The "Browser Operations" dialog; true for OK. Unset: nothing is propagated.
    static std::function<bool(PropagationChoice&)> ChoosePropagation;
    static int PropagationReportMode;
    // The reader operations of "Profile from Files" and the folder
    // conversions; null (the commands disabled) until the readers exist.
    static IToFProfileReaders* ToFProfileReaders;
    // From the active block to the selected blocks (after the dialog and its questions).
    void PropagateToSelection();
    // The concentration report over every open file that the report choice asks for, shown.
    void ReportAfterPropagation();
    // From the first block of each label of the active tile, one run each.
    void PropagateAndMatch();
    // Runs the propagation from `source` to the browser's selected blocks on
    // a worker with the stop dialog; the blocks done, -1 when a worker runs.
    int StartPropagationThread(CVamasBlock* source);
    // The reference block's components copied to the first block of every
    // tile and fitted there, on a worker; the tiles done.
    int StartPasteAndFitThread(int mode);
    // Ctrl+G: fits the active block's components and recomputes its areas and concentrations.
    void FitActiveBlockComponents();
    // Images of the peak models of the active tile's pixel spectra, made on a
    // worker row by row (mode 0 components, 1 regions, which may become 3
    // Fermi edge, 2 components by false-colour class with the blocks of
    // `false_colour_spectra` as the class models). The images open as a new
    // document after the run; a stopped run makes none. Returns the rows
    // done, 0 when nothing started.
    int StartPeakModelImageThread(int mode, CVamasFile* false_colour_spectra = nullptr);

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
    // The background layer of the active tile at the press of a component drag.
    std::vector<qx::OverlayFigure> m_press_background_figures;
    double m_press_background = 0.0;
    // A region background picked on the components page, and its handle
    // height at the press.
    int m_background_drag = 0;
    CQuantRegion* m_background_region = nullptr;
    double m_press_handle = 0.0;
    CComponent* m_drag_component = nullptr;
    CQuantRegion* m_drag_region = nullptr;
    // The calibration line dragged with Ctrl while the calibration page is
    // in front, and its abscissa offset from the press.
    int m_calibration_drag = 0;
    double m_calibration_offset = 0.0;
    // The band of an element page's pick: 1 a strip around the cursor
    // (Ctrl), 2 the whole plot width (Shift and Ctrl).
    int m_element_band = 0;
    qx::CPoint m_press_device;
    std::array<int, 8> m_propagate_options{0, 0, 0, 0, 0, 0, 0, 1};
    // The component of the active block shown highlighted (-1 none).
    int m_highlighted_component = -1;

    static std::vector<CTileFormat> TileFormatPresets;
    static CQuorXPSView* LastDeactivatedView;
    static int ViewDestroyedFlag;

private:
    // The worker run behind the RunWorker forms: a step answering false sent
    // no progress.
    int RunWorkerSteps(int items, const std::function<bool(int item, const std::function<bool()>& stopped)>& step);
    // A client context prepared for the view's mapping; null without a window.
    std::unique_ptr<qx::CDrawContext> PreparedClientDC();
    // A context with the window's mapping and resolution on `scratch`, for
    // measuring and mapping only: the window's picture is not brought up to
    // date for it, as it is for a client context.
    std::unique_ptr<qx::CDrawContext> PreparedMappingDC(qx::CImageBuffer& scratch);
    // The client rectangle in logical units of `dc`, normalised.
    qx::CRect LogicalClientRect(const qx::CDrawContext& dc) const;
    void PaintWithoutFile(qx::CDrawContext& dc);
    // The annotation placement guide of the annotation history page: a
    // square of the picture width ruled in thirds at the top left of the
    // visible area, filled under the tiles (`fill`), ruled again over them.
    void DrawAnnotationGuide(qx::CDrawContext& dc, const qx::CRect& visible, bool fill) const;
    // The highlighted component's area, markers and label on the active tile.
    void DrawHighlightedComponent(qx::CDrawContext& dc, CVamasFile* file);
    // The page flags of a paint from the main frame's sheets (all off
    // without them); `regions_inactive` when both the regions page and the
    // annotation history page are showing.
    TileDrawSwitches PageSwitches(int* regions_inactive = nullptr) const;
    // The document's files as the tiles' status line tells them.
    TileStatusSource StatusSource() const;
    // Draws a tile and its status line, as every paint does (prints and
    // pictures draw the tile alone).
    void DrawTileWithStatus(CTileDisplay& tile, qx::CDrawContext& dc, CVamasFile* file, int active,
                            const TileDrawSwitches& switches);
    // Page tiles take ranges from the data, inset tiles rebuild block displays.
    void RescaleTile(int index, qx::CDrawContext* dc, CVamasFile* file);
    void RefreshTile(int index, qx::CDrawContext* dc, CVamasFile* file);

    // The band of the mouse drag in device units, normalised.
    qx::CRect BandRect() const;
    // Shows the band on the overlay in place of the previous one.
    void DrawBand();
    // Component and background drags (QuorXPSViewDrag.cpp): the pick on
    // the components page (a background when no component is hit), the live
    // move, width or background change, and the commit at the release.
    void BeginComponentPick(CTileDisplay& tile, CVamasFile* file, qx::Modifiers flags);
    void DragComponent(qx::Modifiers flags, double x, double y);
    // The band and the active tile's components, envelopes and residuals as
    // XOR outlines on the overlay, in place of what the last move drew: the
    // tile's picture is repainted only when the drag ends.
    // `press` draws the overlay of the press, which the moves then replace.
    void DrawComponentDragOverlay(bool press = false);
    // The background layer of the active tile as the overlay records it.
    std::vector<qx::OverlayFigure> RecordBackgroundLayer(CTileDisplay& tile, CVamasFile* file);
    void CommitComponentDrag();
    // A component drag that ends without its release: the overlay goes and
    // the tile shows the component where the drag left it.
    void CancelComponentDrag();
    void BeginBackgroundPick(CTileDisplay& tile, CVamasFile* file);
    void DragBackground(double y);
    void CommitBackgroundDrag();
    // Commits a region drag: the band's edges, clamped to the data, become the limits.
    void CommitRegionDrag(qx::Modifiers flags, const qx::CRect& logical_band, double release_y);

    // A file with a name and an active tile: the header and footnote are printed.
    bool HasPrintHeader() const;
    void PrintPage(qx::CDrawContext& dc, const qx::CPrintInfo& info);

    // A picture: its size in pixels, its frame in 0.01 mm and its layout size in drawing units.
    struct PictureFrame {
        qx::CSize pixels, himetric, layout;
        double dpi = 96.0;
    };
    PictureFrame MeasurePicture(const qx::CRect& picture) const;
    qx::CRect ChosenPictureRect(bool bitmap_text, int scale = 1, bool* image_size = nullptr) const;
    qx::COLORREF PictureBackground() const;
    std::string PictureFootnote() const;
    int FootnoteHeight(qx::CDrawContext& dc, const std::string& footnote) const;
    void DrawPictureFootnote(qx::CDrawContext& dc, const std::string& footnote, int x, int y) const;
    static void FillPictureBackground(qx::CDrawContext& dc, const qx::CRect& logical, qx::COLORREF colour);
    // A tile at `rect`, or an inset placed in its parent (null `rect`), laid out on `dc`.
    void LayoutPictureTile(int index, qx::CDrawContext& dc, CVamasFile* file, const qx::CRect* rect);
    void DrawPicturePage(qx::CDrawContext& dc, CVamasFile* file, const std::vector<int>& tiles,
                         const PictureFrame& frame, const std::string& footnote, bool rescale, bool fill_background);
    bool DrawAllPagesPicture(const std::string& path, bool fill, const qx::CRect& picture);
    void DrawActiveTilePicture(qx::CDrawContext& dc, CVamasFile* file, const PictureFrame& frame);
    void DrawScreenPageOfActiveTile(qx::CDrawContext& dc, CVamasFile* file, const PictureFrame& frame);
    static void PlacePictureOnClipboard(const std::string& svg, const qx::CImageBuffer* image);

    void RegisterViewCommands();
    void RegisterBlockCommands();
    // Time-of-flight mass commands (QuorXPSViewTof.cpp).
    void RegisterToFCommands();
    // "Spectra from Regions" (QuorXPSViewImageRegions.cpp).
    void RegisterImageCommands();
    std::vector<CVamasBlock*> ActiveTileBlocks();
    void OnCalibrateToFSpectra();
    void OnResetMassCalibration();
    void OnCyclesEtchTime();
    // Mass windows and list-file commands (QuorXPSViewToFMass.cpp).
    enum class ListFileOperation { Images, LutSpectra, Profile, LayerSpectra };
    void RegisterToFMassCommands();
    static double NextMassIntervalWidth();
    // Runs `action` on the active tile (when there is one) and repaints the view.
    void WithActiveTileMass(const std::function<void(CTileDisplay&, CVamasFile*, qx::CDrawContext*)>& action);
    void OnSetMassInterval();
    void StepActiveTileMass(double step);
    void OnListFileCommand(ListFileOperation operation);
    static int RunListFileOperation(ListFileOperation operation, const std::string& tag, std::string& path,
                                    const CVamasExp& header, const CVamasBlock* source);
    // The chosen file of a series; empty on Cancel or without an extension.
    static std::string ChooseSeriesFile(const std::string& title);
    void OnProfileFromFiles();
    void OnDirectoryCommand(bool image);
    bool ForwardToBrowser(int id);
    void UpdateFromBrowser(qx::CCmdUI& ui);
    // Runs a browser rebuild with the tile list kept in the temporary slot and restored.
    void RunKeepingTiles(const std::function<void()>& rebuild);
    bool AskPropagation(PropagationChoice& choice);
    bool SelectionMatches(const CVamasBlock* source) const;
    // The browser's selected blocks of the current file with the file's name.
    std::vector<std::pair<std::string, std::string>> SelectedBlockNames() const;
    struct SavedTileList {
        std::vector<CTileDisplay> tiles;
        CTileFormat format{1};
        int picture_width = 576;
        int picture_height = 448;
        int active_tile = 0;
    };
    SavedTileList* Slot(int slot);
    const SavedTileList* Slot(int slot) const;
    std::array<SavedTileList, 7> m_saved_tiles;
    void RebuildTile(int index, qx::CDrawContext* dc, CVamasFile* file);
    bool LayoutPreamble(bool needs_browser);
    void PreparePage();
    void SetUpTile(int index, int position, qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks,
                   bool place, bool normalise_check, bool rescale, int reference);
    void LayoutTail();
    void RefreshSheets();
    int PageCountFor(int page_tiles) const;
    void LayOutOnePerTile(std::vector<int> blocks, bool replace, bool apply_defaults, bool prepare_first);
    void LayOutInActiveTile(std::vector<int> blocks, bool replace, bool apply_defaults);
    void LayOutRows(const std::vector<std::vector<int>>& rows, bool append);
    int PageTileInsertionPoint() const;
    void InsertPageTile(CTileDisplay tile);
    bool InsertInset(bool sibling);

    // Runs `action` on the active tile with the file and a prepared context,
    // then repaints; false (nothing done) without them.
    bool WithActiveTile(const std::function<void(CTileDisplay&, CVamasFile*, qx::CDrawContext*)>& action);
    void RegisterZoomCommands();
    void RegisterDisplayCommands();
    // Every tile l of the display switch a copy of `base` captioned with option l.
    void LabelSwitchTiles(const CTileDisplay& base, CVamasFile* file);
    // `change` on the blocks of the current file (or of the active tile);
    // true when an active variable moved. With `show_index` the active tile
    // then shows the active variable's index.
    bool ChangeActiveVariables(bool active_tile_only, bool show_index, const std::function<void(CVamasBlock&)>& change);
    // Reads a tile-format file for the current file; false without one.
    bool ReadTffForView(const std::string& path, CVamasFile*& file, CTileFormatFile& in,
                        std::vector<std::string>* messages);
    // The file's tiles and page format become the view's.
    void AdoptTileFormatFile(CTileFormatFile& in);
    // The current file's experiment header while the active tile shows a block.
    const CVamasExp* ActiveExperiment() const;

    IViewDocument* m_view_document = nullptr;
    IViewSheets* m_sheets = nullptr;
    images::IImageDocuments* m_image_documents = nullptr;
    std::string m_readout_text;
    ISelectionSource* m_browser = nullptr;
    CPropagateStopDlg* m_stop_dialog = nullptr;
};
