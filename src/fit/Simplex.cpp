/*
 * Fits area, position and FWHM of the components to weighted points by moving a simplex of trial
 * parameter sets downhill in chi-square. Initialise scales the data, marks the held parameters,
 * then builds and evaluates the vertices. Step orders the vertices and replaces the worst one
 * through LimitFactor and TryFactor, or pulls the others towards the best with Shrink. One flag
 * array serves parameters and vertices alike, so active vertices number one more than free
 * parameters. m_sums has to match the active vertices whenever a step begins.
 */
#include "fit/Simplex.h"

#include "fit/LMautofit.h"

#include <algorithm>
#include <cmath>
#include <new>

bool CSimplex::Initialise(const std::vector<CComponent>& components, double divisor, int m, const double* y,
                          const double* x, const double* s)
{
    // The divisor test is negated so that NaN is rejected as well.
    if (m_initialised || m <= 0 || !(divisor >= 1e-300) || components.empty() || y == nullptr || x == nullptr ||
        s == nullptr || CLMautofit::HasLinkCycle(components))
        return false;
    const int n = static_cast<int>(components.size());
    const int np = 3 * n;
    try {
        m_components = components;
        const auto um = static_cast<std::size_t>(m);
        const auto un = static_cast<std::size_t>(np);
        m_y.assign(um, 0.0);
        m_x.assign(um, 0.0);
        m_weight.assign(um, 1.0);
        m_start.assign(un, 0.0);
        m_held.assign(un + 1, 0);
        // One row of N values per vertex, N + 1 rows: two components give 7 rows of 6.
        m_vertices.assign((un + 1) * un, 0.0);
        m_values.assign(un + 1, 0.0);
        m_sums.assign(un, 0.0);
        m_trial.assign(un, 0.0);
        m_lower.assign(un, 0.0);
        m_upper.assign(un, 0.0);
    } catch (const std::bad_alloc&) {
        m_components.clear();
        return false;
    }
    m_n = n;
    m_np = np;
    m_m = m;
    for (int k = 0; k < m; ++k) {
        const auto u = static_cast<std::size_t>(k);
        m_y[u] = y[k] / divisor;
        m_x[u] = x[k];
        // The threshold is applied to the undivided deviation, and the substitute 1 is not scaled.
        // With divisor 10, s = 2 gives sigma 0.2 and weight 25, while s = 0 gives weight 1 instead
        // of a division by zero.
        const double sigma = std::fabs(s[k]) > 0.5 ? s[k] / divisor : 1.0;
        m_weight[u] = 1.0 / (sigma * sigma);
    }
    for (int i = 0; i < n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        m_start[static_cast<std::size_t>(3 * i)] = c.GetArea();
        m_start[static_cast<std::size_t>(3 * i + 1)] = c.GetPosition();
        m_start[static_cast<std::size_t>(3 * i + 2)] = c.GetFwhm();
    }
    // The flags must be set first, because BuildSimplex displaces and evaluates only what is
    // active.
    LoadHeldFlags();
    BuildSimplex();
    m_flag_list = m_held;
    if (m_dimensions <= 0) {
        m_components.clear();
        return false;
    }
    // Sums are taken after the build because Objective may have changed the vertices in place.
    // Ordering here makes the best vertex available even before the first Step.
    ComputeSums();
    Order();
    m_initialised = true;
    return true;
}

// A parameter is held when it is linked or reported as outside or fixed. An area link counts only
// if the component has no area sum terms.
void CSimplex::LoadHeldFlags()
{
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        const bool area_linked = c.GetAreaSumTermCount() == 0 && c.GetAreaLinkIndex() >= 0;
        m_held[static_cast<std::size_t>(3 * i)] = (area_linked || c.IsAreaOutsideOrFixed()) ? 1 : 0;
        m_held[static_cast<std::size_t>(3 * i + 1)] =
            (c.GetPositionLinkIndex() >= 0 || c.IsPositionOutsideOrFixed()) ? 1 : 0;
        m_held[static_cast<std::size_t>(3 * i + 2)] = (c.GetFwhmLinkIndex() >= 0 || c.IsFwhmOutsideOrFixed()) ? 1 : 0;
    }
    m_held[static_cast<std::size_t>(m_np)] = 0;
}

void CSimplex::BuildSimplex()
{
    // Every row begins as the start point; afterwards row j differs from it in parameter j alone,
    // which spans one direction per free parameter.
    for (int v = 0; v <= m_np; ++v)
        std::copy(m_start.begin(), m_start.end(), Vertex(v));
    int free = 0;
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            const int j = 3 * i + k;
            if (!IsActive(j))
                continue;
            ++free;
            const double start = m_start[static_cast<std::size_t>(j)];
            double lower = 0.0, upper = 0.0, step = 0.0;
            bool up = false;
            if (k == 0) {
                lower = c.GetAreaMin();
                upper = c.GetAreaMax();
                // Areas move up by a tenth of their range if that stays below the maximum,
                // otherwise down: limits 0 to 100 and start 95 give 85.
                step = 0.1 * std::fabs(upper - lower);
                up = start + step < upper;
            } else {
                lower = k == 1 ? c.GetPositionMin() : c.GetFwhmMin();
                upper = k == 1 ? c.GetPositionMax() : c.GetFwhmMax();
                // Positions and widths move by a twentieth of the range towards the farther limit:
                // limits 10 to 20 and start 18 give 17.5.
                step = 0.05 * std::fabs(upper - lower);
                up = (upper - start) > (start - lower);
            }
            m_lower[static_cast<std::size_t>(j)] = lower;
            m_upper[static_cast<std::size_t>(j)] = upper;
            Vertex(j)[j] = up ? start + step : start - step;
        }
    }
    m_dimensions = free;
    for (int v = 0; v <= m_np; ++v)
        m_values[static_cast<std::size_t>(v)] = IsActive(v) ? Objective(Vertex(v)) : 0.0;
}

// Edits q in place: free, unlinked slots take the clamped value when the clamp call returns false.
// Callers therefore read q back after the call or pass a copy.
double CSimplex::Objective(double* q)
{
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        double y = 0.0;
        if (IsActive(3 * i) && c.GetAreaLinkIndex() < 0 && !c.ClampArea(q[3 * i], y, 1.0))
            q[3 * i] = y;
        if (IsActive(3 * i + 1) && c.GetPositionLinkIndex() < 0 && !c.ClampPosition(q[3 * i + 1], y))
            q[3 * i + 1] = y;
        if (IsActive(3 * i + 2) && c.GetFwhmLinkIndex() < 0 && !c.ClampFwhm(q[3 * i + 2], y))
            q[3 * i + 2] = y;
    }
    // Links come after the clamps so that they work from the values the model will use.
    CLMautofit::ApplyLinks(m_components, q);
    double chi_square = 0.0;
    for (int k = 0; k < m_m; ++k) {
        const auto u = static_cast<std::size_t>(k);
        const double r = m_y[u] - CLMautofit::EvaluateModel(m_components, q, m_x[u]);
        chi_square += r * r * m_weight[u];
    }
    return chi_square;
}

void CSimplex::ComputeSums()
{
    std::fill(m_sums.begin(), m_sums.end(), 0.0);
    for (int v = 0; v <= m_np; ++v) {
        if (!IsActive(v))
            continue;
        const double* q = Vertex(v);
        for (int i = 0; i < m_np; ++i)
            if (IsActive(i))
                m_sums[static_cast<std::size_t>(i)] += q[i];
    }
}

void CSimplex::Order()
{
    int first = -1, second = -1;
    for (int v = 0; v <= m_np && second < 0; ++v) {
        if (!IsActive(v))
            continue;
        if (first < 0)
            first = v;
        else
            second = v;
    }
    if (first < 0)
        return;
    const double* value = m_values.data();
    m_best = first;
    // Happens once every parameter is held and only the start vertex remains active.
    if (second < 0) {
        m_worst = m_next_worst = first;
        return;
    }
    if (value[m_best] > value[second]) {
        m_worst = m_best;
        m_next_worst = second;
    } else {
        m_worst = second;
        m_next_worst = m_best;
    }
    for (int j = 0; j <= m_np; ++j) {
        if (!IsActive(j))
            continue;
        if (value[j] < value[m_best])
            m_best = j;
        // A new worst passes its old rank down to next worst. The j != m_worst test stops the
        // worst vertex from filling both ranks: values 3, 5, 4 end with 5 as worst and 4 as next
        // worst.
        if (value[j] > value[m_worst]) {
            m_next_worst = m_worst;
            m_worst = j;
        } else if (value[j] > value[m_next_worst] && j != m_worst) {
            m_next_worst = j;
        }
    }
}

// Narrows the factor until the point TryFactor would build respects the limits of every free
// parameter. That point is (s + factor * b) / dims, with s the sum of the other vertices, so each
// limit solves to one factor. For dims 2, worst 1, s 10 and limits 0 to 8, the range is -0.75 to
// 1.25, and -1 becomes -0.75, landing on 8.
double CSimplex::LimitFactor(double factor)
{
    const double dims = m_dimensions;
    const double* worst = Vertex(m_worst);
    for (int i = 0; i < m_np; ++i) {
        if (!IsActive(i))
            continue;
        const double p = worst[i];
        const double s = m_sums[static_cast<std::size_t>(i)] - p;
        const double b = dims * p - s;
        // The worst vertex sits at the centroid of the others here, so no factor moves this
        // parameter and the division would blow up.
        if (std::fabs(b) <= 1e-10)
            continue;
        double lo = (dims * m_lower[static_cast<std::size_t>(i)] - s) / b;
        double hi = (dims * m_upper[static_cast<std::size_t>(i)] - s) / b;
        // A negative b reverses the two bounds.
        if (lo > hi)
            std::swap(lo, hi);
        if (factor < lo)
            factor = lo;
        else if (factor > hi)
            factor = hi;
    }
    return factor;
}

double CSimplex::TryFactor(double factor)
{
    // With nothing free, this huge value keeps a step from counting as an improvement.
    if (m_dimensions <= 0)
        return 1e300;
    // The weights yield centroid + factor * (worst - centroid) from the full sum, without
    // computing the centroid. For two dimensions, sum 11, worst 1 and factor -1, they are 1 and 2,
    // giving 9, the mirror image of 1 about 5.
    const double fac1 = (1.0 - factor) / m_dimensions;
    const double fac2 = fac1 - factor;
    double* worst = Vertex(m_worst);
    const double* best = Vertex(m_best);
    for (int i = 0; i < m_np; ++i)
        m_trial[static_cast<std::size_t>(i)] =
            IsActive(i) ? m_sums[static_cast<std::size_t>(i)] * fac1 - worst[i] * fac2 : best[i];
    const double value = Objective(m_trial.data());
    if (value < m_values[static_cast<std::size_t>(m_worst)]) {
        m_values[static_cast<std::size_t>(m_worst)] = value;
        for (int i = 0; i < m_np; ++i) {
            if (!IsActive(i))
                continue;
            // The sum is adjusted before the slot is overwritten, since it needs the old value.
            // m_trial already contains any clamping done by Objective.
            m_sums[static_cast<std::size_t>(i)] += m_trial[static_cast<std::size_t>(i)] - worst[i];
            worst[i] = m_trial[static_cast<std::size_t>(i)];
        }
    }
    return value;
}

// Halves the distance of each other active vertex to the best, so 10 with best 4 becomes 7, then
// re-evaluates it. The sums are rebuilt because many vertices move at once.
void CSimplex::Shrink()
{
    const double* best = Vertex(m_best);
    for (int v = 0; v <= m_np; ++v) {
        if (v == m_best || !IsActive(v))
            continue;
        double* q = Vertex(v);
        for (int i = 0; i < m_np; ++i)
            q[i] = best[i] + 0.5 * (q[i] - best[i]);
        m_values[static_cast<std::size_t>(v)] = Objective(q);
    }
    ComputeSums();
}

void CSimplex::Step()
{
    if (!m_initialised)
        return;
    // TryFactor and Shrink change values without re-ranking, so the ranks are renewed here.
    Order();
    const double reflect = LimitFactor(-1.0);
    if (reflect < -0.1) {
        const double value = TryFactor(reflect);
        if (value < m_values[static_cast<std::size_t>(m_best)]) {
            // The accepted reflection now occupies the worst slot, so factor 2 doubles its
            // distance from the centroid. If the limits leave hardly any room, it is contracted
            // instead.
            const double expand = LimitFactor(2.0);
            TryFactor(expand > 1.1 ? expand : 0.5);
        } else if (value > m_values[static_cast<std::size_t>(m_next_worst)]) {
            // Read before TryFactor, which overwrites this value on success; it may already be
            // that of the reflected point.
            const double kept = m_values[static_cast<std::size_t>(m_worst)];
            if (!(TryFactor(0.5) < kept))
                Shrink();
        }
        return;
    }
    // The limits leave too little room to reflect, so the step goes straight to contraction.
    const double kept = m_values[static_cast<std::size_t>(m_worst)];
    if (!(TryFactor(0.5) < kept))
        Shrink();
}

double CSimplex::GetSpread() const
{
    if (m_values.empty())
        return 0.0;
    // The ranks date from the last Order but the values are current, so a Step may already have
    // improved the worst slot. Values 3 and 1 give a spread of 1.
    const double worst = m_values[static_cast<std::size_t>(m_worst)];
    const double best = m_values[static_cast<std::size_t>(m_best)];
    const double a = std::fabs(worst);
    const double b = std::fabs(best);
    if (a + b < 1e-200)
        return 0.0;
    return 2.0 * std::fabs(worst - best) / (a + b);
}

void CSimplex::GetBestValue(double& value)
{
    if (!m_initialised)
        return;
    // Evaluated on a copy, because Objective may edit its argument and the stored vertex should
    // stay as it is.
    std::copy(Vertex(m_best), Vertex(m_best) + m_np, m_trial.begin());
    value = Objective(m_trial.data());
}

bool CSimplex::ApplyBest(std::vector<CComponent>& components, double& value)
{
    if (!m_initialised || static_cast<int>(components.size()) != m_n)
        return false;
    double* best = Vertex(m_best);
    // Runs on the vertex itself so that the clamped and linked values are the ones written out.
    // Components are matched by index, so the caller must keep their order.
    value = Objective(best);
    for (int i = 0; i < m_n; ++i) {
        CComponent& c = components[static_cast<std::size_t>(i)];
        c.SetParameter(CComponent::PARAM_AREA, best[3 * i], 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, best[3 * i + 1], 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, best[3 * i + 2], 0.0);
    }
    return true;
}

// Flags are only ever set, so successive groups add up. With two fully free components, group 3
// leaves both positions free: two dimensions and the active vertices 1, 4 and 6.
int CSimplex::FixParameterGroup(int group)
{
    if (!m_initialised || static_cast<int>(m_flag_list.size()) != m_np + 1)
        return 0;
    const bool areas = group == 0 || group == 3;
    const bool positions = group == 1 || group == 5;
    const bool widths = group == 2 || group == 3 || group == 5;
    for (int i = 0; i < m_n; ++i) {
        if (areas)
            m_held[static_cast<std::size_t>(3 * i)] = 1;
        if (positions)
            m_held[static_cast<std::size_t>(3 * i + 1)] = 1;
        if (widths)
            m_held[static_cast<std::size_t>(3 * i + 2)] = 1;
    }
    // The simplex continues on the face of the free parameters: dimension,
    // sums and ordering follow the vertices that remain active.
    int free = 0;
    for (int j = 0; j < m_np; ++j)
        if (IsActive(j))
            ++free;
    m_dimensions = free;
    ComputeSums();
    Order();
    return free;
}
