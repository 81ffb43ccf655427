// The oracle's divide-and-conquer decomposition.
#include "EigenOracleEigen.h"

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/SVD>

namespace oracle {

// The thin flags limit U and V to min(rows, cols) columns, so a 5 x 3 input gives a 5 x 3 U.
void detail::DivideAndConquerThin(const Matrix& a, Vector& values, Matrix& u, Matrix& v)
{
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(View(a), Eigen::ComputeThinU | Eigen::ComputeThinV);
    values = FromEigen(svd.singularValues());
    u = FromEigen(svd.matrixU());
    v = FromEigen(svd.matrixV());
}

}  // namespace oracle
