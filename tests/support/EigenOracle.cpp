/*
 * Gives tests a small dense matrix type whose numerical results come from Eigen, along with
 * builders for test matrices of known structure. Values lie column by column in one vector; most
 * operations view that storage as an Eigen matrix, let Eigen compute, and copy the result into a
 * new Matrix. A LineRef is a writable window on one row or column of such storage, so it is valid
 * only while the matrix keeps it. The random builders depend only on their arguments, and
 * WithSingularValues is built on RandomOrthonormal, which in turn uses RandomMatrix.
 */
#include "EigenOracleEigen.h"

#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>

namespace oracle {

using detail::ConstEigenMap;
using detail::EigenMap;
using detail::FromEigen;
using detail::View;

LineRef& LineRef::operator=(const Matrix& values)
{
    for (int i = 0; i < m_size; ++i)
        (*this)(i) = values(i);
    return *this;
}

LineRef& LineRef::operator+=(const Matrix& values)
{
    for (int i = 0; i < m_size; ++i)
        (*this)(i) += values(i);
    return *this;
}

// Copies the elements; the reference keeps pointing at its own line. The detour through a Matrix
// matters when the lines cross: for col(1) = row(0), element (0,1) is written at i = 0 and read at
// i = 1, so a direct loop would read the new value.
LineRef& LineRef::operator=(const LineRef& values)
{
    return *this = static_cast<Matrix>(values);
}

LineRef::operator Matrix() const
{
    Matrix m = m_row ? Matrix(1, m_size) : Matrix(m_size, 1);
    for (int i = 0; i < m_size; ++i)
        m(i) = (*this)(i);
    return m;
}

void LineRef::setZero()
{
    for (int i = 0; i < m_size; ++i)
        (*this)(i) = 0.0;
}

void LineRef::normalize()
{
    const double n = norm();
    // A line of zeros stays as it is instead of turning into NaN.
    if (n > 0.0)
        for (int i = 0; i < m_size; ++i)
            (*this)(i) /= n;
}

double LineRef::norm() const { return static_cast<Matrix>(*this).norm(); }
Matrix LineRef::normalized() const { return static_cast<Matrix>(*this).normalized(); }
double LineRef::dot(const Matrix& other) const { return static_cast<Matrix>(*this).dot(other); }
bool LineRef::isZero(double tolerance) const { return static_cast<Matrix>(*this).isZero(tolerance); }
Matrix LineRef::cwiseAbs() const { return static_cast<Matrix>(*this).cwiseAbs(); }
Matrix LineRef::transpose() const { return static_cast<Matrix>(*this).transpose(); }

Matrix Colwise::norm() const
{
    Matrix r(1, m_matrix.cols());
    for (int j = 0; j < m_matrix.cols(); ++j)
        r(0, j) = View(m_matrix).col(j).norm();
    return r;
}

Matrix Colwise::mean() const
{
    Matrix r(1, m_matrix.cols());
    for (int j = 0; j < m_matrix.cols(); ++j)
        r(0, j) = View(m_matrix).col(j).mean();
    return r;
}

Matrix::Matrix(int rows, int cols)
    : m_rows(rows), m_cols(cols), m_values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0)
{
}

// Braces choose this constructor: Matrix{2, 3} is a column of two values, while Matrix(2, 3) is a
// zero matrix of that size.
Matrix::Matrix(std::initializer_list<double> column)
    : m_rows(static_cast<int>(column.size())), m_cols(1), m_values(column)
{
}

Matrix Matrix::Identity(int rows, int cols)
{
    Matrix m(rows, cols);
    for (int i = 0; i < std::min(rows, cols); ++i)
        m(i, i) = 1.0;
    return m;
}

Matrix Matrix::Constant(int rows, int cols, double value)
{
    Matrix m(rows, cols);
    std::fill(m.m_values.begin(), m.m_values.end(), value);
    return m;
}

Matrix Matrix::LinSpaced(int size, double first, double last)
{
    return FromEigen(Eigen::VectorXd::LinSpaced(size, first, last));
}

LineRef Matrix::col(int j) { return LineRef(data() + Index(0, j), m_rows, 1); }
Matrix Matrix::col(int j) const { return middleCols(j, 1); }

LineRef Matrix::row(int i)
{
    // Neighbours in a row are m_rows apart: row 1 of a 3 x 2 matrix sits at offsets 1 and 4.
    LineRef r(data() + i, m_cols, m_rows);
    r.m_row = true;
    return r;
}

Matrix Matrix::row(int i) const { return FromEigen(View(*this).row(i)); }

Matrix Matrix::middleCols(int first, int count) const { return FromEigen(View(*this).middleCols(first, count)); }
Matrix Matrix::transpose() const { return FromEigen(View(*this).transpose()); }
Matrix Matrix::diagonal() const { return FromEigen(View(*this).diagonal()); }

Matrix Matrix::asDiagonal() const
{
    Matrix m(size(), size());
    for (int i = 0; i < size(); ++i)
        m(i, i) = (*this)(i);
    return m;
}

Matrix Matrix::reverse() const { return FromEigen(View(*this).reverse()); }
void Matrix::setZero() { std::fill(m_values.begin(), m_values.end(), 0.0); }
Matrix Matrix::cwiseAbs() const { return FromEigen(View(*this).cwiseAbs()); }
double Matrix::maxCoeff() const { return View(*this).maxCoeff(); }
double Matrix::minCoeff() const { return View(*this).minCoeff(); }
double Matrix::norm() const { return View(*this).norm(); }
double Matrix::squaredNorm() const { return View(*this).squaredNorm(); }
Matrix Matrix::normalized() const { return FromEigen(View(*this).normalized()); }
// Both sides are flattened first, so a row can be multiplied with a column of equal length.
double Matrix::dot(const Matrix& other) const { return View(*this).reshaped().dot(View(other).reshaped()); }
double Matrix::determinant() const { return View(*this).determinant(); }
bool Matrix::allFinite() const { return View(*this).allFinite(); }

bool Matrix::isZero(double tolerance) const
{
    // A NaN fails the comparison and makes the result false; an empty matrix gives true.
    return std::all_of(m_values.begin(), m_values.end(), [tolerance](double v) { return std::fabs(v) <= tolerance; });
}

Matrix& Matrix::operator+=(const Matrix& other)
{
    EigenMap(data(), m_rows, m_cols) += View(other);
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& other)
{
    EigenMap(data(), m_rows, m_cols) -= View(other);
    return *this;
}

Matrix& Matrix::operator*=(double factor)
{
    for (double& v : m_values)
        v *= factor;
    return *this;
}

Matrix operator+(Matrix a, const Matrix& b) { return a += b; }
Matrix operator-(Matrix a, const Matrix& b) { return a -= b; }
Matrix operator-(Matrix a) { return a *= -1.0; }
Matrix operator*(const Matrix& a, const Matrix& b) { return FromEigen(View(a) * View(b)); }
Matrix operator*(Matrix a, double factor) { return a *= factor; }
Matrix operator*(double factor, Matrix a) { return a *= factor; }
Matrix operator/(Matrix a, double divisor) { return FromEigen(View(a) / divisor); }

Matrix Map(const double* values, int rows, int cols) { return FromEigen(ConstEigenMap(values, rows, cols)); }

Vector LeastSquares(const Matrix& a, const Vector& b) { return FromEigen(View(a).colPivHouseholderQr().solve(View(b))); }

Svd::Svd(const Matrix& a, Method method)
{
    if (method == kDivideAndConquer)
        detail::DivideAndConquerThin(a, m_values, m_u, m_v);
    else
        detail::JacobiThin(a, m_values, m_u, m_v);
}

// Eigen reads only the lower triangle, so a must be symmetric. Eigenvalues come in ascending
// order, the reverse of what Clusters expects, and column k of the vectors belongs to value k.
SymmetricEigen::SymmetricEigen(const Matrix& a)
{
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig{Eigen::MatrixXd(View(a))};
    m_values = FromEigen(eig.eigenvalues());
    m_vectors = FromEigen(eig.eigenvectors());
}

Matrix RandomMatrix(int rows, int cols, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Matrix a(rows, cols);
    // The filling order is part of the result: swapping the loops changes the matrix for a given
    // seed.
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            a(i, j) = dist(gen);
    return a;
}

// Needs rows >= cols. Multiplying by the rows x cols identity keeps the first cols columns of the
// square Q.
Matrix RandomOrthonormal(int rows, int cols, unsigned seed)
{
    const Eigen::MatrixXd random = View(RandomMatrix(rows, cols, seed));
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(random);
    return FromEigen(qr.householderQ() * Eigen::MatrixXd::Identity(rows, cols));
}

// Builds U * S * V^T. Missing singular values count as zero and surplus ones are ignored: a 4 x 3
// matrix with {5, 2} has 5, 2 and 0, hence rank 2.
Matrix WithSingularValues(int rows, int cols, const std::vector<double>& sigma, unsigned seed)
{
    const int k = std::min(rows, cols);
    Eigen::VectorXd s = Eigen::VectorXd::Zero(k);
    for (int i = 0; i < k && i < static_cast<int>(sigma.size()); ++i)
        s(i) = sigma[i];
    const Eigen::MatrixXd u = View(RandomOrthonormal(rows, k, seed));
    // The shifted seed keeps V different from U; with the same seed a square matrix would get U =
    // V and come out symmetric.
    const Eigen::MatrixXd v = View(RandomOrthonormal(cols, k, seed + 1000));
    return FromEigen(u * s.asDiagonal() * v.transpose());
}

std::vector<const double*> Columns(const Matrix& a)
{
    std::vector<const double*> c(static_cast<std::size_t>(a.cols()));
    for (int j = 0; j < a.cols(); ++j)
        c[static_cast<std::size_t>(j)] = a.data() + static_cast<std::ptrdiff_t>(j) * a.rows();
    return c;
}

std::vector<double*> Columns(Matrix& a)
{
    std::vector<double*> c(static_cast<std::size_t>(a.cols()));
    for (int j = 0; j < a.cols(); ++j)
        c[static_cast<std::size_t>(j)] = a.data() + static_cast<std::ptrdiff_t>(j) * a.rows();
    return c;
}

// Splits descending values into half-open index ranges wherever neighbours differ by more than gap
// times the largest value. With {10, 9.99, 5} and gap 0.01 the limit is 0.1, giving (0,2) and
// (2,3). Only neighbours are compared, so a long group may span more than the limit. Empty input
// gives no groups.
std::vector<std::pair<int, int>> Clusters(const Vector& sorted, double gap)
{
    std::vector<std::pair<int, int>> groups;
    int start = 0;
    for (int i = 1; i <= sorted.size(); ++i) {
        // The end test comes first: it closes the last group and keeps sorted(i) from being read
        // past the end.
        if (i == sorted.size() || sorted(i - 1) - sorted(i) > gap * sorted(0)) {
            groups.emplace_back(start, i);
            start = i;
        }
    }
    return groups;
}

}  // namespace oracle
