/*
 * Adds the displayed abscissa and ordinate on top of the stored ones that the base transform
 * places in the window. The ToData functions go from stored to displayed values; the ToClient
 * functions undo that mapping first and then hand the stored value to the base class. Both
 * directions must test the flags in the same order, rescale before reversal, or they stop being
 * inverses.
 */
#include "geometry/BlockTransform.h"

#include <cmath>

double CBlockTransform::ToDataX(double x) const
{
    // With intervals 0..1 onto 0..2, a stored 0.5 shows as 1.
    if (m_rescale_x)
        return m_rescale_to_x1 +
               (m_rescale_to_x2 - m_rescale_to_x1) * (x - m_rescale_from_x1) / (m_rescale_from_x2 - m_rescale_from_x1);
    if (m_reverse_x)
        return m_reverse_offset - x;
    return x;
}

double CBlockTransform::ToDataY(double y) const
{
    return m_use_ordinate_factor ? y / m_ordinate_factor : y;
}

int CBlockTransform::DataXToClient(double x) const
{
    double stored = x;
    if (m_rescale_x)
        stored = m_rescale_from_x1 +
                 (m_rescale_from_x2 - m_rescale_from_x1) * (x - m_rescale_to_x1) / (m_rescale_to_x2 - m_rescale_to_x1);
    else if (m_reverse_x)
        stored = m_reverse_offset - x;
    return XToClient(stored);
}

int CBlockTransform::DataYToClient(double y) const
{
    return YToClient(m_use_ordinate_factor ? y * m_ordinate_factor : y);
}

double CBlockTransform::OrientDeltaX(double dx) const
{
    return (m_reverse_x && !m_rescale_x) ? -dx : dx;
}

void CBlockTransform::SetDataMapping(int reverse, double reverse_offset, int use_factor, double factor)
{
    m_reverse_x = reverse;
    m_reverse_offset = reverse_offset;
    m_use_ordinate_factor = use_factor;
    m_ordinate_factor = factor;
}

void CBlockTransform::SetRescaleIntervals(double from_x1, double from_x2, double to_x1, double to_x2)
{
    // Both extents serve as divisors, one in each direction. The negated tests also refuse NaN;
    // the former intervals then stay.
    if (!(std::fabs(from_x1 - from_x2) > 1e-100) || !(std::fabs(to_x1 - to_x2) > 1e-100))
        return;
    m_rescale_from_x1 = from_x1;
    m_rescale_from_x2 = from_x2;
    m_rescale_to_x1 = to_x1;
    m_rescale_to_x2 = to_x2;
}

void CBlockTransform::SetGrid(int draw, qx::COLORREF colour, int line_width)
{
    m_draw_grid = draw;
    m_grid_colour = colour;
    m_axis_line_width = line_width;
}

void CBlockTransform::SetMajorTicks(int manual, int count)
{
    m_manual_major_ticks = manual;
    m_major_tick_count = count;
}
