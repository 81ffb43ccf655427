// Ordered factor sets built a few vectors at a time: each window of the
// block list is decomposed and its arrays overwritten by its scaled left
// singular vectors, largest first, so that repeated overlapping windows
// move the largest components towards the front of the list.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/FactorVectors.h"
#include "multivariate/SVDecom.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kMaxOrderWindow = 200;

// Decomposes the window's arrays and writes back U * w, largest first; a
// window the decomposition refuses stays as it was.
void WindowStep(CSVDecom& svd, std::span<double* const> window)
{
    std::vector<const double*> columns(window.begin(), window.end());
    if (svd.DecomposeColumns(columns, 0))
        svd.GetSortedLeftVectors(window, true);
}

// Window steps of w vectors from V - w down to 0 by w / 2, once more at 0.
void SlidingPasses(std::vector<double*>& vectors, int n, int w, int passes, bool sum_and_difference)
{
    const int count = static_cast<int>(vectors.size());
    CFactorVectors pairs;
    for (int pass = 0; pass < passes; ++pass)
        for (int start : CFactorAnalysis::SlidingWindowStarts(count, w)) {
            const std::span<double* const> window(vectors.data() + start, static_cast<std::size_t>(w));
            if (sum_and_difference) {
                pairs.SumAndDifference(window[0], window[1], n);
            } else {
                CSVDecom svd(n, w);
                WindowStep(svd, window);
            }
        }
}

enum class EPrepared { Refused, Done, Ready };

// The three PCA members' shared start: the checks, then the saved, scaled
// and recorded active data of every block. Done: at least as many vectors
// as channels, so that there is nothing to decompose.
EPrepared PrepareWindowed(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks, int mode,
                          bool factor_abscissa, std::vector<double*>& vectors, int& n)
{
    const int count = static_cast<int>(blocks.size());
    if (count > CFactorAnalysis::kMaxImageBlocks)
        return EPrepared::Refused;
    n = CFactorBlocks::CommonLength(reporter, file, blocks, false);
    // A window needs two vectors.
    if (n < 0 || count < 2)
        return EPrepared::Refused;
    if (!CFactorBlocks::PrepareScaled(reporter, file, blocks, n, mode, vectors, factor_abscissa))
        return EPrepared::Refused;
    return count >= n ? EPrepared::Done : EPrepared::Ready;
}

}  // namespace

std::vector<int> CFactorAnalysis::SlidingWindowStarts(int count, int w)
{
    std::vector<int> starts;
    const int step = w / 2;
    if (w < 2 || count < w)
        return starts;
    for (int s = count - w; s >= 0; s -= step)
        starts.push_back(s);
    starts.push_back(0);
    return starts;
}

int CFactorAnalysis::PCAOrder(CVamasFile& file, const std::vector<int>& blocks, int a)
{
    if (blocks.size() < 2 || a < 2)
        return 0;
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (!CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed, n,
                                        CFactorBlocks::kSameChannels))
        return 0;
    const int count = static_cast<int>(vectors.size());
    if (a > kMaxOrderWindow || count < a)
        return 0;
    CSVDecom svd(n, a);
    std::vector<double*> window(vectors.begin(), vectors.begin() + a);
    double s0 = 1e200, s1 = 1e200, d0 = 1e200, d1 = 1e200, p0 = 0.0, p1 = 0.0;
    for (int cycle = 0; cycle < 10 && d0 > s0 * 1e-6 && d1 > s1 * 1e-6; ++cycle) {
        for (int t = count - 1; t >= a - 1; --t) {
            window[static_cast<std::size_t>(a - 1)] = vectors[static_cast<std::size_t>(t)];
            WindowStep(svd, window);
        }
        double e0 = 0.0, e1 = 0.0;
        // A refused decomposition ends the cycles: nothing moves any more.
        if (!svd.GetEigenvalue(0, e0) || !svd.GetEigenvalue(1, e1))
            break;
        s0 = std::sqrt(e0), d0 = std::fabs(s0 - p0), p0 = s0;
        s1 = std::sqrt(e1), d1 = std::fabs(s1 - p1), p1 = s1;
    }
    return 1;
}

int CFactorAnalysis::OrderWindowedSVD(CVamasFile& file, const std::vector<int>& blocks, int a)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() || !CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed,
                                                          n, CFactorBlocks::kSameChannels))
        return 0;
    const int count = static_cast<int>(vectors.size());
    // One vector has no partner to be ordered against.
    if (count < 2)
        return 0;
    int w = std::clamp(2 * a, 2, 20);
    int passes = 2;
    if (count < w)
        w = count, passes = 1;
    SlidingPasses(vectors, n, w, passes, false);
    return 1;
}

int CFactorAnalysis::PCAWindowedSVD(CVamasFile& file, const std::vector<int>& blocks, int mode)
{
    std::vector<double*> vectors;
    int n = 0;
    if (const EPrepared prepared = PrepareWindowed(m_reporter, file, blocks, mode, false, vectors, n);
        prepared != EPrepared::Ready)
        return prepared == EPrepared::Done ? 1 : 0;
    const int count = static_cast<int>(vectors.size());
    int w = 10, passes = 2;
    if (count < 10)
        w = count, passes = 1;
    SlidingPasses(vectors, n, w, passes, false);
    return 1;
}

int CFactorAnalysis::PCAWindowedSumAndDifference(CVamasFile& file, const std::vector<int>& blocks, int mode)
{
    std::vector<double*> vectors;
    int n = 0;
    if (const EPrepared prepared = PrepareWindowed(m_reporter, file, blocks, mode, false, vectors, n);
        prepared != EPrepared::Ready)
        return prepared == EPrepared::Done ? 1 : 0;
    SlidingPasses(vectors, n, 2, 1, true);
    return 1;
}

int CFactorAnalysis::PCAGroupSort(CVamasFile& file, const std::vector<int>& blocks, int mode)
{
    std::vector<double*> vectors;
    int n = 0;
    if (const EPrepared prepared = PrepareWindowed(m_reporter, file, blocks, mode, true, vectors, n);
        prepared != EPrepared::Ready)
        return prepared == EPrepared::Done ? 1 : 0;
    const int count = static_cast<int>(vectors.size());
    std::vector<int> order(static_cast<std::size_t>(count));
    std::vector<double> score(static_cast<std::size_t>(count), 1e200);
    for (int j = 0; j < count; ++j)
        order[static_cast<std::size_t>(j)] = j;
    const int g = std::min(6, count);
    // Adjacent exchanges, count passes, an exchange only when the later
    // score is strictly greater.
    const auto by_score = [&](auto exchange) {
        for (int pass = 0; pass < count; ++pass)
            for (int p = 0; p + 1 < count; ++p)
                exchange(p);
    };
    for (int cycle = 0; cycle < 6; ++cycle) {
        const int groups = count / g - cycle;
        for (int q = 0; q < groups; ++q) {
            std::vector<double*> window(static_cast<std::size_t>(g));
            for (int c = 0; c < g; ++c)
                window[static_cast<std::size_t>(c)] = vectors[static_cast<std::size_t>(order[q * g + c])];
            CSVDecom svd(n, g);
            WindowStep(svd, window);
            double smallest = 0.0;
            if (!svd.GetEigenvalue(g - 1, smallest))
                continue;
            for (int c = 0; c < g; ++c) {
                double e = 0.0;
                svd.GetEigenvalue(c, e);
                // A group without a smallest component ranks its non-zero
                // components first, still finitely.
                double s = 1.0;
                if (smallest > 1e-200)
                    s = e / smallest;
                else if (e > 1e-200)
                    s = 1e199;
                score[static_cast<std::size_t>(order[q * g + c])] = s;
            }
        }
        by_score([&](int p) {
            if (score[static_cast<std::size_t>(order[p + 1])] > score[static_cast<std::size_t>(order[p])])
                std::swap(order[p], order[p + 1]);
        });
    }
    by_score([&](int p) {
        if (score[static_cast<std::size_t>(p + 1)] > score[static_cast<std::size_t>(p)]) {
            std::swap(score[p], score[p + 1]);
            std::swap_ranges(vectors[static_cast<std::size_t>(p)], vectors[static_cast<std::size_t>(p)] + n,
                             vectors[static_cast<std::size_t>(p + 1)]);
        }
    });
    const int w = std::min(2 * g, count);
    CSVDecom svd(n, w);
    WindowStep(svd, std::span<double* const>(vectors.data(), static_cast<std::size_t>(w)));
    return 1;
}
