// One display tile of a spectrum-view page: every display setting of the
// tile, the list of VAMAS blocks it shows (by block index, never by
// pointer), its key annotations, layout rectangles, transforms and zoom
// history, and its drawing. The definitions are split by topic over the
// TileDisplay*.cpp files of this directory.
//
// Every operation that needs blocks takes the document's current VAMAS
// file (`file`, null when the document has none) and looks each block index
// up in it again; an index that does not resolve is skipped.
#pragma once

#include "annotations/Annotate.h"
#include "display/3DTransform.h"
#include "display/BlockDisplay.h"
#include "geometry/BlockTransform.h"
#include "geometry/DataPoint.h"
#include "geometry/Transform.h"
#include "display/WinPosition.h"
#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/DrawContext.h"
#include "platform/ImageBuffer.h"
#include "platform/LogFont.h"

#include <array>
#include <string>
#include <vector>

class CQuantRegion;
class CComponent;
class CVamasBlock;
class CVamasFile;
class CTileFormatLines;

namespace qx {
class CDrawContext;
}

// What the view tells a tile when it asks it to draw.
struct TileDrawSwitches {
    int regions_page = 0;      // the regions page of the quantification sheet is showing
    int annotation_page = 0;   // the annotation history page is showing
    int calculator_page = 0;   // the processing sheet's calculator page is showing: the operand is drawn
    int processing_page = 0;   // a processing page is showing
    int components_page = 0;   // the components page is showing
    int main_frame = 1;        // a main frame exists (pictures and prints of the program)
    int fill_background = 1;   // fill the tile with its background colour first
};

// What the status overlay needs of the document: whether it holds a second
// VAMAS file, and which of its files is current (1: the spectra).
struct TileStatusSource {
    bool has_second_file = false;
    int file_index = 1;
};

class CTileDisplay {
public:
    using ColourTable = std::array<qx::COLORREF, 16>;

    CTileDisplay();
    CTileDisplay(const CTileDisplay& other);
    CTileDisplay& operator=(const CTileDisplay& other);
    ~CTileDisplay();

    // ---- Values of the current block (TileDisplay.cpp) ------------------
    double GetCurrentSourceEnergy(const CVamasFile* file) const;
    double GetCurrentDwellTime(const CVamasFile* file) const;
    int ShiftAbscissaBySourceEnergy(const CVamasFile* file, double reference_energy);

    // ---- Colours, styles and small setters (TileDisplay.cpp) -------------
    qx::COLORREF GetContrastColour() const;
    void LoadColoursFromApp();
    // The reverse: the tile's colours become the display settings' defaults.
    void StoreColoursInSettings() const;
    int GetXTickStyle() const;
    int GetYTickStyle() const;
    void GetSpectraColours(qx::COLORREF* colours, int count) const;
    void SetSpectraColours(const qx::COLORREF* colours, int count);
    void GetSynthCompColours(qx::COLORREF* colours, int count) const;
    int SetSynthCompColours(const qx::COLORREF* colours, int count, int apply);
    void GetRegionLimitColours(qx::COLORREF* colours, int count) const;
    int SetDrawRegionAvWidthMarkers(int flag);
    void SetDrawLastRegionMarker(int flag);
    void ToggleColourWithCompIndex();
    void ToggleCombinedComponents();
    void StepPercentageOffset(int step);
    void SetLineScanPoints(qx::CPoint start, qx::CPoint end);
    void GetLineScanPoints(qx::CPoint& start, qx::CPoint& end) const;
    int GetCombineComponents() const { return m_combine_components; }
    const std::string& GetToggleLabel() const { return m_toggle_label; }
    void ClearToggleLabel() { m_toggle_label.clear(); }
    void SetShapeSymbolList(const int* values, int count);
    void GetShapeSymbolList(int* values, int count) const;

    // ---- Peak labels (TileDisplayKey.cpp) ---------------------------------
    int BuildPeakLabelAnnotations(const CVamasFile* file, std::vector<std::string>& commands,
                                  std::vector<std::string>& texts) const;
    static int MakePeakLabelAnnotation(const CVamasBlock* block, const CComponent* component,
                                       const CBlockTransform& transform, std::string& command, std::string& text);

    // ---- Block list and display ranges (TileDisplayBlocks.cpp) ------------
    int SetBlocks(int tile_index, qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks,
                  int rescale, int previous_first_block = -1);
    int CalcRanges(int tile_index, qx::CDrawContext* dc, CVamasFile* file, int recompute_block_ranges);
    int GetBlocksDataRange(CVamasFile* file, int reference, const std::vector<int>& blocks, CDataPoint& p1,
                           CDataPoint& p2, int within_interval);
    int GetOrdinateRangeInInterval(CVamasFile* file, int reference, const std::vector<int>& blocks, double& minimum,
                                   double& maximum, double x1, double x2);
    int GetColourIndex(const CVamasFile* file, int position) const;
    int SetBlockIndices(const std::vector<int>& blocks);
    std::vector<int> GetBlockIndices() const;
    int ShiftZoomStack(double dx);

    // ---- Placement, layout and header (TileDisplayLayout.cpp) -------------
    int LayoutDataArea(CVamasFile* file, qx::CDrawContext* dc, qx::CPoint& c1, qx::CPoint& c2);
    int CalcPlanes(CVamasFile* file, qx::CPoint c1, qx::CPoint c2);
    CWinPosition GetBlockPosition(const CVamasFile* file, const CBlockDisplay& block, int position) const;
    int PrepareBlockTransforms(qx::CDrawContext* dc, CVamasFile* file);
    // The cube of the factor-space (geometry 2) and scatter-plot (geometry
    // 3) tiles over the data area c1..c2, the inset that data area shrinks
    // to, and the inset blocks' rectangles, ranges and axis colours
    // (TileDisplayCube.cpp). Always 1; transform errors pass through.
    int Setup3DTransform(qx::CDrawContext* dc, CVamasFile* file, qx::CPoint c1, qx::CPoint c2);
    int SetupFactorSpaceTransform(qx::CDrawContext* dc, CVamasFile* file, qx::CPoint c1, qx::CPoint c2);
    int SetupScatterTransform(qx::CDrawContext* dc, CVamasFile* file, qx::CPoint c1, qx::CPoint c2);
    int GetBlockDataRanges(CVamasFile* file, CDataPoint& r0, CDataPoint& r1, CDataPoint& r2) const;
    int GetBlockOrdinateMeans(const CVamasFile* file, double& m0, double& m1, double& m2) const;
    int GetFactorLoadingRange(const CVamasFile* file, CDataPoint& range) const;
    static qx::LogFont CreateTileFont(const qx::LogFont& font, const qx::CDrawContext* dc);
    // The heading, describe, axis label and data-area fonts and colours all become `font` and `colour`.
    void SetTextFonts(const qx::LogFont& font, qx::COLORREF colour);
    // The heading, describe and data-area bands; 0 (nothing changed) without a context.
    int CalcLayout(qx::CDrawContext* dc, CVamasFile* file = nullptr);
    int SetRectInParent(const qx::CRect& parent);
    int UpdateHeaderAndAbscissaLabels(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks);
    void UpdateHeader(CVamasFile* file);
    // Writes the heading text into the header block's title annotation when
    // the heading is drawn from the text; 0 without a file. `stored` (when
    // given) tells the caller whether the block changed, so that it marks
    // the document modified.
    int StoreTitleText(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks, bool* stored = nullptr);
    int MatchFirstTileComment(const CTileDisplay& first);
    static qx::COLORREF GetHighlightColour();
    static qx::COLORREF GetHighlightTextColour();

    // ---- Tool-bar toggles (TileDisplayLayout.cpp) ----------------------------
    void ToggleAbscissaType();
    void CycleOrdinateType();
    void CycleGeometry(int reset);
    int IsTableOrSlideGeometry() const;
    void CycleOffsetPlot();
    void ToggleResidual();
    void ToggleRegions();
    void ToggleComponents();
    void ToggleBackground();
    void ToggleBackgroundSubtracted();
    // Components, their labels and the envelope all on (`on`) or off.
    void SetComponentsDisplay(int on);
    int CycleNormaliseDisplay();

    // ---- Autoscale and normalisation marker (TileDisplayAutoscale.cpp) ----
    void AutoscaleOrdinate(CVamasFile* file, qx::CDrawContext* dc);
    int AutoscaleOrdinateStep(CVamasFile* file, qx::CDrawContext* dc);
    int GetPeakLabelExtent(CVamasFile* file, qx::CDrawContext* dc, const std::vector<int>& blocks, double& lowest,
                           double& highest, double x1, double x2, int peak_labels);
    int CheckNormaliseMarker(CVamasFile* file, const std::vector<int>& blocks);
    int GetOrdinateRangePerSecond(CVamasFile* file, double& minimum, double& maximum, int position);
    int SetOrdinateRangePerSecond(CVamasFile* file, double minimum, double maximum, int position);

    // ---- Zoom stack and navigation (TileDisplayZoom.cpp) -------------------
    int ZoomTo(CVamasFile* file, qx::CDrawContext* dc, double x1, double x2, int autoscale, int keep_ordinate,
               double fraction, int no_lower_margin, int exact, int raise_minimum);
    int ExpandAbscissa(CVamasFile* file, qx::CDrawContext* dc, double factor, int autoscale, int keep_ordinate,
                       int exact);
    int StepAbscissa(CVamasFile* file, qx::CDrawContext* dc, double step, int autoscale, int keep_ordinate,
                     double fraction, int no_lower_margin, int exact, int raise_minimum);
    int StepMass(CVamasFile* file, qx::CDrawContext* dc, double step, int autoscale, int keep_ordinate,
                 double fraction);
    int SetAbscissaInterval(CVamasFile* file, qx::CDrawContext* dc, double width, int autoscale, int keep_ordinate,
                            double fraction);
    int ResetZoom();
    int ReplaceZoom();
    int PushZoom();
    int ZoomOut(CVamasFile* file, qx::CDrawContext* dc);
    int ResetZoomToRegions(CVamasFile* file, qx::CDrawContext* dc);
    int ResetZoomToSegments(CVamasFile* file, qx::CDrawContext* dc);
    int SetZoomBox(const qx::CRect& client, qx::CPoint kept1, qx::CPoint kept2);
    // Only the kept corners (the end points of a dragged line) of the zoom box.
    void SetZoomBoxOriginalRect(qx::CPoint kept1, qx::CPoint kept2) { m_zoom_transform.SetLinePoints(kept1, kept2); }
    int SetRangesFromTransform(CVamasFile* file, qx::CDrawContext* dc);
    int GetTileTransform(CTransform& transform) const;
    int GetAbscissaRange(double& minimum, double& maximum) const;
    int GetOrdinateRange(double& minimum, double& maximum) const;

    // ---- Hit tests (TileDisplayHitTest.cpp) -------------------------------
    int GetReferenceTransform(CBlockTransform& transform) const;
    int HitTestRegion(CVamasFile* file, CQuantRegion*& region, qx::CRect& rect, int& hit, double x);
    void HitTestComponent(CVamasFile* file, CComponent*& component, int& hit, int& block_index, double x, double y,
                          int keep_last);
    int HitTestBackground(CVamasFile* file, CQuantRegion*& region, int& hit, double x, double y);
    void HitTestCurve(CVamasFile* file, int& block_index, double x, double y);
    int DrawComponentMarkers(CVamasFile* file, qx::CDrawContext* dc, const CComponent* component, int label_index);

    // ---- Graph colour scales (TileDisplayColourScales.cpp) ---------------
    using ColourScale = std::array<qx::COLORREF, 257>;
    static void BuildGraphColourScale(int type, qx::COLORREF base, ColourScale& scale);
    void BuildTileGraphColourScale(ColourScale& scale) const;
    static void BuildLutBandScale(ColourScale& scale);

    // ---- Image tiles (TileDisplayImage*.cpp) -------------------------------
    // The false-colour palette of colour-scale type 0..14 (others: grey);
    // entry 256 is blue, for negative values shown apart.
    static void BuildImagePalette(int type, ColourScale& palette);
    static int ScaleToPaletteIndex(double fraction);
    // Builds the false-colour picture of the block in `slot` into `target`
    // (m_image_bitmap when null), with the colour bar when `draw_bar`; 1 on
    // success. With `active` and the zone map's recording pending, records
    // each pixel's LUT band in the application's zone map.
    int BuildImageBitmap(CVamasFile* file, int active, qx::CImageBuffer* target, int slot, int draw_bar,
                         int use_block_colour);
    int BuildOverlayBitmap(CVamasFile* file);
    // Paints the application's zone map into its bitmap with this tile's
    // colours; 0 when the map does not fit its size.
    int BuildDefinedImageBitmap() const;
    // The energy axes over a one-block image (major axis lines switched on).
    void DrawImageEnergyAxes(qx::CImageBuffer& target, const CVamasBlock& block, int w, int h) const;
    void ReleaseImageCache();
    int DrawImageTile(qx::CDrawContext* dc, CVamasFile* file, int active, int erase);
    int DrawOverlayTile(qx::CDrawContext* dc, CVamasFile* file, int active, int erase);
    int DrawDefinedImage(qx::CDrawContext* dc, qx::CPoint device_position) const;
    // The active tile's heading mark, and the zone-map preview in scale type 7.
    void DrawActiveImageHeading(qx::CDrawContext* dc, qx::CPoint device_corner) const;
    int DrawSingleImage(qx::CDrawContext* dc, CVamasFile* file, int active, int erase);
    int DrawImages(qx::CDrawContext* dc, CVamasFile* file, int active, int erase);
    // The images of every displayed block, each in the rectangle of its
    // block's plane in a 3D tile; 0 without blocks or when one fails.
    int DrawImagePlanes(qx::CDrawContext* dc, CVamasFile* file, int active);
    int DrawImageDescribeLines(qx::CDrawContext* dc, int erase);
    // Over an image drawn at (x0, y0), W x H device pixels, s per image pixel:
    // with "Display Linescan" the profile of `block` along the tile's line,
    // with "Display Line" the line itself (TileDisplayImageLineScan.cpp).
    int DrawLineScanOverlay(qx::CDrawContext* dc, CVamasFile* file, int block, int x0, int y0, int W, int H,
                            double s);
    // The spectrum of the zone between the line's end points through three
    // or more images, with the zone's outline.
    int DrawZoneSpectrum(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks, int x0, int y0, int W,
                         int H, double s);
    int OverlayPenWidth(double s) const;
    // Where the drawn image lies (its top-left corner, in device pixels of
    // the surface) and how large it is drawn.
    int GetImageOrigin(qx::CDrawContext* dc, CVamasFile* file, int& x, int& y);
    int GetImageDrawnSize(qx::CDrawContext* dc, CVamasFile* file, int& width, int& height);

    // ---- Clip regions and drag marks (TileDisplayClip.cpp) ----------------
    int ClipToTileRect(qx::CDrawContext* dc) const;
    int ClipToRect(qx::CDrawContext* dc, const qx::CRect& rect) const;
    int ClipToDataArea(qx::CDrawContext* dc) const;
    int ClipToTopBand(qx::CDrawContext* dc) const;
    int ClipToRegions(CVamasFile* file, qx::CDrawContext* dc);
    void DrawZoomBoxMark(qx::CDrawContext* dc) const;
    void DrawZoomLineMark(qx::CDrawContext* dc) const;
    int IsInZoomBox(qx::CPoint point) const;

    // ---- Copying settings and inset tiles (TileDisplayCopy.cpp) -----------
    void CopyDisplaySettings(const CTileDisplay& source);
    void CopyLayoutAndContents(const CTileDisplay& source);
    void CopyLabelsAndStyle(const CTileDisplay& source);
    int SetAbscissaRange(CVamasFile* file, qx::CDrawContext* dc, double x1, double x2);
    int PlaceInParentTile(const CTileDisplay& parent);
    int SetInsetFromZoomBox(const CTileDisplay& parent);
    int SetInsetAtZoomBoxWithSizeOf(const CTileDisplay& parent, const CTileDisplay& model);

    // ---- Tile key and block labels (TileDisplayKey.cpp) --------------------
    int UpdateKeyAnnotation(CVamasFile* file, qx::CDrawContext* dc);
    int InsertTextAnnotations(CVamasFile* file, int into_first, const qx::LogFont& font);
    int GetTickLength(qx::CDrawContext* dc) const;

    // ---- Frames, grids and lines (TileDisplayFrames.cpp) ------------------
    void DrawGraphBox(qx::CDrawContext* dc, int ticks);
    void DrawOrdinateLine(qx::CDrawContext* dc, int ticks);
    void DrawAbscissaLine(qx::CDrawContext* dc);
    void DrawHeaderBox(qx::CDrawContext* dc);
    void DrawTopBandLine(qx::CDrawContext* dc);
    void DrawBoxGrid(qx::CDrawContext* dc, int annotation_table);

    // ---- Axis label texts (TileDisplayAxisLabels.cpp) ---------------------
    std::string GetAbscissaLabel(const CVamasFile* file, const CBlockDisplay& block) const;
    std::string GetOrdinateLabel() const;
    void DrawVerticalLabel(qx::CDrawContext* dc, qx::LogFont& font, qx::COLORREF colour, const std::string& text);

    // ---- Drawing (TileDisplayDraw.cpp, TileDisplayLayers.cpp) --------------
    // Draws the tile; 0 without a context or file.
    int Draw(qx::CDrawContext* dc, CVamasFile* file, int active, const TileDrawSwitches& switches);
    int DrawTile(qx::CDrawContext* dc, CVamasFile* file, int active, const TileDrawSwitches& switches);
    // 0 without a context or file, else 1.
    int DrawComponentLayer(qx::CDrawContext* dc, CVamasFile* file, int residual, int labels, int envelope_first);
    int DrawComponentLabelLayer(qx::CDrawContext* dc, CVamasFile* file);
    void DrawRegionClippedComponentLayer(qx::CDrawContext* dc, CVamasFile* file, int residual, int envelope,
                                         int paint);
    void DrawResidualLayer(qx::CDrawContext* dc, CVamasFile* file);
    void DrawBackgroundLayer(qx::CDrawContext* dc, CVamasFile* file);
    // The components as outlines while one is dragged, in the pen and raster
    // operation the caller selected: each block's own, then, with primary
    // components over two or more blocks, the first block's on every block.
    // `translucent` passes m_translucent on; 0 fills plainly.
    void DrawComponentDragLayer(qx::CDrawContext* dc, CVamasFile* file, int drag, int translucent);
    void DrawShiftedFirstBlock(qx::CDrawContext* dc, CVamasFile* file, double offset);
    // One line in the lower left corner after the tile is drawn: which file
    // Ctrl+F8 shows, lines and points both off, the region tools inactive.
    // 0 without a context or document.
    int DrawStatusOverlay(qx::CDrawContext* dc, const TileStatusSource* document, int region_tools_inactive);
    // A tile font: "Times New Roman", height `points` times the font scale
    // factor (negative: character height), turned when `vertical`.
    static qx::LogFont DefaultFont(int points, bool vertical);

    // ---- The 3D geometry (TileDisplay3D.cpp) --------------------------------
    // The back wall (unless `floor_only`) and the floor between the planes.
    void Draw3DPlanes(qx::CDrawContext* dc, int floor_only);

    // ---- Factor space and scatter plots (TileDisplayCube*.cpp, TileDisplayScatter*.cpp)
    // Numbered loading points with their coordinate list; 1 when every point was drawn.
    int DrawFactorSpace(qx::CDrawContext* dc, CVamasFile* file);
    static int DrawFactorCoordinateLine(qx::CDrawContext* dc, int x, int& y, unsigned number, const double c[3]);
    // The cube's edges, plane edges and axes with their labels.
    int Draw3DAxes(qx::CDrawContext* dc, CVamasFile* file, std::vector<double>& unused);
    // Angle in radians between the value vectors of the two displayed blocks; 0 when it cannot be computed.
    int GetBlockVectorAngle(CVamasFile* file, double& angle) const;
    int DrawScatterPlot(qx::CDrawContext* dc, CVamasFile* file, std::vector<double>& work);
    void DrawScatterPrincipalAxes(qx::CDrawContext* dc, CVamasFile* file, int ellipses_only,
                                  std::vector<double>& eigenvalues);
    void DrawScatterEllipses(qx::CDrawContext* dc, const std::vector<double>& axes);
    void DrawScatterOriginCurves(qx::CDrawContext* dc, CVamasFile* file);
    void DrawOriginCurves2D(qx::CDrawContext* dc, CVamasFile* file, const std::vector<double>& axes);

    // ---- Slide show (TileDisplaySlideShow.cpp) --------------------------------
    // The application's current slide (geometry 5 only) or its logo, centred
    // in the tile and shrunk to fit.
    void DrawSlideShowBitmap(qx::CDrawContext* dc);
    void DrawLogoBitmap(qx::CDrawContext* dc);
    // Where a picture of bw x bh pixels is drawn in a tile of w x h device
    // pixels centred on `centre`: the picture's size k times (k of 1..6
    // when `scale_factor` is set), shrunk to fit keeping its aspect ratio
    // when larger than the tile or when `stretch`.
    static qx::CRect FitPicture(qx::CPoint centre, int w, int h, int bw, int bh, int stretch, int scale_factor);

    // ---- Display toggles (TileDisplayToggles.cpp) -----------------------------
    // Captions the tile as toggle `index` (switching it first with
    // `do_switch`); always returns the number of toggles, 86.
    int GetDisplayToggle(int index, int do_switch);
    void CopyDisplayToggles(const CTileDisplay& source);

    // ---- Tile-format section (TileDisplayFormatFile.cpp) -----------------
    // Appends the section (version 53), lines ended by LF.
    int WriteTileFormat(std::string& out) const;
    // Reads one section; blocks not below `block_count` show block 0. What
    // could not be read is kept and described in `skipped`. 0 when the
    // section failed (rows before the failure applied).
    int ReadTileFormat(CTileFormatLines& in, int block_count, std::vector<std::string>* skipped = nullptr);
    static int ParseBoolLine(const std::string& line);
    static int ParseStringLine(const std::string& line, std::string& text);

    // ---- Frame and inset ---------------------------------------------------
    qx::CRect m_tile_rect{0, 0, 1, 1};
    int m_half_page = 0;
    int m_scan_mode = 0;
    int m_tile_index = -1;
    int m_parent_tile_index = -1;
    double m_parent_x1 = 0.2;
    double m_parent_y1 = 0.3;
    double m_parent_x2 = 0.5;
    double m_parent_y2 = 0.6;

    // ---- Display switches --------------------------------------------------
    int m_use_log_scale = 0;
    int m_draw_annotation = 1;
    int m_draw_annot_tables = 1;
    int m_draw_major_axes_lines = 0;
    int m_draw_title = 1;
    int m_draw_title_using_sampleid = 0;
    int m_title_formula_mode = 1;
    int m_draw_title_from_text = 0;
    int m_draw_block_comments = 0;
    int m_draw_acquisition_parameters = 0;
    int m_draw_components = 1;
    int m_draw_comp_labels = 0;
    int m_draw_primary_components = 0;
    int m_draw_regions = 1;
    int m_draw_residual = 0;
    int m_draw_background = 1;
    int m_draw_envelope = 1;
    int m_draw_region_labels = 1;
    int m_draw_region_labels_vertical = 1;
    int m_draw_comp_labels_vertical = 0;
    int m_draw_comp_all_labels = 0;
    int m_draw_tile_key = 0;
    int m_tile_key_left = 0;
    int m_tile_key_both_sides = 0;
    int m_tile_key_description = 0;
    int m_tile_key_sample_id = 0;
    int m_tile_key_scale_colours = 0;
    int m_include_exp_variable = 0;
    int m_draw_box_on_header = 0;
    int m_draw_graph_box = 1;
    int m_draw_box_grid = 0;
    int m_draw_3D_planes = 1;
    int m_draw_bg_subtracted = 0;
    int m_normalise_residual = 1;
    int m_display_residual_std = 1;
    int m_independent_intensity_range = 0;
    int m_fill_2d_graphs = 0;
    int m_clip_to_regions = 0;
    int m_data_on_top = 1;

    // ---- Pen, axes and relabelled abscissa ----------------------------------
    int m_line_width = 1;
    int m_shape_width = 1;
    int m_dashed_lines = 0;
    int m_display_x_minor_tickmarks = 1;
    int m_display_y_minor_tickmarks = 1;
    int m_draw_offset_x_axes = 0;
    int m_draw_scale_offset_x_axes = 0;
    int m_manual_x_axis_scale = 0;
    int m_manual_no_major_ticks = 3;
    int m_rescale_x_axis = 0;
    double m_old_x1 = 0.0;
    double m_old_x2 = 1.0;
    double m_new_x1 = 0.0;
    double m_new_x2 = 1.0;
    std::string m_rescale_x_label = " ";

    // ---- Normalisation marker ----------------------------------------------
    int m_normalise_display = 0;
    double m_normalise_marker_energy = 0.0;
    int m_normalise_marker_av_width = 0;
    double m_normalise_marker_intensity = 1.0;
    int m_always_display_markers = 0;

    // ---- Symbols and colours -------------------------------------------------
    std::array<int, 16> m_draw_shape_symbol_list{};
    qx::COLORREF m_colour_background = qx::RGB(255, 255, 255);
    qx::COLORREF m_3d_plane_color = 0xF0FFFF;
    qx::COLORREF m_colour_3d_fill = qx::RGB(230, 230, 230);
    qx::COLORREF m_colour_regions = qx::RGB(230, 255, 255);
    ColourTable m_colour_spectra{};
    ColourTable m_colour_spectra_bkgrd{};
    ColourTable m_colour_synth_comps{};
    ColourTable m_colour_residuals{};
    ColourTable m_colour_region_limits{};
    ColourTable m_colour_envelope{};

    // ---- Component and colour options ---------------------------------------
    int m_colour_with_comp_index = 0;
    int m_combine_components = 0;
    int m_fill_combined_components = 0;
    int m_translucent = 0;
    int m_use_one_fill_colour = 0;
    int m_draw_comp_index_outline = 0;
    int m_high_quality_draw_components_option = 0;
    int m_use_comps_for_bg = 0;
    int m_graph_colour_use_scale = 0;
    int m_cycle_graph_colour = 0;
    int m_graph_colour_scale_type = 3;
    int m_mark_component_position = 0;
    int m_draw_fwhm_marker = 0;
    int m_draw_last_region_marker = 0;
    int m_last_region_marker_auto = 0;
    int m_draw_region_av_width_markers = 0;
    int m_use_column_index_to_colour_graph = 0;
    int m_only_display_block_comment_in_first_tile = 0;
    int m_only_display_annotation_in_first_tile = 0;

    // ---- Header texts ---------------------------------------------------------
    qx::CRect m_heading_rect;
    qx::LogFont m_heading_font;
    qx::COLORREF m_heading_colour = 0;
    std::string m_heading_text = "Tile Title";
    qx::CRect m_describe_rect;
    qx::LogFont m_describe_font;
    qx::COLORREF m_describe_colour = 0;
    std::vector<std::string> m_describe_lines{"Empty Describe"};
    std::vector<std::string> m_acquisition_lines;

    // ---- Ordinate ---------------------------------------------------------------
    qx::CRect m_vertical_label_rect;
    qx::LogFont m_vertical_label_font;
    qx::COLORREF m_vertical_label_colour = 0;
    int m_ordinate_type = 0;
    std::string m_cps_label = "CPS";
    std::string m_cpbin_label = "Intensity(Counts)";
    std::string m_arbitrary_units_label = "Arbitrary Units";
    int m_arbitrary_unit_flag = 0;
    double m_min_ordinate = 0.0;
    double m_max_ordinate = 100000.0;
    int m_offset_enabled_flag = 0;
    int m_percentage_offset = 90;
    int m_arbitrary_units_label_flag = 0;
    int m_exp_variable_left = 0;
    int m_exp_variable_right = 0;
    int m_label_x_axis = 1;
    int m_label_y_axis = 1;
    int m_corresponding_variable_index = 0;
    int m_zero_baseline = 0;
    int m_sampleid_left = 0;
    int m_sampleid_right = 0;
    int m_sampleid_vertical_centre = 0;
    int m_x10_with_y_label = 0;
    int m_scientific_notation = 0;
    int m_tick_marks_inwards = 0;
    int m_tick_marks_both_sides = 0;
    int m_display_string_on_x_axis = 1;
    int m_display_string_on_y_axis = 1;
    int m_include_bg_range = 0;

    // ---- Abscissa and data area -----------------------------------------------
    qx::CRect m_horizontal_label_rect;
    qx::LogFont m_horizontal_label_font;
    qx::COLORREF m_horizontal_label_colour = 0;
    int m_abscissa_type = 0;
    std::string m_be_label = "Binding Energy (eV)";
    std::string m_ke_label = "Kinetic Energy (eV)";
    double m_min_abscissa = 0.0;
    double m_max_abscissa = 1000.0;
    int m_switch_abscissa_plot = 0;
    int m_remove_x_axis_line = 0;
    qx::CRect m_data_area_rect;
    qx::LogFont m_data_area_font;
    qx::COLORREF m_data_area_colour = 0;
    qx::LogFont m_region_label_font;

    // ---- Geometry and 3D ----------------------------------------------------------
    int m_tile_geometry = 0;
    int m_front_plane_scale_x = 75;
    int m_front_plane_shift_x = -100;
    int m_front_plane_scale_y = 75;
    int m_front_plane_shift_y = -100;
    int m_back_plane_scale_x = 55;
    int m_back_plane_shift_x = 80;
    int m_back_plane_scale_y = 55;
    int m_back_plane_shift_y = 80;
    CWinPosition m_front_plane_position;
    double m_depth_min = 0.0;
    CWinPosition m_back_plane_position;
    double m_depth_max = 1.0;
    double m_depth_scale = 1.0;
    int m_reverse_flag = 0;
    C3DTransform m_3d_transform;

    // ---- Scatter plot ----------------------------------------------------------------
    double m_scatter_rot_x = 0.0;
    double m_scatter_rot_y = 0.0;
    double m_scatter_rot_z = 0.0;
    int m_scatter_offset_x = 0;
    int m_scatter_offset_y = 0;
    double m_3d_depth_percent = 100.0;
    int m_force_thru_origin = 0;
    int m_moment_of_inertia = 0;
    int m_display_ellipsoids = 0;
    int m_display_principal_axes = 0;
    int m_mark_68_3_percent = 0;
    int m_2d_scatter_plot = 0;

    // ---- Current block and panels --------------------------------------------------
    int m_current_block = 0;
    double m_current_dwell_time = 1.0;
    double m_current_source_energy = 0.0;
    CWinPosition m_graph_position{qx::CPoint(0, 1), qx::CPoint(0, 1)};
    CWinPosition m_residual_position{qx::CPoint(0, 1), qx::CPoint(0, 1)};
    int m_has_been_drawn = 0;
    int m_draw_lines = 1;
    int m_draw_points = 0;
    int m_draw_points_step_factor = 0;
    std::vector<CAnnotate> m_annotations;
    std::vector<CBlockDisplay> m_blocks;

    // ---- Images -------------------------------------------------------------------------
    int m_autoscale_flag = 1;
    int m_colour_scale_type = 1;
    double m_colour_scale_max = 100.0;
    double m_colour_scale_min = 0.0;
    double m_overlay_red_max = 100.0;
    double m_overlay_green_max = 100.0;
    double m_overlay_blue_max = 100.0;
    double m_overlay_red_min = 0.0;
    double m_overlay_green_min = 0.0;
    double m_overlay_blue_min = 0.0;
    int m_above_limit_eq_blue = 0;
    int m_histogram_active = 0;
    int m_display_linescan = 0;
    int m_display_line = 0;
    int m_display_spectrum = 0;
    int m_flip_direction = 0;
    int m_image_cached = 0;
    double m_image_max = 0.0;
    double m_image_min = 0.0;
    double m_image2_max = 0.0;
    double m_image2_min = 0.0;
    double m_image3_max = 0.0;
    double m_image3_min = 0.0;
    double m_image_scale_upper = 0.0;
    double m_image_scale_lower = 0.0;
    double m_image2_scale_upper = 0.0;
    double m_image2_scale_lower = 0.0;
    double m_image3_scale_upper = 0.0;
    double m_image3_scale_lower = 0.0;
    qx::CImageBuffer m_image_bitmap;
    CTransform m_histogram_transform;
    CTransform m_image_transform;

    // ---- Zoom ------------------------------------------------------------------------------
    CTransform m_zoom_transform;
    int m_zoomed = 0;
    std::vector<CTransform> m_zoom_stack;
    int m_zoom_position = -1;
    qx::CPoint m_line_scan_start;
    qx::CPoint m_line_scan_end;

    // ---- Display-toggle page ---------------------------------------------------------------
    std::string m_toggle_category;
    std::string m_toggle_label;
    int m_log_scale_toggle = 35;
    int m_normalise_range_toggle = 36;
    int m_normalise_point_toggle = 37;

private:
    // Blocks the current paint draws (the first 512 on screen for heavy tiles).
    int m_draw_count = 0;

    void DrawToggleBanner(qx::CDrawContext* dc);
    void DrawHeading(qx::CDrawContext* dc, int active, const std::string& note);
    void DrawDescribeLines(qx::CDrawContext* dc, int fill_background);
    CBlockDisplay* AxisBlock(bool need_current = true);
    void PrepareAxisBlock(CBlockDisplay& block, int grid, int axis);
    void DrawOffsetAxes(qx::CDrawContext* dc, int grid, int axis, int scale);
    void Draw2D(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& switches);
    void Draw2DFrame(qx::CDrawContext* dc, CVamasFile* file);
    // The graph box, or the axis lines (the ordinate line only with `ordinate_line`).
    void DrawFrameLines(qx::CDrawContext* dc, int ordinate_line);
    void Draw3D(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& switches);
    void Draw3DFrame(qx::CDrawContext* dc, CVamasFile* file);
    void DrawFactorSpaceGeometry(qx::CDrawContext* dc, CVamasFile* file);
    // The frame lines, cube abscissa and axes of the Factor Space geometry.
    void DrawFactorSpaceFrame(qx::CDrawContext* dc, CVamasFile* file);
    void DrawScatterGeometry(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& switches);
    void DrawAnnotationTableGeometry(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& switches);
    void DrawSlideShowGeometry(qx::CDrawContext* dc);
    void DrawSlidePicture(qx::CDrawContext* dc, const qx::CImageBuffer* picture, int slide);
    // The axis title and axis of block k under the factor-space and scatter
    // cubes, with the data-area font and pen.
    void DrawCubeAbscissa(qx::CDrawContext* dc, CVamasFile* file);
    // The inset blocks of the cube: planes, rectangles, ordinate ranges and axis colours.
    void PlaceCubeBlocks(CVamasFile* file, const CDataPoint ranges[3]);
    // The point list of the first displayed block's factor loadings; 0 when
    // the tile does not show one to three blocks or the loadings are unusable.
    int ReadFactorHeader(const CVamasFile* file, std::vector<int>& list) const;
    std::vector<int> DisplayedBlockIndices(int count) const;
    void DrawBlockLabels(qx::CDrawContext* dc, CVamasFile* file, CBlockDisplay& block);
    void DrawKey(qx::CDrawContext* dc, CVamasFile* file);
    std::vector<CComponent>* PrimaryComponents(CVamasFile* file, int least_blocks);
    // Primary mode applies (the switch, enough blocks) but the first block's
    // components cannot be had: the layer draws nothing.
    bool PrimaryComponentsMissing(CVamasFile* file, int least_blocks);
    // The blocks the last paint drew that the tile still has: the layers a
    // view draws between paints stay within the blocks.
    int DrawnBlockCount() const;
    void CopyImageState(const CTileDisplay& source);
    // Steps shared by SetBlocks and CalcRanges: the reference transform, the
    // layout, the block colours and every block's transforms.
    int BuildBlockTransforms(qx::CDrawContext* dc, CVamasFile* file, const CDataPoint& a1, const CDataPoint& a2,
                             int set_blocks, int rescale, int previous_first_block, int recompute);
    void ApplyBlockColours(const CVamasFile* file, const ColourScale& scale);
    int UpdateHeaderTexts(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks, bool labels);
    void BuildAcquisitionLines(CVamasFile* file, int index);
    int PushWindow();
    // Cuts the zoom stack to `keep` entries and pushes the current window.
    int RestartZoom(std::size_t keep);
    // The step between the colour indices of the blocks.
    int ColourStep(const CVamasFile* file) const;
    // The first block's dwell time, for the hit tests; false without it.
    bool HitTestStart(CVamasFile* file, double& t0, double& e0, CBlockTransform& reference) const;
    qx::Pen FramePen() const;
    void DrawSideTicks(qx::CDrawContext* dc, bool right_side, bool minor_always);
    std::string KeyText(const CVamasFile* file, const CVamasBlock& block, int index) const;
    qx::COLORREF KeyColour(const CVamasFile* file, int position, const ColourScale& scale) const;
    std::vector<int> AutoscaleList(bool first_only) const;
    const CVamasBlock* FirstBlock(const CVamasFile* file) const;
    void RestoreFullWindow(CVamasFile* file, qx::CDrawContext* dc);
    int PushIntervalWindows(CVamasFile* file, const std::vector<double>& starts, const std::vector<double>& ends);
};
