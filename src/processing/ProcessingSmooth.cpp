// Smoothing, differentiation and integration of a block's data.
#include "processing/Processing.h"

#include "fit/blocks/BlockPolynomial.h"
#include "processing/ProcessingArrays.h"
#include "numerics/SGConv.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <vector>

using processing_arrays::ActiveValues;
using processing_arrays::SavedActiveValues;
using processing_arrays::Values;

namespace {

// Whether variable i is one the all-variable operations leave alone.
bool SkipsVariable(const CVamasBlock* block, int i)
{
    // The transmission and abscissa variables describe how the other variables are to be read, so
    // filtering them along with the data would alter the meaning of each remaining one.
    if (i == block->GetTransmissionVariableIndex())
        return true;
    return block->HasAbscissaVariable() == 1 && i == block->GetAbscissaVariableIndex();
}

}  // namespace

// Smooths the active variable in place, feeding each pass the output of the one before.
// SaveOriginalData comes first because the filter overwrites the values through the pointer from
// ActiveValues. With passes of zero or less the data stay as they are and the result is still
// true.
bool CProcessing::SmoothSavitzkyGolay(CVamasBlock* block, int degree, int width, int passes)
{
    if (block == nullptr || width < degree)
        return false;
    const CSGConv filter(width, degree);
    block->SaveOriginalData();
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(block, v, n) || n < width || filter.IsEmpty())
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        if (!filter.Smooth(v, n))
            return false;
    }
    return true;
}

// Shared body of the four named smoothers. A null kernel selects the filter built from the width
// alone; otherwise the kernel is looked up by its name, so those strings must match what CSGConv
// knows.
bool CProcessing::SmoothWithKernel(CVamasBlock* block, const char* kernel, int width)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n) || n < width)
        return false;
    if (kernel == nullptr) {
        const CSGConv gaussian(width);
        return gaussian.Convolve(v, n);
    }
    const CSGConv named(kernel, width);
    return named.Convolve(v, n);
}

bool CProcessing::SmoothGaussian(CVamasBlock* block, int width)
{
    return SmoothWithKernel(block, nullptr, width);
}

bool CProcessing::SmoothMovingAverage(CVamasBlock* block, int width)
{
    return SmoothWithKernel(block, "Moving Average", width);
}

bool CProcessing::SmoothSpikeAverage(CVamasBlock* block, int width)
{
    return SmoothWithKernel(block, "Spike Average", width);
}

bool CProcessing::SmoothCauchy(CVamasBlock* block, int width)
{
    return SmoothWithKernel(block, "Cauchy", width);
}

// Replaces a point by the mean m of its two neighbours when its distance from m lies strictly
// between percent of sqrt(|m|) and the whole of sqrt(|m|). With neighbours averaging 100 and
// percent 50, a point off by 7 is replaced, while one off by 3 or by 12 is kept. The two end
// points are not changed.
bool CProcessing::SmoothOutliers(CVamasBlock* block, double percent)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    const double t = percent / 100.0;
    double previous = v[0];
    for (int i = 1; i <= n - 2; ++i) {
        const double m = (previous + v[i + 1]) / 2.0;
        const double d = std::fabs(v[i] - m);
        // Keeps the value from before any replacement, so a corrected point does not influence the
        // test of the next one.
        previous = v[i];
        const double poisson = std::sqrt(std::fabs(m));
        if (d > t * poisson && d < poisson)
            v[i] = m;
    }
    return true;
}

// Needs at least as many points as polynomial terms. The x values come from the abscissa variable
// plus the calibration shift, or from start and step when there is no such variable.
bool CProcessing::SmoothPolynomial(CVamasBlock* block, int terms)
{
    double* y = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, y, n) || terms <= 0 || n < terms)
        return false;
    std::vector<double> x(static_cast<std::size_t>(n));
    if (block->HasAbscissaVariable() == 1) {
        double* a = nullptr;
        int count = 0;
        if (!processing_arrays::AbscissaVariable(block, a, count) || count != n)
            return false;
        const double shift = block->GetCalibrationShift();
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = a[i] + shift;
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        block->GetAbscissa(start, step, count, 0);
        // Written as a negated comparison so that a NaN step is refused along with zero and
        // negative ones.
        if (!(step >= 1e-300) || count != n)
            return false;
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = start + i * step;
    }
    // The fit gets its own copy of the ordinates, which stays unchanged whatever happens to the
    // block's array.
    const std::vector<double> data(y, y + n);
    return FitPolynomialToActiveVariable(*block, terms, x, data) != 0;
}

// A variable shorter than the filter is passed over, not treated as a failure, so true means only
// that the block and filter settings were accepted.
bool CProcessing::SmoothAllVariables(CVamasBlock* block, int degree, int width, int passes)
{
    if (block == nullptr || width < degree)
        return false;
    const CSGConv filter(width, degree);
    block->SaveOriginalData();
    for (int i = 0; i < block->GetNumberOfCorrespondingVariables(); ++i) {
        double* v = nullptr;
        int n = 0;
        if (SkipsVariable(block, i) || !Values(block, i, v, n) || n < width)
            continue;
        for (int pass = 0; pass < passes; ++pass)
            filter.Smooth(v, n);
    }
    return true;
}

// Common path of the first and second derivative; the abscissa step scales the result to units of
// the abscissa instead of per channel.
bool CProcessing::DifferentiateActive(CVamasBlock* block, int degree, int width, bool second)
{
    if (block == nullptr || width < degree)
        return false;
    const CSGConv filter(width, degree);
    block->SaveOriginalData();
    const double step = processing_arrays::AbscissaStep(block);
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(block, v, n) || n < width)
        return false;
    return second ? filter.SecondDifferentiate(v, n, step) : filter.Differentiate(v, n, step);
}

bool CProcessing::Differentiate(CVamasBlock* block, int degree, int width)
{
    return DifferentiateActive(block, degree, width, false);
}

bool CProcessing::SecondDifferentiate(CVamasBlock* block, int degree, int width)
{
    return DifferentiateActive(block, degree, width, true);
}

bool CProcessing::DifferentiateAll(CVamasBlock* block, int degree, int width)
{
    if (block == nullptr || width < degree)
        return false;
    const CSGConv filter(width, degree);
    block->SaveOriginalData();
    // With an abscissa variable the step is taken as 1, which makes the derivatives per channel.
    const double step = block->HasAbscissaVariable() == 1 ? 1.0 : processing_arrays::AbscissaStep(block);
    for (int i = 0; i < block->GetNumberOfCorrespondingVariables(); ++i) {
        double* v = nullptr;
        int n = 0;
        if (SkipsVariable(block, i) || !Values(block, i, v, n) || n < width)
            continue;
        filter.Differentiate(v, n, step);
    }
    return true;
}

bool CProcessing::Integrate(CVamasBlock* block, bool zero_adjust)
{
    if (block == nullptr)
        return false;
    const CSGConv filter(5, 2);
    block->SaveOriginalData();
    const double step = processing_arrays::AbscissaStep(block);
    double* v = nullptr;
    int n = 0;
    // The filter is five points wide, so fewer than five values cannot be integrated.
    if (!ActiveValues(block, v, n) || n <= 4)
        return false;
    return filter.Integrate(zero_adjust, v, n, step);
}
