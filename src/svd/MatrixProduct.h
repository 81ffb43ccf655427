// Dense matrix products for the decompositions: C = alpha op(A) op(B) +
// beta C on column-major matrices, in blocks packed for the cache and a
// register-blocked inner kernel (256-bit fused multiply-add where the
// processor has it, else plain code), and the blocked application of a
// sequence of Householder reflectors built on it.
#pragma once

#include <cstddef>
#include <vector>

namespace svdmat {

// A column-major matrix operand: element (i, j) of the stored matrix is
// base[i + j * ld], or cols[j][i] when the columns are given one by one
// (then base is unused). Transposed, the operand is the transpose of the
// stored matrix.
struct Operand {
    const double* base = nullptr;
    std::ptrdiff_t ld = 0;
    const double* const* cols = nullptr;
    bool transposed = false;

    static Operand Plain(const double* base, std::ptrdiff_t ld) { return {base, ld, nullptr, false}; }
    static Operand Transposed(const double* base, std::ptrdiff_t ld) { return {base, ld, nullptr, true}; }
    static Operand Columns(const double* const* cols) { return {nullptr, 0, cols, false}; }
};

// C (m x n, leading dimension ldc) = alpha op(A) op(B) + beta C, with op(A)
// m x k and op(B) k x n. With beta 0 the old values of C are not read.
void Multiply(int m, int n, int k, double alpha, const Operand& A, const Operand& B, double beta, double* C,
              std::ptrdiff_t ldc);

// Reflectors are applied in blocks of this many, each as I - Y T Y^T with
// an upper triangular T (the compact form).
inline constexpr int kReflectorBlock = 32;

// Values of the T factors of n reflectors' blocks, one kReflectorBlock x
// kReflectorBlock matrix (leading dimension kReflectorBlock) a block.
inline std::size_t ReflectorFactorSize(int n)
{
    const auto blocks = static_cast<std::size_t>(n < 1 ? 0 : (n + kReflectorBlock - 1) / kReflectorBlock);
    return blocks * kReflectorBlock * kReflectorBlock;
}

// C := H_0 H_1 ... H_{count-1} C for reflectors H_j = I - tau_j y_j y_j^T
// on a matrix C of `rows` rows and `cols` columns (leading dimension ldc).
// y_j is 0 above row j + shift, 1 in that row and Y[i * row_step + j *
// vector_step] below it. Reflectors with tau 0 change nothing. `work` is
// scratch space.
// With `transposed`, C := (H_0 ... H_{count-1})^T C instead. `factors`, when
// given, holds the blocks' T factors as HouseholderQR leaves them (for these
// reflectors, shift 0, rows as in the QR); otherwise each is formed here.
void ApplyReflectors(int rows, int count, int shift, const double* Y, std::ptrdiff_t row_step,
                     std::ptrdiff_t vector_step, const double* tau, double* C, int cols, std::ptrdiff_t ldc,
                     std::vector<double>& work, bool transposed = false, const double* factors = nullptr);

// Householder QR of the m x n column-major matrix A (m >= n): afterwards R
// is on and above A's diagonal, and reflector j (1 in row j, then A's
// column j below it; scale tau[j]) gives A = H_0 ... H_{n-1} [R; 0]. The
// columns are reduced in blocks of reflectors, each block's T factor formed
// once and applied to the columns after it by products; `factors`, when
// given (ReflectorFactorSize(n) values), keeps those factors for
// ApplyReflectors.
void HouseholderQR(int m, int n, double* A, std::ptrdiff_t lda, double* tau, std::vector<double>& work,
                   double* factors = nullptr);

}  // namespace svdmat
