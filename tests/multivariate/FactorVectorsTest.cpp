// In-place vector operations of the factor methods; Gram eigenvalues from
// tests/tools/factor_vectors_reference.py (numpy.linalg.eigvalsh).
#include "multivariate/FactorVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Checks the in-place rotations and projections of CFactorVectors on three short fixed vectors. A
// test copies the constants, lets the object overwrite the copies, and then judges them by dot
// products: orthogonal vectors whose squared lengths are the eigenvalues of the Gram matrix. The
// object also carries state between calls, namely stored eigenvalues, kept factors and a stop
// flag, so the order of calls within a test matters. Refused input is checked to leave the vectors
// as they were.
const Vec kA = {3, 1, 4, 1, 5, 9, 2, 6};
const Vec kB = {2, 7, 1, 8, 2, 8, 1, 8};
const Vec kC = {1, 4, 1, 4, 2, 1, 3, 5};
// Largest first. Each set adds up to the total squared length of its vectors: 173 + 251 = 424 for
// the pair, and 73 more, 497, for the triple.
const double kTriple[3] = {426.3019551722307, 57.400510403347354, 13.297534424422114};
const double kPair[2] = {373.7714437099453, 50.22855629005471};

// The loop runs over the length of x, so y must be at least as long.
double Dot(const Vec& x, const Vec& y)
{
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        s += x[i] * y[i];
    return s;
}

int N(const Vec& v) { return static_cast<int>(v.size()); }

TEST(CFactorVectors, ProjectionAndGramSchmidt)
{
    CFactorVectors ops;
    Vec p = kB;
    // The value -1 does not occur in kB, so the test can tell a filled copy from one never
    // written.
    Vec copy(kB.size(), -1.0);
    ASSERT_TRUE(ops.ProjectOntoVector(kA.data(), p.data(), copy.data(), N(p)));
    EXPECT_EQ(copy, kB);
    // Here f = 157 / 173, about 0.91, the share of B that lies along A.
    const double f = Dot(kA, kB) / Dot(kA, kA);
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_NEAR(p[i], f * kA[i], 1e-12);

    Vec q = kB;
    ASSERT_TRUE(ops.OrthogonaliseToVector(kA.data(), q.data(), N(q)));
    // Taking away the part along A leaves a remainder at right angles to it.
    EXPECT_NEAR(Dot(q, kA), 0.0, 1e-10);

    // A zero direction or a single point is refused with nothing changed.
    const Vec zero(kA.size(), 0.0);
    p = kB;
    copy.assign(kB.size(), -1.0);
    EXPECT_FALSE(ops.ProjectOntoVector(zero.data(), p.data(), copy.data(), N(p)));
    EXPECT_FALSE(ops.OrthogonaliseToVector(zero.data(), p.data(), N(p)));
    EXPECT_FALSE(ops.OrthogonaliseToVector(kA.data(), p.data(), 1));
    EXPECT_EQ(p, kB);
    EXPECT_EQ(copy, Vec(kB.size(), -1.0));
}

TEST(CFactorVectors, SumAndDifference)
{
    CFactorVectors ops;
    Vec a = kA;
    Vec b = kB;
    ASSERT_TRUE(ops.SumAndDifference(a.data(), b.data(), N(a)));
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_DOUBLE_EQ(a[i], kA[i] + kB[i]);
    // The plain difference would fail here, since (A + B).(A - B) = 173 - 251 = -78; b has to come
    // back orthogonal to the sum.
    EXPECT_NEAR(Dot(a, b), 0.0, 1e-10);

    // b = -a: the sum has no length.
    a = kA;
    Vec minus(kA.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        minus[i] = -kA[i];
    b = minus;
    EXPECT_FALSE(ops.SumAndDifference(a.data(), b.data(), N(a)));
    EXPECT_EQ(a, kA);
    EXPECT_EQ(b, minus);
}

TEST(CFactorVectors, PairRotationsDiagonaliseTheGramMatrix)
{
    CFactorVectors ops;
    Vec a = kA;
    Vec b = kB;
    // The return value is the larger eigenvalue, which is the new squared length of the leading
    // vector.
    EXPECT_NEAR(ops.RotatePair(a.data(), b.data(), N(a)), kPair[0], 1e-9);
    EXPECT_NEAR(Dot(a, b), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(ops.RotatePair(a.data(), b.data(), 1), 0.0);

    a = kA;
    b = kB;
    EXPECT_NEAR(ops.RotatePairKeepEigenvalues(a.data(), b.data(), N(a)), kPair[0], 1e-9);
    EXPECT_NEAR(ops.StoredEigenvalue(0), kPair[0], 1e-9);
    EXPECT_NEAR(ops.StoredEigenvalue(1), kPair[1], 1e-9);
    // After the rotation the squared lengths are the eigenvalues themselves, so the stored values
    // can be checked against the vectors.
    EXPECT_NEAR(Dot(a, a), kPair[0], 1e-9);
    EXPECT_NEAR(Dot(b, b), kPair[1], 1e-9);
    EXPECT_NEAR(Dot(a, b), 0.0, 1e-9);

    // Orthogonal pair: exchanged when the first is not the longer.
    Vec x = {1, 0, 0};
    Vec y = {0, 2, 0};
    // The squared lengths are 1 and 4, so the two change places although the result is 0. A return
    // of 0 therefore does not mean that the vectors are untouched.
    EXPECT_DOUBLE_EQ(ops.RotatePairKeepEigenvalues(x.data(), y.data(), 3), 0.0);
    EXPECT_EQ(x, (Vec{0, 2, 0}));
    EXPECT_EQ(y, (Vec{1, 0, 0}));

    // Nearly parallel pair: the small eigenvalue is refused.
    Vec p = {1, 2, 3};
    Vec q = {1, 2, 3.0000000001};
    const Vec p0 = p;
    const Vec q0 = q;
    // The eigenvalues are about 28 and 2e-21; the second is far below the rounding error of the
    // first, so it carries no usable direction.
    EXPECT_DOUBLE_EQ(ops.RotatePairKeepEigenvalues(p.data(), q.data(), 3), 0.0);
    EXPECT_EQ(p, p0);
    EXPECT_EQ(q, q0);

    // Half-angle rotation keeps the pair's total squared length.
    a = kA;
    b = kB;
    ASSERT_TRUE(ops.RotatePairByHalfAngle(a.data(), b.data(), N(a)));
    // A rotation moves length from one vector to the other, but the sum stays 173 + 251 = 424.
    EXPECT_NEAR(Dot(a, a) + Dot(b, b), Dot(kA, kA) + Dot(kB, kB), 1e-9);
    EXPECT_FALSE(ops.RotatePairByHalfAngle(a.data(), b.data(), 1));
}

TEST(CFactorVectors, TripleRotationMatchesNumpyAndReusesItsEigenvalues)
{
    CFactorVectors ops;
    Vec a = kA;
    Vec b = kB;
    Vec c = kC;
    EXPECT_NEAR(ops.RotateTriple(a.data(), b.data(), c.data(), N(a)), kTriple[0], 1e-9);
    ASSERT_TRUE(ops.EigenvaluesStored());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ops.StoredEigenvalue(k), kTriple[k], 1e-9);
    EXPECT_NEAR(Dot(a, a), kTriple[0], 1e-8);
    EXPECT_NEAR(Dot(b, b), kTriple[1], 1e-8);
    EXPECT_NEAR(Dot(c, c), kTriple[2], 1e-8);
    EXPECT_NEAR(Dot(a, b), 0.0, 1e-8);
    EXPECT_NEAR(Dot(a, c), 0.0, 1e-8);
    EXPECT_NEAR(Dot(b, c), 0.0, 1e-8);

    // Second call: the leading pair counts as rotated, c stands apart, so
    // the stored largest eigenvalue comes back and nothing changes.
    const Vec a1 = a;
    const Vec c1 = c;
    EXPECT_NEAR(ops.RotateTriple(a.data(), b.data(), c.data(), N(a)), kTriple[0], 1e-9);
    EXPECT_EQ(a, a1);
    EXPECT_EQ(c, c1);

    // A double eigenvalue is refused and clears the stored flag.
    ops.ClearStoredEigenvalues();
    ASSERT_FALSE(ops.EigenvaluesStored());
    // Summed again, the rotated vectors stand apart: 0, nothing changes.
    EXPECT_DOUBLE_EQ(ops.RotateTriple(a.data(), b.data(), c.data(), N(a)), 0.0);
    EXPECT_EQ(a, a1);
    Vec x = {1, 0, 0, 0};
    Vec y = {0, 1, 0, 0};
    Vec z = {0, 0, 3, 0};
    // The Gram matrix is diagonal with 1, 1 and 9, so the eigenvalue 1 occurs twice.
    EXPECT_DOUBLE_EQ(ops.RotateTriple(x.data(), y.data(), z.data(), 4), 0.0);
    EXPECT_FALSE(ops.EigenvaluesStored());
    EXPECT_EQ(x, (Vec{1, 0, 0, 0}));

    // Mutually orthogonal vectors of different lengths: nothing to do.
    x = {1, 0, 0, 0};
    y = {0, 2, 0, 0};
    z = {0, 0, 3, 0};
    EXPECT_DOUBLE_EQ(ops.RotateTriple(x.data(), y.data(), z.data(), 4), 0.0);
    // The longest vector stays in third place: unlike the pair rotation above, this call does not
    // reorder orthogonal vectors by length.
    EXPECT_EQ(z, (Vec{0, 0, 3, 0}));
    EXPECT_DOUBLE_EQ(ops.RotateTriple(x.data(), y.data(), nullptr, 4), 0.0);
}

TEST(CFactorVectors, ProjectionOntoKeptFactors)
{
    CFactorVectors ops;
    // Mode -1 marks an object without kept factors.
    EXPECT_EQ(ops.KeptFactorMode(), -1);
    std::vector<double> out;
    const Vec v = {4, -4, 1};
    ASSERT_TRUE(ops.ProjectOntoStoredFactors(out, v.data(), 3));
    // With no factors the projection is zero, and the 1 added to each channel is all that remains.
    EXPECT_EQ(out, (Vec{1, 1, 1}));
    EXPECT_FALSE(ops.ProjectOntoStoredFactors(out, nullptr, 3));

    // Mode 1 projects the values; a zero factor adds nothing.
    ops.SetKeptFactors({1, 0, 0, 0, 0, 0, 0, 2, 0}, 3, 3, 1);
    ASSERT_TRUE(ops.ProjectOntoStoredFactors(out, v.data(), 3));
    EXPECT_EQ(out, (Vec{5, 1, 1}));  // (4, -4, 0) clipped at 0, plus 1

    // Mode 3 projects signed square roots: -4 contributes -2.
    ops.SetKeptFactors({0, 1, 0, 1, 0, 0}, 2, 3, 3);
    ASSERT_TRUE(ops.ProjectOntoStoredFactors(out, v.data(), 3));
    EXPECT_EQ(out, (Vec{3, 1, 1}));
    ops.SetKeptFactors({0, 0, 0, 1, 1, 1}, 2, 3, 3);
    const Vec w = {-4, 0, 0};
    ASSERT_TRUE(ops.ProjectOntoStoredFactors(out, w.data(), 3));
    EXPECT_EQ(out, (Vec{1, 1, 1}));  // -2/3 each, clipped

    // Another length than the kept one is refused rather than read past.
    EXPECT_FALSE(ops.ProjectOntoStoredFactors(out, v.data(), 2));
}

}  // namespace

namespace {

TEST(CFactorVectors, TrackedTripleStopsWhenNothingMoves)
{
    CFactorVectors ops;
    Vec a = kA;
    Vec b = kB;
    Vec c = kC;
    EXPECT_NEAR(ops.RotateTripleTracked(a.data(), b.data(), c.data(), N(a)), kTriple[0], 1e-9);
    // The first call had to move the vectors, so it must not report convergence.
    EXPECT_FALSE(ops.StopFlag());
    EXPECT_NEAR(Dot(b, b), kTriple[1], 1e-8);
    EXPECT_NEAR(Dot(a, c), 0.0, 1e-8);
    // The check is switched on only now, when the vectors are already orthogonal and the next call
    // has nothing left to rotate.
    ops.SetConvergenceCheck(1);
    EXPECT_NEAR(ops.RotateTripleAfterPair(a.data(), b.data(), c.data(), N(a)), kTriple[0], 1e-9);
    EXPECT_TRUE(ops.StopFlag());
}

TEST(CFactorVectors, SweepsDiagonaliseTheLeadingVector)
{
    // Both kinds of sweep have to reach the same result from the same start. Rotating one pair
    // disturbs its angles to the third vector, so pairs need repeated passes.
    for (int triples = 0; triples < 2; ++triples) {
        SCOPED_TRACE(triples ? "triples" : "pairs");
        CFactorVectors ops;
        Vec a = kA;
        Vec b = kB;
        Vec c = kC;
        // The sweeps get pointers to the vectors, and the checks below read a, b and c directly,
        // so the largest factor must end up in the storage of a.
        double* set[3] = {a.data(), b.data(), c.data()};
        int sweeps = -1;
        if (triples)
            ops.SweepTriples(set, 3, N(a), 1, &sweeps, 0);
        else
            ops.SweepPairs(set, 3, N(a), 2, &sweeps);
        // The count starts at -1, so a positive value shows that the sweep wrote it.
        EXPECT_GT(sweeps, 0);
        EXPECT_NEAR(Dot(a, a), kTriple[0], 1e-6);
        EXPECT_NEAR(Dot(a, b), 0.0, 1e-6);
        EXPECT_NEAR(Dot(a, c), 0.0, 1e-6);
        // Only the triple sweep is held to leaving the stored flag clear; for pairs the condition
        // is false whatever the flag says.
        EXPECT_FALSE(ops.EigenvaluesStored() && triples);
    }
}

}  // namespace
