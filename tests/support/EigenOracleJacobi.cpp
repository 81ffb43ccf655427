// The oracle's Jacobi decompositions.
#include "EigenOracleEigen.h"

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/SVD>

namespace oracle {

using detail::FromEigen;
using detail::View;

void detail::JacobiThin(const Matrix& a, Vector& values, Matrix& u, Matrix& v)
{
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(View(a), Eigen::ComputeThinU | Eigen::ComputeThinV);
    values = FromEigen(svd.singularValues());
    u = FromEigen(svd.matrixU());
    v = FromEigen(svd.matrixV());
}

// Asks for neither U nor V, so only the values are computed.
Vector SingularValues(const Matrix& a)
{
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(View(a));
    return FromEigen(svd.singularValues());
}

Matrix OrthonormalBasis(const Matrix& basis)
{
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(View(basis), Eigen::ComputeThinU);
    const Eigen::VectorXd s = svd.singularValues();
    // Values come in non-increasing order, so the counted ones match the leading columns of U.
    // With values 2, 1 and 1e-9 the threshold is 2e-8 and the rank 2; a zero matrix has rank 0, as
    // the comparison is strict.
    int rank = 0;
    for (int i = 0; i < s.size(); ++i)
        if (s(i) > 1e-8 * s(0))
            ++rank;
    return FromEigen(svd.matrixU().leftCols(rank));
}

double SubspaceDistance(const Matrix& a, const Matrix& b)
{
    const Matrix qa = OrthonormalBasis(a), qb = OrthonormalBasis(b);
    if (qa.cols() != qb.cols())
        return 1.0;
    // The part of qb outside the span of qa; its largest singular value is the distance only for
    // equal dimensions, hence the check above.
    const Eigen::MatrixXd residual = View(qb) - View(qa) * (View(qa).transpose() * View(qb));
    return Eigen::JacobiSVD<Eigen::MatrixXd>(residual).singularValues()(0);
}

}  // namespace oracle
