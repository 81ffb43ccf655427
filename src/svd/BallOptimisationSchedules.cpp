// The schedule driver and the schedules that build new directions from the
// whole set: subspace iteration and the Gram-matrix decomposition.
#include "svd/BallOptimisation.h"

#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <ctime>

using namespace svdrows;

namespace {

// Runs a numbered schedule of sweeps over a set of row vectors, or builds a few leading directions
// from the whole set and writes them over the first vectors. The subspace schedules share one
// path: a rank check, one buffer split into coefficient or bin rows and direction rows, a seed
// that differs by schedule, and a closing write-back with a default orthogonalisation. The Gram
// schedule instead rotates the matrix of inner products in m_V and leaves lengths in m_w and
// directions in m_U. Run is entered again with types 3, 17 and 20, which go straight to sweeps and
// so end the recursion.
std::vector<double*> RowPointers(double* base, int rows, int length)
{
    std::vector<double*> p(rows);
    for (int i = 0; i < rows; ++i)
        p[i] = base + static_cast<std::size_t>(i) * length;
    return p;
}

}  // namespace

// Types that use add put their counts on top of what *sweeps holds on entry, so a caller who wants
// a plain total passes zero; type 10 clears it first. Types 14, 15, 16, 18 and 21 store a number
// fixed before the work starts. The result is 0 except for types 11 and 12, which return the whole
// seconds spent on the Gram matrix.
int CBallOptimisation::Run(VectorSet vectors, VectorSet second, int count, int length, int pivot_limit, int* sweeps,
                           int option, int type)
{
    int local = 0;
    if (!sweeps)
        sweeps = &local;
    const int p = pivot_limit;
    int c = 0;
    auto add = [&]() { *sweeps += c; };
    switch (type) {
    case 1:
        if (count == 4) {
            if (vectors.size() >= 4) {
                // The cached inner products may belong to other rows, so the flag is cleared to
                // make the step compute all of them.
                m_quad_warm = 0;
                RotateQuadruple(vectors[0], vectors[1], vectors[2], vectors[3], length, 0);
            }
        } else {
            SweepQuadruples(vectors, count, length, p, &c, option, 0.01), add();
            SweepQuadruples(vectors, count, length, p, &c, option, 0.01), add();
            SweepQuadruples(vectors, count, length, p, &c, option, 1e-5), add();
        }
        return 0;
    case 2:
        SweepPairs(vectors, count, length, p, sweeps, option, 1e-9);
        return 0;
    case 4:
        SweepTriples(vectors, count, length, std::min(count, 2), &c, option, 1e-6), add();
        for (int i = 0; i < 4; ++i)
            SweepTriples(vectors, count, length, p, &c, option, 0.01), add();
        return 0;
    case 5:
        SweepQuintuples(vectors, count, length, std::min(count, 2), &c, option, 1e-6), add();
        for (int i = 0; i < 3; ++i)
            SweepQuintuples(vectors, count, length, p, &c, option, 0.01), add();
        return 0;
    case 6:
        SweepPairsAscending(vectors, count, length, p, sweeps, option);
        return 0;
    case 7:
        SweepTriples(vectors, count, length, p, sweeps, option, 1e-9);
        return 0;
    case 8:
        for (int i = 0; i < 4; ++i)
            SweepPairs(vectors, count, length, p, &c, option, 0.001), add();
        return 0;
    case 9:
        SweepQuadruples(vectors, count, length, p, &c, option, 0.01), add();
        SweepQuadruples(vectors, count, length, p, &c, option, 1e-9), add();
        return 0;
    case 10:
        *sweeps = 0;
        SweepQuadruples(vectors, count, length, 1, &c, option, 1e-4), add();
        // The limit grows by one per sweep and stops short of count: with p = 3 and count = 9 the
        // limits are 7 and 8.
        for (int i = 4; i <= 8 && p + i < count; ++i)
            SweepQuadruples(vectors, count, length, p + i, &c, option, 0.01), add();
        return 0;
    case 11:
        // The Gram schedule takes the size of the set from vectors.size(), not from count, and p
        // is the number of factors wanted.
        return DecomposeByGramMatrix(vectors, length, p, 0, sweeps);
    case 12:
        return DecomposeByGramMatrix(vectors, length, p, 1, sweeps);
    case 13:
        SweepTriples(vectors, count, length, p, sweeps, option, -0.001);
        return 0;
    case 14:
        *sweeps = 1;
        IterateSubspaceFromGroupSums(vectors, count, length, p, 1);
        return 0;
    case 15:
        *sweeps = p;
        // Here p is the number of rounds and the rank is fixed at 3, the reverse of type 14, where
        // p is the rank and one round is run.
        IterateSubspaceFromGroupSums(vectors, count, length, 3, p);
        return 0;
    case 16:
        *sweeps = 1;
        IterateSubspaceFromQuadSweeps(vectors, count, length, p, 1);
        return 0;
    case 17:
        SweepPairs(vectors, count, length, p, sweeps, option, -1.0);
        return 0;
    case 18:
        *sweeps = 2;
        // The 2 just stored in *sweeps is also an input: the schedule reads it as its number of
        // rounds.
        IterateSubspaceFromPairs(vectors, count, length, p, sweeps);
        return 0;
    case 19:
        SweepQuadruplesChained(vectors, count, length, p, &c, 0, 0.001), add();
        SweepQuadruplesChained(vectors, count, length, p, &c, 1, 0.001), add();
        return 0;
    case 20:
        SweepQuadruplesChained(vectors, count, length, p, &c, 0, 0.001), add();
        return 0;
    case 21:
        *sweeps = 1;
        ProjectBinnedSums(vectors, count, length, p);
        return 0;
    default:
        // Type 3 has no label of its own and lands here. OrthogonaliseDefault depends on that, so
        // a change to these two sweeps, coarse and then tight, reaches every subspace schedule.
        SweepTriples(vectors, count, length, p, &c, option, 0.01), add();
        SweepTriples(vectors, count, length, p, &c, option, 1e-9), add();
        return 0;
    }
}

// True means that the set had one to four vectors and has been rotated as a single group, so the
// caller has nothing left to do.
bool CBallOptimisation::SubspaceSmallSet(VectorSet vectors, int count, int length)
{
    if (count < 1 || count > 4)
        return false;
    RotateAsOneGroup(vectors.data(), count, length);
    return true;
}

// Zero tells the caller to stop, either because the arguments are unusable or because a small set
// has already been dealt with in full. Otherwise the result lies between 1 and count.
int CBallOptimisation::SubspaceRank(VectorSet vectors, int count, int length, int leading)
{
    if (static_cast<int>(vectors.size()) < count || count < 1 || length < 1)
        return 0;
    const int r = std::min(leading, count);
    // The rank test has to come first: with leading below 1 the small set must stay as it is, and
    // the second call would rotate it.
    if (r < 1 || SubspaceSmallSet(vectors, count, length))
        return 0;
    return r;
}

void CBallOptimisation::FinishSubspace(VectorSet vectors, int length, int r, const double* u,
                                       std::vector<double>& buffer)
{
    WriteBackSubspace(vectors, length, r, u);
    // Swapping with an empty vector releases the memory before the last sweeps. From here on u,
    // which points into the buffer, is dangling, so the write-back has to come first.
    std::vector<double>().swap(buffer);
    OrthogonaliseDefault(vectors.first(r), r, length);
}

void CBallOptimisation::OrthogonaliseDefault(VectorSet vectors, int count, int length)
{
    int discarded = 0;
    Run(vectors, vectors, count, length, count, &discarded, 0, 3);
}

// One round of block power iteration. The rows of u are made orthonormal, their inner products
// with all vectors give c (r rows of count), c is made orthonormal in turn, and u is rebuilt from
// the vectors with c as weights. After the last round u is not normalised again, so its rows keep
// the lengths of the combined vectors. With no rounds u stays the seed.
void CBallOptimisation::IterateSubspace(VectorSet vectors, int count, int length, int r, double* c, double* u,
                                        int iterations)
{
    const std::vector<double*> uset = RowPointers(u, r, length);
    const std::vector<double*> cset = RowPointers(c, r, count);
    for (int it = 0; it < iterations; ++it) {
        OrthogonaliseDefault(uset, r, length);
        for (double* uk : uset)
            NormaliseRow(uk, length);
        for (int k = 0; k < r; ++k)
            for (int j = 0; j < count; ++j)
                cset[k][j] = Dot(uset[k], vectors[j], length);
        for (double* ck : cset)
            NormaliseRow(ck, count);
        OrthogonaliseDefault(cset, r, count);
        // The rotations change the row lengths, so the scaling done before them has to be
        // repeated.
        for (double* ck : cset)
            NormaliseRow(ck, count);
        CombineVectors(vectors.data(), count, length, c, r, u);
    }
}

void CBallOptimisation::WriteBackSubspace(VectorSet vectors, int length, int r, const double* u)
{
    for (int k = 0; k < r; ++k)
        std::copy(u + static_cast<std::size_t>(k) * length, u + static_cast<std::size_t>(k + 1) * length, vectors[k]);
}

void CBallOptimisation::IterateSubspaceFromPairs(VectorSet vectors, int count, int length, int leading,
                                                 int* iterations)
{
    const int r = SubspaceRank(vectors, count, length, leading);
    if (r == 0)
        return;
    const int passes = iterations ? *iterations : 0;
    std::vector<double> buffer;
    if (!Allocate(buffer, static_cast<std::size_t>(r) * (static_cast<std::size_t>(count) + length)))
        return;
    double* c = buffer.data();
    // The coefficient rows come first and the direction rows follow: with r = 3, count = 10 and
    // length = 100 the buffer has 330 entries and u starts at entry 30.
    double* u = c + static_cast<std::size_t>(r) * count;
    int discarded = 0;
    // Two pair-sweep schedules prepare the seed; the first r vectors they leave are copied into u.
    Run(vectors, vectors, count, length, count, &discarded, 0, 17);
    Run(vectors, vectors, count, length, count, &discarded, 0, 17);
    for (int k = 0; k < r; ++k)
        std::copy(vectors[k], vectors[k] + length, u + static_cast<std::size_t>(k) * length);
    IterateSubspace(vectors, count, length, r, c, u, passes);
    FinishSubspace(vectors, length, r, u, buffer);
}

void CBallOptimisation::IterateSubspaceFromGroupSums(VectorSet vectors, int count, int length, int leading,
                                                     int iterations)
{
    const int r = SubspaceRank(vectors, count, length, leading);
    if (r == 0)
        return;
    std::vector<double> buffer;
    if (!Allocate(buffer, static_cast<std::size_t>(r) * (static_cast<std::size_t>(count) + length)))
        return;
    double* c = buffer.data();
    double* u = c + static_cast<std::size_t>(r) * count;
    // r is at most count, so a group has at least one vector, and the last group takes the
    // remainder: 10 vectors and r = 3 give groups 0-2, 3-5 and 6-9.
    const int s = std::max(count / r, 1);
    for (int g = 0; g < r; ++g) {
        const int first = g * s;
        const int last = g == r - 1 ? count : std::min((g + 1) * s, count);
        double* ug = u + static_cast<std::size_t>(g) * length;
        // The sums are added onto u without clearing it, so this needs a buffer that starts out as
        // zeros.
        for (int j = first; j < last; ++j)
            AddScaled(ug, vectors[j], length, 1.0);
    }
    IterateSubspace(vectors, count, length, r, c, u, iterations);
    FinishSubspace(vectors, length, r, u, buffer);
}

void CBallOptimisation::IterateSubspaceFromQuadSweeps(VectorSet vectors, int count, int length, int leading,
                                                      int iterations)
{
    const int r = SubspaceRank(vectors, count, length, leading);
    if (r == 0)
        return;
    std::vector<double> buffer;
    if (!Allocate(buffer, static_cast<std::size_t>(r) * (static_cast<std::size_t>(count) + length)))
        return;
    double* c = buffer.data();
    double* u = c + static_cast<std::size_t>(r) * count;
    int discarded = 0;
    Run(vectors, vectors, count, length, std::min(r, 20), &discarded, 0, 20);
    for (int k = 0; k < r; ++k) {
        // A null row ends the schedule with the vectors as the sweeps left them; the buffer frees
        // itself.
        if (!vectors[k])
            return;
        std::copy(vectors[k], vectors[k] + length, u + static_cast<std::size_t>(k) * length);
    }
    IterateSubspace(vectors, count, length, r, c, u, iterations);
    FinishSubspace(vectors, length, r, u, buffer);
}

void CBallOptimisation::ProjectBinnedSums(VectorSet vectors, int count, int length, int leading)
{
    // The bin matrix has count x count entries, 32 MiB of doubles at 2048. Larger sets are left
    // unchanged.
    if (count > 2048)
        return;
    const int r = SubspaceRank(vectors, count, length, leading);
    if (r == 0)
        return;
    std::vector<double> buffer;
    if (!Allocate(buffer, static_cast<std::size_t>(count) * count + static_cast<std::size_t>(length) * r))
        return;
    double* bins = buffer.data();
    double* u = bins + static_cast<std::size_t>(count) * count;
    // Each vector is shortened to count bins of s neighbouring samples, the last bin taking the
    // rest: length 12 and count 5 give s = 2 and a last bin of samples 8 to 11. If length is below
    // count, s is 1 and the bins past the end sum to zero.
    const int s = std::max(length / count, 1);
    for (int g = 0; g < count; ++g) {
        const int first = g * s;
        const int last = g == count - 1 ? length : std::min((g + 1) * s, length);
        double* mg = bins + static_cast<std::size_t>(g) * count;
        for (int j = 0; j < count; ++j) {
            double sum = 0.0;
            for (int l = first; l < last; ++l)
                sum += vectors[j][l];
            mg[j] = sum;
        }
    }
    const std::vector<double*> mset = RowPointers(bins, count, count);
    int discarded = 0;
    // Row g holds bin g of every vector, so the orthogonalised rows have one weight per vector and
    // can serve as the coefficients that CombineVectors needs.
    Run(mset, mset, count, count, r, &discarded, 0, 3);
    for (int k = 0; k < r; ++k)
        NormaliseRow(mset[k], count);
    CombineVectors(vectors.data(), count, length, bins, r, u);
    FinishSubspace(vectors, length, r, u, buffer);
}

void CBallOptimisation::GramMatrixInto(ConstVectorSet rows, int length, bool smoothed, double* G)
{
    const int d = static_cast<int>(rows.size());
    for (int i = 0; i < d; ++i) {
        const double* xi = rows[i];
        double diag;
        if (smoothed && length > 2) {
            // In the smoothed diagonal no sample is multiplied by itself, only by the mean of its
            // neighbours, or by its single neighbour at the ends. For (1, 2, 3) this gives 6 + 2 +
            // 4 = 12 where the plain sum of squares is 14. It can be negative when signs
            // alternate. Entries off the diagonal are plain inner products in both modes.
            diag = xi[length - 2] * xi[length - 1] + xi[0] * xi[1];
            for (int l = 1; l <= length - 2; ++l)
                diag += 0.5 * (xi[l - 1] + xi[l + 1]) * xi[l];
        } else {
            diag = SumSquares(xi, length);
        }
        G[static_cast<std::size_t>(i) * d + i] = diag;
        for (int j = i + 1; j < d; ++j)
            G[static_cast<std::size_t>(i) * d + j] = G[static_cast<std::size_t>(j) * d + i] = Dot(xi, rows[j], length);
    }
}

// Rotating the rows of the symmetric matrix in m_V until they are orthogonal turns them into its
// eigenvectors, each scaled by its eigenvalue.
void CBallOptimisation::RotateGramRows(int d, int limit, int* sweeps)
{
    const std::vector<double*> vrows = RowPointers(m_V.data(), d, d);
    int local = 0;
    if (!sweeps)
        sweeps = &local;
    *sweeps = 0;
    int c = 0;
    SweepQuadruplesChained(vrows, d, d, limit, &c, 0, 0.1);
    *sweeps += c;
    SweepQuadruplesChained(vrows, d, d, limit, &c, 0, 0.1);
    *sweeps += c;
    SweepQuadruples(vrows, d, d, limit, &c, 0, 0.1);
    *sweeps += c;
    for (int i = 0; i < d; ++i) {
        const double len = std::sqrt(SumSquares(vrows[i], d));
        // The row length is an eigenvalue of the Gram matrix, that is a squared singular value, so
        // its root goes to m_w: a length of 9 gives 3. A row of no length is not divided.
        m_w[i] = std::sqrt(len);
        if (len > 1e-200)
            ScaleRow(vrows[i], d, 1.0 / len);
    }
}

int CBallOptimisation::DecomposeByGramMatrix(VectorSet vectors, int length, int factors, int smoothing, int* sweeps)
{
    // Any non-zero smoothing becomes mode 1, so the filter mode 2 cannot be reached from here.
    return GramSchedule(vectors, length, factors, smoothing != 0 ? 1 : 0, sweeps, false);
}

// The Gram-matrix schedule; `extended` is the variant that keeps copies of
// all vectors in U and has a filter mode 2 (modes 1 and 2 smooth the diagonal).
int CBallOptimisation::GramSchedule(VectorSet vectors, int length, int factors, int mode, int* sweeps, bool extended)
{
    const int d = static_cast<int>(vectors.size());
    if (d <= 0 || length <= 0 || m_n > m_m ||
        std::any_of(vectors.begin(), vectors.end(), [](const double* v) { return v == nullptr; }))
        return 0;
    const int b = std::clamp(factors, 0, d);
    if (!AllocateWorkspace(std::size_t(extended ? d : b) * length, std::size_t(d) * d, d))
        return 0;
    m_n = m_k = d;
    m_m = m_L = length;
    const ConstVectorSet input(vectors.data(), vectors.size());
    std::vector<const double*> gram_rows(input.begin(), input.end());
    if (extended) {
        for (int i = 0; i < d; ++i) {
            double* row = m_U.data() + static_cast<std::size_t>(i) * length;
            std::copy(vectors[i], vectors[i] + length, row);
            gram_rows[i] = row;
        }
    }
    const std::time_t t0 = std::time(nullptr);
    GramMatrixInto(gram_rows, length, mode != 0, m_V.data());
    const int seconds = static_cast<int>(std::time(nullptr) - t0);
    // Six more rows than the factors wanted take part as pivots, capped at d.
    RotateGramRows(d, std::min(b + 6, d), sweeps);
    // The combination reads the callers' vectors, which are still unchanged, so it may overwrite
    // the copies in m_U that the Gram matrix was built from.
    CombineVectors(vectors.data(), d, length, m_V.data(), b, m_U.data());
    for (int k = 0; k < b; ++k)
        NormaliseRow(m_U.data() + static_cast<std::size_t>(k) * length, length);
    if (extended && mode == 2) {
        std::vector<double> t(b);
        for (int i = 0; i < d; ++i) {
            // All coefficients of a vector are taken before it is cleared, because it is then
            // rebuilt in place as its projection on the b directions. With b = 0 it becomes zero.
            for (int k = 0; k < b; ++k)
                t[k] = Dot(m_U.data() + static_cast<std::size_t>(k) * length, vectors[i], length);
            std::fill(vectors[i], vectors[i] + length, 0.0);
            for (int k = 0; k < b; ++k)
                AddScaled(vectors[i], m_U.data() + static_cast<std::size_t>(k) * length, length, t[k]);
        }
        return seconds;
    }
    if (extended) {
        WriteBackScaledVectors(vectors, length);
    } else {
        // Only the first b vectors are replaced, by direction times singular value; the others
        // keep their input.
        for (int k = 0; k < b; ++k) {
            const double* uk = m_U.data() + static_cast<std::size_t>(k) * length;
            for (int l = 0; l < length; ++l)
                vectors[k][l] = m_w[k] * uk[l];
        }
    }
    OrthogonaliseDefault(vectors.first(b), b, length);
    return seconds;
}
