// Test matrices and comparisons against Eigen, the independent oracle of the
// SVD engine's tests (Eigen is used by tests and benchmarks only).
#pragma once

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace oracle {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// Uniform entries in [-1, 1) from a fixed seed.
inline Matrix RandomMatrix(int rows, int cols, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Matrix a(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            a(i, j) = dist(gen);
    return a;
}

// Columns with orthonormal columns from a fixed seed.
inline Matrix RandomOrthonormal(int rows, int cols, unsigned seed)
{
    Eigen::HouseholderQR<Matrix> qr(RandomMatrix(rows, cols, seed));
    return qr.householderQ() * Matrix::Identity(rows, cols);
}

// rows x cols matrix whose singular values are `sigma` (padded with zeros).
inline Matrix WithSingularValues(int rows, int cols, const std::vector<double>& sigma, unsigned seed)
{
    const int k = std::min(rows, cols);
    Vector s = Vector::Zero(k);
    for (int i = 0; i < k && i < static_cast<int>(sigma.size()); ++i)
        s(i) = sigma[i];
    return RandomOrthonormal(rows, k, seed) * s.asDiagonal() * RandomOrthonormal(cols, k, seed + 1000).transpose();
}

// Column pointers of a column-major Eigen matrix.
inline std::vector<const double*> Columns(const Matrix& a)
{
    std::vector<const double*> c(a.cols());
    for (int j = 0; j < a.cols(); ++j)
        c[j] = a.data() + static_cast<std::ptrdiff_t>(j) * a.rows();
    return c;
}

inline std::vector<double*> Columns(Matrix& a)
{
    std::vector<double*> c(a.cols());
    for (int j = 0; j < a.cols(); ++j)
        c[j] = a.data() + static_cast<std::ptrdiff_t>(j) * a.rows();
    return c;
}

inline Vector SingularValues(const Matrix& a)
{
    Eigen::JacobiSVD<Matrix> svd(a);
    return svd.singularValues();
}

// Orthonormal basis of the span of the columns of `basis`.
inline Matrix OrthonormalBasis(const Matrix& basis)
{
    Eigen::JacobiSVD<Matrix> svd(basis, Eigen::ComputeThinU);
    const Vector s = svd.singularValues();
    int rank = 0;
    for (int i = 0; i < s.size(); ++i)
        if (s(i) > 1e-8 * s(0))
            ++rank;
    return svd.matrixU().leftCols(rank);
}

// Distance between the projectors P_a and P_b onto the spans of two bases in
// the 2-norm (the sine of the largest principal angle); 1 for spans of
// different dimension.
inline double SubspaceDistance(const Matrix& a, const Matrix& b)
{
    const Matrix qa = OrthonormalBasis(a), qb = OrthonormalBasis(b);
    if (qa.cols() != qb.cols())
        return 1.0;
    const Matrix residual = qb - qa * (qa.transpose() * qb);
    return Eigen::JacobiSVD<Matrix>(residual).singularValues()(0);
}

// Groups of singular values that lie within `gap` (relative) of each other;
// the subspace of a group is determined, its single vectors are not.
inline std::vector<std::pair<int, int>> Clusters(const Vector& sorted, double gap)
{
    std::vector<std::pair<int, int>> groups;
    int start = 0;
    for (int i = 1; i <= sorted.size(); ++i) {
        if (i == sorted.size() || sorted(i - 1) - sorted(i) > gap * sorted(0)) {
            groups.emplace_back(start, i);
            start = i;
        }
    }
    return groups;
}

}  // namespace oracle
