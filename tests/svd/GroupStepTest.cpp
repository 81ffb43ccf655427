// Group steps: rotations of two to five vectors onto the eigenvectors of
// their Gram matrix, checked against Eigen's symmetric eigensolver.
#include "svd/BallOptimisation.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

using Step = std::function<double(CBallOptimisation&, const std::vector<double*>&, int)>;

// One way of rotating a group in place. The step gets an engine, the vectors' pointers and their
// length, and returns a number that the test compares with the largest eigenvalue of the group's
// Gram matrix.
struct StepCase {
    const char* name;
    int group;
    Step step;
    bool descending;  // all squared norms come out in decreasing order
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows the step's name and not the bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The lambdas bring steps with different signatures to one form. Those for three and more vectors
// clear the warm flag first, because a set flag tells the step to reuse Gram entries from an
// earlier call, and here no earlier call has seen these vectors.
const StepCase kSteps[] = {
    {"pair", 2, [](CBallOptimisation& e, const std::vector<double*>& x, int n) { return e.RotatePair(x[0], x[1], n); },
     true},
    {"pair trace-scaled", 2,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) { return e.RotatePairTraceScaled(x[0], x[1], n); },
     true},
    {"triple", 3,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_triple_warm = 0;
         return e.RotateTriple(x[0], x[1], x[2], n);
     },
     true},
    {"triple by Gram rows", 3,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_triple_warm = 0;
         return e.RotateTripleByGramRows(x[0], x[1], x[2], n);
     },
     true},
    {"triple pair first", 3,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_triple_warm = 0;
         return e.RotateTriplePairFirst(x[0], x[1], x[2], n);
     },
     true},
    {"quadruple", 4,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_quad_warm = 0;
         // The last argument 0 asks for a new rotation; 1 would replay the one the engine holds.
         return e.RotateQuadruple(x[0], x[1], x[2], x[3], n, 0);
     },
     true},
    {"quadruple by Gram rows", 4,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_quad_warm = 0;
         return e.RotateQuadrupleByGramRows(x[0], x[1], x[2], x[3], n);
     },
     true},
    {"quintuple", 5,
     [](CBallOptimisation& e, const std::vector<double*>& x, int n) {
         e.m_quint_warm = 0;
         return e.RotateQuintuple(x[0], x[1], x[2], x[3], x[4], n);
     },
     false},
};

// Vector sets a group step must handle: g vectors of 7 values as columns.
enum class SetKind { Random, RankDeficient, WithZeroVector, NearlyEqualNorms, Scaled };

// Needs g of at least 2, because several kinds write to the second column. The same kind, g and
// seed give the same set again, so a failing seed can be rerun alone.
Matrix MakeSet(SetKind kind, int g, unsigned seed)
{
    Matrix x = oracle::RandomMatrix(7, g, seed);
    switch (kind) {
    case SetKind::Random:
        break;
    case SetKind::RankDeficient:
        // From three vectors on, the last becomes a combination of the first two, so the Gram
        // matrix has a zero eigenvalue and one rotated vector must shrink to rounding size.
        x.col(g - 1) = 0.5 * x.col(0) - 2.0 * x.col(1);
        break;
    case SetKind::WithZeroVector:
        x.col(1).setZero();
        break;
    case SetKind::NearlyEqualNorms: {
        // Orthogonal directions with lengths 1 and 1 + 1e-9, mixed.
        const Matrix q = oracle::RandomOrthonormal(7, g, seed);
        // For g = 4 the lengths are 1, 0.767, 0.533 and 0.3 before the second is replaced by 1 +
        // 1e-9. The two largest eigenvalues of the Gram matrix are then 1 + 2e-9 and 1.
        Vector s = Vector::LinSpaced(g, 1.0, 0.3);
        s(1) = 1.0 + 1e-9;
        // The right-hand orthonormal factor mixes the directions without changing the eigenvalues.
        // Without it the vectors would already be orthogonal and the step would have nearly
        // nothing to do.
        x = q * s.asDiagonal() * oracle::RandomOrthonormal(g, g, seed + 1).transpose();
        break;
    }
    case SetKind::Scaled:
        // Squared norms reach up to 7e300, which a double still holds, but the product of two such
        // Gram entries overflows. A step passes only if it scales before it multiplies them.
        x *= 1e150;
        break;
    }
    return x;
}

// The non-const argument picks the overload with writable pointers. They point into x itself, so
// the steps change the matrix, and x must neither be resized nor destroyed while they are in use.
std::vector<double*> Pointers(Matrix& x) { return oracle::Columns(x); }

// Eight steps times five kinds of set give 40 tests, each run over five seeds.
class GroupStep : public ::testing::TestWithParam<std::tuple<StepCase, SetKind>> {};

TEST_P(GroupStep, RotatesOntoTheGramEigenvectors)
{
    const auto& [c, kind] = GetParam();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        Matrix x = MakeSet(kind, c.group, seed);
        // The step overwrites x, so the reference eigenvalues and the span are taken from this
        // copy.
        const Matrix before = x;
        // A new engine for each seed keeps warm flags and stored rotations of one set from
        // reaching the next.
        CBallOptimisation engine;
        const double value = c.step(engine, Pointers(x), 7);

        const oracle::SymmetricEigen eig(before.transpose() * before);
        // Eigen returns the eigenvalues of a symmetric matrix in increasing order, hence the
        // reversal.
        const Vector expected = eig.eigenvalues().reverse();  // descending
        const double top = expected(0);
        // Couplings below 1e-7 of the largest Gram entry count as zero, so
        // two nearly equal norms are separated only to that level.
        const double tol = kind == SetKind::NearlyEqualNorms ? 1e-7 : 1e-10;
        // Stops here on NaN or infinity, since the sort further down needs values that can be
        // ordered.
        ASSERT_TRUE(x.allFinite());
        const Matrix gram = x.transpose() * x;
        // Off-diagonal Gram entries are the dot products of different vectors. They vanish,
        // relative to the largest eigenvalue, exactly when the rotation has made the vectors
        // orthogonal.
        for (int i = 0; i < c.group; ++i)
            for (int j = i + 1; j < c.group; ++j)
                EXPECT_LE(std::fabs(gram(i, j)), tol * top) << "vectors " << i << ", " << j << " seed " << seed;
        // These are squared lengths, which for orthogonal vectors are the eigenvalues themselves.
        Vector norms = gram.diagonal();
        EXPECT_NEAR(norms(0), top, tol * top) << "the first vector carries the largest eigenvalue";
        EXPECT_NEAR(value, top, tol * top);
        // The quintuple step is held only to putting the largest first; its other norms are
        // compared after sorting.
        if (c.descending) {
            for (int i = 1; i < c.group; ++i)
                EXPECT_GE(norms(i - 1), norms(i) - tol * top);
        }
        std::sort(norms.data(), norms.data() + c.group, std::greater<double>());
        for (int i = 0; i < c.group; ++i)
            EXPECT_NEAR(norms(i), expected(i), tol * top) << "eigenvalue " << i;
        // Same span: every old vector is a combination of the new ones.
        EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9);
    }
}

std::string StepName(const ::testing::TestParamInfo<std::tuple<StepCase, SetKind>>& info)
{
    // Indexed by the value of SetKind, so the order must follow the enum, and a new kind needs its
    // entry here.
    static const char* kKinds[] = {"random", "rank_deficient", "zero_vector", "nearly_equal_norms", "scaled"};
    std::string s = std::get<0>(info.param).name;
    // Test names may hold only letters, digits and underscores: "pair trace-scaled" with the first
    // kind becomes "pair_trace_scaled_random". Other punctuation in a step's name would have to be
    // replaced here too.
    for (char& ch : s)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return s + "_" + kKinds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Steps, GroupStep,
                         ::testing::Combine(::testing::ValuesIn(kSteps),
                                            ::testing::Values(SetKind::Random, SetKind::RankDeficient,
                                                              SetKind::WithZeroVector, SetKind::NearlyEqualNorms,
                                                              SetKind::Scaled)),
                         StepName);

// ---- Pair step --------------------------------------------------------------

TEST(RotatePair, OrthogonalVectorsAreOrderedByLength)
{
    struct Case {
        double x[2], y[2];
        double ex[2], ey[2];
    };
    const Case cases[] = {
        {{3, 0}, {0, 1}, {3, 0}, {0, -1}},  // x longer: x stays, y negated
        {{1, 0}, {0, 3}, {0, 3}, {1, 0}},   // y longer: exchanged
        {{2, 0}, {0, 2}, {2, 0}, {0, 2}},   // equal: unchanged
    };
    for (const Case& c : cases) {
        // The step writes into its arguments, so it works on copies of the constant table.
        double x[2] = {c.x[0], c.x[1]}, y[2] = {c.y[0], c.y[1]};
        CBallOptimisation engine;
        engine.RotatePair(x, y, 2);
        for (int i = 0; i < 2; ++i) {
            // Adding 0.0 turns the -0.0 that a negation leaves into +0.0.
            EXPECT_DOUBLE_EQ(x[i] + 0.0, c.ex[i]);
            EXPECT_DOUBLE_EQ(y[i] + 0.0, c.ey[i]);
        }
    }
}

TEST(RotatePair, RefusesSingleValuesAndLeavesZeroVectors)
{
    CBallOptimisation engine;
    // A marker: both calls below return 0.0, and only the stored eigenvalues tell a refusal, which
    // leaves the 7, from a step on zero vectors, which stores zeros.
    engine.m_eigenvalues[0] = 7.0;
    double x[1] = {1.0}, y[1] = {2.0};
    EXPECT_EQ(engine.RotatePair(x, y, 1), 0.0);
    EXPECT_EQ(engine.m_eigenvalues[0], 7.0);
    double zx[3] = {}, zy[3] = {};
    EXPECT_EQ(engine.RotatePair(zx, zy, 3), 0.0);
    EXPECT_EQ(engine.m_eigenvalues[0], 0.0);
    EXPECT_EQ(engine.m_eigenvalues[1], 0.0);
    for (double v : zx)
        EXPECT_EQ(v, 0.0);
}

// ---- Three-vector step -------------------------------------------------------

TEST(RotateTriple, OrthogonalVectorsInDescendingOrderStayAndStoreTheirNorms)
{
    double x1[3] = {3, 0, 0}, x2[3] = {0, 2, 0}, x3[3] = {0, 0, 1};
    CBallOptimisation engine;
    EXPECT_DOUBLE_EQ(engine.RotateTriple(x1, x2, x3, 3), 9.0);
    EXPECT_NEAR(x1[0], 3.0, 1e-15);
    EXPECT_NEAR(x2[1], 2.0, 1e-15);
    // Only the length of the third vector is checked, as its sign may come out either way.
    EXPECT_NEAR(std::fabs(x3[2]), 1.0, 1e-15);
    EXPECT_NEAR(engine.m_eigenvalues[0], 9.0, 1e-14);
    EXPECT_NEAR(engine.m_eigenvalues[1], 4.0, 1e-14);
    EXPECT_NEAR(engine.m_eigenvalues[2], 1.0, 1e-14);
    EXPECT_EQ(engine.m_triple_warm, 1);
}

TEST(RotateTriple, ZeroVectorsStayZero)
{
    double x1[4] = {}, x2[4] = {}, x3[4] = {};
    CBallOptimisation engine;
    EXPECT_EQ(engine.RotateTriple(x1, x2, x3, 4), 0.0);
    // A zero Gram matrix still counts as a completed step and sets the flag, unlike the refused
    // calls in the next test.
    EXPECT_EQ(engine.m_triple_warm, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engine.m_eigenvalues[i], 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(x1[i] + x2[i] + x3[i], 0.0);
}

TEST(RotateTriple, RefusesMissingVectorsAndEmptyLength)
{
    double a[2] = {1, 2}, b[2] = {3, 4};
    CBallOptimisation engine;
    EXPECT_EQ(engine.RotateTriple(a, b, nullptr, 2), 0.0);
    EXPECT_EQ(engine.RotateTriple(a, b, b, 0), 0.0);
    // A refused call must not announce Gram entries it never computed, or the next step would
    // reuse them.
    EXPECT_EQ(engine.m_triple_warm, 0);
    EXPECT_EQ(a[0], 1.0);
}

TEST(RotateTriple, WarmStartGivesTheColdResult)
{
    // Steps that share their first two vectors reuse the Gram entries the
    // previous step left; the result must be that of a full computation.
    Matrix warm = oracle::RandomMatrix(9, 5, 11);
    Matrix cold = warm;
    auto w = Pointers(warm), c = Pointers(cold);
    CBallOptimisation a, b;
    // Cleared only once: the step with vector 4 is cold, those with vectors 3 and 2 start from
    // what the step before left. Engine b is cleared before each step and so gives the reference.
    a.m_triple_warm = 0;
    for (int r = 4; r >= 2; --r) {
        const double va = a.RotateTriple(w[0], w[1], w[r], 9);
        b.m_triple_warm = 0;
        const double vb = b.RotateTriple(c[0], c[1], c[r], 9);
        EXPECT_NEAR(va, vb, 1e-12 * vb);
    }
    // Compares the vectors themselves, so a warm step that merely flips a sign fails too.
    EXPECT_LE((warm - cold).cwiseAbs().maxCoeff(), 1e-12);
    // Once orthogonal, a second run with the flag still set changes nothing.
    Matrix x = oracle::RandomMatrix(6, 3, 12);
    auto p = Pointers(x);
    CBallOptimisation e;
    e.m_triple_warm = 0;
    e.RotateTriple(p[0], p[1], p[2], 6);
    const Matrix once = x;
    e.RotateTriple(p[0], p[1], p[2], 6);
    EXPECT_LE((x - once).cwiseAbs().maxCoeff(), 1e-13);
}

// ---- Four-vector step ------------------------------------------------------------

TEST(RotateQuadruple, OrthogonalVectorsAreReorderedByLength)
{
    Matrix x = Matrix::Zero(4, 4);
    const double lengths[4] = {2, 5, 1, 3};
    for (int i = 0; i < 4; ++i)
        x(i, i) = lengths[i];
    auto p = Pointers(x);
    CBallOptimisation engine;
    // The squared lengths are 4, 25, 1 and 9, so the step returns 25 and the order becomes 5, 3,
    // 2, 1.
    EXPECT_NEAR(engine.RotateQuadruple(p[0], p[1], p[2], p[3], 4, 0), 25.0, 1e-12);
    const double expected[4] = {5, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(x.col(i).norm(), expected[i], 1e-12);
    // The entry in row 1 shows that the first place now holds the old second vector, up to sign.
    EXPECT_NEAR(std::fabs(x(1, 0)), 5.0, 1e-12);
}

TEST(RotateQuadruple, ReplayAppliesTheLastRotationAgain)
{
    Matrix x = oracle::RandomMatrix(6, 4, 21);
    auto p = Pointers(x);
    CBallOptimisation engine;
    engine.RotateQuadruple(p[0], p[1], p[2], p[3], 6, 0);
    Matrix rotation(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rotation(r, c) = engine.m_quad_rotation[r * 4 + c];
    // Orthonormal rows mean that a replay keeps lengths and angles.
    EXPECT_LE((rotation * rotation.transpose() - Matrix::Identity(4, 4)).cwiseAbs().maxCoeff(), 1e-12);
    const Matrix once = x;
    EXPECT_EQ(engine.RotateQuadruple(p[0], p[1], p[2], p[3], 6, 1), 0.0);
    // Row r of the rotation holds the weights of the old vectors in new vector r. With vectors as
    // columns, that is a product with the transpose from the right.
    EXPECT_LE((x - once * rotation.transpose()).cwiseAbs().maxCoeff(), 1e-12);
}

TEST(RotateQuadruple, ZeroVectorsAreLeftAlone)
{
    Matrix x = Matrix::Zero(5, 4);
    auto p = Pointers(x);
    CBallOptimisation engine;
    EXPECT_EQ(engine.RotateQuadruple(p[0], p[1], p[2], p[3], 5, 0), 0.0);
    EXPECT_TRUE(x.isZero(0.0));
}

TEST(RotateQuadruple, RotationIsHeldByEachEngine)
{
    // Replays read the rotation of their own engine's last step, whatever
    // other engines (on this or other threads) do meanwhile.
    Matrix a = oracle::RandomMatrix(6, 4, 31), b = oracle::RandomMatrix(6, 4, 32);
    auto pa = Pointers(a), pb = Pointers(b);
    CBallOptimisation first, second;
    first.RotateQuadruple(pa[0], pa[1], pa[2], pa[3], 6, 0);
    std::vector<double> rotation(first.m_quad_rotation, first.m_quad_rotation + 16);
    std::thread other([&] { second.RotateQuadruple(pb[0], pb[1], pb[2], pb[3], 6, 0); });
    // Joined before the second engine is used again, so no engine is ever used by two threads at
    // once.
    other.join();
    // The step on the other thread would overwrite a rotation shared by the whole process, this
    // one a rotation kept per thread. Either would show in the comparison.
    second.RotateQuadruple(pb[0], pb[1], pb[2], pb[3], 6, 0);
    EXPECT_EQ(std::vector<double>(first.m_quad_rotation, first.m_quad_rotation + 16), rotation);
}

// ---- Small solvers ------------------------------------------------------------

TEST(SmallSolvers, NullVectorsOfSingularMatrices)
{
    double x, y, z;
    CBallOptimisation::SolveNullVector3(0, 0, 0, 0, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Singular symmetric matrices of rank two (the adjugate needs that rank).
        const Matrix b = oracle::RandomMatrix(3, 2, seed);
        // A 3 x 2 factor gives rank two, so the null space is a single line. The solver takes the
        // diagonal first, then the entries 01, 02 and 12.
        const Matrix m = b * b.transpose();
        EXPECT_TRUE(CBallOptimisation::SolveNullVector3(m(0, 0), m(1, 1), m(2, 2), m(0, 1), m(0, 2), m(1, 2), &x, &y,
                                                        &z));
        const Vector v{x, y, z};
        // The residual check below is relative to the length of v and would accept a zero vector,
        // so the length is checked first.
        EXPECT_GT(v.norm(), 0.5);
        EXPECT_LE((m * v).norm(), 1e-12 * v.norm()) << seed;

        const Matrix b4 = oracle::RandomMatrix(4, 3, seed + 100);
        const Matrix m4 = b4 * b4.transpose();
        double v4[4];
        ASSERT_TRUE(CBallOptimisation::SolveNullVector4(m4(0, 0), m4(1, 1), m4(2, 2), m4(3, 3), m4(0, 1), m4(0, 2),
                                                        m4(0, 3), m4(1, 2), m4(1, 3), m4(2, 3), &v4[0], &v4[1], &v4[2],
                                                        &v4[3]));
        const Vector u{v4[0], v4[1], v4[2], v4[3]};
        EXPECT_LE((m4 * u).norm(), 1e-12 * u.norm() * m4.norm()) << seed;
    }
    // Filled with nines to show that the solver writes zeros even when it reports failure.
    double z4[4] = {9, 9, 9, 9};
    EXPECT_FALSE(CBallOptimisation::SolveNullVector4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &z4[0], &z4[1], &z4[2], &z4[3]));
    for (double v : z4)
        EXPECT_EQ(v, 0.0);
}

TEST(SmallSolvers, HypotAndDeterminant)
{
    EXPECT_EQ(CBallOptimisation::Hypot(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(CBallOptimisation::Hypot(3, 4), 5.0);
    EXPECT_DOUBLE_EQ(CBallOptimisation::Hypot(-3, 4), 5.0);
    // Squaring 3e200 overflows and squaring 3e-200 underflows to zero, so these two pass only if
    // the larger argument is factored out or the range is otherwise guarded.
    EXPECT_DOUBLE_EQ(CBallOptimisation::Hypot(3e200, 4e200), 5e200);
    EXPECT_DOUBLE_EQ(CBallOptimisation::Hypot(3e-200, -4e-200), 5e-200);
    const Matrix m = oracle::RandomMatrix(3, 3, 5);
    EXPECT_NEAR(CBallOptimisation::Determinant3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1),
                                                m(2, 2)),
                m.determinant(), 1e-15);
}

}  // namespace
