// The second iterative SVD engine.
#include "svd/IterativeSVD.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

// Checks CIterativeSVD, which turns a set of vectors orthogonal by rotating them in place. A test
// draws a seeded random matrix, hands the engine pointers to its columns and then reads the result
// from the matrix itself, so a copy made beforehand is the only record of the input. Full runs are
// compared with eigenvalues from the oracle, while the single triple and pair steps are compared
// with each other or with small known vectors.
Vector GramEigenvaluesDescending(const Matrix& x)
{
    // The eigenvalues come in ascending order and are reversed, so that entry 0 is the largest and
    // can serve as the scale of the tolerances.
    return oracle::SymmetricEigen(x.transpose() * x).eigenvalues().reverse();
}

TEST(IterativeSVD, RunOrthogonalisesTheSet)
{
    for (int count : {4, 9}) {
        Matrix x = oracle::RandomMatrix(30, count, 60 + count);
        const Matrix before = x;
        auto p = oracle::Columns(x);
        CIterativeSVD engine;
        int iterations = 1;  // not 0: keeps the strict tolerance
        ASSERT_TRUE(engine.Run(p, 30, count, &iterations));
        EXPECT_GT(iterations, 0);
        const Matrix gram = x.transpose() * x;
        const Vector expected = GramEigenvaluesDescending(before);
        for (int i = 0; i < count; ++i) {
            // Rotating the columns keeps the eigenvalues of the Gram matrix, so once it is
            // diagonal its entries must be those eigenvalues. Comparing by index also checks that
            // the vectors end up in order of falling length.
            EXPECT_NEAR(gram(i, i), expected(i), 1e-9 * expected(0)) << count << " " << i;
            for (int j = i + 1; j < count; ++j)
                EXPECT_LE(std::fabs(gram(i, j)), 1e-9 * expected(0));
        }
        // Rotations only mix the columns, so the space they span must be the one they started
        // with.
        EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9);
    }
}

TEST(IterativeSVD, ZeroCountRelaxesTheToleranceFromTheFifthPivot)
{
    Matrix strict = oracle::RandomMatrix(40, 12, 70), relaxed = strict, uncounted = strict;
    auto ps = oracle::Columns(strict), pr = oracle::Columns(relaxed), pu = oracle::Columns(uncounted);
    // The counter is read as well as written: its value on entry picks the tolerance, and on
    // return it holds the sweeps made.
    int a = 5, b = 0;
    CIterativeSVD e1, e2, e3;
    ASSERT_TRUE(e1.Run(ps, 40, 12, &a));
    ASSERT_TRUE(e2.Run(pr, 40, 12, &b));
    EXPECT_GT(a, b);  // fewer sweeps with the relaxed tolerance
    EXPECT_GT(b, 0);
    // The first pivots are swept alike.
    EXPECT_LE((strict.leftCols(4) - relaxed.leftCols(4)).cwiseAbs().maxCoeff(), 0.0);
    // No counter reads as a count of 0: the relaxed run, value for value.
    ASSERT_TRUE(e3.Run(pu, 40, 12, nullptr));
    EXPECT_EQ((uncounted - relaxed).cwiseAbs().maxCoeff(), 0.0);
    // Without this difference the equality above would also hold if the counter had no effect at
    // all.
    EXPECT_GT((uncounted - strict).cwiseAbs().maxCoeff(), 0.0);
}

TEST(IterativeSVD, SmallSetsAndRefusals)
{
    // Two or three vectors: one kernel call, count unchanged.
    Matrix x = oracle::RandomMatrix(6, 3, 71);
    auto p = oracle::Columns(x);
    CIterativeSVD engine;
    int count = 17;
    // The third argument is the pivot limit, not the number of vectors: it is 1 here although the
    // set holds three.
    ASSERT_TRUE(engine.Run(p, 6, 1, &count));
    EXPECT_EQ(count, 17);
    const Matrix g = x.transpose() * x;
    EXPECT_LE(std::fabs(g(0, 1)) + std::fabs(g(0, 2)) + std::fabs(g(1, 2)), 1e-12 * g.norm());

    Matrix y = oracle::RandomMatrix(6, 5, 72);
    const Matrix before = y;
    auto q = oracle::Columns(y);
    // Refused in turn are a set of one vector, vectors of length 1 and a pivot limit of 0. None of
    // them may touch the data.
    EXPECT_FALSE(engine.Run(std::vector<double*>(q.begin(), q.begin() + 1), 6, 5, &count));
    EXPECT_FALSE(engine.Run(q, 1, 5, &count));
    EXPECT_FALSE(engine.Run(q, 6, 0, &count));
    EXPECT_EQ((y - before).cwiseAbs().maxCoeff(), 0.0);
    q[0] = nullptr;
    count = 3;
    EXPECT_FALSE(engine.Run(q, 6, 5, &count));
    EXPECT_EQ(count, 3);
}

TEST(IterativeSVD, LimitBelowTheLastPivotLeavesOutTheClosingTriple)
{
    Matrix x = oracle::RandomMatrix(20, 8, 73);
    auto p = oracle::Columns(x);
    CIterativeSVD engine;
    int count = 1;
    ASSERT_TRUE(engine.Run(p, 20, 2, &count));
    // With a limit of 2 the pivots stop early, so columns 5, 6 and 7 must still be clearly oblique
    // to one another.
    const Matrix tail = x.rightCols(3);
    const Matrix g = tail.transpose() * tail;
    EXPECT_GT(std::fabs(g(0, 1)) + std::fabs(g(0, 2)) + std::fabs(g(1, 2)), 1e-6 * g.norm());
}

TEST(IterativeSVD, TripleStepAndItsCachedForms)
{
    // Three zero rows: nothing to rotate.
    std::vector<double> a(4, 0.0), b(4, 0.0), c(4, 0.0);
    CIterativeSVD zero;
    EXPECT_EQ(zero.RotateTriple(a.data(), b.data(), c.data(), 4), 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i] + b[i] + c[i], 0.0);

    // A step that reuses the cached entries of its first two rows (form 2)
    // or of the last two (form 3) gives what a full computation gives.
    for (int form : {2, 3}) {
        Matrix warm = oracle::RandomMatrix(10, 4, 74), cold = warm;
        auto w = oracle::Columns(warm), k = oracle::Columns(cold);
        CIterativeSVD cached, fresh;
        // Starting in mode 0 leaves the engine in form 2 after a step, and starting in mode 1
        // leaves it in form 3.
        cached.m_cache_mode = form == 2 ? 0 : 1;
        cached.RotateTriple(w[0], w[1], w[2], 10);
        fresh.m_cache_mode = 0;
        fresh.RotateTriple(k[0], k[1], k[2], 10);
        EXPECT_EQ(cached.m_cache_mode, form);
        // The next step shares the cached rows and brings in vector 3.
        double v1, v2;
        if (form == 2) {
            v1 = cached.RotateTriple(w[0], w[1], w[3], 10);
            // Mode 0 makes the fresh engine compute all entries again; otherwise it would use its
            // own cache and the comparison would prove nothing.
            fresh.m_cache_mode = 0;
            v2 = fresh.RotateTriple(k[0], k[1], k[3], 10);
        } else {
            // Vector 3 takes the first place here, because form 3 relies on the last two rows
            // being those of the step before.
            v1 = cached.RotateTriple(w[3], w[1], w[2], 10);
            fresh.m_cache_mode = 0;
            v2 = fresh.RotateTriple(k[3], k[1], k[2], 10);
        }
        EXPECT_NEAR(v1, v2, 1e-12 * v2) << form;
        EXPECT_LE((warm - cold).cwiseAbs().maxCoeff(), 1e-12) << form;
        EXPECT_GT(v2, 0.0);
    }
}

TEST(IterativeSVD, PairStepOrdersByLength)
{
    // The two are orthogonal already, with lengths 1 and 3, so the step only has to swap them: x
    // becomes (0, ±3, 0) and y (±1, 0, 0). The signs are left open.
    std::vector<double> x = {1, 0, 0}, y = {0, 3, 0};
    CIterativeSVD engine;
    engine.RotatePair(x.data(), y.data(), 3);
    EXPECT_NEAR(std::fabs(x[1]), 3.0, 1e-15);
    EXPECT_NEAR(std::fabs(y[0]), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(CIterativeSVD::Hypot(-3, 4), 5.0);
}

}  // namespace
