// Component operations on a block: the concentrations of the components and
// the block summaries of their envelope; the first estimate of a new component;
// bulk replacement and scaling of component values; counts under a
// component; the order in which tables list components; name labels and
// perturbation.
#include "quant/blocks/BlockConcentrations.h"

#include "fit/Component.h"
#include "multivariate/Random.h"
#include "numerics/ProcessingFormulas.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockFitStatistics.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <vector>

// Works in two passes, because a percentage needs the total over all components: the first pass
// gives each component its correction and adds up the sums, the second divides by the finished
// total. The fit statistics come last and their result is not passed on, so a block without fit
// points still returns 1.
int CalculateComponentConcentrations(CVamasBlock& block)
{
    const int escape_type = block.GetQuantificationEscapeDepthType();
    const double* transmission = nullptr;
    int transmission_count = block.GetQuantificationTransmission(transmission);
    const bool irregular = block.m_abscissa_from_variable == 1;
    double x0 = 0.0, s = 0.0;
    int m = 0;
    // On a regular abscissa the transmission array is read by channel, so it needs a start and
    // step. Without them the array is dropped and the escape depth alone corrects the components.
    // The count is cut to the abscissa length so that a lookup stays inside both.
    if (transmission != nullptr && !irregular) {
        if (!block.GetAbscissa(x0, s, m, 0))
            transmission = nullptr;
        transmission_count = std::min(transmission_count, m);
    }
    const double reference = CVamasBlock::GetReferenceKineticEnergy(&block);
    const double exponent = block.GetMfpExponent();
    // A ratio that is not a finite number corrects nothing.
    const auto escape_depth = [&](double x) {
        const double e = CProcessingFormulas::EscapeDepthRatio(x, escape_type, reference, exponent);
        return std::isfinite(e) ? e : 1.0;
    };

    double total = 0.0, area_sum = 0.0, sensitivity_sum = 0.0, mass_sum = 0.0;
    for (CComponent& component : block.m_components) {
        const double x = component.GetPosition();
        const double a = component.GetArea();
        const double rsf = component.GetRsf();
        component.ClearErrors();
        // Reset first, since a position outside the transmission array skips the lookup below and
        // would otherwise keep the escape depth of an earlier call.
        component.SetEscapeDepth(1.0);
        double c = 1.0;
        if (transmission == nullptr) {
            const double e = escape_depth(x);
            component.SetEscapeDepth(e);
            c = 1.0 / e;
        } else if (!irregular) {
            if (std::fabs(s) > 1e-200) {
                // Truncation picks the channel at or before the position: with x0 = 100, s = 0.5
                // and x = 101.3 the quotient is 2.6 and channel 2 is read. A position less than
                // one step before x0 truncates to zero and reads channel 0. Beyond the array the
                // correction stays 1.
                const double u = std::trunc((x - x0) / s);
                if (u >= 0.0 && u < transmission_count) {
                    const double e = escape_depth(x);
                    component.SetEscapeDepth(e);
                    c = transmission[static_cast<int>(u)] / e;
                }
            }
        } else {
            const double e = escape_depth(x);
            component.SetEscapeDepth(e);
            c = block.GetTransmissionAt(x) / e;
        }
        // Written as a negated comparison so that NaN is caught too. A zero, negative or
        // non-finite correction becomes 1, which keeps the division by rsf * c below finite.
        if (!(c >= 1e-200) || !std::isfinite(c))
            c = 1.0;
        component.SetCorrection(c);
        if (std::fabs(rsf) > 1e-200) {
            // Only the concentration total includes the correction. With area 200, RSF 2 and c =
            // 0.5, total grows by 200 / (2 * 0.5) = 200, while sensitivity_sum grows by 200 / 2 =
            // 100.
            total += a / (rsf * c);
            sensitivity_sum += a / rsf;
            mass_sum += component.GetMass() * a / rsf;
        }
        // Every area, like the one region's area that stands for them: a
        // component without sensitivity still lies under the envelope.
        area_sum += a;
    }
    // Without a positive total there is nothing to divide by, so the percentages are not
    // calculated.
    if (total > 1e-300) {
        for (CComponent& component : block.m_components)
            component.CalculatePercentConcentration(total);
    }

    // With exactly one region its uncorrected area replaces the component sum in the effective
    // sensitivity. Areas 300 (RSF 1) and 200 (RSF 2) give area_sum 500 and sensitivity_sum 400, so
    // m_component_area_rsf is 1.25; a region area of 480 makes m_effective_rsf 1.2.
    const double a = block.m_regions.size() == 1 ? block.m_regions.front().GetUncorrectedArea() : area_sum;
    block.m_effective_rsf = 0.0;
    block.m_component_area_rsf = 0.0;
    if (sensitivity_sum > 1e-300) {
        block.m_effective_rsf = a / sensitivity_sum;
        block.m_component_area_rsf = area_sum / sensitivity_sum;
        block.m_effective_mass = 0.0;
        if (block.m_effective_rsf > 1e-300 && mass_sum > 1e-300)
            block.m_effective_mass = mass_sum / sensitivity_sum;
    }
    // The null buffer asks for chi-square and degrees of freedom alone, which are stored on the
    // block.
    CalculateFitStatistics(block, nullptr, 0);
    return 1;
}

int SetComponentValues(CVamasBlock& block, const std::vector<CComponent>& source)
{
    // Read before the components are overwritten: the block keeps the shift of its own first
    // component, and each copied component receives it in place of the shift it brought along.
    const double shift = block.m_components.empty() ? 0.0 : block.m_components.front().GetShift();
    block.SetNumberOfComponents(static_cast<int>(source.size()));
    const std::size_t count = std::min(source.size(), block.m_components.size());
    for (std::size_t i = 0; i < count; ++i) {
        block.m_components[i] = source[i];
        block.m_components[i].SetShift(shift);
    }
    // The copies carry corrections and percentages from their source, so these are worked out
    // again for this block's transmission and totals.
    CalculateComponentConcentrations(block);
    return 1;
}

// Looks for the channel between lower and upper where the data, less the existing components, lie
// farthest from the background, then reads position, height and width around it. The three outputs
// are written only at the end, so a return of 0 leaves them untouched.
int EstimateNewComponent(const CVamasBlock& block, double lower, double upper, double& fwhm, double& position,
                                      double& height)
{
    int n = 0;
    const double* y = nullptr;
    if (!block.GetOrdinateArray(block.m_active_variable, n, y) || y == nullptr || n < 2)
        return 0;
    const std::vector<double>* background = block.m_background.get();
    if (background == nullptr || static_cast<int>(background->size()) < n)
        return 0;
    const std::vector<double>& b = *background;
    const bool irregular = block.m_abscissa_from_variable == 1;
    std::vector<double> x(static_cast<std::size_t>(n));
    if (irregular) {
        int count = 0;
        const double* a = nullptr;
        if (!block.GetAbscissaVariable(count, a) || a == nullptr || count != n)
            return 0;
        for (int j = 0; j < n; ++j)
            x[static_cast<std::size_t>(j)] = a[j] + block.m_calibration_shift;
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        block.GetAbscissa(start, step, count, 0);
        // Refuses a falling abscissa as well as a zero step.
        if (step < 1e-300 || count <= 0)
            return 0;
        for (int j = 0; j < n; ++j)
            x[static_cast<std::size_t>(j)] = start + j * step;
    }
    double t = 0.0;
    if (!block.GetTotalDwellTime(t))
        return 0;

    // Distance of the residual (data less the components, inside the
    // working range) from the background.
    std::vector<double> d(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const auto u = static_cast<std::size_t>(j);
        // Outside the working range the residual equals the background, so its distance is 0 and
        // the largest distance cannot be picked there unless every distance is 0.
        double r = b[u];
        if (lower <= x[u] && x[u] <= upper) {
            double model = 0.0;
            for (const CComponent& c : block.m_components)
                model += c.GetPeakValue(x[u]);
            r = y[j] - model * t;
        }
        d[u] = std::fabs(r - b[u]);
    }
    const int p = static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
    const auto pu = static_cast<std::size_t>(p);
    // h measures the data above the background, including what existing components already
    // explain; g measures only the unexplained part, with the sign of h. For y = 1000, b = 200, t
    // = 2 and a model of 150, h is 800 / 2 = 400, and g is (1000 - 300 - 200) / 2 = 250.
    double h = (y[p] - b[pu]) / t;
    double g = d[pu] / t;
    if (h < 0.0)
        g = -g;
    // The width is read by walking out from the peak on both sides to the first channel below half
    // the distance. A side that never falls that low ends at the edge of the data.
    const double half = d[pu] / 2.0;
    int right = n - 1;
    for (int j = p; j < n; ++j)
        if (d[static_cast<std::size_t>(j)] < half) {
            right = j;
            break;
        }
    int left = 0;
    for (int j = p; j >= 0; --j)
        if (d[static_cast<std::size_t>(j)] < half) {
            left = j;
            break;
        }
    double width = std::fabs(x[static_cast<std::size_t>(right)] - x[static_cast<std::size_t>(left)]);

    bool have_spacing = false;
    double spacing = 0.0;
    if (!irregular) {
        spacing = std::fabs(x[static_cast<std::size_t>(n - 1)] - x[0]) / n;
        have_spacing = true;
    } else if (right > 0 && right < n - 1) {
        spacing = std::fabs(x[static_cast<std::size_t>(right + 1)] - x[static_cast<std::size_t>(right - 1)]) / 2.0;
        have_spacing = true;
    }
    // The width is held to at least ten channel spacings, so that a single noisy channel does not
    // yield a needle-thin component. With spacing 0.1 a measured width of 0.6 becomes 1.0, and the
    // height switches to the residual value g.
    if (have_spacing && std::fabs(10.0 * spacing) >= width) {
        width = std::fabs(10.0 * spacing);
        if (width > 1e-200)
            h = g;
    }

    // The mean width of the existing components (the newest, last one excepted).
    int counted = 0;
    double sum = 0.0;
    for (int i = 0; i + 1 < block.GetNumberOfComponents(); ++i) {
        const CComponent& c = block.m_components[static_cast<std::size_t>(i)];
        // Components whose line shape text starts with either prefix are kept out of the mean
        // width.
        const std::string& shape = c.GetLineShapeText();
        if (shape.rfind("TP(", 0) == 0 || shape.rfind("SB(", 0) == 0)
            continue;
        ++counted;
        sum += c.GetFwhm();
    }
    // Two widths must have been counted, so the block needs at least three components before the
    // mean replaces the measured width. Widths of 1.0 and 1.4 give 1.2.
    if (counted > 1) {
        width = sum / counted;
        if (width > 1e-200)
            h = g;
    }
    fwhm = width;
    position = x[pu];
    height = h;
    return 1;
}

// Changes the areas alone; the concentrations and fit statistics stored on the block are not
// recalculated here.
int ScaleComponentAreas(CVamasBlock& block, double factor)
{
    for (CComponent& c : block.m_components)
        c.SetParameter(CComponent::PARAM_AREA, c.GetArea() * factor, 0.0);
    return 1;
}

// Sums the component's model in counts over the block's channels. A result of 0.0 also stands for
// a missing abscissa, data or dwell time.
double GetComponentCounts(const CVamasBlock& block, const CComponent& component)
{
    double start = 0.0, step = 0.0;
    int count = 0;
    block.GetAbscissa(start, step, count, 0);
    if (step < 1e-300 || count <= 0)
        return 0.0;
    int n = 0;
    const double* y = nullptr;
    if (!block.GetOrdinateArray(block.m_active_variable, n, y) || y == nullptr)
        return 0.0;
    double t = 0.0;
    if (!block.GetTotalDwellTime(t))
        return 0.0;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = component.GetPeakValue(start + i * step) * t;
        // Channels with less than one modelled count are left out, so long tails add nothing: at t
        // = 2 a peak value of 0.4 gives 0.8 and is skipped, while 0.6 gives 1.2 and is added.
        if (v >= 1.0)
            total += v;
    }
    return total;
}

int GetComponentOrder(const CVamasBlock& block, std::vector<int>& order, int by_comp_index)
{
    order.resize(block.m_components.size());
    std::iota(order.begin(), order.end(), 0);
    auto index_key = [&block](int i) {
        const int k = block.m_components[static_cast<std::size_t>(i)].GetCompIndex();
        return k == -1 ? 16 : k;  // no Comp Index sorts after 15
    };
    const CQuantSettings* settings = GetQuantSettings();
    if (settings != nullptr && settings->m_order_by_position)
        std::stable_sort(order.begin(), order.end(), [&block](int a, int b) {
            return block.m_components[static_cast<std::size_t>(a)].GetPosition() <
                   block.m_components[static_cast<std::size_t>(b)].GetPosition();
        });
    // This sort must run last and be stable: the Comp Index then becomes the main key, and
    // components sharing an index keep the position or block order set before.
    if (by_comp_index)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return index_key(a) < index_key(b); });
    return 1;
}

int SetComponentNameLabels(CVamasBlock& block, int flag)
{
    for (CComponent& c : block.m_components)
        c.SetMarked(flag);
    return block.GetNumberOfComponents();
}

namespace {

// Moves v into [lower, upper] unless the parameter is linked.
double ClampUnlinked(double v, double lower, double upper, int link)
{
    if (link >= 0)
        return v;
    if (v < lower)
        return lower;
    if (v > upper)
        return upper;
    return v;
}

}  // namespace

// Kinds 3, 5 and 7 vary area, FWHM and position; another kind changes no component. The
// concentrations are left for the caller to recalculate.
int PerturbComponents(CVamasBlock& block, int kind, double amplitude)
{
    // One generator for the program's lifetime, shared by every block.
    static std::mutex mutex;
    static CRandom generator;
    // Held over the whole loop, so threads perturbing different blocks take turns with the shared
    // generator.
    std::lock_guard<std::mutex> lock(mutex);
    for (CComponent& c : block.m_components) {
        // Maps a deviate between 0 and 1 to the range -1 to 1. It is drawn before the switch, so
        // an unhandled kind still advances the generator.
        const double r = 2.0 * (generator.UniformDeviate(0) - 0.5);
        switch (kind) {
        case 3: {
            const double area = c.GetArea() + amplitude * c.GetArea() * r;
            c.SetParameter(CComponent::PARAM_AREA,
                           ClampUnlinked(area, c.GetAreaMin(), c.GetAreaMax(), c.GetAreaLinkIndex()), 0.0);
            break;
        }
        case 5: {
            const double fwhm = c.GetFwhm() + amplitude * c.GetFwhm() * r;
            c.SetParameter(CComponent::PARAM_FWHM,
                           ClampUnlinked(fwhm, c.GetFwhmMin(), c.GetFwhmMax(), c.GetFwhmLinkIndex()), 0.0);
            break;
        }
        case 7: {
            // The move is scaled by the width, not by the position itself: amplitude 0.1, FWHM 1.5
            // and r = 0.5 shift the peak by 2 * 0.1 * 1.5 * 0.5 = 0.15.
            const double position = c.GetPosition() + 2.0 * amplitude * c.GetFwhm() * r;
            c.SetParameter(CComponent::PARAM_POSITION,
                           ClampUnlinked(position, c.GetPositionMin(), c.GetPositionMax(), c.GetPositionLinkIndex()),
                           0.0);
            break;
        }
        default:
            break;
        }
    }
    return block.GetNumberOfComponents();
}
