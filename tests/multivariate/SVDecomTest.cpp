// The SVD wrapper: sorted factors, pseudo-inverse rows and least squares,
// checked against Eigen.
#include "multivariate/SVDecom.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <string>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

// One row of the table drives both parameterized suites. The option goes to Decompose and also
// selects how Build makes the matrix; full_rank decides whether the case may enter the Solve
// suite.
struct MatrixCase {
    const char* name;
    int rows;
    int cols;
    std::vector<double> sigma;  // empty: uniform random entries
    int option;
    bool full_rank;
};

// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

const MatrixCase kMatrices[] = {
    {"tall", 60, 8, {}, 0, true},
    {"barely tall", 11, 8, {}, 0, true},
    {"square", 7, 7, {}, 0, true},
    {"square, option 1", 7, 7, {}, 1, true},
    {"near-equal values", 30, 6, {5, 5.0001, 4.9999, 2, 1, 0.5}, 0, true},
    {"ill-conditioned", 40, 6, {1, 1e-2, 1e-4, 1e-5, 1e-6, 1e-7}, 0, true},
    {"rank three of six", 30, 6, {3, 2, 1}, 0, false},
};

// Option 1 adds the transpose to get a symmetric matrix, so such a case must have as many rows as
// columns, and its sigma list is ignored. The arguments are fixed per case, so the tests of one
// case work on the same matrix.
Matrix Build(const MatrixCase& c)
{
    if (c.option == 1) {
        const Matrix b = oracle::RandomMatrix(c.rows, c.cols, 5);
        return b + b.transpose();
    }
    return c.sigma.empty() ? oracle::RandomMatrix(c.rows, c.cols, 3) : oracle::WithSingularValues(c.rows, c.cols, c.sigma, 3);
}

// Pseudo-inverse, n x m, assembled from its rows.
Matrix PseudoInverse(CSVDecom& svd, int m, int n, bool coarse)
{
    Matrix p(n, m);
    std::vector<double> row(m);
    for (int r = 0; r < n; ++r) {
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed row is
        // reported here and the assembly goes on.
        EXPECT_TRUE(svd.GetPseudoInverseRow(r, m, row.data(), coarse));
        for (int c = 0; c < m; ++c)
            p(r, c) = row[c];
    }
    return p;
}

// The two fixtures differ only in name. Separate suites let the least-squares test run on a
// filtered list while the others also see the rank-deficient matrix.
class SVDecomOracle : public ::testing::TestWithParam<MatrixCase> {};
class SVDecomSolve : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(SVDecomOracle, SortedFactorsRebuildTheMatrix)
{
    const MatrixCase& c = GetParam();
    const Matrix a = Build(c);
    CSVDecom svd(c.rows, c.cols);
    ASSERT_TRUE(svd.Decompose(a.data(), c.option));
    const oracle::Svd ref(a);
    const Vector s = ref.singularValues();

    // Eigenvalues: the squared singular values, non-increasing.
    for (int k = 0; k < c.cols; ++k) {
        double e = -1.0;
        ASSERT_TRUE(svd.GetEigenvalue(k, e));
        // The tolerance is relative to the largest eigenvalue, not to the one tested. In the
        // ill-conditioned case the last is 1e-14 against a tolerance of 1e-12, so there the check
        // shows only that it is close to zero.
        EXPECT_NEAR(e, s(k) * s(k), 1e-12 * s(0) * s(0)) << k;
    }
    // Left vectors (scaled) times scores (unscaled) rebuild the columns; the
    // negations of both cancel.
    std::vector<std::vector<double>> left(c.cols, std::vector<double>(c.rows));
    std::vector<double*> out(c.cols);
    for (int k = 0; k < c.cols; ++k)
        out[k] = left[k].data();
    ASSERT_TRUE(svd.GetSortedLeftVectors(out, true));
    for (int j = 0; j < c.cols; ++j) {
        std::vector<double> scores;
        // Only one side of the product may carry the singular value. The left vectors were fetched
        // scaled, and scaled scores would count it twice.
        ASSERT_TRUE(svd.GetScores(j, scores, false));
        ASSERT_EQ(scores.size(), static_cast<std::size_t>(c.cols));
        for (int r = 0; r < c.rows; ++r) {
            double v = 0.0;
            for (int k = 0; k < c.cols; ++k)
                v += left[k][r] * scores[k];
            EXPECT_NEAR(v, a(r, j), 1e-9 * s(0)) << "row " << r << " column " << j;
        }
    }
    // Each single sorted vector matches the set, and spans Eigen's subspaces.
    for (const auto& [first, last] : oracle::Clusters(s, 1e-6)) {
        // Vectors belonging to zero singular values are not determined by the matrix, and the
        // limit below divides by the smallest value of the cluster. For the matrix of rank three
        // this skips the last three factors.
        if (s(first) <= 1e-9 * s(0))
            continue;
        // Within a cluster of nearly equal singular values the single vectors may be rotated among
        // each other, and their signs are free. Only the space they span can be compared with
        // Eigen, so the cluster is gathered into one matrix per side.
        Matrix ul(c.rows, last - first), vr(c.cols, last - first);
        for (int k = first; k < last; ++k) {
            std::vector<double> u, v;
            ASSERT_TRUE(svd.GetSortedLeftVector(k, u, false));
            ASSERT_TRUE(svd.GetSortedRightVector(k, v, false));
            // The comparison has no sign correction: the single query must return the same sign as
            // the query for the whole set, and differ from it only by the scale.
            for (int r = 0; r < c.rows; ++r)
                EXPECT_NEAR(u[r] * s(k), left[k][r], 1e-12 * s(0));
            ul.col(k - first) = oracle::Map(u.data(), c.rows);
            vr.col(k - first) = oracle::Map(v.data(), c.cols);
        }
        // The vectors lose accuracy as their singular value shrinks. With a largest value of 1 and
        // a cluster at 1e-7 the limit widens from 1e-9 to 1e-2.
        const double limit = 1e-9 * s(0) / s(last - 1);
        EXPECT_LE(oracle::SubspaceDistance(ul, ref.matrixU().middleCols(first, last - first)), limit);
        EXPECT_LE(oracle::SubspaceDistance(vr, ref.matrixV().middleCols(first, last - first)), limit);
    }
}

TEST_P(SVDecomOracle, PseudoInverseMeetsThePenroseConditions)
{
    const MatrixCase& c = GetParam();
    const Matrix a = Build(c);
    CSVDecom svd(c.rows, c.cols);
    ASSERT_TRUE(svd.Decompose(a.data(), c.option));
    const Matrix p = PseudoInverse(svd, c.rows, c.cols, false);
    const double scale = a.norm();
    // Rounding in the vectors grows with the condition of the kept values.
    const Vector s = oracle::SingularValues(a);
    // Counts the values above 1e-9 of the largest, which gives 3 for the matrix of rank three. The
    // matrix must not be zero, or kept would stay 0 and the index kept - 1 below would be invalid.
    int kept = 0;
    while (kept < s.size() && s(kept) > 1e-9 * s(0))
        ++kept;
    // In the ill-conditioned case all six values are kept, the smallest being 1e-7, and the
    // tolerance rises from 1e-9 to 1e-15 / 1e-7 = 1e-8.
    const double tol = std::max(1e-9, 1e-15 * s(0) / s(kept - 1));
    EXPECT_LE((a * p * a - a).norm(), tol * scale) << "A P A = A";
    EXPECT_LE((p * a * p - p).norm(), tol * p.norm()) << "P A P = P";
    EXPECT_LE(((a * p).transpose() - a * p).norm(), tol * std::max(1.0, (a * p).norm())) << "A P symmetric";
    EXPECT_LE(((p * a).transpose() - p * a).norm(), tol * std::max(1.0, (p * a).norm())) << "P A symmetric";
}

// Full-rank matrices only: Solve keeps every singular value above an absolute
// 1e-30, so a rank-deficient matrix has no comparable solution.
TEST_P(SVDecomSolve, GivesTheLeastSquaresSolution)
{
    const MatrixCase& c = GetParam();
    const Matrix a = Build(c);
    const Vector b = oracle::RandomMatrix(c.rows, 1, 9).col(0);
    CSVDecom svd(c.rows, c.cols);
    ASSERT_TRUE(svd.Decompose(a.data(), c.option));
    std::vector<double> x(c.cols);
    ASSERT_TRUE(svd.Solve(b.data(), c.rows, x.data()));
    const Vector expected = oracle::LeastSquares(a, b);
    // The error of a least-squares solution grows with the condition number. For the
    // ill-conditioned case it is 1e7, which allows an error of 1e-6 relative to the length of the
    // solution.
    const double cond = oracle::SingularValues(a)(0) / oracle::SingularValues(a)(c.cols - 1);
    for (int i = 0; i < c.cols; ++i)
        EXPECT_NEAR(x[i], expected(i), 1e-13 * cond * expected.norm()) << i;
    // b and x may be one array.
    std::vector<double> same(b.data(), b.data() + c.rows);
    // The array has one entry per row, which is enough for the solution because there are never
    // more columns than rows. The solution replaces the first entries of b, and exact equality is
    // required, so sharing the array must not change a single bit.
    ASSERT_TRUE(svd.SolveLeastSquares(same.data(), c.rows, same.data()));
    for (int i = 0; i < c.cols; ++i)
        EXPECT_EQ(same[i], x[i]);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "square, option 1"
// becomes square__option_1. The names in the table must stay distinct after this replacement, as
// duplicates are rejected.
std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info)
{
    std::string s = info.param.name;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return s;
}

std::vector<MatrixCase> FullRank()
{
    std::vector<MatrixCase> cases;
    for (const MatrixCase& c : kMatrices)
        if (c.full_rank)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrices, SVDecomOracle, ::testing::ValuesIn(kMatrices), CaseName);
INSTANTIATE_TEST_SUITE_P(Matrices, SVDecomSolve, ::testing::ValuesIn(FullRank()), CaseName);

TEST(SVDecom, EmptyObjectsRefuseEverything)
{
    // The sizes stand for a matrix wider than tall, one without columns and one with neither rows
    // nor columns.
    for (auto [m, n] : {std::pair{3, 4}, std::pair{5, 0}, std::pair{0, 0}}) {
        CSVDecom svd(m, n);
        // The 7.0 in out and the 3.0 in e are markers: refused calls must leave them as they are.
        std::vector<double> values(20, 1.0), out(20, 7.0), v;
        const double* column = values.data();
        double e = 3.0;
        EXPECT_FALSE(svd.Decompose(values.data(), 0));
        // At least one column pointer is passed even when n is 0, so the refusal must come from
        // the size of the object and not from an empty list.
        EXPECT_FALSE(svd.DecomposeColumns(std::vector<const double*>(std::max(n, 1), column), 0));
        EXPECT_FALSE(svd.GetEigenvalue(0, e));
        EXPECT_EQ(e, 3.0);
        EXPECT_FALSE(svd.GetScores(0, v, false));
        EXPECT_FALSE(svd.Solve(values.data(), m, out.data()));
        EXPECT_FALSE(svd.GetPseudoInverseRow(0, m, out.data(), false));
        EXPECT_EQ(out[0], 7.0);
    }
}

TEST(SVDecom, OneColumn)
{
    // The length of this column is sqrt(1 + 4 + 4) = 3, so the only eigenvalue is 9 and the left
    // vector is the column divided by 3, up to its sign.
    const double a[4] = {1, -2, 2, 0};
    CSVDecom svd(4, 1);
    ASSERT_TRUE(svd.Decompose(a, 0));
    double e = 0;
    ASSERT_TRUE(svd.GetEigenvalue(0, e));
    EXPECT_NEAR(e, 9.0, 1e-14);
    std::vector<double> u;
    ASSERT_TRUE(svd.GetSortedLeftVector(0, u, false));
    const double dot = (u[0] * a[0] + u[1] * a[1] + u[2] * a[2] + u[3] * a[3]) / 3.0;
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-14);
}

TEST(SVDecom, QueriesOutOfRange)
{
    const Matrix a = oracle::RandomMatrix(6, 3, 10);
    CSVDecom svd(6, 3);
    std::vector<double> out = {1, 2};
    EXPECT_FALSE(svd.GetSortedLeftVector(0, out, false));  // nothing decomposed yet
    EXPECT_EQ(out.size(), 2u);
    ASSERT_TRUE(svd.Decompose(a.data(), 0));
    // Once a decomposition exists, a bad index no longer leaves the output alone. Scores and right
    // vectors come back empty, but a left vector comes back with one entry per row, so callers
    // must go by the return value and not by the size.
    EXPECT_FALSE(svd.GetScores(-1, out, false));
    EXPECT_TRUE(out.empty());
    // Refilled so that the empty result of the next call is its own doing.
    out = {1, 2};
    EXPECT_FALSE(svd.GetSortedRightVector(3, out, true));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(svd.GetSortedLeftVector(3, out, false));
    EXPECT_EQ(out.size(), 6u);
    double e = 5.0;
    EXPECT_FALSE(svd.GetEigenvalue(3, e));
    EXPECT_EQ(e, 5.0);
    // A wrong length or a missing b: x is left alone.
    std::vector<double> x = {4, 4, 4}, b(6, 1.0);
    EXPECT_FALSE(svd.Solve(b.data(), 5, x.data()));
    EXPECT_FALSE(svd.Solve(nullptr, 6, x.data()));
    EXPECT_EQ(x, std::vector<double>({4, 4, 4}));
    EXPECT_FALSE(svd.GetPseudoInverseRow(0, 7, x.data(), false));
}

TEST(SVDecom, SmallSingularValuesInSolveAndPseudoInverse)
{
    // Orthogonal columns: singular values exactly 1 and the second value.
    struct Case {
        // The flags tell whether the second singular value should be inverted by Solve, by the
        // fine pseudo-inverse and by the coarse one. Where it is not, the matching result must be
        // zero and not a huge number.
        double small;
        bool in_solve, in_fine, in_coarse;
    };
    const Case cases[] = {
        {1e-20, true, false, false},  // Solve's bound is an absolute 1e-30
        {1e-7, true, true, false},    // kept by the fine pseudo-inverse, not the coarse one
        {0.0, false, false, false},
    };
    for (const Case& c : cases) {
        // The array is read column by column: (1, 0, 0, 0), then (0, small, 0, 0). With b = (2, 3,
        // 0, 0) the solution is 2 and 3 / small, which for 1e-20 is 3e20.
        const double a[8] = {1, 0, 0, 0, 0, c.small, 0, 0};
        CSVDecom svd(4, 2);
        ASSERT_TRUE(svd.Decompose(a, 0));
        const double b[4] = {2, 3, 0, 0};
        double x[2] = {-1, -1};
        ASSERT_TRUE(svd.Solve(b, 4, x));
        EXPECT_NEAR(x[0], 2.0, 1e-14);
        if (c.in_solve)
            EXPECT_NEAR(x[1], 3.0 / c.small, 1e-12 / c.small);
        else
            EXPECT_EQ(x[1], 0.0);
        for (bool coarse : {false, true}) {
            double row[4] = {9, 9, 9, 9};
            ASSERT_TRUE(svd.GetPseudoInverseRow(1, 4, row, coarse));
            const bool kept = coarse ? c.in_coarse : c.in_fine;
            // A dropped value gets a tolerance of zero, so its entry must be exactly 0. A kept
            // 1e-7 must give 1e7, with the tolerance scaled up in the same way.
            EXPECT_NEAR(row[1], kept ? 1.0 / c.small : 0.0, kept ? 1e-12 / c.small : 0.0) << c.small << coarse;
        }
    }
    // All singular values zero: zero rows and a zero solution, both TRUE.
    const double zero[6] = {};
    CSVDecom svd(3, 2);
    ASSERT_TRUE(svd.Decompose(zero, 0));
    // The fives show that the calls really write zeros and do not just return.
    double x[2] = {5, 5}, row[3] = {5, 5, 5};
    const double b[3] = {1, 2, 3};
    EXPECT_TRUE(svd.Solve(b, 3, x));
    EXPECT_TRUE(svd.GetPseudoInverseRow(0, 3, row, false));
    EXPECT_EQ(x[0] + x[1], 0.0);
    EXPECT_EQ(row[0] + row[1] + row[2], 0.0);
}

TEST(SVDecom, DecomposingAgainRebuildsTheOrder)
{
    // Columns of lengths 1, 3, 2, then 3, 1, 2.
    const double first[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2};
    // The longest column moves from index 1 to index 0. A sort order left over from the first
    // decomposition would therefore pick the wrong right vector after the second.
    const double second[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    CSVDecom svd(3, 3);
    std::vector<double> v;
    ASSERT_TRUE(svd.Decompose(first, 0));
    ASSERT_TRUE(svd.GetSortedRightVector(0, v, false));
    EXPECT_NEAR(std::fabs(v[1]), 1.0, 1e-14);
    ASSERT_TRUE(svd.Decompose(second, 0));
    ASSERT_TRUE(svd.GetSortedRightVector(0, v, false));
    EXPECT_NEAR(std::fabs(v[0]), 1.0, 1e-14);
    // Scores with the scale flag: the scaled right vectors.
    ASSERT_TRUE(svd.GetScores(0, v, true));
    // Column 0 is now (3, 0, 0), so its score on the first factor is 1 unscaled and 3 with the
    // singular value multiplied in. The sign is free.
    EXPECT_NEAR(std::fabs(v[0]), 3.0, 1e-14);
    EXPECT_NEAR(v[1], 0.0, 1e-14);
}

TEST(SVDecom, FailedDecompositions)
{
    const Matrix a = oracle::RandomMatrix(5, 2, 11);
    // From an array: the object keeps its size and decomposes again.
    CSVDecom svd(5, 2);
    ASSERT_TRUE(svd.Decompose(a.data(), 0));
    EXPECT_FALSE(svd.Decompose(nullptr, 0));
    double e;
    // The failed call also discards the earlier result: the eigenvalue that was available before
    // can no longer be read until a new decomposition succeeds.
    EXPECT_FALSE(svd.GetEigenvalue(0, e));
    EXPECT_TRUE(svd.Decompose(a.data(), 0));
    // From columns: a failure empties the object for good.
    CSVDecom cols(5, 2);
    EXPECT_FALSE(cols.DecomposeColumns(std::vector<const double*>{a.data(), nullptr}, 0));
    EXPECT_EQ(cols.GetRows(), 0);
    // These columns are valid, but the object has lost its size and refuses them. After a failure
    // here a caller needs a new object, unlike after a failed Decompose.
    EXPECT_FALSE(cols.DecomposeColumns(oracle::Columns(a), 0));
}

}  // namespace
