// How one VAMAS block is drawn inside a tile: the block's index in the
// current file, its two transforms, colours, line and symbol settings; its
// drawing (spectrum, axes, components, regions, residual, markers, labels),
// normalisation and hit tests. The tile rewrites every field before each
// layout; the drawing routines look the block up again by index.
#pragma once

#include "geometry/BlockTransform.h"
#include "display/WinPosition.h"
#include "platform/Colour.h"
#include "platform/DrawContext.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <memory>
#include <string>
#include <vector>

class CComponent;
class CQuantRegion;
class CVamasBlock;
class CVamasFile;

class CBlockDisplay {
public:
    CBlockDisplay() = default;
    CBlockDisplay(const CBlockDisplay& other) = default;
    CBlockDisplay& operator=(const CBlockDisplay& other) = default;
    virtual ~CBlockDisplay() = default;

    // ---- Record (BlockDisplay.cpp)
    int GetBlockIndex() const { return m_block_index; }
    void SetBlockIndex(int index) { m_block_index = index; }
    void SetFillColour(qx::COLORREF colour) { m_fill_colour = colour; }
    void SetLineWidth(int width) { m_line_width = width; }
    void SetShapeWidth(int width) { m_shape_width = width; }
    void SetBarSymbols(int flag) { m_bar_symbols = flag; }
    void SetRegionColour(qx::COLORREF colour) { m_region_colour = colour; }
    void SetResidualColour(qx::COLORREF colour) { m_residual_colour = colour; }
    void SetBackgroundColour(qx::COLORREF colour) { m_background_colour = colour; }
    void SetEnvelopeColour(qx::COLORREF colour) { m_envelope_colour = colour; }
    void SetLineStyle(int style) { m_line_style = style; }
    void SetLabelCurve(int flag) { m_label_curve = flag; }
    void SetSymbolStyle(qx::COLORREF colour, int style_index, int use_colour_scale);
    void SetComponentColours(const qx::COLORREF* colours, int count, int high_quality);
    void SetRegionLimitColours(const qx::COLORREF* colours, int count, int av_width_markers);
    void SetShapeSymbolList(const int* values, int count);

    // Transform forwarders; the corner setters throw CTransformException and
    // then leave the transform unchanged.
    void SetTransform(qx::CDrawContext* dc, qx::CPoint c1, qx::CPoint c2, const CDataPoint& d1, const CDataPoint& d2);
    void SetRangeTransform(qx::CDrawContext* dc, qx::CPoint c1, qx::CPoint c2, const CDataPoint& d1,
                           const CDataPoint& d2);
    void WidenOrdinateToRange() { m_transform.SetYRangePadded(m_range_transform); }
    void SetClientRect(qx::CPoint c1, qx::CPoint c2) { m_transform.SetClientRect(c1, c2); }
    void SetOrdinateRange(const CDataPoint& range) { m_transform.SetYRange(range); }
    void SetDataMapping(int reverse, double offset, int use_factor, double factor)
    {
        m_transform.SetDataMapping(reverse, offset, use_factor, factor);
    }
    void SetRescaleXAxis(int flag) { m_transform.SetRescaleXAxis(flag); }
    void SetRescaleIntervals(double from1, double from2, double to1, double to2)
    {
        m_transform.SetRescaleIntervals(from1, from2, to1, to2);
    }
    void SetMajorTicks(int manual, int count) { m_transform.SetMajorTicks(manual, count); }
    void SetDrawAxis(int flag) { m_transform.SetDrawAxis(flag); }
    void SetMinorTicks(int x_shown, int y_shown)
    {
        m_transform.SetHideXMinorTicks(!x_shown);
        m_transform.SetHideYMinorTicks(!y_shown);
    }
    void SetGrid(int draw, qx::COLORREF colour) { m_transform.SetGrid(draw, colour, m_line_width); }
    void SetLogScale(int flag) { m_transform.SetLogScale(flag); }
    CBlockTransform GetTransform() const { return m_transform; }

    // The marker's intensity (absolute) for normalising the blocks of a
    // tile; 1 when there is none.
    double CalcNormalisation(CVamasFile* file, double marker, double reference_source_energy, int subtract_background,
                             int half_width);

    // ---- Hit tests (BlockDisplayHitTests.cpp); x and y are stored values of this block.
    int HitTestRegion(CVamasFile* file, CQuantRegion*& region, qx::CRect& rect, int& hit, double x);
    int HitTestComponent(CVamasFile* file, CComponent*& component, int subtracted, int& hit, double x, double y,
                         std::vector<CComponent>& components, int take_last);
    int HitTestBackground(CVamasFile* file, CQuantRegion*& region, double x, double y, int& hit);
    int HitTestCurve(CVamasFile* file, double x, double y, int subtracted);

    // ---- Spectrum and shared primitives (BlockDisplaySpectrum.cpp, BlockDisplaySymbols.cpp)
    int DrawSpectrum(CVamasFile* file, qx::CDrawContext* dc, int colour_by_height, int subtract_background, int fill,
                     int lines, int points, int point_step_factor, int reference, int translucent);
    void DrawDecimatedSpectrum(CVamasFile* file, qx::CDrawContext* dc, int unused, int fill, int count,
                               const double* ordinates, double start, double step, qx::COLORREF colour, int line_style,
                               int use_given, CBlockTransform transform);
    void DrawPolyline(qx::CDrawContext* dc, const qx::CPoint* points, int count) const;
    // The points a polyline draws: the first, then each at least 2 logical units from the last taken.
    static std::vector<qx::CPoint> TakeSpacedPoints(const qx::CPoint* points, int count);
    void DrawClippedPolyline(qx::CDrawContext* dc, int x_limit1, int x_limit2, qx::CPoint* points, int count,
                             int close) const;
    void DrawSymbols(qx::CDrawContext* dc, const qx::CPoint* points, int count) const;
    void DrawSymbol(qx::CDrawContext* dc, int x, int y, int style, int direct) const;
    void DrawMarkerSymbol(qx::CDrawContext* dc, int x, int y) const;
    qx::COLORREF GetComponentColour(int by_comp_index, const CComponent* component, int position) const;
    qx::COLORREF ContrastColour(qx::COLORREF colour, int unless_no_outline) const;
    // The 256 colours of the colour-by-height mode.
    static const std::vector<qx::COLORREF>& HeightColourTable();

    // ---- Components, envelope and product (BlockDisplayComponents.cpp, BlockDisplayEnvelope.cpp).
    // An empty list means the block's own components.
    int DrawComponents(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen, int ghost_offset,
                       const std::vector<CComponent>& list, int by_comp_index, int contrast_outline);
    int DrawComponentsHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                  int ghost_offset, const std::vector<CComponent>& list, int by_comp_index,
                                  int contrast_outline);
    // Component `index`, or for -1 the sum of all, per pixel column.
    void DrawComponentDecimated(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                const std::vector<CComponent>& list, int index, int by_comp_index);
    qx::Pen ComponentPen(int position, const CComponent* component, int by_comp_index, int contrast_outline) const;
    // One curve per Comp Index, the sum of the components that share it.
    int DrawCombinedComponents(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen, int ghost_offset,
                               const std::vector<CComponent>& list, int by_comp_index, int fill, int comps_as_background,
                               int translucent, int one_fill_colour, int index_outline);
    int DrawCombinedComponentsHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                          int ghost_offset, const std::vector<CComponent>& list, int by_comp_index,
                                          int fill, int comps_as_background, int translucent, int one_fill_colour,
                                          int index_outline);
    void DrawEnvelope(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                      const std::vector<CComponent>& list);
    int DrawEnvelopeHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                const std::vector<CComponent>& list);
    void DrawComponentProduct(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                              const std::vector<CComponent>& list);

    // ---- Component labels (BlockDisplayComponentLabels.cpp)
    void DrawComponentLabels(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical, int index_prefix,
                             const qx::LogFont& font, const std::vector<CComponent>& list, int by_comp_index,
                             int all_labels);
    // Label index -1: no "c%d: " prefix.
    void DrawComponentLabel(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical, int label_index,
                            const qx::LogFont& font, const CComponent* component);
    void DrawComponentLabelText(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical, int label_index,
                                const qx::LogFont& font, const CComponent* component);

    // ---- Component parameter markers and highlight (BlockDisplayParameterMarkers.cpp)
    void DrawParameterMarkers(CVamasFile* file, qx::CDrawContext* dc, int position_line, int markers, int subtracted,
                              int by_comp_index, int fill_combined, int combine, int width_bars);
    void DrawComponentHighlight(CVamasFile* file, qx::CDrawContext* dc, int subtracted, const CComponent* component,
                                int component_index, int by_comp_index);
    int DrawComponentHighlightHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted,
                                          const CComponent* component, int component_index, int by_comp_index);

    // ---- Residual (BlockDisplayResidual.cpp): fit minus data in the band.
    void DrawResidual(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int use_pen, qx::LogFont font,
                      qx::COLORREF text_colour, int single_block, int draw_lines, int draw_points, int normalise,
                      const std::vector<CComponent>& list);
    void DrawResidualDecimated(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int use_pen,
                               qx::LogFont font, qx::COLORREF text_colour, int normalise,
                               const std::vector<CComponent>& list);
    void DrawResidualStatistics(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int inset_x, int inset_y,
                                qx::LogFont font, qx::COLORREF text_colour, int normalise,
                                const std::vector<CComponent>& list);
    // STD (Poisson-weighted, reduced), RMS and Abbe criterion of the
    // residual r = b + m - d over the channels where b and d differ and d is
    // not zero; `counted` below 2 means no statistics.
    struct ResidualStatistics {
        int counted = 0;
        double std = 0.0;
        double rms = 0.0;
        double abbe = 0.0;
    };
    static ResidualStatistics CalcResidualStatistics(const double* d, const double* b, const double* m, int n);
    // The label and statistics font: the description scaled as annotations scale it.
    static qx::LogFont CreateLabelFont(const qx::LogFont& font);

    // ---- Regions (BlockDisplayRegions.cpp, BlockDisplayRegionBackgrounds.cpp)
    void DrawRegionBands(CVamasFile* file, qx::CDrawContext* dc, int fill, int is_current, int mark_last,
                         int residual_shown, CWinPosition band, int use_band, int erase_empty);
    void DrawRegionBackgrounds(CVamasFile* file, qx::CDrawContext* dc, int fill, int detection_limit_pass,
                               int exclusive_fill);
    void DrawRegionBackgroundsIrregular(CVamasFile* file, qx::CDrawContext* dc, int fill, int detection_limit_pass);
    int HasDetectionLimitRegion(CVamasFile* file);
    void DrawRegionPositionMarkers(CVamasFile* file, qx::CDrawContext* dc, int mark_position, int mark_windows);
    void DrawRegionLabels(CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, int subtracted, int vertical,
                          int index_prefix);
    void AddRegionsToClip(CVamasFile* file, qx::CDrawContext* dc, CWinPosition area, int replace_allowed,
                          int* clip_set);
    void DrawRescalePrompt(qx::CDrawContext* dc);
    // Limit, position and background-type marks of the regions
    // (BlockDisplayRegionMarkers.cpp).
    void DrawRegionMarkers(CVamasFile* file, qx::CDrawContext* dc, const qx::LogFont& font, int regions_shown,
                           int subtracted, int is_current, int show_knots, int mark_last);
    // The background pen: solid of the line width, or dashed of the shape
    // width for dashed line styles.
    qx::Pen BackgroundPen() const;

    // ---- Line markers, found peaks, annotations (BlockDisplayMarkers.cpp)
    void DrawElementMarkers(CVamasFile* file, qx::CDrawContext* dc, int use_pen);
    void DrawMassMarkers(CVamasFile* file, qx::CDrawContext* dc, int use_pen);
    void DrawFoundPeaks(CVamasFile* file, qx::CDrawContext* dc, int use_pen, int subtracted);
    void DrawAnnotations(CVamasFile* file, qx::CDrawContext* dc, int show_handles, int draw_tables,
                         int by_comp_index, int draw_texts);

    // ---- Labels and markers beside the block (BlockDisplayLabels.cpp)
    void DrawExpVariableLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right, int leader_line,
                              int line_width, qx::COLORREF line_colour, int abscissa_tick_mode,
                              int ordinate_tick_mode);
    void DrawSampleIdLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right, int label_variable,
                           int vertical_centre, int block_count, int tile_height);
    void DrawSpectrumIndexLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right);
    void DrawNormaliseMarker(CVamasFile* file, qx::CDrawContext* dc, double marker_energy,
                             double reference_source_energy, double marker_intensity, int always_display);
    void DrawIndependentRangeMarkers(CVamasFile* file, qx::CDrawContext* dc, int always_display);
    int ClipToClient(qx::CDrawContext* dc) const { return m_transform.ClipToClientRect(dc); }
    void DrawShiftedTrace(CVamasFile* file, qx::CDrawContext* dc, int subtracted, double offset);
    void DrawBlockLabel(CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, qx::COLORREF colour, int x, int y,
                        int text_kind, int position_mode, std::string text);
    // The colour of markers: 50 darker on light colours, 60 lighter on dark ones.
    qx::COLORREF MarkerColour() const;

    // ---- Axes (BlockDisplayAxes.cpp)
    void DrawAbscissaAxis(CVamasFile* file, qx::CDrawContext* dc, const CWinPosition& position, int direction,
                          int* half_label_width, int* height, int* tick_length);
    void DrawOrdinateAxis(qx::CDrawContext* dc, const CWinPosition& position, int x10_with_label, int scientific,
                          int direction, int* width, int* height, int* tick_length);
    void DrawAbscissaLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font, qx::COLORREF colour,
                           const std::string& text, int direction);
    void DrawOrdinateLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font, qx::COLORREF colour,
                           const std::string& text, int x10_with_label, int scientific, int direction,
                           int tick_labels_shown);
    void DrawFunctionAbscissaAxis(CVamasFile* file, qx::CDrawContext* dc, const CBlockTransform& transform,
                                  int direction, int* half_label_width, int* height);

    // ===== The record, in declaration order =====
    int m_block_index = 0;
    CBlockTransform m_transform;
    CBlockTransform m_range_transform;
    qx::COLORREF m_fill_colour = qx::RGB(200, 200, 200);
    qx::COLORREF m_spectrum_colour = qx::RGB(255, 0, 0);
    int m_style_index = 0;
    qx::COLORREF m_region_colour = qx::RGB(230, 255, 255);
    qx::COLORREF m_component_colours[16] = {
        qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255),
        qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255),
        qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255),
        qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255), qx::RGB(0, 0, 255)};
    qx::COLORREF m_residual_colour = qx::RGB(0, 255, 0);
    qx::COLORREF m_background_colour = 0;
    qx::COLORREF m_region_limit_colours[16] = {
        qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255),
        qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255),
        qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255),
        qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255), qx::RGB(255, 0, 255)};
    qx::COLORREF m_envelope_colour = qx::RGB(0, 255, 0);
    int m_shape_symbol_list[16] = {};
    int m_line_width = 0;
    int m_shape_width = 0;
    int m_use_colour_scale = 0;
    int m_line_style = 0;
    int m_label_curve = 0;
    int m_bar_symbols = 0;
    int m_high_quality_components = 0;
    int m_draw_region_av_width_markers = 0;
    double m_normalise_x_first = 0.0;
    double m_normalise_x_last = 0.0;
    double m_normalise_x = 0.0;
    double m_normalise_intensity = 0.0;

private:
    CVamasBlock* LookUpBlock(CVamasFile* file) const;
    // Ticks, labels kept apart and RSF bars of element or mass markers.
    void DrawLineMarkers(qx::CDrawContext* dc, int use_pen, const std::vector<std::string>& names,
                         const std::vector<double>& positions, const std::vector<double>& values, bool mass) const;
    // One curve per component over `count` abscissae with their background.
    void DrawComponentCurves(qx::CDrawContext* dc, const double* x, const double* bg, int count,
                             const std::vector<const CComponent*>& components, int subtracted, int use_pen,
                             int ghost_offset, int by_comp_index, int contrast_outline) const;
    // The closed background polygon of one region over channels first..last
    // (and its fill in the region's limit colour); nothing when a value lies
    // far outside the visible range.
    void DrawBackgroundPolygon(qx::CDrawContext* dc, const double* x, const double* bg, const std::vector<int>& channels,
                               int colour_index, double lift_t0, int fill, int exclusive_fill) const;
    // The groups of combined components over `count` abscissae.
    void DrawCombinedCurves(qx::CDrawContext* dc, const double* x, const double* bg, int count,
                            const std::vector<const CComponent*>& components, int subtracted, int use_pen,
                            int ghost_offset, int by_comp_index, int fill, int comps_as_background, int translucent,
                            int one_fill_colour) const;
    // Position, FWHM and area symbols of one component, free, fixed or linked.
    void DrawComponentMarkerSymbols(qx::CDrawContext* dc, const CVamasBlock& block, const CComponent& c, int subtracted,
                                    qx::COLORREF base, int by_comp_index, bool position_line, bool symbols) const;
    // The filled area of one component over `count` abscissae, with its marks.
    int DrawHighlightArea(qx::CDrawContext* dc, const CVamasBlock& block, const double* x, const double* bg, int count,
                          int subtracted, const CComponent* component, int component_index, int by_comp_index) const;
    // The envelope (sum of the components) over `count` abscissae.
    void DrawEnvelopeCurve(qx::CDrawContext* dc, const double* x, const double* bg, int count,
                           const std::vector<const CComponent*>& components, int subtracted, int use_pen) const;

    // The extremes of each pixel column of the curve under the last two x
    // mappings it was thinned with, kept for later draws while its values
    // stay (BlockDisplaySpectrum.cpp); a copy of the display starts without them.
    struct ColumnExtremesSlot {
        ColumnExtremesSlot() = default;
        ColumnExtremesSlot(const ColumnExtremesSlot&) {}
        ColumnExtremesSlot& operator=(const ColumnExtremesSlot&) { return *this; }
        std::shared_ptr<void> extremes;
    };
    ColumnExtremesSlot m_column_extremes;
};
