// The Null background: a scaled reference spectrum named by the region's tag
// in the line-shape language, or the data themselves without one.
#include "quant/QuantRegion.h"

#include <cmath>

namespace {

// Tags that name a reference spectrum carry this marker.
constexpr const char* kReferenceMarker = "%&<>";

}  // namespace

// Only the height of the largest data value matters, not its channel: the reference stays at the
// position its own text gives it. With a largest value of 1000, an end offset of 10 and a start
// offset of 5, the shape is scaled to 900 at its position, then the whole curve is lowered by 50.
bool CQuantRegion::ReferenceShapeBackground(double* background, const double* data, double x0, double step,
                                            int first, int last)
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    // The flag and the shape are shared with the Voigt step and the loss function, so a stale
    // shape must not survive a tag that lacks the marker or does not parse.
    m_line_shape_valid = 0;
    if (m_tag.find(kReferenceMarker) != std::string::npos)
        m_line_shape_valid = m_line_shape.SetFromText(m_tag, true, false) ? 1 : 0;
    if (!m_line_shape_valid) {
        for (int j = first; j <= last; ++j)
            background[j] = data[j];
        return true;
    }
    const double r = m_line_shape.GetDataPosition();
    int peak = first;
    for (int j = first; j <= last; ++j) {
        if (std::fabs(data[j]) > std::fabs(data[peak]))
            peak = j;
    }
    // The sign is kept, so a negative peak gives a negative scale. On equal magnitudes the first
    // channel wins.
    const double largest = data[peak];
    const double h = std::fabs(m_line_shape.EvaluateScaled(r, r, 1.0, 1.0));
    // A shape that vanishes at its own position cannot be scaled by division, so it is used with
    // scale 1.
    const double scale = h > 1e-200 ? (1.0 - m_end_offset / 100.0) * largest / h : 1.0;
    const double lowering = m_start_offset / 100.0 * largest;
    for (int j = first; j <= last; ++j)
        background[j] = scale * m_line_shape.EvaluateScaled(x0 + j * step, r, 1.0, 1.0) - lowering;
    return true;
}

bool CQuantRegion::ReferenceShapeBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                                     const std::vector<double>& v, const std::vector<int>& c)
{
    const std::size_t k = x.size();
    if (background == nullptr || k < 1 || v.size() != k || c.size() != k)
        return false;
    m_line_shape_valid = 0;
    if (m_tag.find(kReferenceMarker) != std::string::npos)
        m_line_shape_valid = m_line_shape.SetFromText(m_tag, true, false) ? 1 : 0;
    if (!m_line_shape_valid) {
        for (std::size_t j = 0; j < k; ++j) {
            // Points whose channel lies outside the n channels are not written, yet they still
            // count in the search for the peak below.
            if (c[j] >= 0 && c[j] < n)
                background[c[j]] = v[j];
        }
        return true;
    }
    const double r = m_line_shape.GetDataPosition();
    std::size_t peak = 0;
    for (std::size_t j = 0; j < k; ++j) {
        if (std::fabs(v[j]) > std::fabs(v[peak]))
            peak = j;
    }
    const double largest = v[peak];
    const double h = std::fabs(m_line_shape.EvaluateScaled(r, r, 1.0, 1.0));
    const double scale = h > 1e-200 ? (1.0 - m_end_offset / 100.0) * largest / h : 1.0;
    const double lowering = m_start_offset / 100.0 * largest;
    for (std::size_t j = 0; j < k; ++j) {
        if (c[j] >= 0 && c[j] < n)
            background[c[j]] = scale * m_line_shape.EvaluateScaled(x[j], r, 1.0, 1.0) - lowering;
    }
    return true;
}
