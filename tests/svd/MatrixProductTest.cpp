// Blocked matrix products, blocked reflectors and the Householder QR,
// checked against plain loops.
#include "svd/MatrixProduct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using svdmat::Operand;

namespace {

// Compares the blocked kernels of svdmat with plain loops on random column-major matrices from
// fixed seeds. Multiply is tested first, over operand layouts and block sizes, and then against
// itself for two ways of reading the same B. ApplyReflectors is compared with a routine that
// applies one reflector at a time. HouseholderQR comes last and leans on ApplyReflectors: its
// factored matrix and tau values are fed back in to rebuild the input and to form Q.
struct ProductCase {
    // op(A) is m x k, op(B) is k x n and C is m x n; the sizes are those after transposition, not
    // those of the stored arrays.
    int m, n, k;
    bool trans_a, trans_b;
    bool a_by_columns;  // op(A) handed over as column (or, transposed, row) pointers
    // The product tested is C = alpha op(A) op(B) + beta C.
    double alpha, beta;
};

// Sizes around the register tile (8 x 6) and the packing blocks (96 rows,
// 256 inner values), both operand layouts, beta 0 (C unread), 1 and other.
const ProductCase kProducts[] = {
    {1, 1, 1, false, false, false, 1.0, 0.0},    {8, 6, 5, false, false, false, 1.0, 0.0},
    {9, 7, 3, true, false, false, -1.0, 1.0},    {97, 13, 257, false, true, false, 0.5, 0.25},
    {33, 40, 300, true, true, false, 2.0, 0.0},  {120, 25, 70, false, false, true, 1.0, 1.0},
    {15, 31, 513, true, false, true, -0.5, 3.0}, {200, 200, 40, false, false, false, 1.0, 0.0},
};

TEST(MatrixProduct, MultiplyAgreesWithPlainLoops)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const ProductCase& c : kProducts) {
        // The leading dimensions are larger than the stored row counts, so that confusing the two
        // shows up. For the case 9, 7, 3 with A transposed, A is stored 3 x 9 with lda 5, ldb is 4
        // and ldc is 12.
        const int lda = (c.trans_a ? c.k : c.m) + 2, ldb = (c.trans_b ? c.n : c.k) + 1, ldc = c.m + 3;
        std::vector<double> A(static_cast<std::size_t>(lda) * (c.trans_a ? c.m : c.k));
        std::vector<double> B(static_cast<std::size_t>(ldb) * (c.trans_b ? c.k : c.n));
        std::vector<double> C(static_cast<std::size_t>(ldc) * c.n);
        for (double& x : A)
            x = u(random);
        for (double& x : B)
            x = u(random);
        for (double& x : C)
            x = c.beta == 0.0 ? std::nan("") : u(random);  // not read with beta 0
        // Taken before the call, since Multiply overwrites C and the reference needs the old
        // values for the beta term.
        std::vector<double> expected = C;
        const auto a = [&](int i, int p) { return c.trans_a ? A[p + i * lda] : A[i + p * lda]; };
        const auto b = [&](int p, int j) { return c.trans_b ? B[j + p * ldb] : B[p + j * ldb]; };
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.m; ++i) {
                double s = 0.0;
                for (int p = 0; p < c.k; ++p)
                    s += a(i, p) * b(p, j);
                double& e = expected[i + j * ldc];
                // With beta 0 the old entry is NaN, and 0 times NaN is still NaN, so the term has
                // to be dropped rather than multiplied out.
                e = c.alpha * s + (c.beta == 0.0 ? 0.0 : c.beta * e);
            }
        std::vector<const double*> pointers;
        Operand oa = c.trans_a ? Operand::Transposed(A.data(), lda) : Operand::Plain(A.data(), lda);
        if (c.a_by_columns) {
            // One pointer per stored column: k of them for a plain A, m for a transposed one. In
            // the case 15, 31, 513 these are 15 pointers, each to a row of op(A) with 513 entries.
            for (int q = 0; q < (c.trans_a ? c.m : c.k); ++q)
                pointers.push_back(A.data() + q * lda);
            oa = Operand::Columns(pointers.data());
            // Columns takes no transposition, so the flag is set by hand; the pointers are then
            // read as rows of op(A).
            oa.transposed = c.trans_a;
        }
        const Operand ob = c.trans_b ? Operand::Transposed(B.data(), ldb) : Operand::Plain(B.data(), ldb);
        svdmat::Multiply(c.m, c.n, c.k, c.alpha, oa, ob, c.beta, C.data(), ldc);
        double error = 0.0;
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.m; ++i)
                error = std::max(error, std::fabs(C[i + j * ldc] - expected[i + j * ldc]));
        // The bound grows with k because each entry of C is a sum of k products, whose rounding
        // errors add up.
        EXPECT_LE(error, 1e-12 * c.k) << c.m << "x" << c.n << "x" << c.k;
        // Rows of C below m are left alone.
        for (int j = 0; j < c.n; ++j)
            for (int i = c.m; i < ldc; ++i)
                EXPECT_EQ(std::isnan(C[i + j * ldc]), c.beta == 0.0) << "row " << i;
    }
}

TEST(MatrixProduct, StoredColumnsReadInPlaceSumAsPackedOnes)
{
    // A few rows of op(A) (one row block) with a stored B is read in place,
    // given by column pointers it is packed: the same sums, bit for bit, over
    // whole and partial panels of B and more than one block of inner values.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // Inner sizes 700 and 300 span several blocks of 256, while 5 stays within one. None of the
    // widths 200, 13 and 37 is a multiple of 6, so each case ends in a partial panel.
    for (const auto& [m, n, k] : {std::tuple{32, 200, 700}, std::tuple{8, 13, 5}, std::tuple{96, 37, 300}}) {
        const int ldb = k + 5;
        std::vector<double> A(static_cast<std::size_t>(k) * m), B(static_cast<std::size_t>(ldb) * n);
        for (double& x : A)
            x = u(random);
        for (double& x : B)
            x = u(random);
        std::vector<const double*> columns;
        // The pointers lead into the same storage as the plain operand, so only the way B is read
        // differs between the two products.
        for (int j = 0; j < n; ++j)
            columns.push_back(B.data() + static_cast<std::size_t>(j) * ldb);
        // Both targets start at 1, so the beta term contributes the same 0.5 to each.
        std::vector<double> in_place(static_cast<std::size_t>(m) * n, 1.0), packed = in_place;
        svdmat::Multiply(m, n, k, -1.0, Operand::Transposed(A.data(), k), Operand::Plain(B.data(), ldb), 0.5,
                         in_place.data(), m);
        svdmat::Multiply(m, n, k, -1.0, Operand::Transposed(A.data(), k), Operand::Columns(columns.data()), 0.5,
                         packed.data(), m);
        // Exact equality is intended: the two paths must add the same terms in the same order, so
        // a change to the summation order of one has to be made in the other.
        EXPECT_EQ(in_place, packed) << m << "x" << n << "x" << k;
    }
}

// Q C one reflector at a time, for Q = H_0 ... H_{count-1} (or Q^T).
std::vector<double> ReflectOneByOne(int rows, int count, int shift, const std::vector<double>& Y,
                                    const std::vector<double>& tau, std::vector<double> C, int cols,
                                    bool transposed)
{
    for (int s = 0; s < count; ++s) {
        // Q C applies the last reflector first. Each H is symmetric, so Q^T is the product in
        // reverse order and starts with H_0.
        const int j = transposed ? s : count - 1 - s;
        // Vector j has an implied 1 at this row and stored entries below it. Rows above are
        // neither read nor changed; with shift 1, row 0 of C stays as it was. The last such row,
        // count - 1 + shift, must lie inside the matrix.
        const int r0 = j + shift;
        for (int c = 0; c < cols; ++c) {
            double* x = C.data() + static_cast<std::size_t>(c) * rows;
            double dot = x[r0];
            for (int i = r0 + 1; i < rows; ++i)
                dot += Y[i + static_cast<std::size_t>(j) * rows] * x[i];
            // The update is x -= tau (v^T x) v, so a tau of 0 leaves the column unchanged.
            dot *= tau[j];
            x[r0] -= dot;
            for (int i = r0 + 1; i < rows; ++i)
                x[i] -= dot * Y[i + static_cast<std::size_t>(j) * rows];
        }
    }
    return C;
}

TEST(MatrixProduct, BlockedReflectorsAgreeWithOneByOne)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // More reflectors than a block (32), some with tau 0; vectors stored down
    // columns or along rows; Q and Q^T.
    for (const auto& [rows, count, shift, cols] : {std::tuple{10, 4, 0, 3}, std::tuple{70, 50, 1, 9},
                                                  std::tuple{130, 100, 0, 40}, std::tuple{40, 38, 1, 1}}) {
        std::vector<double> Y(static_cast<std::size_t>(rows) * count), tau(count);
        std::vector<double> C(static_cast<std::size_t>(rows) * cols);
        // The whole array is filled, including the places at and above the implied 1. The
        // reference skips them, so the blocked code must ignore them too.
        for (double& x : Y)
            x = 0.3 * u(random);
        for (double& x : C)
            x = u(random);
        // Reflectors 3, 10, 17 and so on get tau 0; the others lie between 0.5 and 1.5. With 4
        // reflectors the last one is the idle one.
        for (int j = 0; j < count; ++j)
            tau[j] = j % 7 == 3 ? 0.0 : 1.0 + 0.5 * u(random);
        std::vector<double> rowwise(static_cast<std::size_t>(rows) * count);  // vector j along row j
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < count; ++j)
                rowwise[j + static_cast<std::size_t>(i) * count] = Y[i + static_cast<std::size_t>(j) * rows];
        for (bool transposed : {false, true}) {
            const std::vector<double> expected = ReflectOneByOne(rows, count, shift, Y, tau, C, cols, transposed);
            double big = 0.0;
            for (double x : expected)
                big = std::max(big, std::fabs(x));
            // Shared by both calls below, so the second one starts with whatever the first left in
            // it.
            std::vector<double> work;
            for (bool by_rows : {false, true}) {
                std::vector<double> got = C;
                // The two numbers after the vectors are the step between entries of one vector and
                // the step from one vector to the next: count and 1 along rows, 1 and rows down
                // columns.
                if (by_rows)
                    svdmat::ApplyReflectors(rows, count, shift, rowwise.data(), count, 1, tau.data(), got.data(), cols,
                                            rows, work, transposed);
                else
                    svdmat::ApplyReflectors(rows, count, shift, Y.data(), 1, rows, tau.data(), got.data(), cols, rows,
                                            work, transposed);
                double error = 0.0;
                for (std::size_t i = 0; i < got.size(); ++i)
                    error = std::max(error, std::fabs(got[i] - expected[i]));
                // These tau values do not match the lengths of the vectors, so the factors are not
                // orthogonal and the result can grow. The bound therefore follows the largest
                // expected entry.
                EXPECT_LE(error, 1e-13 * std::max(big, 1.0))
                    << rows << " rows, " << count << " reflectors, transposed " << transposed << ", by rows "
                    << by_rows;
            }
        }
    }
}

TEST(MatrixProduct, HouseholderQRRebuildsTheMatrixWithAnOrthogonalQ)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // One panel and several; a zero column (no reflector) and a tiny one.
    for (const auto& [m, n] : {std::pair{5, 5}, std::pair{300, 20}, std::pair{150, 90}}) {
        std::vector<double> A(static_cast<std::size_t>(m) * n);
        for (double& x : A)
            x = u(random);
        if (n > 10) {
            std::fill(A.begin() + 3 * m, A.begin() + 4 * m, 0.0);
            // Squares of entries near 1e-200 underflow to zero in double precision, so a plain sum
            // of squares would take this column for a zero one.
            for (int i = 0; i < m; ++i)
                A[i + 7 * static_cast<std::size_t>(m)] *= 1e-200;
        }
        // The factorisation overwrites A, so both the rebuilt matrix and the second factorisation
        // need this copy.
        const std::vector<double> original = A;
        std::vector<double> tau(n), work;
        svdmat::HouseholderQR(m, n, A.data(), m, tau.data(), work);
        // Q [R; 0] is the matrix; Q^T Q C = C for C = I.
        std::vector<double> QR(static_cast<std::size_t>(m) * n, 0.0);
        // Only the triangle on and above the diagonal is R. The entries of A below it belong to
        // the reflector vectors and must not be copied; those places in QR stay zero.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i)
                QR[i + static_cast<std::size_t>(j) * m] = A[i + static_cast<std::size_t>(j) * m];
        svdmat::ApplyReflectors(m, n, 0, A.data(), 1, m, tau.data(), QR.data(), n, m, work);
        double error = 0.0;
        for (std::size_t i = 0; i < QR.size(); ++i)
            error = std::max(error, std::fabs(QR[i] - original[i]));
        EXPECT_LE(error, 1e-13 * m) << m << "x" << n;
        // Applying Q to the first n columns of the identity gives the first n columns of Q.
        std::vector<double> Q(static_cast<std::size_t>(m) * n, 0.0);
        for (int j = 0; j < n; ++j)
            Q[j + static_cast<std::size_t>(j) * m] = 1.0;
        svdmat::ApplyReflectors(m, n, 0, A.data(), 1, m, tau.data(), Q.data(), n, m, work);
        double orthogonality = 0.0;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                double s = 0.0;
                for (int i = 0; i < m; ++i)
                    s += Q[i + static_cast<std::size_t>(a) * m] * Q[i + static_cast<std::size_t>(b) * m];
                // Column a times column b must be 1 when they are the same and 0 otherwise.
                orthogonality = std::max(orthogonality, std::fabs(s - (a == b ? 1.0 : 0.0)));
            }
        EXPECT_LE(orthogonality, 1e-14 * std::sqrt(m)) << m << "x" << n;

        // The blocks' T factors kept by the QR serve its reflectors as the
        // ones formed afresh do, bit for bit, and keeping them changes
        // nothing in the factorisation.
        std::vector<double> B = original, tau_b(n), factors(svdmat::ReflectorFactorSize(n));
        // This second run factors the same input but also stores the T factors, in a buffer whose
        // size comes from ReflectorFactorSize.
        svdmat::HouseholderQR(m, n, B.data(), m, tau_b.data(), work, factors.data());
        EXPECT_EQ(B, A) << m << "x" << n;
        EXPECT_EQ(tau_b, tau) << m << "x" << n;
        for (bool transposed : {false, true}) {
            // The original matrix serves here merely as some m x n block to apply Q and Q^T to.
            std::vector<double> formed = original, kept = original;
            svdmat::ApplyReflectors(m, n, 0, A.data(), 1, m, tau.data(), formed.data(), n, m, work, transposed);
            // The factors come from the run on B while the vectors and tau come from A. That
            // pairing is valid only because the two runs are required to agree exactly.
            svdmat::ApplyReflectors(m, n, 0, A.data(), 1, m, tau.data(), kept.data(), n, m, work, transposed,
                                    factors.data());
            EXPECT_EQ(kept, formed) << m << "x" << n << ", transposed " << transposed;
        }
    }
}

}  // namespace
