// The dense decomposition by bidiagonalisation, checked against Eigen.
#include "svd/BidiagonalSVD.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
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
