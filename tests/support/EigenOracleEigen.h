// The oracle's bridge to Eigen: views of its matrices and copies back,
// shared by the oracle's sources (split so that Eigen's decompositions
// compile in parallel).
#pragma once

#include "EigenOracle.h"

#include <eigen3/Eigen/Core>

namespace oracle::detail {

using EigenMap = Eigen::Map<Eigen::MatrixXd>;
using ConstEigenMap = Eigen::Map<const Eigen::MatrixXd>;

inline ConstEigenMap View(const Matrix& m) { return ConstEigenMap(m.data(), m.rows(), m.cols()); }

inline Matrix FromEigen(const Eigen::MatrixXd& e)
{
    Matrix m(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
    EigenMap(m.data(), m.rows(), m.cols()) = e;
    return m;
}

// Thin decompositions of `a` into singular values, U and V.
void JacobiThin(const Matrix& a, Vector& values, Matrix& u, Matrix& v);
void DivideAndConquerThin(const Matrix& a, Vector& values, Matrix& u, Matrix& v);

}  // namespace oracle::detail
