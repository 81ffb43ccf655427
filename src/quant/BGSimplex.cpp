/*
 * Fits region background parameters, alone or together with component areas, positions and widths,
 * by a downhill simplex on the sum of squared weighted residuals. An initialiser copies model and
 * data, and BuildStart sets up and scores the vertices. The caller then repeats Step, judges
 * progress by GetSpread and fetches the result with ApplyBest; there is no loop or stopping rule
 * here. A parameter vector holds three entries per component, then six per region. Evaluate has
 * side effects: it writes linked values into the vector it is given and leaves the region copies
 * and m_background at the point it scored.
 */
#include "quant/BGSimplex.h"

#include "platform/Index.h"
#include "platform/StringUtil.h"
#include "numerics/SGConv.h"
#include "quant/BackgroundTypes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Score of a point outside the limits and the ceiling for other scores. It is small enough that
// GetSpread can add two of them and double their difference without overflow.
constexpr double kRejected = 1e300;
constexpr double kFermiBaseKept = 1e200;
constexpr double kDefaultTemperature = 12.0;

using qx::At;

// Region types whose background parameters the optimiser may vary.
bool HasAdjustableShape(int type)
{
    // The range test relies on the five spline codes being consecutive. Analytic Shirley and Kappa
    // Shirley follow after Spline Raman, so their parameters stay fixed.
    return (type >= CQuantRegion::BG_SPLINE_LINEAR && type <= CQuantRegion::BG_SPLINE_RAMAN) ||
           type == CQuantRegion::BG_STEP_UP || type == CQuantRegion::BG_STEP_DOWN || type == CQuantRegion::BG_FERMI ||
           type == CQuantRegion::BG_HV_FUNCTION || type == CQuantRegion::BG_EDGE_DOWN ||
           type == CQuantRegion::BG_EDGE_UP;
}

// The temperature of a Fermi edge from its tag, "T = %lg", else 12 K.
double FermiTemperature(const CQuantRegion& region)
{
    const std::string tag = qx::ToUpper(qx::TrimLeft(region.GetTag()));
    double t = 0.0;
    if (qx::Scan(tag.c_str(), "T = %lg ", &t) == 1)
        return t;
    return kDefaultTemperature;
}

}  // namespace

void CBGSimplex::Release()
{
    m_components.clear();
    m_regions.clear();
    m_start.clear();
    m_fixed.clear();
    m_targets.clear();
    m_x.clear();
    m_sigma.clear();
    m_background.clear();
    m_vertices.clear();
    m_values.clear();
    m_sums.clear();
    m_trial.clear();
    m_component_count = m_region_count = m_points = m_n = m_ndim = 0;
    m_first_region_parameter = -1;
    m_best = m_worst = m_second_worst = 0;
    m_ready = false;
}

bool CBGSimplex::Initialise(const std::vector<CComponent>& components, const std::vector<CQuantRegion>& regions,
                            double scale, int m, const double* y, const double* x, const double* w)
{
    Release();
    if (m <= 0 || scale < 1e-300 || y == nullptr || x == nullptr || w == nullptr || regions.empty())
        return false;
    try {
        m_components = components;
        m_regions = regions;
        m_component_count = static_cast<int>(components.size());
        m_region_count = static_cast<int>(regions.size());
        // With two components and one region the vector has 3 * 2 + 6 = 12 entries, and the
        // region's six begin at index 6.
        m_first_region_parameter = 3 * m_component_count;
        m_n = 3 * m_component_count + kRegionParameters * m_region_count;
        m_scale = scale;
        m_points = m;
        m_targets.resize(At(m));
        m_x.assign(x, x + m);
        m_sigma.resize(At(m));
        m_background.assign(At(m), 0.0);
        for (int i = 0; i < m; ++i) {
            m_targets[At(i)] = y[i] / scale;
            // With scale 100, y = 5000 and w = 20 become a target of 50 and a divisor of 2. A
            // weight of 0.5 or less in size is replaced by the divisor 1, so that it cannot blow
            // up the residual.
            m_sigma[At(i)] = std::fabs(w[i]) > 0.5 ? w[i] / std::sqrt(scale) : 1.0;
        }
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    if (!BuildStart(false)) {
        Release();
        return false;
    }
    m_ready = true;
    return true;
}

bool CBGSimplex::InitialiseRegion(const std::vector<CQuantRegion>& regions, double scale, int m, const double* y,
                                  const double* x, const double* w)
{
    Release();
    if (m <= 0 || scale < 1e-300 || regions.size() != 1 || y == nullptr || x == nullptr || w == nullptr)
        return false;
    CQuantRegion region = regions.front();
    int first = 0, last = 0;
    if (!region.GetChannelRangeFromAbscissa(x, 0.0, m, first, last) || first < 0 || last >= m)
        return false;
    int peak = first;
    double minimum = y[first];
    for (int i = first; i <= last; ++i) {
        if (y[i] > y[peak])
            peak = i;
        minimum = std::min(minimum, y[i]);
    }
    const int type = region.GetBackgroundType();
    const bool rising = BackgroundTypeHas(type, BackgroundTypeInfo::kRisingStep);
    const bool falling = BackgroundTypeHas(type, BackgroundTypeInfo::kFallingStep);
    if (rising || falling) {
        double b, c, d, t0;
        region.GetCrossSection(b, c, d, t0);
        // Height and base are seeded over the whole range, before it is cut: a maximum of 900 and
        // a minimum of 100 give b = 800 and t0 = 100. Only this copy of the region changes.
        region.SetCrossSection(y[peak] - minimum, c, d, minimum);
        // The step is fitted on its own side of the data maximum unless the
        // tag asks for the whole region.
        if (region.GetTag() != "full") {
            // For channels 10 to 50 with the maximum at 30, a rising step is fitted over 10 to 31
            // and a falling one over 29 to 50, one channel past the maximum in both cases.
            if (rising && peak + 1 < last)
                last = peak + 1;
            if (falling && first < peak - 1)
                first = peak - 1;
        }
    }
    const int count = last - first + 1;
    // The count is taken after the cut, so a maximum close to the edge of the region can leave too
    // few channels. The object then stays empty.
    if (count <= 3)
        return false;
    try {
        m_regions.assign(1, region);
        m_region_count = 1;
        m_component_count = 0;
        m_first_region_parameter = 0;
        m_n = kRegionParameters;
        m_scale = scale;
        m_points = count;
        m_targets.resize(At(count));
        m_x.resize(At(count));
        m_sigma.resize(At(count));
        m_background.assign(At(count), 0.0);
        for (int j = 0; j < count; ++j) {
            m_targets[At(j)] = y[first + j] / scale;
            m_x[At(j)] = x[first + j];
            // A weight of zero would make every residual infinite.
            m_sigma[At(j)] = std::fabs(w[first + j]) > 1e-300 ? w[first + j] / std::sqrt(scale) : 1.0;
        }
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    if (!BuildStart(true)) {
        Release();
        return false;
    }
    m_ready = true;
    return true;
}

// Builds the n + 1 vertices around the current copies and scores them. m_fixed does double duty:
// entry i marks parameter i as fixed and also vertex i as unused, since vertex i is the start
// moved along parameter i. The extra last entry stays 0, so the undisplaced start is an active
// vertex.
bool CBGSimplex::BuildStart(bool one_region)
{
    const int n = m_n;
    try {
        m_start.assign(At(n), 0.0);
        m_fixed.assign(At(n + 1), 0);
        m_vertices.assign(At(n + 1) * At(n), 0.0);
        m_values.assign(At(n + 1), 0.0);
        m_sums.assign(At(n), 0.0);
        m_trial.assign(At(n), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < m_component_count; ++k) {
        const CComponent& c = m_components[At(k)];
        m_start[At(3 * k)] = c.GetArea();
        m_start[At(3 * k + 1)] = c.GetPosition();
        m_start[At(3 * k + 2)] = c.GetFwhm();
        const bool area_limits_equal = c.GetAreaMin() == c.GetAreaMax();
        const bool area_sum = c.GetAreaSumTermCount() > 0;
        m_fixed[At(3 * k)] = (area_sum ? area_limits_equal : (c.GetAreaLinkIndex() >= 0 || area_limits_equal)) ? 1 : 0;
        m_fixed[At(3 * k + 1)] = (c.GetPositionLinkIndex() >= 0 || c.GetPositionMin() == c.GetPositionMax()) ? 1 : 0;
        m_fixed[At(3 * k + 2)] = (c.GetFwhmLinkIndex() >= 0 || c.GetFwhmMin() == c.GetFwhmMax()) ? 1 : 0;
    }
    std::vector<double> parameters(kRegionParameters);
    for (int r = 0; r < m_region_count; ++r) {
        const CQuantRegion& region = m_regions[At(r)];
        region.GetBackgroundParameters(parameters);
        const int base = m_first_region_parameter + kRegionParameters * r;
        const int type = region.GetBackgroundType();
        for (int j = 0; j < kRegionParameters; ++j) {
            m_start[At(base + j)] = parameters[At(j)];
            // The six entries have b, c, d and t0 at 1 to 4, as in ApplyInitialCoefficients, and
            // the outer two are never varied. A step thus has four free parameters, a Fermi edge
            // three (t0 held) and the HV function two (c and d).
            bool fixed = !HasAdjustableShape(type) || j == 0 || j == 5;
            if (type == CQuantRegion::BG_FERMI && j == 4)
                fixed = true;
            if (type == CQuantRegion::BG_HV_FUNCTION && (j == 1 || j == 4))
                fixed = true;
            m_fixed[At(base + j)] = fixed ? 1 : 0;
        }
    }
    bool any_free = false;
    for (int i = 0; i < n; ++i)
        any_free = any_free || IsFree(i);
    if (!any_free)
        return false;

    for (int v = 0; v <= n; ++v)
        std::copy(m_start.begin(), m_start.end(), Vertex(v));
    for (int i = 0; i < n; ++i) {
        if (!IsFree(i))
            continue;
        double& p = Vertex(i)[i];
        if (one_region) {
            const CQuantRegion& region = m_regions.front();
            // Index 2, the centre of a step, moves by a twentieth of the region's width: at 285 in
            // a region 10 wide that is 0.5, not 14.25. Zero and negative values get the floor of
            // 0.001, so their vertex still differs from the start, by 0.00005.
            double h = i == 2 ? std::fabs(region.GetEnd() - region.GetStart()) : p;
            if (!(h >= 0.001))
                h = 0.001;
            p += 0.05 * h;
        } else if (i < m_first_region_parameter) {
            const CComponent& c = m_components[At(i / 3)];
            if (i % 3 == 0) {
                const double a = p, lo = c.GetAreaMin(), hi = c.GetAreaMax();
                // The move goes up if the upper limit leaves room, else down. With limits 0 and
                // 1000 it is 50, so an area of 900 gives a vertex at 950 and one of 980 a vertex
                // at 930.
                const double d = 0.05 * std::fabs(hi - lo);
                if (hi > a + d)
                    p = a + d;
                else if (a - d > lo)
                    p = a - d;
                else if (hi - a > a - lo)
                    p = a + 0.05 * (a - lo);
                else
                    p = a - 0.05 * (hi - a);
            } else if (i % 3 == 1) {
                p += 0.05 * std::fabs(c.GetPositionMax() - c.GetPositionMin());
            } else {
                p += 0.05 * std::fabs(c.GetFwhmMax() - c.GetFwhmMin());
            }
        } else {
            const CQuantRegion& region = m_regions[At((i - m_first_region_parameter) / kRegionParameters)];
            p += 0.005 * std::fabs(region.GetMaxHeight() - region.GetMinHeight());
        }
    }
    int active = 0;
    for (int v = 0; v <= n; ++v) {
        if (m_fixed[At(v)] == 0) {
            ++active;
            m_values[At(v)] = Evaluate(Vertex(v));
        } else {
            m_values[At(v)] = 0.0;
        }
    }
    m_ndim = active - 1;
    // The totals must follow the evaluations, because Evaluate may overwrite an area given by a
    // sum inside the vertex itself.
    SumVertices();
    OrderVertices();
    return true;
}

void CBGSimplex::SumVertices()
{
    for (int j = 0; j < m_n; ++j) {
        if (!IsFree(j))
            continue;
        double sum = 0.0;
        for (int v = 0; v <= m_n; ++v) {
            if (m_fixed[At(v)] == 0)
                sum += Vertex(v)[j];
        }
        m_sums[At(j)] = sum;
    }
}

// Finds the best, worst and second worst active vertices in one scan. For scores 5, 9, 7 the first
// pair gives worst 9 and second worst 5; the scan passes over 9, already the worst, and then
// raises the second worst to 7.
void CBGSimplex::OrderVertices()
{
    std::vector<int> active;
    for (int v = 0; v <= m_n; ++v) {
        if (m_fixed[At(v)] == 0)
            active.push_back(v);
    }
    if (active.empty())
        return;
    const auto value = [&](int v) { return m_values[At(v)]; };
    m_best = active[0];
    if (active.size() == 1) {
        m_worst = m_second_worst = active[0];
        return;
    }
    const int a = active[0], b = active[1];
    if (value(a) > value(b)) {
        m_worst = a;
        m_second_worst = b;
    } else {
        m_worst = b;
        m_second_worst = a;
    }
    for (int j : active) {
        if (value(m_best) > value(j))
            m_best = j;
        if (value(j) > value(m_worst)) {
            m_second_worst = m_worst;
            m_worst = j;
        } else if (value(j) > value(m_second_worst) && j != m_worst) {
            m_second_worst = j;
        }
    }
}

// Moves the worst vertex along the line through the centroid of the others, if the new point
// scores lower. The point is (1 - factor) * centroid + factor * worst, so -1 reflects, 2 stretches
// and 0.5 contracts. With worst 6, others 2 and 4 and factor -1, the sum is 12, f1 = 1 and f2 = 2,
// giving 12 - 12 = 0, the mirror image of 6 about 3.
double CBGSimplex::TryPoint(double factor)
{
    if (m_ndim <= 0)
        return kRejected;
    const double f1 = (1.0 - factor) / m_ndim;
    const double f2 = f1 - factor;
    double* worst = Vertex(m_worst);
    for (int j = 0; j < m_n; ++j)
        m_trial[At(j)] = IsFree(j) ? m_sums[At(j)] * f1 - worst[j] * f2 : worst[j];
    const double value = Evaluate(m_trial.data());
    if (value < m_values[At(m_worst)]) {
        m_values[At(m_worst)] = value;
        // The total has to be corrected while worst[j] still holds the old value. Linked entries
        // are copied as Evaluate left them in the trial.
        for (int j = 0; j < m_n; ++j) {
            if (IsFree(j))
                m_sums[At(j)] += m_trial[At(j)] - worst[j];
            worst[j] = m_trial[At(j)];
        }
    }
    return value;
}

void CBGSimplex::Step()
{
    if (!m_ready)
        return;
    OrderVertices();
    double value = TryPoint(-1.0);
    if (value < m_values[At(m_best)]) {
        TryPoint(2.0);
    } else if (value > m_values[At(m_second_worst)]) {
        // Read after the reflection, which may already have replaced the worst vertex, so the
        // contraction has to beat the better of the two.
        const double saved = m_values[At(m_worst)];
        value = TryPoint(0.5);
        if (value >= saved) {
            const double* best = Vertex(m_best);
            for (int v = 0; v <= m_n; ++v) {
                if (v == m_best || m_fixed[At(v)] != 0)
                    continue;
                // The shrink halves the distance to the best vertex, which itself stays put.
                // Linked entries are averaged too, and Evaluate then sets them again.
                double* vertex = Vertex(v);
                for (int j = 0; j < m_n; ++j)
                    vertex[j] = 0.5 * (vertex[j] + best[j]);
                m_values[At(v)] = Evaluate(vertex);
            }
            SumVertices();
        }
    }
}

// Relative gap between the worst and best scores, from 0 to 2: 110 against 90 gives 2 * 20 / 200 =
// 0.2. Two zero scores give 0 instead of dividing by zero.
double CBGSimplex::GetSpread() const
{
    if (!m_ready)
        return 0.0;
    const double worst = m_values[At(m_worst)];
    const double best = m_values[At(m_best)];
    const double a = std::fabs(worst), b = std::fabs(best);
    if (a + b < 1e-200)
        return 0.0;
    return 2.0 * std::fabs(worst - best) / (a + b);
}

double CBGSimplex::Evaluate(double* q)
{
    // Only a single Fermi region without components gets the tag's temperature and the broadening.
    // In other combinations a Fermi region takes the channel loop below, with 12 K and no
    // convolution.
    if (m_region_count == 1 && m_component_count == 0 &&
        m_regions.front().GetBackgroundType() == CQuantRegion::BG_FERMI)
        return EvaluateFermi(q);
    // A free component parameter outside its limits rejects the point.
    for (int k = 0; k < m_component_count; ++k) {
        const CComponent& c = m_components[At(k)];
        double clamped = 0.0;
        if (IsFree(3 * k) && !c.ClampArea(q[3 * k], clamped, 1.0))
            return kRejected;
        if (IsFree(3 * k + 1) && !c.ClampPosition(q[3 * k + 1], clamped))
            return kRejected;
        if (IsFree(3 * k + 2) && !c.ClampFwhm(q[3 * k + 2], clamped))
            return kRejected;
    }
    // Links and area sums, in component order.
    const int k_count = m_component_count;
    const auto in_range = [&](int index) { return index >= 0 && index < k_count; };
    // One pass resolves chains towards lower indices: component 1 takes its value from 0 before
    // component 2 reads it from 1. A link to a higher index reads that entry before this pass has
    // updated it.
    for (int k = 0; k < k_count; ++k) {
        const CComponent& c = m_components[At(k)];
        if (c.GetAreaSumTermCount() > 0) {
            double area = 0.0;
            for (int t = 0; t < c.GetAreaSumTermCount(); ++t) {
                if (in_range(c.GetAreaSumTermIndex(t)))
                    area += c.GetAreaSumTermFactor(t) * q[3 * c.GetAreaSumTermIndex(t)];
            }
            q[3 * k] = area;
        } else if (in_range(c.GetAreaLinkIndex())) {
            q[3 * k] = c.GetAreaLinkFactor() * q[3 * c.GetAreaLinkIndex()];
        }
        if (in_range(c.GetPositionLinkIndex()))
            q[3 * k + 1] = q[3 * c.GetPositionLinkIndex() + 1] + c.GetPositionLinkOffset();
        if (in_range(c.GetFwhmLinkIndex())) {
            const double linked = q[3 * c.GetFwhmLinkIndex() + 2];
            q[3 * k + 2] = c.GetFwhmLinkMode() == 0 ? linked + c.GetFwhmLinkValue() : linked * c.GetFwhmLinkValue();
        }
    }
    std::vector<double> parameters(kRegionParameters);
    for (int r = 0; r < m_region_count; ++r) {
        const double* p = q + m_first_region_parameter + kRegionParameters * r;
        parameters.assign(p, p + kRegionParameters);
        m_regions[At(r)].SetBackgroundParameters(parameters);
    }
    double sum = 0.0;
    for (int i = 0; i < m_points; ++i) {
        const double x = m_x[At(i)];
        double components = 0.0;
        for (int k = 0; k < k_count; ++k) {
            const double fwhm = q[3 * k + 2];
            if (std::fabs(fwhm) > 1e-200)
                components += q[3 * k] / fwhm * m_components[At(k)].EvaluateShape((x - q[3 * k + 1]) / fwhm);
        }
        double background = 0.0;
        for (CQuantRegion& region : m_regions) {
            double value = 0.0;
            switch (region.GetBackgroundType()) {
            case CQuantRegion::BG_STEP_UP:
            case CQuantRegion::BG_EDGE_UP: value = region.StepUpValue(x, true); break;
            case CQuantRegion::BG_STEP_DOWN:
            case CQuantRegion::BG_EDGE_DOWN: value = region.StepDownValue(x, true); break;
            case CQuantRegion::BG_FERMI: value = region.FermiValue(x, kFermiBaseKept, kDefaultTemperature); break;
            case CQuantRegion::BG_HV_FUNCTION: value = region.VoigtStepValue(x, true); break;
            default: value = region.EvaluateSpline(x); break;
            }
            background += value;
        }
        m_background[At(i)] = background;
        // Component values are in scaled units and backgrounds in data units, hence the division
        // of the background alone.
        const double residual = (m_targets[At(i)] - (components + background / m_scale)) / m_sigma[At(i)];
        sum += residual * residual;
    }
    // A rejected parameter set loses every comparison, never by overflow.
    return sum < kRejected ? sum : kRejected;
}

double CBGSimplex::EvaluateFermi(double* q)
{
    CQuantRegion& region = m_regions.front();
    region.SetBackgroundParameters(std::vector<double>(q, q + kRegionParameters));
    const double temperature = FermiTemperature(region);
    for (int i = 0; i < m_points; ++i)
        m_background[At(i)] = region.FermiValue(m_x[At(i)], kFermiBaseKept, temperature);
    double d = 0.0, c = 0.0, b = 0.0, t0 = 0.0;
    region.GetCrossSection(b, c, d, t0);
    if (m_points > 2) {
        const double step = std::fabs(m_x[1] - m_x[0]);
        // With a spacing of 0.05 the convolution needs d above 0.15. The spacing is that of the
        // first two points and is used for the whole curve, so the abscissae are taken as evenly
        // spaced.
        if (d > 3.0 * step) {
            const CSGConv kernel(d, step);
            kernel.Convolve(m_background.data(), m_points);
        }
    }
    double sum = 0.0;
    for (int i = 0; i < m_points; ++i) {
        const double residual = (m_targets[At(i)] - m_background[At(i)] / m_scale) / m_sigma[At(i)];
        sum += residual * residual;
    }
    // A NaN sum fails the comparison as well and comes out as kRejected.
    return sum < kRejected ? sum : kRejected;
}

bool CBGSimplex::GetBestValue(double& value)
{
    if (!m_ready)
        return false;
    value = Evaluate(Vertex(m_best));
    return true;
}

bool CBGSimplex::ApplyBest(std::vector<CComponent>& components, std::vector<CQuantRegion>& regions, double& value)
{
    if (!m_ready || static_cast<int>(components.size()) != m_component_count ||
        static_cast<int>(regions.size()) != m_region_count)
        return false;
    double* best = Vertex(m_best);
    value = Evaluate(best);
    for (int k = 0; k < m_component_count; ++k) {
        components[At(k)].SetParameter(CComponent::PARAM_AREA, best[3 * k], 0.0);
        components[At(k)].SetParameter(CComponent::PARAM_POSITION, best[3 * k + 1], 0.0);
        components[At(k)].SetParameter(CComponent::PARAM_FWHM, best[3 * k + 2], 0.0);
    }
    for (int r = 0; r < m_region_count; ++r) {
        const double* p = best + m_first_region_parameter + kRegionParameters * r;
        regions[At(r)].SetBackgroundParameters(std::vector<double>(p, p + kRegionParameters));
    }
    return true;
}

// Rebuilds the simplex around a new start. Region parameters come from m_regions, which hold the
// latest point evaluated; calling GetBestValue or ApplyBest just before makes that the best
// vertex. Component values come from m_components, which stay as passed in. RestartRegion differs
// in the size of the first displacements and belongs to InitialiseRegion.
bool CBGSimplex::Restart()
{
    if (!m_ready)
        return false;
    return BuildStart(false);
}

bool CBGSimplex::RestartRegion()
{
    if (!m_ready)
        return false;
    return BuildStart(true);
}
