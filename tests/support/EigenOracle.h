// Test matrices and the independent oracle of the SVD engine's tests: a
// small column-major matrix type with the operations the tests write, and
// decompositions computed by Eigen. Only EigenOracle.cpp includes Eigen, so
// the tests compile without it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace oracle {

class Matrix;
using Vector = Matrix;  // a column: rows x 1

// A column or row of a matrix, written through to the matrix.
class LineRef {
public:
    LineRef(double* first, int size, int stride) : m_first(first), m_size(size), m_stride(stride) {}
    LineRef(const LineRef&) = default;
    LineRef& operator=(const Matrix& values);
    LineRef& operator=(const LineRef& values);
    operator Matrix() const;  // a column, or a 1 x n row for a row
    LineRef& operator+=(const Matrix& values);

    double& operator()(int i) { return m_first[static_cast<std::ptrdiff_t>(i) * m_stride]; }
    double operator()(int i) const { return m_first[static_cast<std::ptrdiff_t>(i) * m_stride]; }
    int size() const { return m_size; }
    double* data() { return m_first; }  // contiguous for columns only
    void setZero();
    void normalize();
    double norm() const;
    Matrix normalized() const;
    double dot(const Matrix& other) const;
    bool isZero(double tolerance) const;
    Matrix cwiseAbs() const;
    Matrix transpose() const;

private:
    double* m_first;
    int m_size;
    int m_stride;
    bool m_row = false;
    friend class Matrix;
};

// Column-wise reductions, each a 1 x cols row.
class Colwise {
public:
    explicit Colwise(const Matrix& m) : m_matrix(m) {}
    Matrix norm() const;
    Matrix mean() const;

private:
    const Matrix& m_matrix;
};

class Matrix {
public:
    Matrix() = default;
    Matrix(int rows, int cols);                  // zeros
    Matrix(std::initializer_list<double> column);  // a column vector

    static Matrix Zero(int rows, int cols) { return Matrix(rows, cols); }
    static Matrix Zero(int rows) { return Matrix(rows, 1); }
    static Matrix Identity(int rows, int cols);
    static Matrix Constant(int rows, int cols, double value);
    static Matrix LinSpaced(int size, double first, double last);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int size() const { return m_rows * m_cols; }
    double* data() { return m_values.data(); }
    const double* data() const { return m_values.data(); }

    double& operator()(int i, int j) { return m_values[Index(i, j)]; }
    double operator()(int i, int j) const { return m_values[Index(i, j)]; }
    double& operator()(int i) { return m_values[static_cast<std::size_t>(i)]; }
    double operator()(int i) const { return m_values[static_cast<std::size_t>(i)]; }

    LineRef col(int j);
    Matrix col(int j) const;
    LineRef row(int i);
    Matrix row(int i) const;
    Matrix leftCols(int count) const { return middleCols(0, count); }
    Matrix rightCols(int count) const { return middleCols(m_cols - count, count); }
    Matrix middleCols(int first, int count) const;
    Matrix transpose() const;
    Matrix diagonal() const;     // a column
    Matrix asDiagonal() const;   // of a vector: the square diagonal matrix
    Matrix reverse() const;      // of a vector
    void reverseInPlace() { *this = reverse(); }
    void setZero();
    Colwise colwise() const { return Colwise(*this); }

    Matrix cwiseAbs() const;
    double maxCoeff() const;
    double minCoeff() const;
    double norm() const;  // Frobenius
    double squaredNorm() const;
    Matrix normalized() const;
    double dot(const Matrix& other) const;
    double determinant() const;  // of a 3 x 3 matrix
    bool allFinite() const;
    bool isZero(double tolerance) const;

    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    Matrix& operator*=(double factor);

private:
    std::size_t Index(int i, int j) const
    {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(m_rows) + static_cast<std::size_t>(i);
    }

    int m_rows = 0;
    int m_cols = 0;
    std::vector<double> m_values;
};

Matrix operator+(Matrix a, const Matrix& b);
Matrix operator-(Matrix a, const Matrix& b);
Matrix operator-(Matrix a);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix operator*(Matrix a, double factor);
Matrix operator*(double factor, Matrix a);
Matrix operator/(Matrix a, double divisor);

// A copy of `rows` x `cols` column-major values (a column when cols is 1).
Matrix Map(const double* values, int rows, int cols = 1);

// The least-squares solution of a x = b (column-pivoting QR).
Vector LeastSquares(const Matrix& a, const Vector& b);

// Thin singular value decomposition: values non-increasing, U rows x k and
// V cols x k with k = min(rows, cols). Jacobi by default; the
// divide-and-conquer BDCSVD where named.
class Svd {
public:
    enum Method { kJacobi, kDivideAndConquer };
    explicit Svd(const Matrix& a, Method method = kJacobi);
    const Vector& singularValues() const { return m_values; }
    const Matrix& matrixU() const { return m_u; }
    const Matrix& matrixV() const { return m_v; }

private:
    Vector m_values;
    Matrix m_u;
    Matrix m_v;
};

// Eigenvalues (ascending) and eigenvectors of a symmetric matrix.
class SymmetricEigen {
public:
    explicit SymmetricEigen(const Matrix& a);
    const Vector& eigenvalues() const { return m_values; }
    const Matrix& eigenvectors() const { return m_vectors; }

private:
    Vector m_values;
    Matrix m_vectors;
};

// Uniform entries in [-1, 1) from a fixed seed.
Matrix RandomMatrix(int rows, int cols, unsigned seed);

// A matrix with orthonormal columns from a fixed seed.
Matrix RandomOrthonormal(int rows, int cols, unsigned seed);

// rows x cols matrix whose singular values are `sigma` (padded with zeros).
Matrix WithSingularValues(int rows, int cols, const std::vector<double>& sigma, unsigned seed);

// Column pointers of a matrix.
std::vector<const double*> Columns(const Matrix& a);
std::vector<double*> Columns(Matrix& a);

Vector SingularValues(const Matrix& a);

// Orthonormal basis of the span of the columns of `basis`.
Matrix OrthonormalBasis(const Matrix& basis);

// Distance between the projectors P_a and P_b onto the spans of two bases in
// the 2-norm (the sine of the largest principal angle); 1 for spans of
// different dimension.
double SubspaceDistance(const Matrix& a, const Matrix& b);

// Groups of singular values that lie within `gap` (relative) of each other;
// the subspace of a group is determined, its single vectors are not.
std::vector<std::pair<int, int>> Clusters(const Vector& sorted, double gap);

}  // namespace oracle
