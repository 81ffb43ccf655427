// The engine's decomposition of a vector set, checked against Eigen.
#include "svd/BallOptimisation.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

struct Factors {
    Matrix U;  // m x n, column i belongs to w(i)
    Matrix V;  // n x n
    Vector w;
};

// Decomposes the columns of `a` and takes the results over.
bool DecomposeMatrix(const Matrix& a, int symmetric, Factors& out)
{
    CBallOptimisation engine;
    if (!engine.Decompose(oracle::Columns(a), static_cast<int>(a.rows()), symmetric))
        return false;
    std::vector<double> U, V, w;
    int m = 0, n = 0;
    if (!engine.DetachResults(U, V, w, m, n))
        return false;
    EXPECT_EQ(m, a.rows());
    EXPECT_EQ(n, a.cols());
    out.U = oracle::Map(U.data(), m, n);
    out.V = oracle::Map(V.data(), n, n);
    out.w = oracle::Map(w.data(), n);
    return true;
}

struct DecomposeCase {
    const char* name;
    int rows;
    int cols;
    std::vector<double> sigma;  // empty: uniform random entries
    bool symmetric_matrix;      // a random symmetric matrix
    int option;                 // the symmetric flag handed to Decompose
    double tolerance;           // reconstruction and subspaces, relative to the largest value
};

void PrintTo(const DecomposeCase& c, std::ostream* os) { *os << c.name; }

Matrix Build(const DecomposeCase& c, unsigned seed)
{
    if (c.symmetric_matrix) {
        const Matrix b = oracle::RandomMatrix(c.rows, c.cols, seed);
        return b + b.transpose();
    }
    if (c.sigma.empty())
        return oracle::RandomMatrix(c.rows, c.cols, seed);
    return oracle::WithSingularValues(c.rows, c.cols, c.sigma, seed);
}

const std::vector<double> kNearEqual = {10, 10.001, 10.002, 5, 4, 3, 2, 1, 0.5, 0.1};
const std::vector<double> kNearlyEqual = {10, 10.000001, 9.9999999, 5, 4, 3, 2, 1, 0.5, 0.1};
const std::vector<double> kEqual = {3, 3, 3, 3, 2, 2, 2, 1, 1, 1};
const std::vector<double> kRankFive = {5, 4, 3, 2, 1};
const std::vector<double> kGraded = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

// count values from 1 down to `smallest`, evenly in log, repeated `times`.
std::vector<double> DecomposeTestGraded(int count, double smallest, int times = 1)
{
    std::vector<double> sigma;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < times; ++r)
            sigma.push_back(std::pow(smallest, static_cast<double>(k) / (count - 1)));
    return sigma;
}

// Singular values agree with Eigen to 1e-12 of the largest in every case;
// the vectors to the case's tolerance.
const DecomposeCase kCases[] = {
    {"tall random", 300, 20, {}, false, 0, 1e-12},
    {"barely tall random", 30, 20, {}, false, 0, 1e-11},
    {"long image stack", 5000, 8, {}, false, 0, 1e-12},
    {"square non-symmetric", 25, 25, {}, false, 0, 1e-11},
    {"square symmetric, option 1", 12, 12, {}, true, 1, 1e-11},
    {"square symmetric, option 0", 12, 12, {}, true, 0, 1e-11},
    {"square with given values", 10, 10, kNearEqual, false, 0, 1e-9},
    {"near-equal values, tall", 100, 10, kNearEqual, false, 0, 1e-10},
    {"near-equal values, barely tall", 15, 10, kNearEqual, false, 0, 1e-7},
    {"nearly equal values", 15, 10, kNearlyEqual, false, 0, 1e-7},
    {"equal values, tall", 60, 10, kEqual, false, 0, 1e-10},
    {"equal values, barely tall", 15, 10, kEqual, false, 0, 1e-10},
    {"rank five of ten, tall", 100, 10, kRankFive, false, 0, 1e-12},
    {"rank five of ten, barely tall", 15, 10, kRankFive, false, 0, 1e-12},
    {"graded values", 40, 10, kGraded, false, 0, 1e-12},
    // From 32 vectors on: bidiagonalisation of the set (fewer than twice as
    // many points as vectors) or of the triangular factor of a taller set.
    {"square random, bidiagonal", 120, 120, {}, false, 0, 1e-11},
    {"barely tall random, bidiagonal", 90, 60, {}, false, 0, 1e-11},
    {"tall random, bidiagonal factor", 700, 40, {}, false, 0, 1e-12},
    {"square graded to 1e-12, bidiagonal", 48, 48, DecomposeTestGraded(48, 1e-12), false, 0, 1e-12},
    {"square rank 20 of 64, bidiagonal", 64, 64, DecomposeTestGraded(20, 1e-3), false, 0, 1e-12},
    {"equal values in threes, bidiagonal", 50, 45, DecomposeTestGraded(15, 1e-2, 3), false, 0, 1e-11},
    // From 64 columns on the bidiagonal is divided and conquered, and a tall
    // set's U is formed from the reflectors of its QR.
    {"square random, divided", 160, 160, {}, false, 0, 1e-11},
    {"tall random, divided factor", 900, 90, {}, false, 0, 1e-12},
    {"equal values in threes, divided", 140, 120, DecomposeTestGraded(40, 1e-2, 3), false, 0, 1e-11},
    {"square rank 30 of 100, divided", 100, 100, DecomposeTestGraded(30, 1e-3), false, 0, 1e-12},
};

class DecomposeOracle : public ::testing::TestWithParam<DecomposeCase> {};

TEST_P(DecomposeOracle, AgreesWithEigen)
{
    const DecomposeCase& c = GetParam();
    const Matrix a = Build(c, 17);
    const Matrix before = a;
    Factors f;
    ASSERT_TRUE(DecomposeMatrix(a, c.option, f));
    EXPECT_EQ((a - before).cwiseAbs().maxCoeff(), 0.0) << "input vectors changed";

    const oracle::Svd ref(a);
    const Vector sref = ref.singularValues();
    const double top = sref(0);
    EXPECT_GE(f.w.minCoeff(), 0.0);
    std::vector<int> order(c.cols);
    for (int i = 0; i < c.cols; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int x, int y) { return f.w(x) > f.w(y); });
    for (int i = 0; i < c.cols; ++i)
        EXPECT_NEAR(f.w(order[i]), sref(i), 1e-12 * top) << "singular value " << i;

    const Matrix rebuilt = f.U * f.w.asDiagonal() * f.V.transpose();
    EXPECT_LE((rebuilt - a).cwiseAbs().maxCoeff(), c.tolerance * top);

    // Left and right subspaces of every group of (nearly) equal values that
    // lies clear of zero, as projectors.
    for (const auto& [first, last] : oracle::Clusters(sref, 1e-5)) {
        if (sref(first) <= 1e-10 * top)
            continue;
        Matrix ours_u(c.rows, last - first), ours_v(c.cols, last - first);
        for (int i = first; i < last; ++i) {
            ours_u.col(i - first) = f.U.col(order[i]);
            ours_v.col(i - first) = f.V.col(order[i]);
        }
        const Matrix ref_u = ref.matrixU().middleCols(first, last - first);
        const Matrix ref_v = ref.matrixV().middleCols(first, last - first);
        const double limit = std::max(c.tolerance, 1e-12) * top / sref(last - 1);
        EXPECT_LE(oracle::SubspaceDistance(ours_u, ref_u), limit) << "left vectors " << first << ".." << last;
        EXPECT_LE(oracle::SubspaceDistance(ours_v, ref_v), limit) << "right vectors " << first << ".." << last;
        for (int i = first; i < last; ++i) {
            EXPECT_NEAR(f.U.col(order[i]).norm(), 1.0, limit);
            EXPECT_NEAR(f.V.col(order[i]).norm(), 1.0, limit);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, DecomposeOracle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecomposeCase>& info) {
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

TEST(Decompose, OneVectorGivesItsUnitVectorAndLength)
{
    const Matrix a = Matrix{3, 0, -4, 0};
    Factors f;
    ASSERT_TRUE(DecomposeMatrix(a, 0, f));
    EXPECT_NEAR(f.w(0), 5.0, 1e-14);
    EXPECT_NEAR(f.V(0, 0), 1.0, 1e-14);
    EXPECT_NEAR(f.U(0, 0), 0.6, 1e-14);
    EXPECT_NEAR(f.U(2, 0), -0.8, 1e-14);
}

TEST(Decompose, ZeroVectorGivesAZeroSingularValueWithRowsLeftZero)
{
    // Every road: direct and tall sweeps, and from 32 vectors on the dense
    // ones (near-square, square, tall), where a zero vector must not get a
    // rounding-sized value with unit rows.
    for (const auto& [rows, cols] : {std::pair{8, 4}, {40, 4}, {50, 40}, {40, 40}, {100, 40}}) {
        Matrix a = oracle::RandomMatrix(rows, cols, 3);
        a.col(2).setZero();
        Factors f;
        ASSERT_TRUE(DecomposeMatrix(a, 0, f));
        ASSERT_EQ(std::count(f.w.data(), f.w.data() + f.w.size(), 0.0), 1) << rows << "x" << cols;
        const int zero = static_cast<int>(std::find(f.w.data(), f.w.data() + f.w.size(), 0.0) - f.w.data());
        EXPECT_EQ(f.U.col(zero).cwiseAbs().maxCoeff(), 0.0) << rows << "x" << cols;
        EXPECT_EQ(f.V.col(zero).cwiseAbs().maxCoeff(), 0.0) << rows << "x" << cols;
        EXPECT_EQ(f.V.row(2).cwiseAbs().maxCoeff(), 0.0) << rows << "x" << cols;
        EXPECT_LE((f.U * f.w.asDiagonal() * f.V.transpose() - a).cwiseAbs().maxCoeff(), 1e-13) << rows << "x" << cols;
    }
}

TEST(Decompose, SymmetricOptionGivesEqualVectorsUpToTheEigenvalueSign)
{
    const Matrix b = oracle::RandomMatrix(6, 6, 8);
    const Matrix a = b + b.transpose();
    Factors f;
    ASSERT_TRUE(DecomposeMatrix(a, 1, f));
    const oracle::SymmetricEigen eig(a);
    for (int i = 0; i < 6; ++i) {
        const double dot = f.U.col(i).dot(f.V.col(i));
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-10);
        // The sign of U_i . V_i is the sign of the eigenvalue w_i came from.
        const Vector values = eig.eigenvalues();
        int match = 0;
        for (int k = 1; k < 6; ++k)
            if (std::fabs(std::fabs(values(k)) - f.w(i)) < std::fabs(std::fabs(values(match)) - f.w(i)))
                match = k;
        EXPECT_EQ(dot > 0, values(match) > 0) << i;
    }
}

TEST(Decompose, RefusesBadSizesAndMissingVectors)
{
    const Matrix a = oracle::RandomMatrix(5, 3, 1);
    auto cols = oracle::Columns(a);
    CBallOptimisation engine;
    EXPECT_FALSE(engine.Decompose({}, 5, 0));
    EXPECT_FALSE(engine.Decompose(cols, 0, 0));
    cols[1] = nullptr;
    EXPECT_FALSE(engine.Decompose(cols, 5, 0));
    EXPECT_FALSE(engine.HoldsResults());
}

TEST(Decompose, MoreVectorsThanPointsDecomposesButIsNotHandedOver)
{
    const Matrix a = oracle::RandomMatrix(3, 5, 2);
    CBallOptimisation engine;
    ASSERT_TRUE(engine.Decompose(oracle::Columns(a), 3, 0));
    std::vector<double> U, V, w;
    int m = -1, n = -1;
    EXPECT_FALSE(engine.DetachResults(U, V, w, m, n));
    EXPECT_EQ(m, -1);
    EXPECT_TRUE(U.empty());
    EXPECT_TRUE(engine.HoldsResults());
}

TEST(Decompose, SecondDecompositionIsRefusedAndKeepsTheFirst)
{
    // A square set used to report success here while keeping the old results.
    for (int rows : {6, 9}) {
        const Matrix a = oracle::RandomMatrix(rows, 6, 4), b = oracle::RandomMatrix(rows, 6, 5);
        CBallOptimisation engine;
        ASSERT_TRUE(engine.Decompose(oracle::Columns(a), rows, 0));
        const std::vector<double> w = engine.GetW();
        EXPECT_FALSE(engine.Decompose(oracle::Columns(b), rows, 0)) << rows;
        EXPECT_EQ(engine.GetW(), w);
    }
}

TEST(Decompose, DetachHandsOverOnceAndEmptiesTheEngine)
{
    const Matrix a = oracle::RandomMatrix(7, 3, 6);
    CBallOptimisation engine;
    ASSERT_TRUE(engine.Decompose(oracle::Columns(a), 7, 0));
    std::vector<double> U, V, w;
    int m = 0, n = 0;
    ASSERT_TRUE(engine.DetachResults(U, V, w, m, n));
    EXPECT_EQ(m, 7);  // the length first, then the count
    EXPECT_EQ(n, 3);
    EXPECT_EQ(U.size(), 21u);
    EXPECT_EQ(V.size(), 9u);
    EXPECT_EQ(w.size(), 3u);
    EXPECT_FALSE(engine.HoldsResults());
    std::vector<double> U2, V2, w2;
    EXPECT_FALSE(engine.DetachResults(U2, V2, w2, m, n));
    EXPECT_TRUE(U2.empty());
    // An emptied engine decomposes again.
    EXPECT_TRUE(engine.Decompose(oracle::Columns(a), 7, 0));
}

TEST(Decompose, SelfTestDecomposesItsMatrix)
{
    static const double kValues[8][8] = {
        {-74, 14, 66, -12, 3, 4, 0, 0}, {80, -69, -72, 66, 8, -12, 0, 0}, {18, 21, -5, -30, -7, 4, 0, 0},
        {-11, 28, 7, -23, -4, 4, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 0},
        {-4, 0, 1, 3, 1, 0, 0, 0},      {-8, 7, 4, -3, 0, 1, 0, 0}};
    Matrix a(8, 8);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            a(i, j) = kValues[j][i];
    CBallOptimisation engine;
    ASSERT_TRUE(engine.SelfTest());
    std::vector<double> U, V, w;
    int m = 0, n = 0;
    ASSERT_TRUE(engine.DetachResults(U, V, w, m, n));
    const Matrix um = oracle::Map(U.data(), 8, 8), vm = oracle::Map(V.data(), 8, 8);
    const Vector wm = oracle::Map(w.data(), 8);
    EXPECT_LE((um * wm.asDiagonal() * vm.transpose() - a).cwiseAbs().maxCoeff(), 1e-11);
    Vector sorted = wm;
    std::sort(sorted.data(), sorted.data() + 8, std::greater<double>());
    const Vector ref = oracle::SingularValues(a);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(sorted(i), ref(i), 1e-12 * ref(0));
    EXPECT_EQ(sorted(6), 0.0);  // the two zero vectors
    EXPECT_EQ(sorted(7), 0.0);
}

TEST(Decompose, MultiplyScaledRowsAndTheCheckLeaveTheResults)
{
    // C_i[j] = sum over k with sA_k > 1e-300 of (A_k[j] / sA_k) (B_i[k] / sB_i).
    const Matrix a = oracle::RandomMatrix(3, 3, 20), b = oracle::RandomMatrix(3, 3, 21);
    const std::vector<double> sa = {2.0, 0.0, 4.0}, sb = {1.0, 0.5, 0.0};
    Matrix c = Matrix::Constant(3, 3, 9.0);
    CBallOptimisation engine;
    ASSERT_TRUE(engine.MultiplyScaledRows(oracle::Columns(a), oracle::Columns(b), sa, sb, oracle::Columns(c), 3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double expected = sb[i] > 0 ? a(j, 0) / 2.0 * b(0, i) / sb[i] + a(j, 2) / 4.0 * b(2, i) / sb[i] : 0.0;
            EXPECT_NEAR(c(j, i), expected, 1e-15);
        }
    EXPECT_FALSE(engine.MultiplyScaledRows(oracle::Columns(a), oracle::Columns(b), sa, {1.0}, oracle::Columns(c), 3));

    const Matrix x = oracle::RandomMatrix(6, 6, 22);
    ASSERT_TRUE(engine.Decompose(oracle::Columns(x), 6, 0));
    const std::vector<double> w = engine.GetW(), u = engine.GetU();
    engine.CheckDecomposition(oracle::Columns(x), 6);
    EXPECT_EQ(engine.GetW(), w);
    EXPECT_EQ(engine.GetU(), u);
}

#if !defined(__SANITIZE_ADDRESS__)
// With the address space capped, the decomposition of a large square set
// cannot get its arrays: it must say so (it used to report success).
TEST(DecomposeDeathTest, AllocationFailureIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto attempt = [](int symmetric) {
        const int n = 12000;  // U and V alone need 2.3 GB
        std::vector<double> column(n, 1.0);
        std::vector<const double*> vectors(n, column.data());
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 512ull << 20;
        setrlimit(RLIMIT_AS, &limit);
        CBallOptimisation engine;
        const bool ok = engine.Decompose(vectors, n, symmetric);
        std::exit(!ok && !engine.HoldsResults() ? 0 : 1);
    };
    EXPECT_EXIT(attempt(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(attempt(1), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace

TEST(Decompose, LeftVectorsStayOrthogonalForIllConditionedMatrices)
{
    // Singular values from 1 to 1e-12, evenly in log: U of a tall matrix as
    // orthogonal as Eigen's BDCSVD makes it (within a factor 2), also where
    // the values are found by divide and conquer (from 64 columns on).
    for (const auto& [rows, cols] : {std::pair{400, 40}, std::pair{1000, 50}, std::pair{600, 80}, std::pair{150, 150}}) {
        std::vector<double> sigma;
        for (int k = 0; k < cols; ++k)
            sigma.push_back(std::pow(10.0, -12.0 * k / (cols - 1)));
        const Matrix a = oracle::WithSingularValues(rows, cols, sigma, 31);
        Factors f;
        ASSERT_TRUE(DecomposeMatrix(a, 0, f));
        const auto orthogonality = [](const Matrix& u) {
            return (u.transpose() * u - Matrix::Identity(u.cols(), u.cols())).cwiseAbs().maxCoeff();
        };
        const oracle::Svd bdc(a, oracle::Svd::kDivideAndConquer);
        EXPECT_LE(orthogonality(f.U), std::max(2.0 * orthogonality(bdc.matrixU()), 1e-15)) << rows;
        EXPECT_LE(orthogonality(f.V), std::max(2.0 * orthogonality(bdc.matrixV()), 1e-15)) << rows;
    }
}
