// The engine object, its decompositions of a vector set and the hand-over of
// their results.
#include "svd/BallOptimisation.h"

#include "svd/MatrixProduct.h"
#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

using namespace svdrows;

namespace {

// The decompositions sweep the left rows to a finer diagonal limit than the
// right rows, so that the right sweep finds its rows diagonal and keeps each
// right vector paired with its left vector, even for (nearly) equal singular
// values.
constexpr double kLeftDiagonalLimit = 1e-12;

// From this many vectors on, sets that the triangular factor would not
// shrink (fewer than twice as many points as vectors), and the factor of
// taller ones, are decomposed by bidiagonalisation rather than by sweeps.
constexpr int kDenseMinimum = 32;

bool AnyNull(CBallOptimisation::ConstVectorSet vectors)
{
    return std::any_of(vectors.begin(), vectors.end(), [](const double* p) { return p == nullptr; });
}

bool IsZero(const double* x, int m)
{
    return std::all_of(x, x + m, [](double v) { return v == 0.0; });
}

bool HasZeroVector(CBallOptimisation::ConstVectorSet vectors, int m)
{
    return std::any_of(vectors.begin(), vectors.end(), [m](const double* x) { return IsZero(x, m); });
}

// Sizes the work array `a` to `count` copies of `value`; false (with `a`
// empty) when the memory cannot be had.
bool AllocateFilled(std::vector<double>& a, std::size_t count, double value)
{
    if (!Allocate(a, count))
        return false;
    std::fill(a.begin(), a.end(), value);
    return true;
}

}  // namespace

CBallOptimisation::CBallOptimisation()
    : m_triple_warm(0), m_quad_warm(0), m_quint_warm(0), m_quad_scale(0.0), m_n(0), m_m(0), m_k(0), m_L(0)
{
    std::fill(std::begin(m_eigenvalues), std::end(m_eigenvalues), 0.0);
    std::fill(std::begin(m_triple_gram), std::end(m_triple_gram), 0.0);
    std::fill(std::begin(m_gram3), std::end(m_gram3), 0.0);
    std::fill(std::begin(m_gram4), std::end(m_gram4), 0.0);
    std::fill(std::begin(m_gram5), std::end(m_gram5), 0.0);
    for (int i = 0; i < 16; ++i)
        m_quad_rotation[i] = i % 5 == 0 ? 1.0 : 0.0;
}

CBallOptimisation::~CBallOptimisation() { ReleaseWorkspace(); }

void CBallOptimisation::ReleaseWorkspace()
{
    std::vector<double>().swap(m_U);
    std::vector<double>().swap(m_V);
    std::vector<double>().swap(m_w);
    m_n = m_m = m_k = m_L = 0;
    m_unfinished = false;
}

bool CBallOptimisation::KeepUnfinished()
{
    m_unfinished = true;
    return false;
}

void CBallOptimisation::ClearResults()
{
    m_U.clear();
    m_V.clear();
    m_w.clear();
    m_n = m_m = m_k = m_L = 0;
    m_unfinished = false;
}

bool CBallOptimisation::AllocateWorkspace(std::size_t u_count, std::size_t v_count, std::size_t w_count)
{
    // What was had before a failure stays held (and refuses hand-over) until
    // the engine is emptied or destroyed.
    if (!Allocate(m_U, u_count) || !Allocate(m_V, v_count) || !Allocate(m_w, w_count))
        return false;
    m_unfinished = false;
    return true;
}

void CBallOptimisation::SweepGroups(double* rows, int p, int q, double diagonal_limit)
{
    if (p <= 1)
        return;
    struct Limit {
        double& value;
        double saved;
        ~Limit() { value = saved; }
    } restore{m_diagonal_limit, m_diagonal_limit};
    m_diagonal_limit = diagonal_limit;
    auto row = [rows, q](int i) { return rows + static_cast<std::size_t>(i) * q; };
    if (p == 2) {
        RotatePair(row(0), row(1), q);
        return;
    }
    if (p == 3) {
        m_triple_warm = 0;
        RotateTriple(row(0), row(1), row(2), q);
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int l = 0; l <= p - 3; ++l) {
            m_triple_warm = 0;
            for (int r = p - 1; r >= l + 2; --r)
                RotateTriple(row(l), row(l + 1), row(r), q);
        }
    }
}

bool CBallOptimisation::ReorthogonaliseSmallRows()
{
    // A left vector of a small singular value w_i carries rounding errors of
    // the order eps w_max / w_i, also in its angles with the other vectors.
    // Such vectors lose their parts along the vectors of larger values
    // (twice, for stability), so that U stays orthonormal; A = U diag(w) V^T
    // changes by no more than those errors times w_i.
    std::vector<int>& order = m_work_order;
    try {
        order.clear();
        order.reserve(static_cast<std::size_t>(m_n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < m_n; ++i)
        if (m_w[i] > 1e-300)
            order.push_back(i);
    if (order.size() < 2)
        return true;
    // Largest value first, equal values in index order (an insertion sort,
    // which needs no work memory).
    for (std::size_t k = 1; k < order.size(); ++k) {
        const int i = order[k];
        std::size_t j = k;
        for (; j > 0 && m_w[i] > m_w[order[j - 1]]; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    // Every row after the first gets one pass: the left vectors formed from
    // the right ones carry the right vectors' departure from orthogonality
    // times w_max / w_i. A row that loses much of its length in a pass
    // (cancellation) gets a second pass.
    auto row = [this](int i) { return m_U.data() + static_cast<std::size_t>(i) * m_L; };
    // The rows are taken in blocks: each finished row is read once for the
    // whole block rather than once per row, then the block's rows are
    // orthonormalised among themselves. Every pass repeats both steps.
    constexpr std::size_t kBlock = 8;
    double before[kBlock];
    for (std::size_t k = 1; k < order.size(); k += kBlock) {
        const std::size_t end = std::min(order.size(), k + kBlock);
        bool again = true;
        for (int pass = 0; pass < 2 && again; ++pass) {
            for (std::size_t b = k; b < end; ++b)
                before[b - k] = std::sqrt(SumSquares(row(order[b]), m_L));
            for (std::size_t j = 0; j < k; ++j) {
                const double* x = row(order[j]);
                std::size_t b = k;
                for (; b + 4 <= end; b += 4)
                    ProjectOutOfFour(x, row(order[b]), row(order[b + 1]), row(order[b + 2]), row(order[b + 3]), m_L);
                for (; b < end; ++b) {
                    double* u = row(order[b]);
                    AddScaled(u, x, m_L, -Dot(x, u, m_L));
                }
            }
            again = false;
            for (std::size_t b = k; b < end; ++b) {
                double* u = row(order[b]);
                for (std::size_t j = k; j < b; ++j)
                    AddScaled(u, row(order[j]), m_L, -Dot(row(order[j]), u, m_L));
                if (!(NormaliseRow(u, m_L) > 0.5 * before[b - k]))
                    again = true;
            }
        }
    }
    return true;
}

void CBallOptimisation::FinishRowsByW()
{
    for (int i = 0; i < m_n; ++i) {
        const double wi = m_w[i];
        if (std::fabs(wi) > 1e-300) {
            ScaleRow(m_U.data() + static_cast<std::size_t>(i) * m_L, m_L, 1.0 / wi);
            ScaleRow(m_V.data() + static_cast<std::size_t>(i) * m_n, m_n, 1.0 / wi);
        }
    }
}

bool CBallOptimisation::IterateRectangular(const double* const* x, int n, int length)
{
    std::vector<double>& nu = m_work_u_norms;
    std::vector<double>& nv = m_work_v_norms;
    std::vector<double>& P = m_work_products;  // x_j . U_t, taken before V is swept
    if (!Allocate(nu, n) || !Allocate(nv, n) || !Allocate(P, static_cast<std::size_t>(n) * n))
        return false;
    double* U = m_U.data();
    double* V = m_V.data();
    auto urow = [U, length](int i) { return U + static_cast<std::size_t>(i) * length; };
    auto vrow = [V, n](int i) { return V + static_cast<std::size_t>(i) * n; };
    auto norms = [](const double* rows, int count, int len, std::vector<double>& out) {
        for (int i = 0; i < count; ++i) {
            double s = SumSquares(rows + static_cast<std::size_t>(i) * len, len);
            if (std::fabs(s) < 1e-200)
                s = 0.0;
            out[i] = std::sqrt(std::fabs(s));
        }
    };
    for (int r = 0; r < 12; ++r) {
        SweepGroups(U, n, length, kLeftDiagonalLimit);
        norms(U, n, length, nu);
        for (int t = 0; t < n; ++t) {
            for (int j = 0; j < n; ++j) {
                const double p = Dot(x[j], urow(t), length);
                P[static_cast<std::size_t>(t) * n + j] = p;
                vrow(t)[j] = nu[t] > 1e-300 ? p / nu[t] : 0.0;
            }
        }
        SweepGroups(V, n, n);
        norms(V, n, n, nv);
        bool converged = true;
        for (int i = 0; i < n; ++i) {
            double wi = 0.0;
            if (nu[i] > 1e-300 && nv[i] > 1e-300)
                wi = Dot(vrow(i), P.data() + static_cast<std::size_t>(i) * n, n) / (nu[i] * nv[i]);
            wi = StoreSingularValue(i, wi, urow(i), length);
            if (converged && !(std::fabs(std::fabs(wi) - std::fabs(nu[i])) < 1e-11 * std::fabs(wi)))
                converged = false;
        }
        if (converged && r >= 3)
            break;
    }
    return true;
}

bool CBallOptimisation::DecomposeTall(ConstVectorSet vectors, int m)
{
    const int n = static_cast<int>(vectors.size());
    std::vector<double>& R = m_work_factor;
    if (!TriangularFactor(vectors.data(), n, m, R, m_work_factor_rows) ||
        !AllocateWorkspace(std::size_t(n) * n, std::size_t(n) * n, n))
        return false;
    // The iteration runs on the columns of R, which have the Gram matrix of
    // the input vectors; the left vectors are then formed from the input.
    std::vector<const double*>& cols = m_work_columns;
    try {
        cols.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return KeepUnfinished();
    }
    for (int j = 0; j < n; ++j)
        cols[j] = R.data() + static_cast<std::size_t>(j) * n;
    m_n = m_m = m_k = m_L = n;
    if (n < kDenseMinimum || !DecomposeDense(cols.data(), n, n)) {
        std::copy(R.begin(), R.end(), m_U.begin());
        if (!IterateRectangular(cols.data(), n, n))
            return KeepUnfinished();
        FinishRowsByW();
    }

    // The rows of U over R are done with: U is formed anew, n rows of m.
    std::vector<double>& coef = m_work_products;
    if (!Allocate(coef, m_V.size()))
        return KeepUnfinished();
    for (int i = 0; i < n; ++i) {
        const double f = std::fabs(m_w[i]) > 1e-300 ? 1.0 / m_w[i] : 1.0;
        for (int j = 0; j < n; ++j)
            coef[static_cast<std::size_t>(i) * n + j] = m_V[static_cast<std::size_t>(i) * n + j] * f;
    }
    if (!Allocate(m_U, static_cast<std::size_t>(n) * m))
        return KeepUnfinished();
    CombineVectors(vectors.data(), n, m, coef.data(), n, m_U.data());
    m_m = m_L = m;
    if (!ReorthogonaliseSmallRows())
        return KeepUnfinished();
    return true;
}

bool CBallOptimisation::DecomposeTallDense(ConstVectorSet vectors, int m)
{
    const int n = static_cast<int>(vectors.size());
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    if (!m_work_qr.Reserve(M * N) || !Allocate(m_work_tau, N) || !Allocate(m_work_factor, N * N) ||
        !Allocate(m_work_products, N * N) || !m_work_reflector_factors.Reserve(svdmat::ReflectorFactorSize(n)))
        return false;
    double* a = m_work_qr.data();
    for (int j = 0; j < n; ++j)
        std::copy(vectors[j], vectors[j] + m, a + j * M);
    // The reflectors' block work array may grow here and below.
    try {
        svdmat::HouseholderQR(m, n, a, m, m_work_tau.data(), m_work_blocks, m_work_reflector_factors.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The triangular factor's columns, decomposed as a square set.
    double* R = m_work_factor.data();
    std::vector<const double*>& cols = m_work_columns;
    try {
        cols.resize(N);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int j = 0; j < n; ++j) {
        std::copy(a + j * M, a + j * M + j + 1, R + j * N);
        cols[static_cast<std::size_t>(j)] = R + j * N;
    }
    if (!AllocateWorkspace(M * N, N * N, N))
        return false;
    double* ur = m_work_products.data();
    // On failure the arrays stay for the sweeping road, which sizes them anew.
    if (!DecomposeDense(cols.data(), n, n, ur))
        return false;
    // U = Q [U_R; 0]: orthonormal to rounding, whatever the values. The
    // rows below U_R are zero from U's allocation.
    double* U = m_U.data();
    for (int j = 0; j < n; ++j)
        std::copy(ur + j * N, ur + (j + 1) * N, U + j * M);
    try {
        svdmat::ApplyReflectors(m, n, 0, a, 1, m, m_work_tau.data(), U, n, m, m_work_blocks, false,
                                m_work_reflector_factors.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_n = m_k = n;
    m_m = m_L = m;
    return true;
}

bool CBallOptimisation::DecomposeDense(const double* const* vectors, int n, int m, double* U)
{
    return m_bidiagonal.Decompose(vectors, n, m, U != nullptr ? U : m_U.data(), m_V.data(), m_w.data());
}

bool CBallOptimisation::Decompose(ConstVectorSet vectors, int m, int symmetric)
{
    const int n = static_cast<int>(vectors.size());
    if (n < 1 || m < 1 || AnyNull(vectors))
        return false;
    if (HoldsResults())
        return false;
    const bool dense = n >= kDenseMinimum && n <= m && !(n == m && symmetric);
    if (dense && HasZeroVector(vectors, m))
        return DecomposeWithoutZeroVectors(vectors, m);
    if (dense && m < 2 * n) {
        if (!AllocateWorkspace(std::size_t(n) * m, std::size_t(n) * n, n))
            return false;
        m_n = m_k = n;
        m_m = m_L = m;
        if (DecomposeDense(vectors.data(), n, m))
            return true;
        ClearResults();  // the sweeps reuse the arrays' memory
    }
    if (n == m)
        return symmetric ? DecomposeSquareSymmetric(vectors, n) : DecomposeSquare(vectors, n);
    if (m >= 2 * n) {
        if (n >= kDenseMinimum && DecomposeTallDense(vectors, m))
            return true;
        if (DecomposeTall(vectors, m))
            return true;
        // The arrays had on either road stay held.
        return HoldsResults() ? KeepUnfinished() : false;
    }
    if (!AllocateWorkspace(std::size_t(n) * m, std::size_t(n) * n, n))
        return false;
    m_n = n;
    m_m = m;
    m_k = n;
    m_L = m;
    for (int i = 0; i < n; ++i)
        std::copy(vectors[i], vectors[i] + m, m_U.data() + static_cast<std::size_t>(i) * m);
    if (!IterateRectangular(vectors.data(), n, m))
        return KeepUnfinished();
    FinishRowsByW();
    if (!ReorthogonaliseSmallRows())
        return KeepUnfinished();
    return true;
}

bool CBallOptimisation::DecomposeWithoutZeroVectors(ConstVectorSet vectors, int m)
{
    // The sweeps leave a zero vector's rows at exactly zero with a singular
    // value 0, where bidiagonalisation would give it a rounding-sized value
    // and unit rows; the other vectors are decomposed alone and every zero
    // vector adds a row of zeros to U, V and w.
    const int n = static_cast<int>(vectors.size());
    std::vector<const double*> kept;
    std::vector<int> column;
    try {
        kept.reserve(static_cast<std::size_t>(n));
        column.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int j = 0; j < n; ++j)
        if (!IsZero(vectors[j], m)) {
            kept.push_back(vectors[j]);
            column.push_back(j);
        }
    const int r = static_cast<int>(kept.size());
    if (r > 0 && !Decompose(kept, m, 0))
        return false;
    std::vector<double>& V = m_work_products;
    if (!Allocate(V, static_cast<std::size_t>(n) * n))
        return KeepUnfinished();
    for (int i = 0; i < r; ++i)
        for (int c = 0; c < r; ++c)
            V[static_cast<std::size_t>(i) * n + column[c]] = m_V[static_cast<std::size_t>(i) * r + c];
    try {
        m_U.resize(static_cast<std::size_t>(n) * m, 0.0);
        m_w.resize(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return KeepUnfinished();
    }
    m_V.swap(V);
    m_n = m_k = n;
    m_m = m_L = m;
    return true;
}

bool CBallOptimisation::PrepareSquareRows(ConstVectorSet vectors, int n)
{
    if (HoldsResults() || n < 1 || static_cast<int>(vectors.size()) != n || AnyNull(vectors))
        return false;
    if (!AllocateWorkspace(std::size_t(n) * n, std::size_t(n) * n, n))
        return false;
    if (!AllocateFilled(m_work_u_norms, n, 1.0) || !AllocateFilled(m_work_v_norms, n, 1.0) ||
        !Allocate(m_work_products, n))
        return KeepUnfinished();
    m_n = m_m = m_k = m_L = n;
    for (int i = 0; i < n; ++i)
        std::copy(vectors[i], vectors[i] + n, m_U.data() + static_cast<std::size_t>(i) * n);
    return true;
}

void CBallOptimisation::SquareRowNorms(int n)
{
    for (int i = 0; i < n; ++i) {
        const double su = SumSquares(m_U.data() + static_cast<std::size_t>(i) * n, n);
        const double sv = SumSquares(m_V.data() + static_cast<std::size_t>(i) * n, n);
        m_work_u_norms[i] = std::sqrt(std::fabs(su) < 1e-300 ? 0.0 : std::fabs(su));
        m_work_v_norms[i] = std::sqrt(std::fabs(sv) < 1e-300 ? 0.0 : std::fabs(sv));
    }
}

double CBallOptimisation::SquareRowValue(ConstVectorSet vectors, int i, int n)
{
    double* ui = m_U.data() + static_cast<std::size_t>(i) * n;
    const double* vi = m_V.data() + static_cast<std::size_t>(i) * n;
    const double nu = m_work_u_norms[i];
    const double nv = m_work_v_norms[i];
    double* g = m_work_products.data();
    double wi = 0.0;
    if (nu > 1e-300 && nv > 1e-300) {
        for (int c = 0; c < n; ++c) {
            double s = 0.0;
            for (int l = 0; l < n; ++l)
                s += vectors[l][c] * vi[l];
            g[c] = s / nv;
        }
        for (int c = 0; c < n; ++c)
            wi += ui[c] / nu * g[c];
    }
    return StoreSingularValue(i, wi, ui, n);
}

double CBallOptimisation::StoreSingularValue(int i, double wi, double* row, int length)
{
    if (std::fabs(wi) < 1e-300)
        wi = 0.0;
    if (wi < 0.0) {
        wi = -wi;
        ScaleRow(row, length, -1.0);
    }
    m_w[i] = wi;
    return wi;
}

bool CBallOptimisation::DecomposeSquareSymmetric(ConstVectorSet vectors, int n)
{
    if (!PrepareSquareRows(vectors, n))
        return false;
    for (int r = 0; r < 3; ++r) {
        SweepGroups(m_U.data(), n, n);
        std::copy(m_U.begin(), m_U.end(), m_V.begin());
        SquareRowNorms(n);
        for (int i = 0; i < n; ++i)
            SquareRowValue(vectors, i, n);
    }
    FinishRowsByW();
    return true;
}

bool CBallOptimisation::DecomposeSquare(ConstVectorSet vectors, int n)
{
    if (!PrepareSquareRows(vectors, n))
        return false;
    std::vector<double>& nu = m_work_u_norms;
    double* U = m_U.data();
    double* V = m_V.data();
    for (int r = 0; r < 5; ++r) {
        SweepGroups(U, n, n, kLeftDiagonalLimit);
        for (int t = 0; t < n; ++t) {
            const double* ut = U + static_cast<std::size_t>(t) * n;
            for (int j = 0; j < n; ++j)
                V[static_cast<std::size_t>(t) * n + j] = nu[t] > 1e-300 ? Dot(vectors[j], ut, n) / nu[t] : 0.0;
        }
        SweepGroups(V, n, n);
        SquareRowNorms(n);
        bool converged = true;
        for (int i = 0; i < n; ++i) {
            const double wi = SquareRowValue(vectors, i, n);
            if (std::fabs(std::fabs(wi) - std::fabs(nu[i])) >= 1e-10 * std::fabs(wi) && std::fabs(wi) > 1e-300)
                converged = false;
        }
        if (converged && r >= 3)
            break;
    }
    FinishRowsByW();
    return true;
}

bool CBallOptimisation::DetachResults(std::vector<double>& U, std::vector<double>& V, std::vector<double>& w,
                                      int& m, int& n)
{
    if (m_unfinished || m_U.empty() || m_V.empty() || m_w.empty() || m_k <= 0 || m_L <= 0 || m_n > m_m)
        return false;
    U.swap(m_U);
    V.swap(m_V);
    w.swap(m_w);
    m = m_m;
    n = m_n;
    ReleaseWorkspace();
    return true;
}

bool CBallOptimisation::MultiplyScaledRows(ConstVectorSet A, ConstVectorSet B, const std::vector<double>& sA,
                                           const std::vector<double>& sB, VectorSet C, int n)
{
    const auto size = static_cast<std::size_t>(n);
    if (n < 0 || A.size() != size || B.size() != size || sA.size() != size || sB.size() != size ||
        C.size() != size)
        return false;
    for (int i = 0; i < n; ++i) {
        double* ci = C[i];
        if (!(sB[i] > 1e-300)) {
            std::fill(ci, ci + n, 0.0);
            continue;
        }
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k)
                if (sA[k] > 1e-300)
                    s += (A[k][j] / sA[k]) * (B[i][k] / sB[i]);
            ci[j] = s;
        }
    }
    return true;
}

void CBallOptimisation::CheckDecomposition(ConstVectorSet vectors, int n)
{
    if (n <= 1 || static_cast<int>(vectors.size()) != n || m_U.empty() || m_V.empty() || m_w.empty() || m_n != n ||
        m_L < n)
        return;
    std::vector<double> S1, S2;
    if (!Allocate(S1, static_cast<std::size_t>(n) * n) || !Allocate(S2, static_cast<std::size_t>(n) * n))
        return;
    std::vector<const double*> urows(n), vrows(n);
    std::vector<double*> c1(n), c2(n);
    std::vector<double> vnorm(n), ones(n, 1.0), wscale(n, 1.0), winv(n, 1.0);
    for (int i = 0; i < n; ++i) {
        urows[i] = m_U.data() + static_cast<std::size_t>(i) * m_L;
        vrows[i] = m_V.data() + static_cast<std::size_t>(i) * n;
        c1[i] = S1.data() + static_cast<std::size_t>(i) * n;
        c2[i] = S2.data() + static_cast<std::size_t>(i) * n;
        vnorm[i] = std::sqrt(SumSquares(vrows[i], n));
    }
    for (int j = 0; j < n; ++j) {
        if (!(std::fabs(m_w[j]) > 1e-100 * std::fabs(m_w[0])))
            break;
        wscale[j] = 1.0 / m_w[j];
        winv[j] = m_w[j];
    }
    // Unit rows of V with themselves, U with the w-scaled V, U with the input
    // vectors, and the reverse chain with w divided out.
    MultiplyScaledRows(vrows, vrows, vnorm, vnorm, c1, n);
    MultiplyScaledRows(urows, vrows, ones, wscale, c2, n);
    MultiplyScaledRows(urows, vectors, ones, ones, c1, n);
    MultiplyScaledRows(vectors, urows, winv, ones, c2, n);
}

bool CBallOptimisation::SelfTest()
{
    static const double kValues[8][8] = {
        {-74, 14, 66, -12, 3, 4, 0, 0},   {80, -69, -72, 66, 8, -12, 0, 0}, {18, 21, -5, -30, -7, 4, 0, 0},
        {-11, 28, 7, -23, -4, 4, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 0},
        {-4, 0, 1, 3, 1, 0, 0, 0},        {-8, 7, 4, -3, 0, 1, 0, 0}};
    std::vector<double> storage;
    if (!Allocate(storage, 64))
        return false;
    std::vector<const double*> vectors(8);
    for (int i = 0; i < 8; ++i) {
        std::copy(kValues[i], kValues[i] + 8, storage.data() + 8 * i);
        vectors[i] = storage.data() + 8 * i;
    }
    Decompose(vectors, 8, 0);
    CheckDecomposition(vectors, 8);
    return true;
}
