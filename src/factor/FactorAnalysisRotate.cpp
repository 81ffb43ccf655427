// Rotation of data vectors among themselves.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/FactorVectors.h"
#include "multivariate/SVDecom.h"
#include "svd/RowKernels.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using svdrows::Dot;

// Rotates data vectors among themselves, writing the results straight into the block arrays.
// RotateDataPair shifts each vector and then turns a pair by one angle taken from its SVD.
// RotateDataVectors turns each leading vector against all later ones, and in full mode adds passes
// over neighbouring pairs and a closing SVD of the first b columns. Both establish a common length
// first and save each block before its data change.
int CFactorAnalysis::RotateDataPair(CVamasFile& file, const std::vector<int>& blocks, int mode)
{
    if (blocks.empty() || static_cast<int>(blocks.size()) > kMaxImageBlocks)
        return 0;
    const int n = CFactorBlocks::CommonLength(m_reporter, file, blocks, true);
    if (n < 0)
        return 0;
    // Refused before anything is changed: a pair needs more than two points.
    if (blocks.size() == 2 && n <= 2)
        return CFactorBlocks::Fail(m_reporter, "Too many vectors for number of data channels.");
    std::vector<double*> columns;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return CFactorBlocks::Fail(m_reporter, "Error in calculating data for PCA.");
        block->SaveOriginalData();
        int count = 0;
        double* values = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block) || values == nullptr || count != n)
            return CFactorBlocks::Fail(m_reporter, "Error in calculating data for PCA.");
        // The norm is that of the data before the shift.
        const double norm = CFactorBlocks::Norm(values, n);
        double mean = 0.0;
        for (int i = 0; i < n; ++i)
            mean += values[i];
        mean /= n;
        const double minimum = *std::min_element(values, values + n);
        // Mode 1 centres on the mean and mode 0 brings the minimum to zero: 2, 4, 9 becomes -3,
        // -1, 4 or 0, 2, 7. Other modes do not shift.
        const double shift = mode == 1 ? mean : mode == 0 ? minimum : 0.0;
        for (int i = 0; i < n; ++i)
            values[i] -= shift;
        block->SetPCADataSettings(0, mode, norm);
        double start = 0.0, step = 0.0;
        int points = 0;
        if (block->GetAbscissa(start, step, points, 0))
            block->SetPCAAbscissa(start, step);
        columns.push_back(values);
    }
    // With one block, or more than two, the shift and the stored settings are the whole result,
    // and that counts as success.
    if (columns.size() != 2)
        return 1;
    // If the decomposition gives no usable scores, the shifted data stand and the call still
    // returns 1.
    CSVDecom svd(n, 2);
    std::vector<double> scores;
    const std::vector<const double*> input(columns.begin(), columns.end());
    if (!svd.DecomposeColumns(input, 0) || !svd.GetScores(0, scores, false) || scores.size() != 2)
        return 1;
    const double pi = std::numbers::pi;
    double alpha = std::atan(scores[1] / scores[0]);
    if (scores[1] > 0.0 && scores[0] < 0.0)
        alpha = pi - alpha;
    else if (scores[1] < 0.0 && scores[0] > 0.0)
        alpha = 2.0 * pi - alpha;
    // Two zero scores give 0/0, hence NaN, and the pair stays unrotated. A zero first score alone
    // is fine, as the arctangent of infinity is a right angle.
    if (!std::isfinite(alpha))
        return 1;
    const double c = std::cos(alpha), s = std::sin(alpha);
    for (int i = 0; i < n; ++i) {
        // Both old values are needed for both new ones, so they are read before either is
        // overwritten.
        const double a = columns[0][i], b = columns[1][i];
        columns[0][i] = c * a + s * b;
        columns[1][i] = -s * a + c * b;
    }
    return 1;
}

int CFactorAnalysis::RotateDataVectors(CVamasFile& file, const std::vector<int>& blocks, int mode, int factors,
                                       int coefficients)
{
    const int count = static_cast<int>(blocks.size());
    if (count < 1)
        return 0;
    const int b = std::min(factors, count);
    // Full mode needs mode 1 and at least two factors; any other request gets just the plane
    // rotations below.
    const bool full = mode == 1 && b >= 2 && b <= kMaxImageBlocks;
    // Every block is checked before any is changed.
    const int n = CFactorBlocks::CommonLength(m_reporter, file, blocks, true);
    if (n < 0)
        return 0;
    // Every listed block is rotated; the pair passes run below the image
    // block limit only.
    std::vector<double*> columns;
    for (int index : blocks) {
        file.GetBlock(index)->SaveOriginalData();
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block) || values == nullptr || points != n)
            return 0;
        columns.push_back(values);
    }
    // Full mode works on more leading vectors than asked for: b = 3 gives 10, and b = 8 gives 13.
    // The cap at count - 1 guarantees that column j + 1 exists, and a single block skips the loop
    // altogether.
    int leading = full ? std::max(10, b + 5) : std::min(b, count - 1);
    leading = std::min(leading, count - 1);
    const double pi = std::numbers::pi;
    CFactorVectors pairs;
    for (int j = 0; j < leading; ++j) {
        // Going from the end of the list towards j lets a change in a late pair carry into the
        // next one through the column they share.
        if (full && count < kMaxImageBlocks)
            for (int c = count - 2; c >= j; --c)
                pairs.RotatePair(columns[static_cast<std::size_t>(c)], columns[static_cast<std::size_t>(c + 1)], n);
        double* v = columns[static_cast<std::size_t>(j)];
        double* p = columns[static_cast<std::size_t>(j + 1)];
        double s11 = Dot(v, v, n), s12 = Dot(v, p, n), s22 = Dot(p, p, n);
        for (int k = j + 1; k < count; ++k) {
            p = columns[static_cast<std::size_t>(k)];
            // Equal sums of squares would divide by zero, so theta is set to a right angle, which
            // is a turn of 45 degrees. For s11 = 3, s22 = 1 and s12 = 1, theta is 45 degrees and
            // phi is -22.5.
            const double theta =
                std::fabs(s22 - s11) <= 1e-200 ? pi / 2.0 : std::atan(std::fabs(2.0 * s12 / (s22 - s11)));
            const double phi = s12 < 0.0 ? theta / 2.0 - pi : -theta / 2.0;
            const double c = std::cos(phi), s = std::sin(phi);
            for (int i = 0; i < n; ++i) {
                const double a = v[i], q = p[i];
                v[i] = a * c - q * s;
                p[i] = a * s + q * c;
            }
            // These sums serve the next k. They must be taken after the turn, because v has just
            // changed, and the last column has no successor to prepare for.
            if (k + 1 < count) {
                const double* q = columns[static_cast<std::size_t>(k + 1)];
                s11 = Dot(v, v, n);
                s12 = Dot(q, v, n);
                s22 = Dot(q, q, n);
            }
        }
    }
    if (!full || b >= 30 || b > n)
        return 1;
    // These are the same pointers as in columns, so the sorted left vectors land directly in the
    // first b blocks.
    const std::vector<double*> first(columns.begin(), columns.begin() + b);
    CSVDecom svd(n, b);
    const std::vector<const double*> input(first.begin(), first.end());
    if (!svd.DecomposeColumns(input, 0) || !svd.GetSortedLeftVectors(first, true))
        return 0;
    if (!coefficients)
        return 1;
    // The factors live in blocks that are themselves rebuilt below, so copies are needed to keep
    // them unchanged for the later blocks.
    std::vector<std::vector<double>> copies;
    std::vector<const double*> f;
    for (const double* column : first)
        copies.emplace_back(column, column + n);
    for (const auto& copy : copies)
        f.push_back(copy.data());
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr || !CFactorBlocks::RebuildFromFactors(*block, f, n, false))
            return 0;
    }
    return 1;
}
