// Replacement of a block's data: synthetic test spectra, positive and
// reflected copies, the fitted model or selected components, and noise.
#include "processing/Processing.h"

#include "fit/Component.h"
#include "settings/QuantSettings.h"
#include "multivariate/Random.h"
#include "quant/QuantRegion.h"
#include "processing/ProcessingArrays.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

using processing_arrays::ActiveValues;
using processing_arrays::SavedActiveValues;
using processing_arrays::ComponentAbscissa;

namespace {

// One polymer recipe: offsets and relative heights of peaks 2 to 4.
struct TestRecipe {
    // Offsets are added to the position of peak 1, and heights are multiples of its height of 100.
    // A height of 0.0 marks an unused slot, which CreateTestSpectrum skips.
    double offset[3];
    double height[3];
};

// Tests 1 to 3 and 5 to 7 share recipes in pairs. Test 4, like 0 and any other number, falls to
// the default. What sets 4 to 7 apart is the background that CreateTestSpectrum adds afterwards.
const TestRecipe& RecipeFor(int test)
{
    static const TestRecipe kPMMA = {{2.2, 3.3, 4.0}, {26.0 / 21.0, 26.0 / 21.0, 52.0 / 21.0}};
    static const TestRecipe kPVA = {{2.6, 3.7, 4.2}, {25.0 / 24.0, 25.0 / 24.0, 13.0 / 12.0}};
    static const TestRecipe kPVC = {{1.1, 0.0, 0.0}, {1.0, 0.0, 0.0}};
    static const TestRecipe kPIB = {{0.4, 0.6, 0.0}, {2.0, 1.0, 0.0}};
    switch (test) {
    case 1: case 5: return kPVA;
    case 2: case 6: return kPVC;
    case 3: case 7: return kPIB;
    default: return kPMMA;
    }
}

// Product Gaussian-Lorentzian of full width 1 and mixing 0.5.
double TestPeak(double x, double centre, double height)
{
    // Half a unit from the centre u is 0.25, so the Gaussian factor is 0.707 and the divisor 1.5,
    // giving about 0.47 of the height.
    constexpr double m = 0.5, w = 1.0;
    const double u = (x - centre) * (x - centre) / (w * w);
    return height * std::exp(-(1.0 - m) * 4.0 * std::log(2.0) * u) / (1.0 + 4.0 * m * u);
}

}  // namespace

bool CProcessing::CreateTestSpectrum(CVamasBlock* block, int test)
{
    if (block == nullptr)
        return false;
    // This must come before v is written, because the spectrum is built in place over the block's
    // values.
    block->SaveOriginalData();
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(block, v, n))
        return false;
    const TestRecipe& recipe = RecipeFor(test);
    const double smax = std::max({recipe.offset[0], recipe.offset[1], recipe.offset[2]});
    // The first peak sits half the largest offset below the middle of the scan, which centres the
    // group. With start 0, step 0.1, 201 points and smax 4.0, the middle is 10, so the peaks run
    // from 8 to 12.
    const double x1 = start + (n - 1) * step / 2.0 - smax / 2.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = start + i * step;
        double value = TestPeak(x, x1, 100.0);
        for (int k = 0; k < 3; ++k) {
            if (recipe.height[k] != 0.0)
                value += TestPeak(x, x1 + recipe.offset[k], 100.0 * recipe.height[k]);
        }
        v[i] = value;
        sum += value;
    }
    // The peak area is taken before the end points are zeroed and before any background is added.
    // It is the divisor that scales the background below.
    const double total = step * sum;
    v[0] = 0.0;
    v[n - 1] = 0.0;
    // Writing the test as a negation also turns away a NaN total, so the division by total further
    // down is reached only with a usable area.
    if (test < 4 || test > 7 || !(total > 1e-200))
        return true;
    // The background grows only between the outermost points whose magnitude exceeds 1e-5. If no
    // point does, the whole scan is used.
    int low = 0, high = n - 1;
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(v[i]) > 1e-5) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0) {
        low = first;
        high = last;
    }
    double b = 10.0, running = 0.0;
    // The walk goes from the last point to the first, and each point receives the background set
    // by the points after it. running sums values that already include the background, so the step
    // feeds on itself. When running reaches half of total, b is 10 * 0.5 + 10 = 15. Outside low to
    // high b keeps its latest value.
    for (int l = n - 1; l >= 0; --l) {
        v[l] += b;
        if (l >= low && l <= high) {
            running += step * v[l];
            b = 10.0 * running / total + 10.0;
        }
    }
    return true;
}

bool CProcessing::ReplaceByPositive(CVamasBlock* block)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    // A negative value takes the nearest earlier non-negative one, or 0 if there is none yet: -2,
    // 3, -1, -4, 5 becomes 0, 3, 3, 3, 5.
    double last = 0.0;
    for (int i = 0; i < n; ++i) {
        if (v[i] < 0.0)
            v[i] = last;
        else
            last = v[i];
    }
    return true;
}

bool CProcessing::ReflectValues(CVamasBlock* block, int mode)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    if (mode == 2) {
        for (int i = 0; i < n; ++i)
            v[i] = -v[i];
        return true;
    }
    double* bg = nullptr;
    int bn = 0;
    // With a background available, values below it are mirrored about it: 7 under a background of
    // 10 becomes 13. Points past the end of the background stay as they are. Without regions or a
    // background the mirror line is zero, which is the fabs loop below.
    if (block->GetNumberOfRegions() > 0 && processing_arrays::Background(block, bg, bn)) {
        for (int i = 0; i < n && i < bn; ++i) {
            if (v[i] < bg[i])
                v[i] = 2.0 * bg[i] - v[i];
        }
        return true;
    }
    for (int i = 0; i < n; ++i)
        v[i] = std::fabs(v[i]);
    return true;
}

bool CProcessing::ReplaceByComponents(CVamasBlock* block, int comp_index)
{
    // A comp_index of -1 sums all components here and in the irregular form, but not in the two
    // derivative forms.
    return ReplaceByComponentSum(block, comp_index, false, false);
}

bool CProcessing::ReplaceByComponentsIrregular(CVamasBlock* block, int comp_index)
{
    return ReplaceByComponentSum(block, comp_index, false, true);
}

bool CProcessing::ReplaceByDerivativeComponents(CVamasBlock* block, int comp_index)
{
    return ReplaceByComponentSum(block, comp_index, true, false);
}

bool CProcessing::ReplaceByDerivativeComponentsIrregular(CVamasBlock* block, int comp_index)
{
    return ReplaceByComponentSum(block, comp_index, true, true);
}

namespace {

// Background types whose model is not extended flat beyond the region ends:
// Regression, Extrap Linear, Extrap Quadratic, Poly Regression, Bilinear,
// Lock, Extrap Both Quadratic, LEIS and Power Fit.
bool KeepsOwnEnds(int type)
{
    switch (type) {
    case CQuantRegion::BG_REGRESSION:
    case CQuantRegion::BG_EXTRAP_LINEAR:
    case CQuantRegion::BG_EXTRAP_QUADRATIC:
    case CQuantRegion::BG_POLY_REGRESSION:
    case CQuantRegion::BG_BILINEAR:
    case CQuantRegion::BG_LOCK:
    case CQuantRegion::BG_EXTRAP_BOTH_QUADRATIC:
    case CQuantRegion::BG_LEIS:
    case CQuantRegion::BG_POWER_FIT:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CProcessing::ReplaceByComponentSum(CVamasBlock* block, int comp_index, bool derivative, bool irregular)
{
    double* v = nullptr;
    int n = 0;
    double tau = 1.0;
    // tau scales every model value. The negated comparison rejects zero, negative and NaN dwell
    // times alike.
    if (!SavedActiveValues(block, v, n) || !block->GetTotalDwellTime(tau) || !(tau >= 1e-200))
        return false;
    std::vector<double> x;
    // The positions are obtained before v is cleared, so a failure here does not leave the data
    // zeroed.
    if (!ComponentAbscissa(block, irregular, n, x))
        return false;
    std::fill(v, v + n, 0.0);
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        const int index = component->GetCompIndex();
        // Selection goes by the component's own index, not its place c in the list, so components
        // sharing an index are summed together. If none matches, the data end up all zero and the
        // call still succeeds.
        const bool selected = index == comp_index || (!derivative && comp_index == -1);
        if (!selected)
            continue;
        for (int j = 0; j < n; ++j)
            v[j] += tau * (derivative ? component->GetPeakDerivative(x[static_cast<std::size_t>(j)])
                                      : component->GetPeakValue(x[static_cast<std::size_t>(j)]));
    }
    return true;
}

bool CProcessing::ReplaceByEnvelope(CVamasBlock* block)
{
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0;
    double tau = 1.0;
    if (!processing_arrays::SavedValuesOverBackground(block, v, bg, n, tau))
        return false;
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    // Positions are computed below as start + j * step, so the abscissa must have exactly as many
    // points as the data.
    if (count != n || n <= 1)
        return false;
    // The order matters: background first, then the flat ends, then the peaks. Extending the ends
    // after the peaks were added would copy peak intensity outwards.
    std::copy(bg, bg + n, v);
    for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block->GetRegion(r);
        if (KeepsOwnEnds(region->GetBackgroundType()))
            continue;
        // The wide type keeps 2 * a and the sums with it from overflowing int before they are
        // clamped to the data.
        const long long a = region->GetAverageWidth();
        // The ends are used wherever they fall inside the data, even when the
        // range as a whole is not valid.
        int first = -1, last = -1;
        region->GetChannelRange(n, start, step, first, last);
        if (first >= 0 && first < n) {
            // With first 50 and a 3, points 43 to 50 all take the value at 50. The upper end
            // mirrors this, so last 100 fills 100 to 107. Regions are handled in turn, so a later
            // one works on what earlier ones left in v.
            for (long long i = std::max(first - 2 * a - 1, 0LL); i <= first; ++i)
                v[i] = v[first];
        }
        if (last >= 0 && last < n) {
            for (long long i = last; i <= std::min(last + 2 * a + 1, static_cast<long long>(n - 1)); ++i)
                v[i] = v[last];
        }
    }
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        for (int j = 0; j < n; ++j)
            v[j] += tau * component->GetPeakValue(start + j * step);
    }
    return true;
}

bool CProcessing::ReplaceByEnvelopeIrregular(CVamasBlock* block)
{
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0;
    double tau = 1.0;
    std::vector<double> x;
    if (!processing_arrays::SavedValuesOverBackground(block, v, bg, n, tau) || !ComponentAbscissa(block, true, n, x))
        return false;
    // Unlike ReplaceByEnvelope, the background is used as it stands, with no flat extension at the
    // region ends.
    std::copy(bg, bg + n, v);
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        for (int j = 0; j < n; ++j)
            v[j] += tau * component->GetPeakValue(x[static_cast<std::size_t>(j)]);
    }
    return true;
}

namespace {

// The generator of one noise operation on this thread. The first thread to
// use it continues the program's one sequence; every later thread (a batch
// worker) draws a sequence of its own, seeded apart, so that threads
// neither wait for one another nor repeat one another's noise.
template <int kOperation>
CRandom& NoiseSource()
{
    // Each value of kOperation instantiates its own counter and its own per-thread generator, so
    // the two operations count threads separately.
    static std::atomic<std::int32_t> threads{0};
    thread_local CRandom random;
    // The initialiser runs once per thread, on its first pass through here. Order 0 is left
    // unseeded. For operation 2, the third thread has order 2 and passes 200008. The factor 100003
    // keeps the numbers of the two operations apart for any realistic thread count.
    thread_local const bool ready = [] {
        const std::int32_t order = threads.fetch_add(1);
        if (order > 0)
            random.UniformDeviate(kOperation * 100003 + order);
        return true;
    }();
    (void)ready;
    return random;
}

CRandom& EnvelopeNoise()
{
    return NoiseSource<1>();
}

CRandom& PoissonNoise()
{
    return NoiseSource<2>();
}

// v[i] += factor sqrt(|v[i]|) g[i], four values at a time where the
// processor has 256-bit vectors (the same results either way).
void AddRootNoisePlain(double* v, const double* g, int n, double factor)
{
    for (int i = 0; i < n; ++i)
        v[i] += factor * std::sqrt(std::fabs(v[i])) * g[i];
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute enables AVX2 for this function alone, so it may be called only after the processor
// check in AddRootNoise.
__attribute__((target("avx2"))) void AddRootNoiseWide(double* v, const double* g, int n, double factor)
{
    const __m256d f = _mm256_set1_pd(factor);
    // Negative zero has only the sign bit set, so the andnot below clears that bit and yields the
    // absolute value.
    const __m256d sign = _mm256_set1_pd(-0.0);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d x = _mm256_loadu_pd(v + i);
        const __m256d root = _mm256_sqrt_pd(_mm256_andnot_pd(sign, x));
        // The products are grouped as in the plain loop, (factor * root) * g, and multiply and add
        // stay separate steps. Regrouping or fusing them would change the rounding and break the
        // match between both paths.
        _mm256_storeu_pd(v + i, _mm256_add_pd(x, _mm256_mul_pd(_mm256_mul_pd(f, root), _mm256_loadu_pd(g + i))));
    }
    // The 0 to 3 values left over go through the plain loop: for n = 10, two blocks of four and
    // then two single values.
    AddRootNoisePlain(v + i, g + i, n - i, factor);
}
#endif

void AddRootNoise(double* v, const double* g, int n, double factor)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        AddRootNoiseWide(v, g, n, factor);
        return;
    }
#endif
    AddRootNoisePlain(v, g, n, factor);
}

// The next `count` deviates of `random` (one a point, in order), drawn
// together; the thread's buffer, valid until its next call.
const double* NoiseDeviates(CRandom& random, int count)
{
    // The buffer only grows, and both noise generators share it on a thread, so a second call
    // overwrites the deviates of the first.
    thread_local std::vector<double> deviates;
    if (deviates.size() < static_cast<std::size_t>(count))
        deviates.resize(static_cast<std::size_t>(count));
    random.GaussianDeviates(deviates.data(), count);
    return deviates.data();
}

}  // namespace

bool CProcessing::AddNoiseToEnvelope(CVamasBlock* block)
{
    double* v = nullptr;
    double* envelope = nullptr;
    double* noise = nullptr;
    int n = 0, en = 0, nn = 0;
    if (block == nullptr || !ActiveValues(block, v, n) ||
        !processing_arrays::Values(block, block->FindMonteCarloEnvelopeVariable(), envelope, en) ||
        !processing_arrays::Values(block, block->FindMonteCarloNoiseVariable(), noise, nn))
        return false;
    // The three arrays may differ in length. Points beyond the shortest keep their present values.
    const int points = std::min({n, en, nn});
    // noise[i] acts as the standard deviation at each point: envelope 1000, noise 30 and deviate
    // -0.5 give 985. The result is rebuilt from the envelope, so repeated calls do not pile up
    // noise.
    const double* g = NoiseDeviates(EnvelopeNoise(), points);
    for (int i = 0; i < points; ++i)
        v[i] = envelope[i] + noise[i] * g[i];
    return true;
}

bool CProcessing::AddPoissonNoise(CVamasBlock* block)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    const CQuantSettings* settings = GetQuantSettings();
    // Missing settings and a factor that is zero, negative or NaN all fall back to 1.
    const double factor = (settings != nullptr && settings->m_poisson_factor > 0.0) ? settings->m_poisson_factor : 1.0;
    // The spread follows the square root of the current value, as in counting statistics: 400 with
    // factor 1 and deviate 0.5 becomes 410. A further call starts from whatever values are then in
    // the block.
    AddRootNoise(v, NoiseDeviates(PoissonNoise(), n), n, factor);
    return true;
}
