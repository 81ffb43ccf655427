// Operations on the engine's own decomposition workspace: preparations,
// workspace sweeps with their finishing steps, the write-back, and the
// further square and Gram-matrix decompositions.
#include "svd/BallOptimisation.h"

#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>

using namespace svdrows;

// Computes singular values and vectors by rotating groups of two, three or four rows until a pivot
// row settles, in the workspace U, V and w that the methods share. A preparation comes first: it
// sets up k = min(n, m) rows of length L = max(n, m) in U and, for some methods, fills V. A sweep
// then rotates U, V or both, with this rule deciding when a pivot stops, and a last step turns row
// lengths into w and scales rows to unit length. The square decompositions fill the workspace
// themselves. Write-back comes last, since it overwrites the input vectors.
struct CBallOptimisation::SweepRule {
    bool stationary;      // repeat until two returned values are equal; else the tolerance rule
    int cap;              // sweeps per pivot at most
    // Read only when stationary is false: a pivot is done once its largest change is at most
    // tolerance * (r + 1), which acts as an absolute bound for small r and a relative one for
    // large r.
    double tolerance;
    int root;             // 2: r = sqrt(value), 4: fourth root, -2: sqrt(|value|)
    // When false, flags set in one sweep carry into the next, and the caller has to clear them
    // between pivots.
    bool clear_per_sweep; // clear the warm-start flags before every sweep
};

namespace {

bool AnyMissing(CBallOptimisation::ConstVectorSet vectors, int n)
{
    // A set shorter than n counts as missing, which keeps the loop below within the set.
    if (static_cast<int>(vectors.size()) < n)
        return true;
    for (int i = 0; i < n; ++i)
        if (!vectors[i])
            return true;
    return false;
}

double RowLength(const double* row, int len) { return std::sqrt(SumSquares(row, len)); }

}  // namespace

// ---- Preparations and write-back -------------------------------------------

bool CBallOptimisation::PrepareShape(ConstVectorSet vectors, int m, bool two_sided)
{
    // The work is done on the shorter side, so that k is at most L and no more than min(n, m) rows
    // are rotated. The shape members are set only after the allocation succeeded.
    const int n = static_cast<int>(vectors.size());
    if (n <= 0 || m <= 0 || AnyMissing(vectors, n))
        return false;
    const bool transposed = m < n;
    // Two-sided work keeps the vectors as the rows of U, so it needs at least as many components
    // as vectors.
    if (two_sided && transposed)
        return false;
    const int k = transposed ? m : n;
    const int L = transposed ? n : m;
    // V is normally k x k. For two-sided work it holds the whole transpose, L rows of k values,
    // and later code must index it with that row length.
    const std::size_t v_count = two_sided ? std::size_t(k) * L : std::size_t(k) * k;
    if (!AllocateWorkspace(std::size_t(k) * L, v_count, k))
        return false;
    m_n = n;
    m_m = m;
    m_k = k;
    m_L = L;
    double* U = m_U.data();
    if (transposed) {
        // Row i gathers component i of the n vectors. Three vectors (1,2), (3,4), (5,6) give k =
        // 2, L = 3 and the rows 1 3 5 and 2 4 6.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                U[std::size_t(i) * n + j] = vectors[j][i];
    } else {
        for (int i = 0; i < n; ++i)
            std::copy(vectors[i], vectors[i] + m, U + std::size_t(i) * m);
    }
    if (two_sided) {
        double* V = m_V.data();
        // V gets the transpose of U: m rows of n values, one row for each component.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                V[std::size_t(i) * n + j] = vectors[j][i];
    }
    return true;
}

bool CBallOptimisation::PrepareWorkspace(ConstVectorSet vectors, int m) { return PrepareShape(vectors, m, false); }

// Leaves the Gram matrix of U's rows in V and the rows themselves in U. The Gram sweeps rotate V
// alone and read the vectors again at the end, while a both-sides sweep uses the two.
bool CBallOptimisation::PrepareGramWorkspace(ConstVectorSet vectors, int m)
{
    if (!PrepareShape(vectors, m, false))
        return false;
    std::vector<const double*> rows(m_k);
    for (int i = 0; i < m_k; ++i)
        rows[i] = m_U.data() + std::size_t(i) * m_L;
    GramMatrixInto(rows, m_L, false, m_V.data());
    return true;
}

bool CBallOptimisation::PrepareTwoSidedWorkspace(ConstVectorSet vectors, int m)
{
    return PrepareShape(vectors, m, true);
}

// Replaces the input by singular value times unit vector. The shape must match the one prepared,
// because n and m decide how U and V are indexed here. A null vector found inside the loops
// returns false after the vectors before it have been written.
bool CBallOptimisation::WriteBackScaledVectors(VectorSet vectors, int m)
{
    const int n = static_cast<int>(vectors.size());
    if (n == 0 || m <= 0 || m_U.empty() || m_w.empty() || n != m_n || m != m_m)
        return false;
    if (IsTransposed()) {
        if (m_V.size() < std::size_t(m) * m)
            return false;
        // With fewer components than vectors there are only m results, so the n - m vectors after
        // them stay zero. For n = 3 and m = 2 the third vector comes back as zeros.
        for (int j = 0; j < n; ++j) {
            if (!vectors[j])
                return false;
            std::fill(vectors[j], vectors[j] + m, 0.0);
        }
        // The vectors of length m are the rows of V in the transposed case, where U was prepared
        // with rows of length n.
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                vectors[j][i] = m_w[j] * m_V[std::size_t(j) * m + i];
        return true;
    }
    for (int i = 0; i < n; ++i) {
        if (!vectors[i])
            return false;
        const double* ui = m_U.data() + std::size_t(i) * m;
        for (int j = 0; j < m; ++j)
            vectors[i][j] = m_w[i] * ui[j];
    }
    return true;
}

// ---- Workspace sweep machinery ---------------------------------------------

bool CBallOptimisation::WorkspaceReady(bool square) const
{
    // The sizes are lower bounds: a larger V, as two-sided work allocates, also passes. The sweeps
    // return without touching the workspace when this is false.
    if (m_U.empty() || m_V.empty() || m_w.empty() || m_k < 1 || m_L < 1)
        return false;
    if (m_U.size() < std::size_t(m_k) * m_L || m_V.size() < std::size_t(m_k) * m_k || m_w.size() < std::size_t(m_k))
        return false;
    return !square || m_L == m_k;
}

// The first group - 1 rows are adjacent and start at p; only the last one, t, moves through the
// matrix. A group other than 2 or 3 is handled as four rows.
double CBallOptimisation::GroupStepOnRows(double* base, int len, int group, int p, int t)
{
    auto row = [base, len](int i) { return base + std::size_t(i) * len; };
    switch (group) {
    case 2:
        return RotatePair(row(p), row(t), len);
    case 3:
        return RotateTriple(row(p), row(p + 1), row(t), len);
    default:
        return RotateQuadruple(row(p), row(p + 1), row(p + 2), row(t), len, 0);
    }
}

// Runs t from the last row up to the one next to the group's fixed rows, so the value returned
// belongs to the step on adjacent rows. With rows = 5, group = 3 and p = 1 the steps use rows 1,
// 2, 4 and then 1, 2, 3, and the second gives the value.
double CBallOptimisation::OneSweep(double* base, int len, int rows, int group, int p)
{
    double value = 0.0;
    for (int t = rows - 1; t >= p + group - 1; --t)
        value = GroupStepOnRows(base, len, group, p, t);
    return value;
}

// For matrices no larger than one group, where a single step covers all the rows. The warm-start
// flag is cleared first because it may stem from other data, such as U before V. Counts other than
// 2, 3 and 4 leave the rows as they are.
void CBallOptimisation::DirectStep(double* base, int len, int count)
{
    auto row = [base, len](int i) { return base + std::size_t(i) * len; };
    if (count == 2) {
        RotatePair(row(0), row(1), len);
    } else if (count == 3) {
        m_triple_warm = 0;
        RotateTriple(row(0), row(1), row(2), len);
    } else if (count == 4) {
        m_quad_warm = 0;
        RotateQuadruple(row(0), row(1), row(2), row(3), len, 0);
    }
}

// One cold step on the last group of adjacent rows. It is what covers pivot rows - group in loops
// that stop just before it: with 6 rows and group 3, pivots 0 to 2 are swept and this step takes
// rows 3, 4 and 5.
void CBallOptimisation::ClosingStep(double* base, int len, int rows, int group)
{
    m_triple_warm = 0;
    m_quad_warm = 0;
    if (group == 2)
        GroupStepOnRows(base, len, 2, rows - 2, rows - 1);
    else
        GroupStepOnRows(base, len, group, rows - group, rows - 1);
}

// Repeats sweeps for one pivot until the rule is met or the cap is reached. Only the tolerance
// rule uses copy, which then needs room for len values; stationary callers pass null.
double CBallOptimisation::SweepPivot(double* base, int len, int rows, int group, int p, const SweepRule& rule,
                                     double* copy, double compare)
{
    double* pivot = base + std::size_t(p) * len;
    auto clear = [&]() {
        if (rule.clear_per_sweep) {
            m_triple_warm = 0;
            m_quad_warm = 0;
        }
    };
    if (rule.stationary) {
        // A start value that no test accepts, so that at least one sweep is made.
        double difference = 1e200;
        // The test is for exact equality. From compare = 1, sweeps giving 9, 9.5 and 9.5 stop
        // after the third and return 9.5. Should the first value equal the compare passed in, one
        // sweep is enough.
        for (int sweep = 0; sweep < rule.cap && difference != 0.0; ++sweep) {
            clear();
            const double value = OneSweep(base, len, rows, group, p);
            difference = compare - value;
            compare = value;
        }
        return compare;
    }
    std::copy(pivot, pivot + len, copy);
    double change = 1e200, r = 0.0;
    for (int sweep = 0; sweep < rule.cap && change > rule.tolerance * (r + 1.0); ++sweep) {
        clear();
        const double value = OneSweep(base, len, rows, group, p);
        // A value of 16 gives r = 2 with root 4 and r = 4 with root 2. The square root of a
        // negative value would be NaN, for which the loop condition is false and the sweeps would
        // end; root -2 avoids this by taking the absolute value.
        r = rule.root == 4 ? std::pow(value, 0.25) : std::sqrt(rule.root < 0 ? std::fabs(value) : value);
        change = MaxChangeAndCopy(pivot, copy, len);
    }
    // Under the tolerance rule this is the argument unchanged, so only stationary callers can use
    // the result.
    return compare;
}

// Finishes a sweep that rotated U alone: w is taken from the row lengths of U, and V is rebuilt
// from the input vectors, which must therefore still hold their original values.
bool CBallOptimisation::FinishF1(ConstVectorSet vectors)
{
    const int k = m_k, L = m_L, n = m_n, m = m_m;
    for (int i = 0; i < k; ++i) {
        double* row = m_U.data() + std::size_t(i) * L;
        const double len = RowLength(row, L);
        m_w[i] = len;
        // A row this short is left as it is, since dividing by its length could overflow. A row
        // (3, 4) gives w = 5 and becomes (0.6, 0.8).
        if (len > 1e-200)
            ScaleRow(row, L, 1.0 / len);
    }
    double* V = m_V.data();
    if (!IsTransposed()) {
        // Entry c of row r is the projection of vector c on unit row r of U. This needs U already
        // scaled, and its length is the singular value, so the rows are normalised below.
        for (int c = 0; c < n; ++c) {
            if (c >= static_cast<int>(vectors.size()) || !vectors[c])
                return false;
            for (int r = 0; r < n; ++r)
                V[std::size_t(r) * n + c] = Dot(vectors[c], m_U.data() + std::size_t(r) * m, m);
        }
    } else {
        // Here a unit row of U holds one weight for each input vector, and row r of V is the sum
        // of the vectors under those weights.
        for (int r = 0; r < m; ++r) {
            double* vr = V + std::size_t(r) * m;
            std::fill(vr, vr + m, 0.0);
            for (int l = 0; l < n; ++l) {
                if (l >= static_cast<int>(vectors.size()) || !vectors[l])
                    return false;
                AddScaled(vr, vectors[l], m, m_U[std::size_t(r) * n + l]);
            }
        }
    }
    for (int i = 0; i < k; ++i)
        NormaliseRow(V + std::size_t(i) * k, k);
    return true;
}

// Used when both sides were rotated: each is normalised by itself, and w comes from U alone. Only
// the first k rows of V are touched, which also suits the two-sided layout with its L rows of k
// values.
void CBallOptimisation::FinishF2()
{
    for (int i = 0; i < m_k; ++i) {
        double* row = m_U.data() + std::size_t(i) * m_L;
        const double len = RowLength(row, m_L);
        m_w[i] = len;
        if (len > 1e-200)
            ScaleRow(row, m_L, 1.0 / len);
    }
    for (int i = 0; i < m_k; ++i)
        NormaliseRow(m_V.data() + std::size_t(i) * m_k, m_k);
}

// Finishes a sweep on the Gram matrix in V. The row lengths there are squares of singular values,
// so w is their square root: a row of length 9 gives w = 3. U is then overwritten with the vectors
// that belong to the unit rows of V.
bool CBallOptimisation::FinishF3(ConstVectorSet vectors)
{
    const int k = m_k, n = m_n, m = m_m;
    for (int i = 0; i < k; ++i) {
        double* row = m_V.data() + std::size_t(i) * k;
        const double len = RowLength(row, k);
        m_w[i] = std::sqrt(len);
        if (len > 1e-200)
            ScaleRow(row, k, 1.0 / len);
    }
    double* U = m_U.data();
    if (!IsTransposed()) {
        if (AnyMissing(vectors, n))
            return false;
        CombineVectors(vectors.data(), n, m, m_V.data(), n, U);
    } else {
        // The unit rows of V are the left vectors here; U holds them too.
        for (int j = 0; j < n; ++j) {
            // U changes its layout here, from k rows of n values to n rows of m, in the same
            // storage. With n = 3 and m = 2 it goes from 2 x 3 to 3 x 2, the third row being zero.
            double* row = U + std::size_t(j) * m;
            if (j < k)
                std::copy(m_V.data() + std::size_t(j) * k, m_V.data() + std::size_t(j + 1) * k, row);
            else
                std::fill(row, row + m, 0.0);
        }
    }
    for (int j = 0; j < n; ++j)
        NormaliseRow(U + std::size_t(j) * m, m);
    return true;
}

// ---- The workspace sweeps ---------------------------------------------------

void CBallOptimisation::SweepPairsToTolerance(ConstVectorSet vectors, int m, int pivot_limit)
{
    if (!WorkspaceReady(false) || m_k == 1)
        return;
    const int k = m_k, L = m_L;
    // A limit of 0 stands for k. A smaller positive limit, say 2 for k = 6, sweeps only pivots 0
    // and 1 and leaves out the closing step, so the later rows are not brought to convergence.
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    if (k == 2) {
        DirectStep(m_U.data(), L, 2);
        FinishF1(vectors);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, L))
        return;
    const SweepRule rule{false, 120, 1e-10, 2, true};
    for (int p = 0; p < k - 1 && p < limit; ++p)
        SweepPivot(m_U.data(), L, k, 2, p, rule, copy.data(), 1.0);
    if (limit == k)
        ClosingStep(m_U.data(), L, k, 2);
    FinishF1(vectors);
}

// Sweeps U and V side by side, one pivot at a time. V is used as k rows of k values, and the
// vectors are not needed because neither side is rebuilt from the input.
void CBallOptimisation::SweepBothSides(int group, int pivot_limit)
{
    const int k = m_k, L = m_L;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    // A matrix no larger than the group is handled by one step of its own size: with group 4 and k
    // = 3 this is a triple.
    if (k <= group) {
        DirectStep(m_U.data(), L, k);
        DirectStep(m_V.data(), k, k);
        FinishF2();
        return;
    }
    const SweepRule rule{true, 120, 0.0, 2, true};
    const int bound = k - group;
    int p = 0;
    for (; p < bound && p < limit; ++p) {
        const double compare = SweepPivot(m_U.data(), L, k, group, p, rule, nullptr, 1.0);
        // V starts from the value U settled on, so it needs just one sweep for this pivot if it
        // returns the same value at once.
        SweepPivot(m_V.data(), k, k, group, p, rule, nullptr, compare);
    }
    // The closing step belongs to pivot k - group and is valid only when all pivots before it were
    // swept; a smaller limit ends the loop early and skips it.
    if (p >= bound) {
        ClosingStep(m_U.data(), L, k, group);
        ClosingStep(m_V.data(), k, k, group);
    }
    FinishF2();
}

void CBallOptimisation::SweepPairsBothSides(ConstVectorSet, int, int pivot_limit)
{
    if (WorkspaceReady(false) && m_k > 1)
        SweepBothSides(2, pivot_limit);
}

void CBallOptimisation::SweepTriplesBothSides(ConstVectorSet, int, int pivot_limit)
{
    if (WorkspaceReady(false) && m_k > 1)
        SweepBothSides(3, pivot_limit);
}

void CBallOptimisation::SweepQuadsBothSides(ConstVectorSet, int, int pivot_limit)
{
    if (WorkspaceReady(false) && m_k > 1)
        SweepBothSides(4, pivot_limit);
}

// For a square symmetric input, where left and right vectors agree up to sign. Only U is rotated,
// and its unit rows are copied to V.
void CBallOptimisation::SweepSymmetricTriples(ConstVectorSet, int, int pivot_limit)
{
    if (!WorkspaceReady(true) || m_k == 1)
        return;
    const int k = m_k;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    if (k <= 3) {
        DirectStep(m_U.data(), k, k);
    } else {
        std::vector<double> copy;
        if (!Allocate(copy, k))
            return;
        const SweepRule rule{false, 120, 1e-12, 2, true};
        // The second pass starts again at pivot 0, on the rows the first pass left, which are
        // already close to orthogonal.
        for (int pass = 0; pass < 2; ++pass) {
            int p = 0;
            for (; p < k - 3 && p < limit; ++p)
                SweepPivot(m_U.data(), k, k, 3, p, rule, copy.data(), 1.0);
            if (p >= k - 3)
                ClosingStep(m_U.data(), k, k, 3);
        }
    }
    for (int i = 0; i < k; ++i) {
        double* row = m_U.data() + std::size_t(i) * k;
        const double len = RowLength(row, k);
        m_w[i] = len;
        // A row of negligible length has no direction to copy, so V keeps its former content
        // there.
        if (len > 1e-200) {
            ScaleRow(row, k, 1.0 / len);
            std::copy(row, row + k, m_V.data() + std::size_t(i) * k);
        }
    }
}

void CBallOptimisation::SweepCentredSymmetricTriples(ConstVectorSet, int, int pivot_limit)
{
    if (!WorkspaceReady(true) || m_k == 1)
        return;
    const int k = m_k;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    double* U = m_U.data();
    double* V = m_V.data();
    // The means are kept to the end because they are added back to the final rows, after U has
    // been overwritten from V.
    std::vector<double> means(k, 0.0);
    for (int i = 0; i < k; ++i) {
        double* row = U + std::size_t(i) * k;
        const double len = RowLength(row, k);
        // A factor of 1 leaves a row of negligible length unchanged and avoids a division by zero.
        ScaleRow(row, k, len > 1e-200 ? 1.0 / len : 1.0);
    }
    for (int c = 0; c < k; ++c) {
        double s = 0.0;
        for (int i = 0; i < k; ++i)
            s += U[std::size_t(i) * k + c];
        means[c] = s / k;
        for (int i = 0; i < k; ++i)
            U[std::size_t(i) * k + c] -= means[c];
    }
    if (k <= 3) {
        DirectStep(V, k, k);
    } else {
        std::vector<double> copy;
        if (!Allocate(copy, k))
            return;
        const SweepRule rule{false, 120, 1e-12, 2, true};
        int p = 0;
        for (; p < k - 3 && p < limit; ++p)
            SweepPivot(V, k, k, 3, p, rule, copy.data(), 1.0);
        if (p >= k - 3)
            ClosingStep(V, k, k, 3);
    }
    for (int j = 0; j < k; ++j) {
        double* row = V + std::size_t(j) * k;
        const double len = RowLength(row, k);
        // The row lengths of V are treated as squares here, as in FinishF3.
        m_w[j] = std::sqrt(len);
        if (len > 1e-200) {
            ScaleRow(row, k, 1.0 / len);
            std::copy(row, row + k, U + std::size_t(j) * k);
        }
    }
    for (int i = 0; i < k; ++i)
        AddScaled(U + std::size_t(i) * k, means.data(), k, 1.0);
}

// Like SweepPairsToTolerance, this rotates U only and lets FinishF1 rebuild V from the vectors,
// but it works on triples and stops on equal values, so it needs no copy of the pivot.
void CBallOptimisation::SweepTriplesToStationary(ConstVectorSet vectors, int, int pivot_limit)
{
    if (!WorkspaceReady(false) || m_k == 1)
        return;
    const int k = m_k, L = m_L;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    if (k <= 3) {
        DirectStep(m_U.data(), L, k);
    } else {
        const SweepRule rule{true, 120, 0.0, 2, true};
        int p = 0;
        for (; p < k - 3 && p < limit; ++p)
            SweepPivot(m_U.data(), L, k, 3, p, rule, nullptr, 1.0);
        if (p >= k - 3)
            ClosingStep(m_U.data(), L, k, 3);
    }
    FinishF1(vectors);
}

void CBallOptimisation::SweepGramPairs(ConstVectorSet vectors, int, int pivot_limit)
{
    if (!WorkspaceReady(false) || m_k == 1)
        return;
    const int k = m_k;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    if (k == 2) {
        DirectStep(m_V.data(), k, 2);
    } else {
        std::vector<double> copy;
        if (!Allocate(copy, k))
            return;
        // The fourth root brings the value down to the scale of the singular values, as the rows
        // of a Gram matrix carry their squares.
        const SweepRule rule{false, 180, 1e-9, 4, true};
        for (int p = 0; p < k - 1 && p < limit; ++p)
            SweepPivot(m_V.data(), k, k, 2, p, rule, copy.data(), 1.0);
        if (limit == k)
            ClosingStep(m_V.data(), k, k, 2);
    }
    FinishF3(vectors);
}

// Finds one vector at a time. Row 0 of V is rotated against all the others until it settles, is
// saved in S, and its direction is then removed from the untouched Gram matrix in R, from which
// the next round starts.
void CBallOptimisation::SweepGramDeflation(ConstVectorSet vectors, int, int pivot_limit)
{
    if (!WorkspaceReady(false) || m_k == 1)
        return;
    const int k = m_k;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    double* V = m_V.data();
    if (k == 2) {
        DirectStep(V, k, 2);
        FinishF3(vectors);
        return;
    }
    std::vector<double> R, S, copy;
    if (!Allocate(copy, k) || !Allocate(R, std::size_t(k) * k) || !Allocate(S, std::size_t(k) * k))
        return;
    std::copy(V, V + std::size_t(k) * k, R.begin());
    for (int p = 0; p < k && p < limit; ++p) {
        std::copy(V, V + k, copy.begin());
        double change = 1e200, r = 0.0;
        for (int sweep = 0; sweep < 180 && change > 1e-12 * (r + 1.0); ++sweep) {
            double value = 0.0;
            for (int t = k - 1; t >= 1; --t)
                value = RotatePair(V, V + std::size_t(t) * k, k);
            r = std::pow(value, 0.25);
            change = MaxChangeAndCopy(V, copy.data(), k);
        }
        // Saved before V is refilled below; the saved row keeps its full length, from which
        // FinishF3 later takes w.
        std::copy(V, V + k, S.begin() + std::size_t(p) * k);
        const double len = RowLength(V, k);
        if (len > 1e-200) {
            std::vector<double> unit(V, V + k);
            ScaleRow(unit.data(), k, 1.0 / len);
            for (int l = 0; l < k; ++l) {
                double* rl = R.data() + std::size_t(l) * k;
                // Takes away the part of the row along unit. For unit (0.6, 0.8) and row (5, 0)
                // the projection is 3, and the rest (3.2, -2.4) is orthogonal to unit.
                AddScaled(rl, unit.data(), k, -Dot(unit.data(), rl, k));
            }
            // Restarting from R discards the rotated rows, so the next pivot works on data without
            // the directions found so far. For a negligible row 0 there is nothing to remove, and
            // V goes on as it is.
            std::copy(R.begin(), R.end(), V);
        }
    }
    std::copy(S.begin(), S.end(), V);
    FinishF3(vectors);
}

// Unlike the other Gram sweeps this accepts k = 1, where no rotation is needed and FinishF3 alone
// gives the result.
void CBallOptimisation::SweepGramTriples(ConstVectorSet vectors, int, int pivot_limit, double tolerance)
{
    if (!WorkspaceReady(false))
        return;
    const int k = m_k;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    if (k == 2) {
        DirectStep(m_V.data(), k, 2);
    } else if (k > 2) {
        std::vector<double> copy;
        if (!Allocate(copy, k))
            return;
        const SweepRule rule{false, 120, tolerance, -2, false};
        for (int p = 0; p < k - 2 && p < limit; ++p) {
            // The rule does not clear the flags, so it is done here once for each pivot: later
            // sweeps of the same pivot start warm, but nothing carries over to different rows.
            m_triple_warm = 0;
            m_quad_warm = 0;
            SweepPivot(m_V.data(), k, k, 3, p, rule, copy.data(), 1.0);
        }
        // The last triple pivot, k - 3, already covers the final three rows, so a pair step on the
        // last two is enough.
        if (limit == k)
            ClosingStep(m_V.data(), k, k, 2);
    }
    FinishF3(vectors);
}

// Needs the layout of PrepareTwoSidedWorkspace, where V holds L rows of k values; hence the
// additional size check.
void CBallOptimisation::SweepTwoSidedTriples(ConstVectorSet, int, int pivot_limit)
{
    if (!WorkspaceReady(false) || m_V.size() < std::size_t(m_L) * m_k)
        return;
    const int k = m_k, L = m_L;
    const int limit = pivot_limit == 0 ? k : pivot_limit;
    const SweepRule rule{true, 120, 0.0, 2, true};
    for (int p = 0; p < k - 2 && p < limit; ++p) {
        const double compare = SweepPivot(m_U.data(), L, k, 3, p, rule, nullptr, 1.0);
        // Row length and row count are exchanged against U: all L rows of V are swept, though only
        // the first k - 2 serve as pivots.
        SweepPivot(m_V.data(), k, L, 3, p, rule, nullptr, compare);
    }
    FinishF2();
}

// ---- Square decompositions --------------------------------------------------

void CBallOptimisation::DecomposeSquareNonZeroFirst(ConstVectorSet vectors, int m)
{
    const int n = static_cast<int>(vectors.size());
    if (m != n || n < 2 || HoldsResults() || AnyMissing(vectors, n))
        return;
    if (!AllocateWorkspace(std::size_t(n) * n, std::size_t(n) * n, n))
        return;
    m_n = m_m = m_k = m_L = n;
    double* U = m_U.data();
    double* V = m_V.data();
    auto urow = [U, n](int i) { return U + std::size_t(i) * n; };
    auto vrow = [V, n](int i) { return V + std::size_t(i) * n; };
    int front = 0, back = n - 1;
    for (int i = 0; i < n; ++i) {
        const bool zero = std::fabs(SumSquares(vectors[i], n)) < 1e-300;
        // Nonzero vectors fill U from the front and zero ones from the back, the latter in reverse
        // order. For n = 4 with vector 1 zero, the rows hold vectors 0, 2, 3 and 1.
        std::copy(vectors[i], vectors[i] + n, urow(zero ? back-- : front++));
    }
    // The number of nonzero rows; the passes on U stop there, so the zero rows take no part in its
    // rotations.
    const int z = front;
    // A fixed number of passes without a convergence test. The flag is cleared for each pivot, and
    // the steps within one pivot may start warm.
    auto passes = [this, n](double* base, int rows, int count) {
        for (int pass = 0; pass < count; ++pass)
            for (int p = 0; p < rows - 2; ++p) {
                m_triple_warm = 0;
                for (int t = rows - 1; t >= p + 2; --t)
                    RotateTriple(base + std::size_t(p) * n, base + std::size_t(p + 1) * n, base + std::size_t(t) * n,
                                 n);
            }
    };
    if (n <= 3)
        DirectStep(U, n, n);
    else
        passes(U, z, 10);
    // The projections need U in its rotated state, so V can be filled only after the passes on U.
    // They are then rotated themselves to improve their orthogonality.
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < n; ++j)
            vrow(r)[j] = Dot(vectors[j], urow(r), n);
    if (n <= 3)
        DirectStep(V, n, n);
    else
        passes(V, n, 8);
    std::vector<double> g(n);
    for (int j = 0; j < n; ++j) {
        const double su = SumSquares(urow(j), n), sv = SumSquares(vrow(j), n);
        const double a = std::fabs(su) < 1e-300 ? 0.0 : std::sqrt(su);
        const double b = std::fabs(sv) < 1e-300 ? 0.0 : std::sqrt(sv);
        double wj = 0.0;
        if (a > 1e-300 && b > 1e-300) {
            // g is the combination of the input vectors under the unit row of V; its product with
            // the unit row of U is the singular value with a sign. With a = 5 and a dot product of
            // -25, wj is -5, and then w becomes 5 and the row of U is negated.
            std::fill(g.begin(), g.end(), 0.0);
            for (int l = 0; l < n; ++l)
                AddScaled(g.data(), vectors[l], n, vrow(j)[l] / b);
            wj = Dot(urow(j), g.data(), n) / a;
        }
        if (std::fabs(wj) < 1e-300)
            wj = 0.0;
        if (wj < 0.0) {
            wj = -wj;
            ScaleRow(urow(j), n, -1.0);
        }
        m_w[j] = wj;
    }
    // The rows of V are projections on rows of U that had the length of
    // their singular value; dividing by w alone would leave them that long.
    for (int j = 0; j < n; ++j) {
        // A zero singular value leaves both rows unscaled, as there is nothing to divide by.
        if (std::fabs(m_w[j]) > 1e-300) {
            ScaleRow(urow(j), n, 1.0 / m_w[j]);
            NormaliseRow(vrow(j), n);
        }
    }
}

// Rotates the matrix and its transpose separately, then pairs their rows through the original
// vectors to get the singular values. The input is only read.
void CBallOptimisation::DecomposeSquareTwoSided(ConstVectorSet vectors, int m)
{
    const int n = static_cast<int>(vectors.size());
    if (m != n || n < 2 || HoldsResults() || AnyMissing(vectors, n))
        return;
    if (!AllocateWorkspace(std::size_t(n) * n, std::size_t(n) * n, n))
        return;
    m_n = m_m = m_k = m_L = n;
    double* U = m_U.data();
    double* V = m_V.data();
    for (int i = 0; i < n; ++i)
        std::copy(vectors[i], vectors[i] + n, U + std::size_t(i) * n);
    for (int c = 0; c < n; ++c)
        for (int j = 0; j < n; ++j)
            V[std::size_t(c) * n + j] = vectors[j][c];
    std::vector<double> g(n);
    for (int it = 0; it < 5; ++it) {
        SweepGroups(U, n, n);
        SweepGroups(V, n, n);
        bool converged = true;
        for (int i = 0; i < n; ++i) {
            double* ui = U + std::size_t(i) * n;
            const double* vi = V + std::size_t(i) * n;
            const double su = SumSquares(ui, n), sv = SumSquares(vi, n);
            // A length of 1 replaces that of a negligible row, so that the divisions below stay
            // defined.
            const double a = su < 1e-300 ? 1.0 : std::sqrt(su);
            const double b = sv < 1e-300 ? 1.0 : std::sqrt(sv);
            std::fill(g.begin(), g.end(), 0.0);
            for (int l = 0; l < n; ++l)
                AddScaled(g.data(), vectors[l], n, vi[l] / b);
            const double wi = StoreSingularValue(i, Dot(ui, g.data(), n) / a, ui, n);
            // Converged means that the row length of U and the singular value from both sides
            // agree to 1e-10 relative. Written as a negated comparison so that NaN counts as not
            // converged; wi = 0 does too, since its bound is zero.
            if (!(std::fabs(std::fabs(wi) - a) < 1e-10 * std::fabs(wi)))
                converged = false;
        }
        // At least four of the five rounds are made, even if the test is met earlier.
        if (converged && it >= 3)
            break;
    }
    FinishRowsByW();
}

// ---- Further decompositions -------------------------------------------------

bool CBallOptimisation::DecomposeByTriplesBothSides(ConstVectorSet vectors, int m, int pivot_limit)
{
    if (!PrepareGramWorkspace(vectors, m))
        return false;
    SweepTriplesBothSides(vectors, m, pivot_limit);
    return true;
}

int CBallOptimisation::DecomposeByGramMatrixEx(VectorSet vectors, int length, int factors, int mode, int* sweeps)
{
    return GramSchedule(vectors, length, factors, mode, sweeps, true);
}

// Squares the Gram matrix repeatedly before the sweep, which spreads the singular values apart.
// The values written back are powers too: a singular value of 3 gives 9 in the Gram matrix, 81
// after one squaring, and w = 9. Returns 1 on success and 0 on failure.
int CBallOptimisation::DecomposeByGramPowers(VectorSet vectors, int length, int squarings)
{
    if (vectors.empty() || length < 1)
        return 0;
    // This view shares the caller's pointers, so FinishF3 must read the vectors before the
    // write-back replaces them.
    const ConstVectorSet input(vectors.data(), vectors.size());
    if (!PrepareGramWorkspace(input, length))
        return 0;
    const int k = m_k;
    std::vector<double> product;
    if (squarings > 0 && !Allocate(product, std::size_t(k) * k))
        return 0;
    for (int c = 0; c < squarings; ++c) {
        // The matrix is symmetric, so the product of two rows equals an entry of its square. A
        // separate buffer is needed because later entries still read the old rows.
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                product[std::size_t(i) * k + j] =
                    Dot(m_V.data() + std::size_t(i) * k, m_V.data() + std::size_t(j) * k, k);
        // Powers beyond the range of doubles would write infinities back.
        if (!std::all_of(product.begin(), product.end(), [](double v) { return std::isfinite(v); }))
            return 0;
        std::copy(product.begin(), product.end(), m_V.begin());
    }
    // A limit of k asks for all pivots and the closing step.
    SweepGramTriples(input, length, k, 1e-9);
    return WriteBackScaledVectors(vectors, length) ? 1 : 0;
}
