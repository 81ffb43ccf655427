// The dense decomposition by bidiagonalisation, checked against Eigen.
#include "svd/BidiagonalDivideConquer.h"
#include "svd/BidiagonalSVD.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct BidiagonalTestResult {
    oracle::Matrix U;
    oracle::Matrix V;
    oracle::Vector w;
};

bool BidiagonalTestDecompose(const oracle::Matrix& a, BidiagonalTestResult& out)
{
    const int m = static_cast<int>(a.rows()), n = static_cast<int>(a.cols());
    std::vector<double> U(static_cast<std::size_t>(m) * n), V(static_cast<std::size_t>(n) * n), w(n);
    CBidiagonalSVD svd;
    if (!svd.Decompose(oracle::Columns(a).data(), n, m, U.data(), V.data(), w.data()))
        return false;
    out.U = oracle::Map(U.data(), m, n);
    out.V = oracle::Map(V.data(), n, n);
    out.w = oracle::Map(w.data(), n);
    return true;
}

// Values as Eigen's, largest first and not negative; U and V orthonormal;
// U diag(w) V^T rebuilds the matrix.
void BidiagonalTestCheck(const oracle::Matrix& a, const std::string& name)
{
    BidiagonalTestResult r;
    ASSERT_TRUE(BidiagonalTestDecompose(a, r)) << name;
    const oracle::Vector ref = oracle::Svd(a, oracle::Svd::kDivideAndConquer).singularValues();
    const double top = std::max(ref(0), 1e-300);
    const auto n = a.cols();
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(r.w(i), ref(i), 1e-13 * top) << name << " value " << i;
        EXPECT_GE(r.w(i), 0.0) << name;
        if (i > 0) {
            EXPECT_LE(r.w(i), r.w(i - 1)) << name;
        }
    }
    const oracle::Matrix I = oracle::Matrix::Identity(n, n);
    EXPECT_LE((r.U.transpose() * r.U - I).cwiseAbs().maxCoeff(), 1e-13) << name;
    EXPECT_LE((r.V.transpose() * r.V - I).cwiseAbs().maxCoeff(), 1e-13) << name;
    EXPECT_LE((r.U * r.w.asDiagonal() * r.V.transpose() - a).cwiseAbs().maxCoeff(), 1e-13 * top) << name;
}

}  // namespace

TEST(BidiagonalSVD, AgreesWithEigenOnHardShapes)
{
    // A bidiagonal matrix passes the reduction unchanged, so zeros on its
    // diagonal reach the QR iteration: one inside (chased along its row)
    // and one at the end (chased up its column).
    oracle::Matrix bidiagonal = oracle::Matrix::Zero(40, 40);
    for (int i = 0; i < 40; ++i) {
        bidiagonal(i, i) = 1.0 + 0.1 * i;
        if (i + 1 < 40)
            bidiagonal(i, i + 1) = 0.5 - 0.02 * i;
    }
    bidiagonal(10, 10) = 0.0;
    bidiagonal(39, 39) = 0.0;
    BidiagonalTestCheck(bidiagonal, "bidiagonal with zero diagonal entries");

    oracle::Matrix duplicated = oracle::RandomMatrix(70, 50, 5);
    duplicated.col(49) = duplicated.col(3);
    duplicated.col(20).setZero();
    BidiagonalTestCheck(duplicated, "repeated and zero columns");

    BidiagonalTestCheck(oracle::Matrix::Zero(30, 20), "zero matrix");
    BidiagonalTestCheck(oracle::Matrix::Identity(35, 35), "identity");
    BidiagonalTestCheck(oracle::RandomMatrix(9, 1, 3), "one column");
    BidiagonalTestCheck(oracle::RandomMatrix(2, 2, 4), "two by two");
}

TEST(BidiagonalSVD, RefusesWiderThanTallAndMissingArrays)
{
    const oracle::Matrix a = oracle::RandomMatrix(4, 6, 1);
    std::vector<double> U(24), V(36), w(6);
    CBidiagonalSVD svd;
    EXPECT_FALSE(svd.Decompose(oracle::Columns(a).data(), 6, 4, U.data(), V.data(), w.data()));
    EXPECT_FALSE(svd.Decompose(oracle::Columns(a).data(), 0, 4, U.data(), V.data(), w.data()));
    EXPECT_FALSE(svd.Decompose(nullptr, 3, 4, U.data(), V.data(), w.data()));
    const std::vector<const double*> columns = oracle::Columns(a);
    const std::vector<const double*> missing = {columns[0], nullptr};
    EXPECT_FALSE(svd.Decompose(missing.data(), 2, 4, U.data(), V.data(), w.data()));
}

TEST(BidiagonalSVD, DivideAndConquerAgreesWithEigenOnHardShapes)
{
    // From CBidiagonalSVD::kDivideMinimum columns on: parts of a few leaves
    // joined over several levels. Zeros on the bidiagonal's diagonal and
    // couplings reach the parts and the joins unchanged.
    const int n = 150;
    oracle::Matrix bidiagonal = oracle::Matrix::Zero(n, n);
    for (int i = 0; i < n; ++i) {
        bidiagonal(i, i) = 1.0 + 0.01 * i;
        if (i + 1 < n)
            bidiagonal(i, i + 1) = 0.5 - 0.003 * i;
    }
    bidiagonal(30, 30) = 0.0;
    bidiagonal(n - 1, n - 1) = 0.0;
    bidiagonal(74, 75) = 0.0;  // the cut row of the top join: its coupling is 0
    BidiagonalTestCheck(bidiagonal, "bidiagonal with zeros, divided");

    // Equal values in every part: the joins deflate pairs across parts.
    oracle::Matrix doubled = 2.0 * oracle::RandomOrthonormal(n, n, 3);
    BidiagonalTestCheck(doubled, "all values equal");
    BidiagonalTestCheck(oracle::Matrix::Identity(100, 100), "identity, divided");
    BidiagonalTestCheck(oracle::Matrix::Zero(90, 80), "zero matrix, divided");

    // Groups of three equal values, a rank-deficient tail, graded values.
    std::vector<double> threes, ranked, graded;
    for (int k = 0; k < 120; ++k) {
        threes.push_back(1.0 + k / 3);
        ranked.push_back(k < 70 ? 1.0 / (1 + k) : 0.0);
        graded.push_back(std::pow(10.0, -12.0 * k / 119));
    }
    BidiagonalTestCheck(oracle::WithSingularValues(130, 120, threes, 4), "equal values in threes, divided");
    BidiagonalTestCheck(oracle::WithSingularValues(120, 120, ranked, 5), "rank 70 of 120, divided");
    BidiagonalTestCheck(oracle::WithSingularValues(200, 120, graded, 6), "graded to 1e-12, divided");

    oracle::Matrix duplicated = oracle::RandomMatrix(160, 140, 7);
    duplicated.col(139) = duplicated.col(3);
    duplicated.col(20).setZero();
    BidiagonalTestCheck(duplicated, "repeated and zero columns, divided");
}

TEST(BidiagonalDivideConquer, SplitAndTinyCouplingsKeepVectorsOrthonormal)
{
    // The bidiagonal itself, with exact splits (zero couplings), tiny ones
    // and a zero diagonal entry, each deep inside a part or at a cut.
    const int n = 333;
    std::vector<double> d(n), e(n - 1);
    for (int i = 0; i < n; ++i)
        d[i] = std::sin(0.37 * i) + 1.5;
    for (int i = 0; i + 1 < n; ++i)
        e[i] = std::cos(0.11 * i);
    e[166] = 0.0;
    e[40] = 1e-300;
    e[250] = 1e-17;
    d[100] = 0.0;
    oracle::Matrix B = oracle::Matrix::Zero(n, n);
    for (int i = 0; i < n; ++i) {
        B(i, i) = d[i];
        if (i + 1 < n)
            B(i, i + 1) = e[i];
    }
    std::vector<double> U(static_cast<std::size_t>(n) * n), V(U.size()), w(n);
    CBidiagonalDivideConquer divide;
    ASSERT_TRUE(divide.Decompose(n, d.data(), e.data(), U.data(), n, V.data(), n, w.data()));
    const oracle::Matrix u = oracle::Map(U.data(), n, n), v = oracle::Map(V.data(), n, n);
    const oracle::Vector values = oracle::Map(w.data(), n);
    const oracle::Vector ref = oracle::Svd(B, oracle::Svd::kDivideAndConquer).singularValues();
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(w[i], ref(i), 1e-13 * ref(0)) << i;
        if (i > 0) {
            EXPECT_LE(w[i], w[i - 1]);
        }
    }
    const oracle::Matrix I = oracle::Matrix::Identity(n, n);
    EXPECT_LE((u.transpose() * u - I).cwiseAbs().maxCoeff(), 1e-13);
    EXPECT_LE((v.transpose() * v - I).cwiseAbs().maxCoeff(), 1e-13);
    EXPECT_LE((u * values.asDiagonal() * v.transpose() - B).cwiseAbs().maxCoeff(), 1e-13 * ref(0));

    // Refused: no size, missing arrays, a leading dimension below n.
    EXPECT_FALSE(divide.Decompose(0, d.data(), e.data(), U.data(), n, V.data(), n, w.data()));
    EXPECT_FALSE(divide.Decompose(n, d.data(), nullptr, U.data(), n, V.data(), n, w.data()));
    EXPECT_FALSE(divide.Decompose(n, d.data(), e.data(), U.data(), n - 1, V.data(), n, w.data()));
}
