// Deflation, orthogonalisation and pair rotations of a block list, in place,
// by the elementary vector operations instead of a full decomposition.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/FactorVectors.h"
#include "multivariate/OrderingProcess.h"
#include "svd/RowKernels.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using svdrows::Dot;

// The active arrays of all blocks (n values each), every block's data
// saved first. False after the message when a block cannot be read again.
bool SaveAndCollect(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks, int n,
                    std::vector<double*>& vectors, const char* message)
{
    vectors.clear();
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block) || count != n || values == nullptr)
            return CFactorBlocks::Fail(reporter, message) != 0;
        // The copy has to be taken before the pointer is handed out, because the callers write
        // straight through these pointers.
        block->SaveOriginalData();
        vectors.push_back(values);
    }
    return true;
}

// The pair rotations' checks: every block present with readable data of the
// previous block's non-zero length, saved on the way. n < 0 on failure.
int SaveRotationList(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                     std::vector<double*>& vectors)
{
    int n = -1;
    vectors.clear();
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return -1;
        // Saving comes before the read, so a block that then fails to read already has its saved
        // copy. At this stage no values have been changed by a rotation.
        block->SaveOriginalData();
        int count = 0;
        double* values = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block) || values == nullptr)
            return -1;
        // The first block only sets the length. An empty first block is caught at the second one,
        // which either differs from it or is empty too, so with two or more blocks a returned
        // length is at least 1.
        if (n >= 0 && (count != n || count == 0)) {
            CFactorBlocks::Fail(reporter, CFactorBlocks::kSameChannels);
            return -1;
        }
        n = count;
        vectors.push_back(values);
    }
    return n;
}

}  // namespace

// Works through the targets in list order, and each one acts on every vector after it, later
// targets included. A target is therefore normalised in the state the earlier ones left it in. For
// the target (3, 4), which becomes (0.6, 0.8), a later vector (1, 2) has the product 2.2: its
// projection is (1.32, 1.76) and its Gram-Schmidt remainder (-0.32, 0.24).
int CFactorAnalysis::DeflateByTargets(CVamasFile& file, const std::vector<int>& blocks, int targets,
                                      int gram_schmidt)
{
    const int count = static_cast<int>(blocks.size());
    if (count > kMaxImageBlocks || count < 2)
        return 0;
    const int n = CFactorBlocks::CommonLength(m_reporter, file, blocks, false, nullptr);
    if (n < 0)
        return 0;
    std::vector<double*> vectors, backgrounds;
    for (int index : blocks) {
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block) || points != n)
            return 0;
        block->SaveOriginalData();
        // Only a background array of the data's length takes the old values.
        int b_count = 0;
        double* background = nullptr;
        if (!block->GetBackgroundArray(b_count, background) || b_count != n)
            background = nullptr;
        vectors.push_back(values);
        backgrounds.push_back(background);
    }
    CFactorVectors ops;
    for (int p = 0; p < std::min(targets, count); ++p) {
        double* target = vectors[static_cast<std::size_t>(p)];
        const double norm = std::sqrt(Dot(target, target, n));
        // With Gram-Schmidt, a target that is a combination of earlier ones can end up here with
        // no length left. Vectors already processed stay changed on this return, so the caller has
        // to restore the blocks.
        if (norm < 1e-200)
            return 0;
        for (int i = 0; i < n; ++i)
            target[i] /= norm;
        for (int q = p + 1; q < count; ++q) {
            if (gram_schmidt)
                ops.OrthogonaliseToVector(target, vectors[static_cast<std::size_t>(q)], n);
            else
                ops.ProjectOntoVector(target, vectors[static_cast<std::size_t>(q)],
                                      backgrounds[static_cast<std::size_t>(q)], n);
        }
    }
    return 1;
}

int CFactorAnalysis::SummedGramSchmidt(CVamasFile& file, const std::vector<int>& blocks, int a)
{
    const int count = static_cast<int>(blocks.size());
    if (count > kMaxImageBlocks || count < 1)
        return 0;
    const int n = CFactorBlocks::CommonLength(m_reporter, file, blocks, false);
    if (n < 0)
        return 0;
    std::vector<double*> vectors;
    if (!SaveAndCollect(m_reporter, file, blocks, n, vectors, "Error in calculating data for PCA."))
        return 0;
    // Lists with at least as many vectors as channels are left as they are and still reported as
    // success.
    if (count >= n)
        return 1;
    CFactorVectors ops;
    // The last vector has nothing after it to sum, so at most count - 1 rounds run, however large
    // a is.
    for (int p = 0; p < std::min(a, count - 1); ++p) {
        double* x = vectors[static_cast<std::size_t>(p)];
        // The sum has to be complete before any later vector is changed, since it is built from
        // their current values. For (1, 0, 0) and (1, 1, 0) it is (2, 1, 0), and the second vector
        // then becomes (-0.2, 0.4, 0). The sum itself is not normalised.
        for (int q = p + 1; q < count; ++q)
            for (int i = 0; i < n; ++i)
                x[i] += vectors[static_cast<std::size_t>(q)][i];
        for (int q = p + 1; q < count; ++q)
            ops.OrthogonaliseToVector(x, vectors[static_cast<std::size_t>(q)], n);
    }
    return 1;
}

// Each round gathers all vectors into vector 0, takes its direction as the factor and removes that
// direction from every vector. The vectors hold the residuals after the last round, so output 2
// needs no further step, while the other outputs overwrite them from the stored factors or the
// unprocessed data.
int CFactorAnalysis::SummedVectorDeflation(CVamasFile& file, const std::vector<int>& blocks, int output,
                                           int factors, int rebuild)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() ||
        !CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed, n))
        return 0;
    const auto signed_sqrt = COrderingProcess::SignedSqrt;
    if (output == 3)
        for (double* x : vectors)
            for (int i = 0; i < n; ++i)
                x[i] = signed_sqrt(x[i]);
    const int count = static_cast<int>(vectors.size());
    if (count == 0)
        return 0;
    // Enough factors are extracted for the rebuild even when fewer were asked for: factors 3 and
    // rebuild 5 with 4 vectors give 4 of each. This keeps r_count within f_count, so the
    // projection stays inside the store.
    int f_count = std::min(std::max({factors, 1, rebuild}), count);
    const int r_count = std::clamp(rebuild, 0, count);
    const std::size_t len = static_cast<std::size_t>(n);
    std::vector<double> store(static_cast<std::size_t>(f_count) * len);
    std::vector<double> scores(static_cast<std::size_t>(count));
    double* x0 = vectors[0];
    for (int k = 0; k < f_count; ++k) {
        for (int l = 1; l < count; ++l) {
            const double* x = vectors[static_cast<std::size_t>(l)];
            // After each addition the sum is rescaled to the two lengths added together, so
            // partial cancellation does not shorten it. (3, 0) and (0, 4) sum to (3, 4) of length
            // 5, which is stretched to (4.2, 5.6) of length 7. If the two cancel completely, the
            // rescaling is skipped.
            const double f = std::sqrt(Dot(x0, x0, n)), g = std::sqrt(Dot(x, x, n));
            for (int i = 0; i < n; ++i)
                x0[i] += x[i];
            const double h = std::sqrt(Dot(x0, x0, n));
            if (h > 1e-200)
                for (int i = 0; i < n; ++i)
                    x0[i] *= (f + g) / h;
        }
        // The factor has to be a copy, because vector 0 is itself deflated below. It lies along
        // the factor, so it drops to about zero and the next round's sum starts afresh from the
        // later vectors.
        double* factor = store.data() + static_cast<std::size_t>(k) * len;
        std::copy(x0, x0 + n, factor);
        const double length = std::sqrt(Dot(factor, factor, n));
        if (length > 1e-200)
            for (int i = 0; i < n; ++i)
                factor[i] /= length;
        double ss = 0.0;
        for (int l = 0; l < count; ++l) {
            double* x = vectors[static_cast<std::size_t>(l)];
            const double s = Dot(x, factor, n);
            scores[static_cast<std::size_t>(l)] = s;
            ss += s * s;
        }
        for (int l = 0; l < count; ++l) {
            double* x = vectors[static_cast<std::size_t>(l)];
            const double s = scores[static_cast<std::size_t>(l)];
            for (int i = 0; i < n; ++i)
                x[i] -= s * factor[i];
        }
        // The unit factor is needed for the scores and the deflation, so it takes its size only
        // now: the root of the summed squared scores, vector 0's included.
        const double scale = std::sqrt(ss);
        for (int i = 0; i < n; ++i)
            factor[i] *= scale;
    }
    if (output == 1 || output == 3) {
        std::vector<double> o(len);
        for (int l = 0; l < count; ++l) {
            const double* saved = unprocessed[static_cast<std::size_t>(l)];
            // Without unprocessed data there is nothing to project, and the vector keeps its
            // residual.
            if (saved == nullptr)
                continue;
            // Working on a copy keeps the saved data unchanged when output 3 takes roots. The
            // result is squared again with its sign kept, so -2 becomes -4.
            std::copy(saved, saved + n, o.begin());
            if (output == 3)
                for (double& v : o)
                    v = signed_sqrt(v);
            double* x = vectors[static_cast<std::size_t>(l)];
            COrderingProcess::Project(o.data(), store.data(), r_count, n, x);
            if (output == 3)
                for (int i = 0; i < n; ++i)
                    x[i] = x[i] > 0.0 ? x[i] * x[i] : -x[i] * x[i];
        }
    } else if (output != 2) {
        // All f_count factors are written, which can be more than the requested number when
        // rebuild is larger. Vectors beyond them keep their residuals.
        for (int k = 0; k < f_count; ++k)
            std::copy(store.begin() + static_cast<std::ptrdiff_t>(k) * n,
                      store.begin() + static_cast<std::ptrdiff_t>(k + 1) * n, vectors[static_cast<std::size_t>(k)]);
    }
    return 1;
}

int CFactorAnalysis::RotateChannelPairs(CVamasFile& file, const std::vector<int>& blocks, int columns)
{
    const int count = static_cast<int>(blocks.size());
    if (count < 2)
        return 0;
    std::vector<double*> rows;
    const int n = SaveRotationList(m_reporter, file, blocks, rows);
    if (n < 0)
        return 0;
    // Columns past the last channel do not exist.
    const int c = std::min(columns, n);
    std::vector<double> first(static_cast<std::size_t>(count)), other(static_cast<std::size_t>(count));
    CFactorVectors ops;
    for (int j = 0; j < c; ++j) {
        const int height = count - j;
        // Blocks are rows here, so a channel column has to be gathered from separate arrays before
        // it can be rotated. Rows above j are left out: with 3 blocks and j = 1 only rows 1 and 2
        // take part.
        for (int r = j; r < count; ++r)
            first[static_cast<std::size_t>(r - j)] = rows[static_cast<std::size_t>(r)][j];
        for (int k = j + 1; k < n; ++k) {
            for (int r = j; r < count; ++r)
                other[static_cast<std::size_t>(r - j)] = rows[static_cast<std::size_t>(r)][k];
            ops.RotatePair(first.data(), other.data(), height);
            // The partner column goes back at once, while column j stays in its buffer, carries
            // its rotated values into the next pair and is stored only after the last partner.
            for (int r = j; r < count; ++r)
                rows[static_cast<std::size_t>(r)][k] = other[static_cast<std::size_t>(r - j)];
        }
        for (int r = j; r < count; ++r)
            rows[static_cast<std::size_t>(r)][j] = first[static_cast<std::size_t>(r - j)];
    }
    return 1;
}

int CFactorAnalysis::RotateAdjacentPairs(CVamasFile& file, const std::vector<int>& blocks)
{
    const int count = static_cast<int>(blocks.size());
    if (count < 2)
        return 0;
    std::vector<double*> vectors;
    const int n = SaveRotationList(m_reporter, file, blocks, vectors);
    if (n < 0)
        return 0;
    CFactorVectors ops;
    // Going backwards, each vector is first rotated with its successor and then, already changed,
    // serves as the second of the next pair. Four blocks give the pairs (2,3), (1,2) and (0,1).
    for (int p = count - 2; p >= 0; --p)
        ops.RotatePair(vectors[static_cast<std::size_t>(p)], vectors[static_cast<std::size_t>(p + 1)], n);
    return 1;
}

int CFactorAnalysis::CyclicRotation(CVamasFile& file, const std::vector<int>& blocks)
{
    const int count = static_cast<int>(blocks.size());
    std::vector<double*> vectors;
    int n = -1;
    for (int index : blocks) {
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block) || values == nullptr)
            return 0;
        if (n >= 0 && (points != n || points < 2))
            return 0;
        block->SaveOriginalData();
        n = points;
        vectors.push_back(values);
    }
    // One or two spectra are left unturned and reported as success, though they have been saved.
    if (count <= 2)
        return 1;
    const std::size_t len = static_cast<std::size_t>(n);
    // The index wraps round, so with 4 vectors the one at 2 meets 3, 0 and 1, and not itself.
    const auto vec = [&](int k) { return vectors[static_cast<std::size_t>(k % count)]; };
    // Results are collected apart from the blocks, because every start vector has to meet the
    // others in their unrotated state; they are copied back after the last one.
    std::vector<double> result(static_cast<std::size_t>(count) * len);
    for (int k = 0; k < count; ++k) {
        double* w = result.data() + static_cast<std::size_t>(k) * len;
        std::copy(vec(k), vec(k) + n, w);
        double A = Dot(w, w, n), B = Dot(w, vec(k + 1), n), C = Dot(vec(k + 1), vec(k + 1), n);
        for (int l = 1; l < count; ++l) {
            const double* x = vec(k + l);
            // Equal lengths would divide by zero, so they take a right angle, which halves to 45
            // degrees: (1, 0) with (0.6, 0.8) gives their sum over root 2, about (1.13, 0.57). For
            // a negative product the angle also flips the sign of w, so the two terms still
            // reinforce each other: (1, 0) with (-0.6, 0.8) gives about (-1.13, 0.57).
            const double phi = std::fabs(C - A) > 1e-200 ? std::atan(std::fabs(2.0 * B / (C - A))) : std::numbers::pi / 2;
            const double theta = B < 0.0 ? -(std::numbers::pi - phi / 2.0) : -phi / 2.0;
            const double c = std::cos(theta), s = std::sin(theta);
            for (int i = 0; i < n; ++i)
                w[i] = w[i] * c - x[i] * s;
            A = Dot(w, w, n);
            // Every turn changes w, so its products are taken anew for the next partner; after the
            // last turn there is none.
            if (l < count - 1) {
                const double* y = vec(k + l + 1);
                B = Dot(y, w, n);
                C = Dot(y, y, n);
            }
        }
    }
    for (int k = 0; k < count; ++k)
        std::copy(result.begin() + static_cast<std::ptrdiff_t>(k) * n,
                  result.begin() + static_cast<std::ptrdiff_t>(k + 1) * n, vectors[static_cast<std::size_t>(k)]);
    return 1;
}
