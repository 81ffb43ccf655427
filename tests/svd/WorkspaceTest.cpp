// Workspace preparations, workspace sweeps, the write-back and the further
// decompositions.
#include "svd/BallOptimisation.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <functional>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

using ConstSet = std::vector<const double*>;

// The result is filled element by element, so it does not depend on Eigen's storage order. The
// caller must pass at least rows * cols values, because nothing here checks the size. With cols =
// 6, element (2, 1) is read from data[13].
Matrix Rows(const std::vector<double>& data, int rows, int cols)
{
    // Row-major workspace array as an Eigen matrix with the same rows.
    Matrix m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m(r, c) = data[static_cast<std::size_t>(r) * cols + c];
    return m;
}

// Gives the values of w in descending order for comparison with a reference decomposition. A sweep
// may leave them in another order. The sort works on a local copy, so w_i in the object still
// belongs to row i of U and V.
Vector SortedW(const CBallOptimisation& e)
{
    Vector w = oracle::Map(e.GetW().data(), e.GetRowCount());
    std::sort(w.data(), w.data() + w.size(), std::greater<double>());
    return w;
}

// The workspace keeps the smaller dimension as its row count. Four vectors of six points give 4
// rows of length 6, while five vectors of three points are stored by point as 3 rows of length 5.
// V then starts as the square Gram matrix of those rows.
TEST(Workspace, PreparationsInBothShapes)
{
    const Matrix tall = oracle::RandomMatrix(6, 4, 1);  // 4 vectors of 6 points
    CBallOptimisation e;
    ASSERT_TRUE(e.PrepareGramWorkspace(oracle::Columns(tall), 6));
    EXPECT_EQ(e.GetRowCount(), 4);
    EXPECT_EQ(e.GetRowLength(), 6);
    // A bound of 0.0 demands an exact copy of the input. The Gram matrix below gets 1e-14, because
    // its sums may be rounded in a different order.
    EXPECT_LE((Rows(e.GetU(), 4, 6) - tall.transpose()).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_LE((Rows(e.GetV(), 4, 4) - tall.transpose() * tall).cwiseAbs().maxCoeff(), 1e-14);

    const Matrix wide = oracle::RandomMatrix(3, 5, 2);  // 5 vectors of 3 points: rows are points
    CBallOptimisation t;
    ASSERT_TRUE(t.PrepareGramWorkspace(oracle::Columns(wide), 3));
    EXPECT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetRowLength(), 5);
    EXPECT_LE((Rows(t.GetU(), 3, 5) - wide).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_LE((Rows(t.GetV(), 3, 3) - wide * wide.transpose()).cwiseAbs().maxCoeff(), 1e-14);

    CBallOptimisation two;
    ASSERT_TRUE(two.PrepareTwoSidedWorkspace(oracle::Columns(tall), 6));
    // In the two-sided preparation V holds the same data by point, 6 rows of 4, instead of a Gram
    // matrix. Fewer points than vectors are refused, as the 3 by 5 set shows.
    EXPECT_LE((Rows(two.GetV(), 6, 4) - tall).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_FALSE(CBallOptimisation().PrepareTwoSidedWorkspace(oracle::Columns(wide), 3));

    // One null pointer among valid ones must reject the whole set, as must vectors of zero length
    // and a set without vectors.
    ConstSet missing = oracle::Columns(tall);
    missing[2] = nullptr;
    EXPECT_FALSE(CBallOptimisation().PrepareWorkspace(missing, 6));
    EXPECT_FALSE(CBallOptimisation().PrepareWorkspace(oracle::Columns(tall), 0));
    EXPECT_FALSE(CBallOptimisation().PrepareWorkspace(ConstSet{}, 6));
}

TEST(Workspace, PreparingAgainReplacesTheArrays)
{
    // A second preparation used to overwrite the arrays without releasing
    // them; now they are replaced (the sanitizer run checks for leaks).
    const Matrix a = oracle::RandomMatrix(8, 3, 3), b = oracle::RandomMatrix(5, 2, 4);
    CBallOptimisation e;
    ASSERT_TRUE(e.PrepareGramWorkspace(oracle::Columns(a), 8));
    ASSERT_TRUE(e.PrepareWorkspace(oracle::Columns(b), 5));
    // Two vectors of five points need 10 values. The first preparation needed 24, so a size left
    // over from it would show here.
    EXPECT_EQ(e.GetU().size(), 10u);
    std::vector<double> U, V, w;
    int m = 0, n = 0;
    // Detaching works straight after a preparation, without a sweep. It reports the number of
    // points in m and the number of vectors in n.
    ASSERT_TRUE(e.DetachResults(U, V, w, m, n));
    EXPECT_EQ(m, 5);
    EXPECT_EQ(n, 2);
}

// Runs prepare, sweep and write-back in the order they depend on each other. The write-back
// overwrites the caller's vectors, so the matrices here are not const.
TEST(Workspace, WriteBackScaledVectors)
{
    Matrix tall = oracle::RandomMatrix(7, 3, 5);
    CBallOptimisation e;
    // The cast selects read-only column pointers, which the preparation and the sweep take. The
    // write-back below needs the writable ones.
    ASSERT_TRUE(e.PrepareGramWorkspace(oracle::Columns(static_cast<const Matrix&>(tall)), 7));
    e.SweepGramTriples(oracle::Columns(static_cast<const Matrix&>(tall)), 7, 0, 1e-12);
    // The copy has to be taken before the write-back, since p points into the columns of tall and
    // the original values are then lost.
    const Matrix before = tall;
    auto p = oracle::Columns(tall);
    ASSERT_TRUE(e.WriteBackScaledVectors(p, 7));
    // x_i = w_i U_i: the scaled left vectors, spanning the same space.
    const oracle::Svd ref(before);
    // The rows of U have unit length, so the length of a written column is its w_i. Sorting
    // removes the dependence on the order in which the sweep left the values.
    Vector norms = tall.colwise().norm().transpose();
    std::sort(norms.data(), norms.data() + 3, std::greater<double>());
    EXPECT_LE((norms - ref.singularValues()).cwiseAbs().maxCoeff(), 1e-12 * ref.singularValues()(0));
    EXPECT_LE(oracle::SubspaceDistance(tall, before), 1e-10);
    // The shape passed in must be the prepared one: a length of 6 instead of 7 is refused, and so
    // are two pointers for three vectors.
    EXPECT_FALSE(e.WriteBackScaledVectors(p, 6));
    std::vector<double*> fewer(p.begin(), p.begin() + 2);
    EXPECT_FALSE(e.WriteBackScaledVectors(fewer, 7));

    // Transposed shape: vectors m .. n-1 come back zero.
    Matrix wide = oracle::RandomMatrix(2, 4, 6);
    CBallOptimisation t;
    ASSERT_TRUE(t.PrepareGramWorkspace(oracle::Columns(static_cast<const Matrix&>(wide)), 2));
    t.SweepGramTriples(oracle::Columns(static_cast<const Matrix&>(wide)), 2, 0, 1e-12);
    auto q = oracle::Columns(wide);
    ASSERT_TRUE(t.WriteBackScaledVectors(q, 2));
    // Two points allow at most two non-zero singular values, so the third and fourth vectors have
    // nothing to hold. The test is for exact zeros, not small values.
    EXPECT_TRUE(wide.col(2).isZero(0.0));
    EXPECT_TRUE(wide.col(3).isZero(0.0));
    EXPECT_GT(wide.col(0).norm(), 0.0);
}

// ---- The eleven workspace sweeps ---------------------------------------------

enum class Prep { Plain, Gram, TwoSided };
// Says how much of a sweep's result is tested. With Values, U and V are left unchecked.
enum class Check {
    Decomposition,  // w the singular values and sum w_i u_i v_i^T rebuilds the vectors
    Values,         // w the singular values
};

// One row of the sweep table. The prep entry must match the sweep, because the sweeps work on what
// the preparation has put into U and V.
struct WorkspaceSweepCase {
    const char* name;
    Prep prep;
    Check check;
    std::function<void(CBallOptimisation&, const ConstSet&, int m)> sweep;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const WorkspaceSweepCase& c, std::ostream* os) { *os << c.name; }

// The two symmetric sweeps have their own test further down, since they need a square symmetric
// set and the cases here use 16 points with at most 7 vectors.
const WorkspaceSweepCase kWorkspaceSweeps[] = {
    {"pairs to tolerance", Prep::Plain, Check::Decomposition,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepPairsToTolerance(v, m, 0); }},
    {"triples to stationary", Prep::Plain, Check::Decomposition,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepTriplesToStationary(v, m, 0); }},
    {"pairs both sides", Prep::Gram, Check::Values,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepPairsBothSides(v, m, 0); }},
    {"triples both sides", Prep::Gram, Check::Values,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepTriplesBothSides(v, m, 0); }},
    {"quadruples both sides", Prep::Gram, Check::Values,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepQuadsBothSides(v, m, 0); }},
    {"Gram pairs", Prep::Gram, Check::Decomposition,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepGramPairs(v, m, 0); }},
    {"Gram deflation", Prep::Gram, Check::Decomposition,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepGramDeflation(v, m, 0); }},
    {"Gram triples", Prep::Gram, Check::Decomposition,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepGramTriples(v, m, 0, 1e-12); }},
    {"two-sided triples", Prep::TwoSided, Check::Values,
     [](CBallOptimisation& e, const ConstSet& v, int m) { e.SweepTwoSidedTriples(v, m, 0); }},
};

class WorkspaceSweep : public ::testing::TestWithParam<WorkspaceSweepCase> {};

TEST_P(WorkspaceSweep, GivesTheSingularValues)
{
    const WorkspaceSweepCase& c = GetParam();
    // The sizes include sets smaller than the group a sweep rotates: two rows cannot form a
    // triple, and three cannot form a quadruple. Seven leaves a remainder for pairs, triples and
    // quadruples alike.
    for (int n : {2, 3, 4, 7}) {
        const Matrix x = oracle::RandomMatrix(16, n, 30 + n);
        // The set holds pointers into x, so x must outlive the preparation and the sweep.
        const ConstSet v = oracle::Columns(x);
        CBallOptimisation e;
        const bool prepared = c.prep == Prep::Plain  ? e.PrepareWorkspace(v, 16)
                              : c.prep == Prep::Gram ? e.PrepareGramWorkspace(v, 16)
                                                     : e.PrepareTwoSidedWorkspace(v, 16);
        ASSERT_TRUE(prepared);
        c.sweep(e, v, 16);
        // The two-sided sweep needs three rows to rotate; with two it only
        // measures the vectors.
        const Vector s = c.prep == Prep::TwoSided && n == 2 ? Vector(x.colwise().norm().transpose()) : oracle::SingularValues(x);
        // With two vectors the two-sided case compares column lengths, which stand in vector
        // order. There w is read again unsorted.
        Vector w = SortedW(e);
        if (c.prep == Prep::TwoSided && n == 2)
            w = oracle::Map(e.GetW().data(), 2);
        // The tolerance is relative to the largest singular value, so it does not depend on the
        // scale of the random data.
        EXPECT_LE((w - s).cwiseAbs().maxCoeff(), 1e-10 * s.maxCoeff()) << c.name << " n " << n;
        if (c.check == Check::Decomposition) {
            // The workspace keeps singular vectors as rows, and the transposes turn them into the
            // columns of the usual U and V.
            const Matrix U = Rows(e.GetU(), n, 16).transpose();
            const Matrix V = Rows(e.GetV(), n, n).transpose();
            // The unsorted w is needed here. Sorting it would pair a value with the wrong row of U
            // and V and spoil the rebuilt matrix.
            const Vector wv = oracle::Map(e.GetW().data(), n);
            EXPECT_LE((U * wv.asDiagonal() * V.transpose() - x).cwiseAbs().maxCoeff(), 1e-9 * s(0)) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, WorkspaceSweep, ::testing::ValuesIn(kWorkspaceSweeps),
                         [](const ::testing::TestParamInfo<WorkspaceSweepCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "two-sided triples" becomes "two_sided_triples".
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (ch == ' ' || ch == '-')
                                     ch = '_';
                             return s;
                         });

TEST(WorkspaceSweeps, SymmetricSquareSets)
{
    const Matrix b = oracle::RandomMatrix(6, 6, 40);
    const Matrix a = b + b.transpose();
    // The singular values of a symmetric matrix are the magnitudes of its eigenvalues. Taking
    // magnitudes can break the order of the eigenvalues, so they are sorted again: -5, 1, 3
    // becomes 5, 3, 1.
    const Vector magnitudes = oracle::SymmetricEigen(a).eigenvalues().cwiseAbs();
    Vector expected = magnitudes;
    std::sort(expected.data(), expected.data() + 6, std::greater<double>());
    CBallOptimisation e;
    ASSERT_TRUE(e.PrepareWorkspace(oracle::Columns(a), 6));
    e.SweepSymmetricTriples(oracle::Columns(a), 6, 0);
    EXPECT_LE((SortedW(e) - expected).cwiseAbs().maxCoeff(), 1e-10 * expected(0));
    // Unit rows of U copied into V.
    EXPECT_LE((Rows(e.GetU(), 6, 6) - Rows(e.GetV(), 6, 6)).cwiseAbs().maxCoeff(), 0.0);

    // The centred variant rotates the Gram rows and gives the singular values;
    // U gets the unit eigenvectors with the column means of its scaled rows
    // added back.
    CBallOptimisation c;
    ASSERT_TRUE(c.PrepareGramWorkspace(oracle::Columns(a), 6));
    c.SweepCentredSymmetricTriples(oracle::Columns(a), 6, 0);
    const Vector s = oracle::SingularValues(a);
    EXPECT_LE((SortedW(c) - s).cwiseAbs().maxCoeff(), 1e-10 * s(0));
    // Builds the expected offset independently: the vectors become rows, each row is scaled to
    // unit length, and the mean of each column is taken over the six rows.
    Matrix scaled = a.transpose();
    for (int i = 0; i < 6; ++i)
        scaled.row(i).normalize();
    const Matrix means = scaled.colwise().mean();
    const Matrix u = Rows(c.GetU(), 6, 6), v = Rows(c.GetV(), 6, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_LE((u.row(i) - v.row(i) - means).cwiseAbs().maxCoeff(), 1e-14);
    // Not square: nothing happens.
    const Matrix tall = oracle::RandomMatrix(8, 3, 41);
    CBallOptimisation t;
    ASSERT_TRUE(t.PrepareWorkspace(oracle::Columns(tall), 8));
    // A copy taken before the call, so that the later comparison can detect a change to any
    // element of U.
    const std::vector<double> u_before = t.GetU();
    t.SweepSymmetricTriples(oracle::Columns(tall), 8, 0);
    EXPECT_EQ(t.GetU(), u_before);
}

TEST(WorkspaceSweeps, MoreVectorsThanPointsDecomposeFromTheRows)
{
    // Five points, nine vectors: the five rows are swept; the left vectors
    // are made from the vectors afterwards.
    const Matrix x = oracle::RandomMatrix(5, 9, 44);
    const ConstSet v = oracle::Columns(x);
    const Vector s = oracle::SingularValues(x);
    const struct {
        const char* name;
        std::function<void(CBallOptimisation&)> sweep;
    } sweeps[] = {
        {"pairs to tolerance", [&](CBallOptimisation& e) { e.SweepPairsToTolerance(v, 5, 0); }},
        {"triples to stationary", [&](CBallOptimisation& e) { e.SweepTriplesToStationary(v, 5, 0); }},
    };
    for (const auto& c : sweeps) {
        SCOPED_TRACE(c.name);
        CBallOptimisation e;
        ASSERT_TRUE(e.PrepareWorkspace(v, 5));
        c.sweep(e);
        ASSERT_EQ(e.GetRowCount(), 5);
        ASSERT_EQ(e.GetRowLength(), 9);
        EXPECT_LE((SortedW(e) - s).cwiseAbs().maxCoeff(), 1e-10 * s(0));
        // In this shape the roles are swapped: U holds the right vectors, 5 rows of 9, and V the
        // left ones, 5 rows of 5. The product below therefore starts with V.
        const Matrix right = Rows(e.GetU(), 5, 9).transpose();
        const Matrix left = Rows(e.GetV(), 5, 5).transpose();
        const Vector w = oracle::Map(e.GetW().data(), 5);
        EXPECT_LE((left * w.asDiagonal() * right.transpose() - x).cwiseAbs().maxCoeff(), 1e-9 * s(0));
    }
}

TEST(WorkspaceSweeps, OneRowLeavesTheSingularValueUnwritten)
{
    const Matrix x = oracle::RandomMatrix(5, 1, 42);
    CBallOptimisation e;
    ASSERT_TRUE(e.PrepareWorkspace(oracle::Columns(x), 5));
    e.SweepPairsToTolerance(oracle::Columns(x), 5, 0);
    // A single row has no partner to form a pair, so w reads exactly zero although the vector has
    // a length. Callers cannot take it as the singular value.
    EXPECT_EQ(e.GetW()[0], 0.0);
    // The Gram triple sweep still finishes: w is the vector's length.
    CBallOptimisation g;
    ASSERT_TRUE(g.PrepareGramWorkspace(oracle::Columns(x), 5));
    g.SweepGramTriples(oracle::Columns(x), 5, 0, 1e-9);
    EXPECT_NEAR(g.GetW()[0], x.norm(), 1e-14);
}

// No preparation is called, so these sweeps find no arrays. They must return without creating any,
// and the object still reports no results.
TEST(WorkspaceSweeps, WorkspaceMissingMeansNothingHappens)
{
    const Matrix x = oracle::RandomMatrix(5, 3, 43);
    CBallOptimisation e;
    e.SweepTriplesBothSides(oracle::Columns(x), 5, 0);
    e.SweepGramDeflation(oracle::Columns(x), 5, 0);
    e.SweepTwoSidedTriples(oracle::Columns(x), 5, 0);
    EXPECT_FALSE(e.HoldsResults());
}

// ---- Square and further decompositions ------------------------------------------

TEST(FurtherDecompositions, SquareNonZeroFirstPutsZeroVectorsLast)
{
    // Two of the five columns are cleared, which leaves rank 3 and places the zero vectors between
    // non-zero ones.
    Matrix a = oracle::RandomMatrix(5, 5, 44);
    a.col(1).setZero();
    a.col(3).setZero();
    CBallOptimisation e;
    e.DecomposeSquareNonZeroFirst(oracle::Columns(a), 5);
    ASSERT_TRUE(e.HoldsResults());
    const Vector s = oracle::SingularValues(a);
    EXPECT_LE((SortedW(e) - s).cwiseAbs().maxCoeff(), 1e-10 * s(0));
    // Read from the unsorted w, since the position matters: the exact zeros must be the last two
    // entries.
    EXPECT_EQ(e.GetW()[3], 0.0);
    EXPECT_EQ(e.GetW()[4], 0.0);
    const Matrix U = Rows(e.GetU(), 5, 5).transpose(), V = Rows(e.GetV(), 5, 5).transpose();
    const Vector w = oracle::Map(e.GetW().data(), 5);
    // The product must give back the vectors in their original places, with zero columns at 1 and
    // 3. Moving the zero vectors to the end therefore must not change which vector an element of V
    // refers to.
    EXPECT_LE((U * w.asDiagonal() * V.transpose() - a).cwiseAbs().maxCoeff(), 1e-10 * s(0));
    // Not square, or results held: nothing.
    CBallOptimisation t;
    t.DecomposeSquareNonZeroFirst(oracle::Columns(a), 4);
    EXPECT_FALSE(t.HoldsResults());
}

// The decomposition sets up its own workspace, so no preparation comes first. Both the values and
// the rebuilt matrix are checked, with looser bounds than in the previous test.
TEST(FurtherDecompositions, SquareTwoSided)
{
    const Matrix a = oracle::RandomMatrix(6, 6, 45);
    CBallOptimisation e;
    e.DecomposeSquareTwoSided(oracle::Columns(a), 6);
    const Vector s = oracle::SingularValues(a);
    EXPECT_LE((SortedW(e) - s).cwiseAbs().maxCoeff(), 1e-9 * s(0));
    const Matrix U = Rows(e.GetU(), 6, 6).transpose(), V = Rows(e.GetV(), 6, 6).transpose();
    const Vector w = oracle::Map(e.GetW().data(), 6);
    EXPECT_LE((U * w.asDiagonal() * V.transpose() - a).cwiseAbs().maxCoeff(), 1e-8 * s(0));
}

TEST(FurtherDecompositions, TriplesBothSides)
{
    const Matrix x = oracle::RandomMatrix(20, 5, 46);
    CBallOptimisation e;
    ASSERT_TRUE(e.DecomposeByTriplesBothSides(oracle::Columns(x), 20, 0));
    const Vector s = oracle::SingularValues(x);
    EXPECT_LE((SortedW(e) - s).cwiseAbs().maxCoeff(), 1e-10 * s(0));
    std::vector<double> U, V, w;
    int m = 0, n = 0;
    EXPECT_TRUE(e.DetachResults(U, V, w, m, n));
    EXPECT_FALSE(CBallOptimisation().DecomposeByTriplesBothSides(oracle::Columns(x), 0, 0));
}

TEST(FurtherDecompositions, GramMatrixFilterModeProjects)
{
    // Mode 2 replaces every vector by its projection on the b leading left
    // vectors, found from the Gram matrix with the smoothed diagonal.
    Matrix x = oracle::RandomMatrix(25, 6, 47);
    // The filter overwrites x through p, and the expected projection has to be computed from the
    // original data.
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation e;
    int sweeps = 0;
    e.DecomposeByGramMatrixEx(p, 25, 2, 2, &sweeps);
    Matrix gram = before.transpose() * before;
    for (int i = 0; i < 6; ++i) {
        const Vector v = before.col(i);
        // Each point is multiplied by the mean of its two neighbours instead of by itself, and the
        // end points 0 and 24 by their single neighbour. A vector of 25 ones still gives 23 + 2 =
        // 25. Unlike a sum of squares, the result can be negative.
        double d = v(23) * v(24) + v(0) * v(1);
        for (int l = 1; l <= 23; ++l)
            d += 0.5 * (v(l - 1) + v(l + 1)) * v(l);
        gram(i, i) = d;
    }
    // The rotated rows of the Gram matrix have the lengths |eigenvalue|; the
    // smoothed diagonal of random data makes some of them negative.
    const oracle::SymmetricEigen eig(gram);
    // Sorts column indices by the magnitude of the eigenvalue, so the eigenvectors can stay where
    // they are. An eigenvalue of -5 ranks ahead of 3.
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::fabs(eig.eigenvalues()(a)) > std::fabs(eig.eigenvalues()(b));
    });
    // A left vector is the data matrix times the eigenvector, scaled to unit length. Its sign is
    // arbitrary but cancels, because lead enters the expected result twice.
    Matrix lead(25, 2);
    for (int k = 0; k < 2; ++k)
        lead.col(k) = (before * eig.eigenvectors().col(order[k])).normalized();
    EXPECT_LE((x - lead * (lead.transpose() * before)).cwiseAbs().maxCoeff(), 1e-9 * before.norm());
    const oracle::Svd ref(before);
    // The reference for this part is the plain decomposition of the data, without the smoothed
    // diagonal used above.
    const Matrix u2 = ref.matrixU().leftCols(2);

    // Modes 0 and 1: the b leading vectors become scaled left vectors.
    Matrix y = before;
    auto q = oracle::Columns(y);
    CBallOptimisation f;
    f.DecomposeByGramMatrixEx(q, 25, 2, 0, &sweeps);
    // Column k is compared with singular value k without sorting, so the leading vectors must come
    // back in descending order.
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(y.col(k).norm(), ref.singularValues()(k), 1e-9 * ref.singularValues()(0));
    EXPECT_LE(oracle::SubspaceDistance(y.leftCols(2), u2), 1e-9);
}

TEST(FurtherDecompositions, GramPowers)
{
    const Matrix x = oracle::RandomMatrix(12, 4, 48);
    const Vector s = oracle::SingularValues(x);
    Vector squares = s;
    for (int i = 0; i < s.size(); ++i)
        squares(i) = s(i) * s(i);
    // The exponent argument changes what w holds: 0 gives the singular values themselves and 1
    // gives their squares. Each pass starts from a fresh copy, as the call receives writable
    // vectors.
    for (int c : {0, 1}) {
        Matrix y = x;
        auto p = oracle::Columns(y);
        CBallOptimisation e;
        EXPECT_EQ(e.DecomposeByGramPowers(p, 12, c), 1);
        const Vector expected = c == 0 ? s : squares;
        EXPECT_LE((SortedW(e) - expected).cwiseAbs().maxCoeff(), 1e-9 * expected(0)) << c;
    }
    // Powers past the range of doubles: refused, the vectors keep their values.
    Matrix big = 1e100 * x;
    const Matrix before = big;
    auto p = oracle::Columns(big);
    CBallOptimisation e;
    EXPECT_EQ(e.DecomposeByGramPowers(p, 12, 3), 0);
    // The difference must be exactly zero, so a refused call may not leave partly transformed
    // vectors behind.
    EXPECT_EQ((big - before).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_EQ(CBallOptimisation().DecomposeByGramPowers(p, 0, 1), 0);
}

}  // namespace
