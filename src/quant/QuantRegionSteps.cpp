// Step, edge, HV Function, Fermi edge and energy-power backgrounds: analytic
// functions of the abscissa over the region's B, C, D and T0.
#include "quant/QuantRegion.h"

#include "platform/StringUtil.h"
#include "numerics/SGConv.h"

#include <cmath>

namespace {

// The straight forms are chosen by the whole tag, letter case included.
bool DrawsLines(const std::string& tag)
{
    return tag == "draw lines";
}

// The step up or down at e: its straight (ramp) form when the tag asks.
double StepShape(const CQuantRegion& region, bool up, bool lines, double e)
{
    if (lines)
        return up ? region.RampUpValue(e) : region.RampDownValue(e);
    return up ? region.StepUpValue(e, false) : region.StepDownValue(e, false);
}

// The step over channels first..last of a regular abscissa x0 + i step.
bool FillStep(const CQuantRegion& region, bool up, double* background, int n, double x0, double step, int first,
              int last)
{
    // The whole range must lie inside the background; nothing is written otherwise.
    if (background == nullptr || !(first < last) || std::fabs(step) < 1e-200 || first < 0 || last >= n)
        return false;
    const bool lines = DrawsLines(region.GetTag());
    for (int i = first; i <= last; ++i)
        background[i] = StepShape(region, up, lines, x0 + i * step);
    return true;
}

// The step at abscissa x[k] written to channel c[k], for each k.
bool FillStepIrregular(const CQuantRegion& region, bool up, double* background, int n, const std::vector<double>& x,
                       const std::vector<int>& c)
{
    if (background == nullptr || x.empty() || x.size() != c.size())
        return false;
    const bool lines = DrawsLines(region.GetTag());
    // Points whose channel lies outside the background are skipped without making the call fail.
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (c[k] >= 0 && c[k] < n)
            background[c[k]] = StepShape(region, up, lines, x[k]);
    }
    return true;
}

}  // namespace

bool CQuantRegion::StepUpBackground(double* background, int n, double x0, double step, int first, int last) const
{
    return FillStep(*this, true, background, n, x0, step, first, last);
}

bool CQuantRegion::StepDownBackground(double* background, int n, double x0, double step, int first, int last) const
{
    return FillStep(*this, false, background, n, x0, step, first, last);
}

bool CQuantRegion::StepUpBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                             const std::vector<int>& c) const
{
    return FillStepIrregular(*this, true, background, n, x, c);
}

bool CQuantRegion::StepDownBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                               const std::vector<int>& c) const
{
    return FillStepIrregular(*this, false, background, n, x, c);
}

namespace {

// Parses the region's VGT step shape; a shape the parser refuses marks the
// tag and falls back to a Gaussian.
void ParseVoigtStep(CQuantRegion& region)
{
    // The shape is built from text, so %lg rounds both parameters to six significant digits:
    // 1.2345678 is parsed as 1.23457. The region's earlier tag is replaced.
    const std::string text = qx::Format("VGT(%lg,%lg)", region.m_d, region.m_t0);
    region.m_tag = text;
    region.m_line_shape_valid = region.m_line_shape.SetFromText(text, true, false) ? 1 : 0;
    // The flag stays 0 after the fallback, so the region still records that its own parameters
    // were refused although a Gaussian is used.
    if (!region.m_line_shape_valid) {
        if (region.m_tag.compare(0, 3, "***") != 0)
            region.m_tag = "***" + region.m_tag + "***";
        region.m_line_shape.SetFromText("GL(0)", true, false);
    }
}

}  // namespace

// Draws a step between y1 and y2 from the tail integral of the region's line shape, centred on
// m_c. Scale and base are stored in the region.
bool CQuantRegion::HVFunctionBackground(double* background, int n, double x0, double step, double y1, double y2,
                                        int first, int last)
{
    if (background == nullptr || !(first < last) || std::fabs(step) < 1e-200 || first < 0 || last >= n)
        return false;
    // Parsed only after the arguments are accepted, so a refused call leaves the tag and line
    // shape alone.
    ParseVoigtStep(*this);
    // The scale is never negative and the base is the lower level; the direction is carried by the
    // sign of the tail argument instead. With y1 500, y2 200 and m_b 0.1, a full tail of 1 gives
    // 300 * 1.1 + 200 = 530.
    const bool falling = y1 > y2;
    m_step_scale = falling ? y1 - y2 : y2 - y1;
    m_step_base = falling ? y2 : y1;
    for (int i = first; i <= last; ++i) {
        const double e = x0 + i * step;
        const double tail = IntegrateLineShapeTail(falling ? e - m_c : m_c - e);
        background[i] = m_step_scale * (1.0 + m_b) * tail + m_step_base;
    }
    return true;
}

// The same step on a point list. Empty lists are accepted: the tag, scale and base are still
// updated, and nothing is drawn.
bool CQuantRegion::HVFunctionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                                 const std::vector<int>& c, double y1, double y2)
{
    if (background == nullptr || x.size() != c.size())
        return false;
    ParseVoigtStep(*this);
    const bool falling = y1 > y2;
    m_step_scale = falling ? y1 - y2 : y2 - y1;
    m_step_base = falling ? y2 : y1;
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (c[k] < 0 || c[k] >= n)
            continue;
        const double tail = IntegrateLineShapeTail(falling ? x[k] - m_c : m_c - x[k]);
        background[c[k]] = m_step_scale * (1.0 + m_b) * tail + m_step_base;
    }
    return true;
}

// Fills the edge from FermiValue, then broadens it in place when m_d is wide enough. The
// temperature is read from the tag, 12 being the default, and the tag is rewritten to report what
// was used.
bool CQuantRegion::FermiBackground(double* background, int n, double x0, double step, double y2, int first, int last)
{
    if (background == nullptr || !(first < last) || std::fabs(step) < 1e-200 || first < 0 || last >= n)
        return false;
    double temperature = 12.0;
    double scanned = 0.0;
    // Upper-casing a copy lets a lower-case t match the format without altering the stored tag.
    const std::string tag = qx::ToUpper(qx::TrimLeft(m_tag));
    if (qx::Scan(tag.c_str(), "T = %lg ", &scanned) == 1)
        temperature = scanned;
    for (int i = first; i <= last; ++i)
        background[i] = FermiValue(x0 + i * step, y2, temperature);
    bool broadened = false;
    // The width must exceed three channels: at a step of 0.1, 0.4 is applied and 0.25 is not. A
    // convolution that fails also counts as not broadened.
    if (m_d > 3.0 * step) {
        const CSGConv kernel(m_d, step);
        broadened = kernel.Convolve(background + first, last - first + 1);
    }
    // Both forms begin with the temperature, so a later call reads it back from the tag it finds
    // here. The longer form adds the width that was not applied.
    m_tag = broadened ? qx::Format("T = %lg", temperature)
                      : qx::Format("T = %lg [Not Used G(%lg)]", temperature, m_d);
    return true;
}

// Anchors the curve at the first channel by storing y1 in m_b and that channel's abscissa in m_c,
// both before PowerValue is evaluated. There is no buffer length to check against, so the caller
// must supply a background covering first..last.
bool CQuantRegion::EnergyPowerBackground(double* background, double x0, double step, double y1, int first, int last)
{
    if (background == nullptr || !(first < last) || std::fabs(step) < 1e-200)
        return false;
    m_b = y1;
    m_c = x0 + first * step;
    for (int i = first; i <= last; ++i)
        background[i] = PowerValue(x0 + i * step);
    return true;
}
