// The transform of one displayed block: a CTransform that maps the block's
// stored abscissa to the displayed one (reversal about an offset, or a
// linear rescale of one interval onto another) and divides the ordinate by
// a factor, with the axis settings its drawing reads.
#pragma once

#include "geometry/Transform.h"
#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <functional>
#include <string>

class CBlockTransform : public CTransform {
public:
    CBlockTransform() = default;
    CBlockTransform(qx::CPoint client1, qx::CPoint client2, const CDataPoint& data1, const CDataPoint& data2)
        : CTransform(client1, client2, data1, data2)
    {
    }
    CBlockTransform(const CBlockTransform& other) = default;
    CBlockTransform& operator=(const CBlockTransform& other) = default;
    ~CBlockTransform() override = default;

    // Stored to displayed abscissa; the same map serves both directions.
    double ToDataX(double x) const override;
    double ToDataY(double y) const override;
    int DataXToClient(double x) const override;
    int DataYToClient(double y) const override;
    // -dx when the axis is reversed and not rescaled.
    double OrientDeltaX(double dx) const override;
    // y times the ordinate factor, whatever the factor flag holds.
    double ScaleOrdinate(double y) const { return y * m_ordinate_factor; }
    double OffsetMinus(double x) const { return m_reverse_offset - x; }
    double ReverseX(double x) const { return m_reverse_offset - x; }
    int IsReversed() const { return (m_reverse_x && !m_rescale_x) ? 1 : 0; }

    void SetDataMapping(int reverse, double reverse_offset, int use_factor, double factor);
    void SetRescaleXAxis(int flag) { m_rescale_x = flag; }
    // Degenerate intervals (ends closer than 1e-100) are refused silently.
    void SetRescaleIntervals(double from_x1, double from_x2, double to_x1, double to_x2);
    void SetGrid(int draw, qx::COLORREF colour, int line_width);
    void SetMajorTicks(int manual, int count);
    void SetDrawAxis(int flag) { m_draw_axis = flag; }
    void SetHideXMinorTicks(int flag) { m_hide_x_minor_ticks = flag; }
    void SetHideYMinorTicks(int flag) { m_hide_y_minor_ticks = flag; }
    int GetHideXMinorTicks() const { return m_hide_x_minor_ticks; }
    int GetManualMajorTicks() const { return m_manual_major_ticks; }
    int GetMajorTickCount() const { return m_major_tick_count; }
    void SetReverseOffset(double offset) { m_reverse_offset = offset; }
    int GetUseOrdinateFactor() const { return m_use_ordinate_factor; }

    // ---- Axes (BlockTransformAxes.cpp). Direction codes 0..3: 0 ticks out
    // of the data area, 1 into it, 2 and 3 the same on both sides. A
    // routine measures instead of drawing when its first output is given.
    void DrawAbscissaTicks(qx::CDrawContext* dc, int direction, int* half_label_width, int* axis_height,
                           int* tick_length, int draw_labels) const;
    void DrawOrdinateTicks(qx::CDrawContext* dc, int x10_with_label, int scientific, int direction, int* width,
                           int* height, int* tick_length) const;
    void DrawLogOrdinateTicks(qx::CDrawContext* dc, int direction, int* width, int* height) const;
    // The power of ten that ordinate labels are divided by, and the extent
    // divided by it.
    double GetOrdinateExponent() const;
    double GetOrdinateMantissa() const;
    void DrawAbscissaLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font, qx::COLORREF colour,
                           const std::string& text, int direction) const;
    void DrawOrdinateLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font, qx::COLORREF colour,
                           const std::string& text, int x10_with_label, int scientific, int direction,
                           int tick_labels_shown) const;

    // The abscissa algorithm over the displayed values b..c placed by
    // `to_client`: the plain axis, and the mass axis of time-of-flight spectra.
    struct AbscissaScale {
        double b = 0.0;
        double c = 0.0;
        std::function<int(double)> to_client;
        bool always_draw = false;  // no axis switch, no grid (mass axis)
        int label_line_width = 0;
        bool mass_height = false;  // the measured height without the label offset
    };
    void DrawAbscissaScale(qx::CDrawContext* dc, const AbscissaScale& scale, int direction, int* half_label_width,
                           int* axis_height, int* tick_length, int draw_labels) const;

    int m_reverse_x = 1;
    int m_use_ordinate_factor = 1;
    double m_reverse_offset = 0.0;
    double m_ordinate_factor = 1.0;
    int m_hide_x_minor_ticks = 0;
    int m_hide_y_minor_ticks = 0;
    int m_rescale_x = 1;
    double m_rescale_from_x1 = 0.0;
    double m_rescale_from_x2 = 1.0;
    double m_rescale_to_x1 = 0.0;
    double m_rescale_to_x2 = 2.0;
    int m_draw_grid = 0;
    qx::COLORREF m_grid_colour = qx::RGB(200, 200, 200);
    int m_axis_line_width = 0;
    int m_draw_axis = 1;
    int m_manual_major_ticks = 0;
    int m_major_tick_count = 3;
};
