// Pivot sweeps: group steps repeated around one pivot vector at a time until
// the pivot stops changing, and the five-vector group step they use.
#include "svd/BallOptimisation.h"

#include "svd/RowKernels.h"

#include <cmath>

using namespace svdrows;

namespace {

// Common refusals of the pivot sweeps; also sets the counter to 0.
bool Refused(CBallOptimisation::VectorSet vectors, int count, int length, int* sweeps)
{
    // Written before the tests, so a refused call, a short direct call or an early return still
    // leaves a defined 0.
    if (sweeps)
        *sweeps = 0;
    // More vectors than count are accepted; the surplus is ignored. A single vector has no partner
    // to rotate with.
    return static_cast<int>(vectors.size()) < count || count <= 0 || length <= 0 || count == 1;
}

}  // namespace

// Each warm flag says that stored inner products still belong to the vectors passed next. A fresh
// group breaks that, so the flag is cleared first. RotatePair needs no flag, and counts other than
// 2 to 5 do nothing.
void CBallOptimisation::RotateAsOneGroup(double* const* x, int count, int length)
{
    switch (count) {
    case 2: RotatePair(x[0], x[1], length); break;
    case 3:
        m_triple_warm = 0;
        RotateTriple(x[0], x[1], x[2], length);
        break;
    case 4:
        m_quad_warm = 0;
        RotateQuadruple(x[0], x[1], x[2], x[3], length, 0);
        break;
    case 5:
        m_quint_warm = 0;
        RotateQuintuple(x[0], x[1], x[2], x[3], x[4], length);
        break;
    default: break;
    }
}

// Works on the 5x5 matrix of inner products instead of the long vectors: its rows are rotated in
// groups of four, and the resulting coefficients are applied to the vectors in one pass. Returns
// the squared length of the new a0, or 0.0 on a null pointer or empty length, in which case
// vectors and cache stay untouched.
double CBallOptimisation::RotateQuintuple(double* a0, double* a1, double* a2, double* a3, double* a4, int length)
{
    if (!a0 || !a1 || !a2 || !a3 || !a4 || length <= 0)
        return 0.0;
    double* a[5] = {a0, a1, a2, a3, a4};
    double* G = m_gram5;
    // Warm is valid only if a0 to a3 and length are unchanged since the previous call. Then just
    // the five products with a4 are new, instead of fifteen for a full symmetric matrix.
    if (m_quint_warm) {
        for (int k = 0; k < 5; ++k)
            G[4 * 5 + k] = G[k * 5 + 4] = Dot(a4, a[k], length);
    } else {
        for (int j = 0; j < 5; ++j)
            for (int k = j; k < 5; ++k)
                G[j * 5 + k] = G[k * 5 + j] = Dot(a[j], a[k], length);
    }
    double gram[25];
    {
        double s = 0.0;
        for (double v : m_gram5)
            s = std::fmax(s, std::fabs(v));
        // One common factor brings the largest entry to 1, for example 400 gives f = 0.0025. A
        // zero, tiny or infinite maximum keeps f = 1, avoiding a useless or overflowing division.
        // The scaled matrix is also kept in gram, since G is overwritten below.
        const double f = s > 1e-200 && std::isfinite(s) ? 1.0 / s : 1.0;
        for (int i = 0; i < 25; ++i)
            gram[i] = G[i] *= f;
    }
    double* R[5] = {G, G + 5, G + 10, G + 15, G + 20};
    double previous = 1.0;
    for (int it = 0; it < 20; ++it) {
        // Successive calls use different rows, so products stored for the previous four must not
        // be reused.
        m_quad_warm = 0;
        RotateQuadruple(R[0], R[1], R[2], R[4], 5, 0);
        m_quad_warm = 0;
        const double v = RotateQuadruple(R[0], R[1], R[2], R[3], 5, 0);
        // Stops only when the value repeats to the last bit; the limit of 20 passes covers values
        // that keep flickering in the final digits.
        if (v == previous)
            break;
        previous = v;
    }
    // The loop always kept row 0 in the group; this last step settles rows 1 to 4 among themselves
    // and leaves row 0 alone.
    m_quad_warm = 0;
    RotateQuadruple(R[1], R[2], R[3], R[4], 5, 0);
    double e[25];
    for (int i = 0; i < 25; ++i)
        e[i] = G[i];
    FinishGramRows(e, gram, 5);
    double g[4][4] = {};
    for (int l = 0; l < length; ++l) {
        // All five old components are read before any is written, because every new component
        // depends on all of them.
        double y[5];
        for (int k = 0; k < 5; ++k)
            y[k] = a[k][l];
        double z[5];
        for (int j = 0; j < 5; ++j)
            z[j] = e[j * 5] * y[0] + e[j * 5 + 1] * y[1] + e[j * 5 + 2] * y[2] + e[j * 5 + 3] * y[3] +
                   e[j * 5 + 4] * y[4];
        for (int j = 0; j < 5; ++j)
            a[j][l] = z[j];
        for (int j = 0; j < 4; ++j)
            for (int k = j; k < 4; ++k)
                g[j][k] += z[j] * z[k];
    }
    // Leaves unscaled products of the new first four vectors for a warm call. Row and column 4 are
    // stale, which is why the warm branch recomputes them.
    for (int j = 0; j < 4; ++j)
        for (int k = j; k < 4; ++k)
            G[j * 5 + k] = G[k * 5 + j] = g[j][k];
    m_quint_warm = 1;
    return g[0][0];
}

// Pivot i and its three successors stay fixed while the fifth member runs from the end down to i +
// 4. With count = 8 and i = 0, the fifth is 7, 6, 5, 4.
void CBallOptimisation::SweepQuintuples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                        int option, double tolerance)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count <= 5) {
        RotateAsOneGroup(x, count, length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    int total = 0;
    int i = 0;
    for (; i < pivot_limit && i < count - 4; ++i) {
        // A null pivot ends the whole routine: the closing group is skipped and *sweeps keeps its
        // 0.
        if (!x[i])
            return;
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, norm = 0.0;
        // The huge starting change forces a first sweep. The added 1 makes the limit absolute for
        // short pivots and relative for long ones: norm 3 and tolerance 0.01 give 0.04.
        for (int sweep = 0; sweep < 120 && change > (norm + 1.0) * tolerance; ++sweep) {
            // Cleared once per sweep, not per group: within the inner loop the first four vectors
            // change only through RotateQuintuple itself, so later groups can run warm.
            m_quint_warm = 0;
            double f = 0.0;
            for (int k = count - 1; k >= i + 4; --k)
                f = RotateQuintuple(x[i], x[i + 1], x[i + 2], x[i + 3], x[k], length);
            norm = std::sqrt(std::fabs(f));
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
    // Reached only when pivot_limit stops the loop exactly here; with a larger limit, the loop has
    // already worked the last five as its final pivot.
    if (i == count - 5 && count >= 5)
        RotateAsOneGroup(x + count - 5, 5, length);
}

// Does few sweeps per pivot, but after each one also reduces the vectors behind the pivot among
// themselves.
void CBallOptimisation::SweepQuadruplesChained(VectorSet vectors, int count, int length, int pivot_limit,
                                               int* sweeps, int option, double tolerance)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count <= 4) {
        RotateAsOneGroup(x, count, length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    const int cap = option == 0 ? 1 : 2;
    int total = 0;
    int i = 0;
    for (; i < pivot_limit && i < count - 4; ++i) {
        if (!x[i])
            return;
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, norm = 0.0;
        for (int sweep = 0; sweep < cap && change > norm * tolerance; ++sweep) {
            m_quad_warm = 0;
            double f = 0.0;
            for (int k = count - 1; k >= i + 3; --k)
                f = RotateQuadruple(x[i], x[i + 1], x[i + 2], x[k], length, 0);
            // Neighbouring groups share one vector. With count = 12 and i = 0 they are 8-11, 5-8
            // and 2-5; m > i + 3 keeps the pivot out.
            for (int m = count - 1; m > i + 3; m -= 3)
                RotateQuadruple(x[m - 3], x[m - 2], x[m - 1], x[m], length, 1);
            norm = std::sqrt(std::fabs(f));
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
    if (i == count - 4)
        RotateAsOneGroup(x + count - 4, 4, length);
}

void CBallOptimisation::SweepQuadruples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                        int option, double tolerance)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count <= 4) {
        RotateAsOneGroup(x, count, length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    int total = 0;
    int i = 0;
    for (; i < pivot_limit && i < count - 4; ++i) {
        if (!x[i])
            return;
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, f = 0.0;
        // The limit scales with f itself, without a square root or added 1: f = 4 and tolerance
        // 0.1 give 0.04.
        for (int sweep = 0; sweep < 120 && change > std::fabs(f) * tolerance * tolerance; ++sweep) {
            m_quad_warm = 0;
            for (int k = count - 1; k >= i + 3; --k)
                f = RotateQuadruple(x[i], x[i + 1], x[i + 2], x[k], length, 0);
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
    if (i == count - 4)
        RotateAsOneGroup(x + count - 4, 4, length);
}

void CBallOptimisation::SweepTriples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                     int option, double tolerance)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count <= 3) {
        RotateAsOneGroup(x, count, length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    // The sign of tolerance is a switch: -0.001 means at most two sweeps per pivot with a limit
    // based on 0.001.
    const int cap = tolerance < 0.0 ? 2 : 120;
    const double tol = std::fabs(tolerance);
    int total = 0;
    int i = 0;
    for (; i < pivot_limit && i < count - 3; ++i) {
        if (!x[i])
            return;
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, norm = 0.0;
        for (int sweep = 0; sweep < cap && change > (norm + 1.0) * tol; ++sweep) {
            m_triple_warm = 0;
            double f = 0.0;
            for (int k = count - 1; k >= i + 2; --k)
                f = RotateTriple(x[i], x[i + 1], x[k], length);
            norm = std::sqrt(std::fabs(f));
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
    // The loop stops before the last three vectors, so when pivot_limit allows it to get that far
    // they are finished together here.
    if (i == count - 3)
        RotateAsOneGroup(x + count - 3, 3, length);
}

void CBallOptimisation::SweepPairs(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                   int option, double tolerance)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count == 2) {
        RotatePair(x[0], x[1], length);
        return;
    }
    if (tolerance < 0.0) {
        // A negative tolerance selects a single pass over neighbours from the back, for four
        // vectors (2,3), (1,2), (0,1). It ignores pivot_limit and leaves *sweeps at 0.
        for (int k = count - 1; k >= 1; --k)
            RotatePair(x[k - 1], x[k], length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    int total = 0;
    for (int i = 0; i < pivot_limit && i < count - 1; ++i) {
        if (!x[i])
            return;
        // Only one partner remains, so one rotation replaces the repeated sweeps and is not
        // counted.
        if (i == count - 2) {
            RotatePair(x[count - 2], x[count - 1], length);
            continue;
        }
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, norm = 0.0;
        for (int sweep = 0; sweep < 200 && change > (norm + 1.0) * tolerance; ++sweep) {
            double f = 0.0;
            for (int k = count - 1; k >= i + 1; --k)
                f = RotatePair(x[i], x[k], length);
            norm = std::sqrt(std::fabs(f));
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
}

// Like SweepPairs, but the pivot is passed as the second of each pair and the tolerance is fixed
// at 1e-9.
void CBallOptimisation::SweepPairsAscending(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                            int option)
{
    if (Refused(vectors, count, length, sweeps))
        return;
    double* const* x = vectors.data();
    if (count == 2) {
        RotatePair(x[0], x[1], length);
        return;
    }
    std::vector<double> copy;
    if (!Allocate(copy, static_cast<std::size_t>(length)))
        return;
    int total = 0;
    for (int i = 0; i < pivot_limit && i < count - 1; ++i) {
        if (!x[i])
            return;
        if (i == count - 2) {
            RotatePair(x[count - 1], x[count - 2], length);
            continue;
        }
        std::copy(x[i], x[i] + length, copy.begin());
        double change = 1e200, norm = 0.0;
        for (int sweep = 0; sweep < 200 && change > (norm + 1.0) * 1e-9; ++sweep) {
            double f = 0.0;
            for (int k = count - 1; k >= i + 1; --k) {
                RotatePair(x[k], x[i], length);
                // Read straight after each rotation; the value for the second position is needed
                // because the pivot sits there.
                f = m_eigenvalues[1];
            }
            norm = std::sqrt(std::fabs(f));
            change = MaxChangeAndCopy(x[i], copy.data(), length);
            ++total;
        }
    }
    if (sweeps)
        *sweeps = total;
}
