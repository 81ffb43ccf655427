// Principal axes of a small set of spectra seen as a cloud of points.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/SVDecom.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// Shifts private copies of the spectra, decomposes them as the columns of one matrix and turns
// each right vector into a drawn axis. The left vectors are written over the copies, and their
// extent sets the common drawing range, so the blocks' own arrays are only read. The outputs fill
// in stages: the matrix is zeroed before the blocks are read, while the sum and the eigenvalues
// follow only after a successful decomposition. A failure in between leaves a zero matrix, an
// empty sum and no new eigenvalues.
int CFactorAnalysis::FactorSpaceAxes(CVamasFile& file, const std::vector<int>& blocks, std::vector<double>& axes,
                                     std::vector<double>& axis_sum, std::vector<double>& eigenvalues,
                                     int centre_on_mean, int scale_by_singular_values)
{
    axis_sum.clear();
    const int count = static_cast<int>(blocks.size());
    if (count < 1 || count > kMaxImageBlocks) {
        axes.clear();
        return 0;
    }
    axes.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(count), 0.0);
    int n = -1;
    std::vector<const double*> data;
    for (int index : blocks) {
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block) || (n >= 0 && points != n))
            return 0;
        n = points;
        data.push_back(values);
    }
    if (n <= 0)
        return 0;
    std::vector<std::vector<double>> copies(static_cast<std::size_t>(count), std::vector<double>(n));
    for (int j = 0; j < count; ++j) {
        const double* x = data[static_cast<std::size_t>(j)];
        double shift = 0.0;
        if (centre_on_mean) {
            for (int i = 0; i < n; ++i)
                shift += x[i];
            shift /= n;
        } else {
            shift = *std::min_element(x, x + n);
        }
        for (int i = 0; i < n; ++i)
            copies[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = x[i] - shift;
    }
    // This counts as success, but axis_sum is still empty and no eigenvalue was appended, so a
    // caller has to check the sizes before indexing either.
    if (count >= n)
        return 1;

    std::vector<double*> columns;
    for (auto& copy : copies)
        columns.push_back(copy.data());
    CSVDecom svd(n, count);
    const std::vector<const double*> input(columns.begin(), columns.end());
    if (!svd.DecomposeColumns(input, 0) || !svd.GetSortedLeftVectors(columns, true))
        return 0;

    axis_sum.assign(static_cast<std::size_t>(count), 0.0);
    std::vector<double> deviation(static_cast<std::size_t>(count));
    double range = 0.0;
    for (int k = 0; k < count; ++k) {
        const std::vector<double>& c = copies[static_cast<std::size_t>(k)];
        double mean = 0.0;
        for (double v : c)
            mean += v;
        mean /= n;
        // Clamping both ends to zero keeps the origin inside the extent: values from 2 to 10 count
        // as 0 to 10 and give 5 * 10 / 8 = 6.25. The largest such figure over all vectors becomes
        // the range R.
        const double top = std::max(0.0, *std::max_element(c.begin(), c.end()));
        const double bottom = std::min(0.0, *std::min_element(c.begin(), c.end()));
        double ss = 0.0;
        for (double v : c)
            ss += (v - mean) * (v - mean);
        deviation[static_cast<std::size_t>(k)] = std::sqrt(ss / n);
        range = std::max(range, std::fabs(5.0 * (top - bottom) / 8.0));
    }
    std::vector<double> e(static_cast<std::size_t>(count), 0.0);
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        double value = 0.0;
        const bool ok = svd.GetEigenvalue(k, value);
        // An eigenvalue that cannot be had counts as 1.0 for the scaling only; the appended entry
        // and the total take whatever is in value, which starts at 0.
        e[static_cast<std::size_t>(k)] = ok ? value : 1.0;
        eigenvalues.push_back(value);
        total += value;
    }
    // Lengths follow the singular values relative to the first (R at the
    // largest), or the share of the variance each axis leaves out.
    const double d = scale_by_singular_values ? std::sqrt(e.front()) : total - e.back();
    std::vector<double> v;
    for (int k = 0; k < count; ++k) {
        // A skipped axis keeps its zero row and adds nothing to the sum.
        if (!svd.GetSortedRightVector(k, v, false) || static_cast<int>(v.size()) != count)
            continue;
        const double ek = e[static_cast<std::size_t>(k)];
        double scale = deviation[static_cast<std::size_t>(k)];
        // With eigenvalues 9 and 1 and R = 6.25, singular value scaling has d = 3 and lengths 6.25
        // and 2.08. The other mode has d = 9 and lengths 0.46 and 4.17, so there the last axis is
        // the longest, at 2R/3. A vanishing d, as with a single spectrum in that mode, leaves the
        // deviation as the length.
        if (d > 1e-200)
            scale = scale_by_singular_values ? std::sqrt(std::max(ek, 0.0)) * range / d
                                             : 2.0 * (total - ek) * range / (3.0 * d);
        for (int i = 0; i < count; ++i) {
            axes[static_cast<std::size_t>(k) * count + i] = scale * v[static_cast<std::size_t>(i)];
            axis_sum[static_cast<std::size_t>(i)] += scale * v[static_cast<std::size_t>(i)];
        }
    }
    return 1;
}
