// Packed, blocked matrix products and blocked Householder reflectors.
#include "svd/MatrixProduct.h"

#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SVDMAT_HAVE_WIDE 1
#endif

namespace svdmat {

namespace {

// Register tile: kMr rows of C by kNr columns. Panels of A hold kMr rows,
// panels of B kNr columns, each over kKc values of the inner dimension;
// a block of A (kMc x kKc) stays in the second-level cache while the
// panels of B stream past it.
constexpr int kMr = 8;
constexpr int kNr = 6;
constexpr int kKc = 256;
constexpr int kMc = 96;
constexpr int kNc = 3072;

double At(const Operand& x, std::ptrdiff_t i, std::ptrdiff_t j)
{
    return x.cols != nullptr ? x.cols[j][i] : x.base[i + j * x.ld];
}

// kc values of each of the kMr vectors src[r], stored side by side: value
// p of vector r at panel[p * kMr + r].
void PackRowsPlain(const double* const* src, int kc, double* panel)
{
    for (int r = 0; r < kMr; ++r)
        for (int p = 0; p < kc; ++p)
            panel[p * kMr + r] = src[r][p];
}

#ifdef SVDMAT_HAVE_WIDE
// As PackRowsPlain, four values of every vector at a time, turned by two
// 4 x 4 transpositions.
__attribute__((target("avx2,fma"))) void PackRowsWide(const double* const* src, int kc, double* panel)
{
    static_assert(kMr == 8);
    int p = 0;
    for (; p + 4 <= kc; p += 4) {
        double* row = panel + static_cast<std::ptrdiff_t>(p) * kMr;
        for (int half = 0; half < 2; ++half) {
            const double* const* s4 = src + 4 * half;
            const __m256d c0 = _mm256_loadu_pd(s4[0] + p), c1 = _mm256_loadu_pd(s4[1] + p);
            const __m256d c2 = _mm256_loadu_pd(s4[2] + p), c3 = _mm256_loadu_pd(s4[3] + p);
            const __m256d a = _mm256_unpacklo_pd(c0, c1), b = _mm256_unpackhi_pd(c0, c1);
            const __m256d c = _mm256_unpacklo_pd(c2, c3), d = _mm256_unpackhi_pd(c2, c3);
            _mm256_storeu_pd(row + 4 * half, _mm256_permute2f128_pd(a, c, 0x20));
            _mm256_storeu_pd(row + kMr + 4 * half, _mm256_permute2f128_pd(b, d, 0x20));
            _mm256_storeu_pd(row + 2 * kMr + 4 * half, _mm256_permute2f128_pd(a, c, 0x31));
            _mm256_storeu_pd(row + 3 * kMr + 4 * half, _mm256_permute2f128_pd(b, d, 0x31));
        }
    }
    for (; p < kc; ++p)
        for (int r = 0; r < kMr; ++r)
            panel[p * kMr + r] = src[r][p];
}
#endif

using PackVectors = void (*)(const double* const*, int, double*);

// The wide packer where the processor has it, else the plain one.
PackVectors ChoosePacker(PackVectors plain, [[maybe_unused]] PackVectors wide)
{
#ifdef SVDMAT_HAVE_WIDE
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return wide;
#endif
    return plain;
}

// Rows [i0, i0 + mc) and inner indices [p0, p0 + kc) of op(A) as panels of
// kMr rows, each stored inner index after inner index; rows past m are 0.
void PackA(const Operand& A, int i0, int mc, int p0, int kc, double* out)
{
    for (int r0 = 0; r0 < mc; r0 += kMr) {
        const int rows = std::min(kMr, mc - r0);
        double* panel = out + static_cast<std::ptrdiff_t>(r0) * kc;
        const int gi = i0 + r0;
        if (!A.transposed && rows == kMr) {
            for (int p = 0; p < kc; ++p) {
                const double* src = A.cols != nullptr ? A.cols[p0 + p] + gi : A.base + gi + (p0 + p) * A.ld;
                std::memcpy(panel + p * kMr, src, sizeof(double) * kMr);
            }
            continue;
        }
        if (A.transposed && rows == kMr) {
#ifdef SVDMAT_HAVE_WIDE
            static const PackVectors pack = ChoosePacker(PackRowsPlain, PackRowsWide);
#else
            static const PackVectors pack = PackRowsPlain;
#endif
            const double* src[kMr];
            for (int r = 0; r < kMr; ++r)
                src[r] = A.cols != nullptr ? A.cols[gi + r] + p0 : A.base + p0 + (gi + r) * A.ld;
            pack(src, kc, panel);
            continue;
        }
        if (A.transposed) {
            // Row i of op(A) is column i of the stored matrix.
            for (int r = 0; r < rows; ++r) {
                const double* src = A.cols != nullptr ? A.cols[gi + r] + p0 : A.base + p0 + (gi + r) * A.ld;
                for (int p = 0; p < kc; ++p)
                    panel[p * kMr + r] = src[p];
            }
        } else {
            for (int p = 0; p < kc; ++p)
                for (int r = 0; r < rows; ++r)
                    panel[p * kMr + r] = At(A, gi + r, p0 + p);
        }
        if (rows < kMr)
            for (int p = 0; p < kc; ++p)
                for (int r = rows; r < kMr; ++r)
                    panel[p * kMr + r] = 0.0;
    }
}

// kc values of each of the kNr columns src[c], stored side by side: value
// p of column c at panel[p * kNr + c].
void PackColumnsPlain(const double* const* src, int kc, double* panel)
{
    for (int p = 0; p < kc; ++p)
        for (int c = 0; c < kNr; ++c)
            panel[p * kNr + c] = src[c][p];
}

#ifdef SVDMAT_HAVE_WIDE
// As PackColumnsPlain, four values of every column at a time: the first
// four columns turned by a 4 x 4 transposition, the last two interleaved.
__attribute__((target("avx2,fma"))) void PackColumnsWide(const double* const* src, int kc, double* panel)
{
    static_assert(kNr == 6);
    const double *s0 = src[0], *s1 = src[1], *s2 = src[2], *s3 = src[3], *s4 = src[4], *s5 = src[5];
    int p = 0;
    for (; p + 4 <= kc; p += 4) {
        const __m256d c0 = _mm256_loadu_pd(s0 + p), c1 = _mm256_loadu_pd(s1 + p);
        const __m256d c2 = _mm256_loadu_pd(s2 + p), c3 = _mm256_loadu_pd(s3 + p);
        const __m256d c4 = _mm256_loadu_pd(s4 + p), c5 = _mm256_loadu_pd(s5 + p);
        const __m256d a = _mm256_unpacklo_pd(c0, c1), b = _mm256_unpackhi_pd(c0, c1);
        const __m256d c = _mm256_unpacklo_pd(c2, c3), d = _mm256_unpackhi_pd(c2, c3);
        const __m256d e = _mm256_unpacklo_pd(c4, c5), f = _mm256_unpackhi_pd(c4, c5);
        double* row = panel + static_cast<std::ptrdiff_t>(p) * kNr;
        _mm256_storeu_pd(row, _mm256_permute2f128_pd(a, c, 0x20));
        _mm_storeu_pd(row + 4, _mm256_castpd256_pd128(e));
        _mm256_storeu_pd(row + 6, _mm256_permute2f128_pd(b, d, 0x20));
        _mm_storeu_pd(row + 10, _mm256_castpd256_pd128(f));
        _mm256_storeu_pd(row + 12, _mm256_permute2f128_pd(a, c, 0x31));
        _mm_storeu_pd(row + 16, _mm256_extractf128_pd(e, 1));
        _mm256_storeu_pd(row + 18, _mm256_permute2f128_pd(b, d, 0x31));
        _mm_storeu_pd(row + 22, _mm256_extractf128_pd(f, 1));
    }
    for (; p < kc; ++p)
        for (int c = 0; c < kNr; ++c)
            panel[p * kNr + c] = src[c][p];
}
#endif

// Inner indices [p0, p0 + kc) and columns [j0, j0 + nc) of op(B) as panels
// of kNr columns, each stored inner index after inner index.
void PackB(const Operand& B, int p0, int kc, int j0, int nc, double* out)
{
    for (int c0 = 0; c0 < nc; c0 += kNr) {
        const int cols = std::min(kNr, nc - c0);
        double* panel = out + static_cast<std::ptrdiff_t>(c0) * kc;
        const int gj = j0 + c0;
        if (!B.transposed && cols == kNr) {
            // The panel's columns read side by side, so that the reads run
            // as kNr streams and the writes in order.
#ifdef SVDMAT_HAVE_WIDE
            static const PackVectors pack = ChoosePacker(PackColumnsPlain, PackColumnsWide);
#else
            static const PackVectors pack = PackColumnsPlain;
#endif
            const double* src[kNr];
            for (int c = 0; c < kNr; ++c)
                src[c] = B.cols != nullptr ? B.cols[gj + c] + p0 : B.base + p0 + (gj + c) * B.ld;
            pack(src, kc, panel);
        } else if (!B.transposed) {
            for (int c = 0; c < cols; ++c) {
                const double* src = B.cols != nullptr ? B.cols[gj + c] + p0 : B.base + p0 + (gj + c) * B.ld;
                for (int p = 0; p < kc; ++p)
                    panel[p * kNr + c] = src[p];
            }
        } else {
            // Column j of op(B) is row j of the stored matrix.
            for (int p = 0; p < kc; ++p) {
                const double* src = B.cols != nullptr ? B.cols[p0 + p] + gj : B.base + gj + (p0 + p) * B.ld;
                for (int c = 0; c < cols; ++c)
                    panel[p * kNr + c] = src[c];
            }
        }
        if (cols < kNr)
            for (int p = 0; p < kc; ++p)
                for (int c = cols; c < kNr; ++c)
                    panel[p * kNr + c] = 0.0;
    }
}

// The tile of C (rows x cols of at most kMr x kNr) = alpha acc + beta C.
void StoreTile(const double* acc, int rows, int cols, double alpha, double beta, double* c, std::ptrdiff_t ldc)
{
    for (int j = 0; j < cols; ++j) {
        double* cj = c + j * ldc;
        const double* aj = acc + j * kMr;
        if (beta == 0.0)
            for (int i = 0; i < rows; ++i)
                cj[i] = alpha * aj[i];
        else
            for (int i = 0; i < rows; ++i)
                cj[i] = alpha * aj[i] + beta * cj[i];
    }
}

void KernelPlain(int kc, const double* a, const double* b, double* c, std::ptrdiff_t ldc, double alpha, double beta,
                 int rows, int cols)
{
    double acc[kNr * kMr] = {};
    for (int p = 0; p < kc; ++p) {
        const double* ap = a + p * kMr;
        const double* bp = b + p * kNr;
        for (int j = 0; j < kNr; ++j) {
            const double bj = bp[j];
            for (int i = 0; i < kMr; ++i)
                acc[j * kMr + i] += ap[i] * bj;
        }
    }
    StoreTile(acc, rows, cols, alpha, beta, c, ldc);
}

#ifdef SVDMAT_HAVE_WIDE
// The tile over a packed panel of B (ldb 0: value p of column j at b[p * kNr
// + j]) or over B's columns where they are stored (b[p + j * ldb]); the
// same products are summed in the same order either way.
__attribute__((target("avx2,fma"))) void KernelWideTile(int kc, const double* a, const double* b,
                                                        std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                                                        double alpha, double beta, int rows, int cols)
{
    __m256d c00 = _mm256_setzero_pd(), c01 = c00, c10 = c00, c11 = c00, c20 = c00, c21 = c00;
    __m256d c30 = c00, c31 = c00, c40 = c00, c41 = c00, c50 = c00, c51 = c00;
    // Column j's value p at b + p * step + offset[j].
    const std::ptrdiff_t step = ldb == 0 ? kNr : 1;
    const std::ptrdiff_t o1 = ldb == 0 ? 1 : ldb;
    const double *b0 = b, *b1 = b + o1, *b2 = b + 2 * o1, *b3 = b + 3 * o1, *b4 = b + 4 * o1, *b5 = b + 5 * o1;
    for (int p = 0; p < kc; ++p) {
        const __m256d a0 = _mm256_loadu_pd(a);
        const __m256d a1 = _mm256_loadu_pd(a + 4);
        __m256d bj = _mm256_broadcast_sd(b0);
        c00 = _mm256_fmadd_pd(a0, bj, c00);
        c01 = _mm256_fmadd_pd(a1, bj, c01);
        bj = _mm256_broadcast_sd(b1);
        c10 = _mm256_fmadd_pd(a0, bj, c10);
        c11 = _mm256_fmadd_pd(a1, bj, c11);
        bj = _mm256_broadcast_sd(b2);
        c20 = _mm256_fmadd_pd(a0, bj, c20);
        c21 = _mm256_fmadd_pd(a1, bj, c21);
        bj = _mm256_broadcast_sd(b3);
        c30 = _mm256_fmadd_pd(a0, bj, c30);
        c31 = _mm256_fmadd_pd(a1, bj, c31);
        bj = _mm256_broadcast_sd(b4);
        c40 = _mm256_fmadd_pd(a0, bj, c40);
        c41 = _mm256_fmadd_pd(a1, bj, c41);
        bj = _mm256_broadcast_sd(b5);
        c50 = _mm256_fmadd_pd(a0, bj, c50);
        c51 = _mm256_fmadd_pd(a1, bj, c51);
        a += kMr;
        b0 += step;
        b1 += step;
        b2 += step;
        b3 += step;
        b4 += step;
        b5 += step;
    }
    const __m256d acc[kNr][2] = {{c00, c01}, {c10, c11}, {c20, c21}, {c30, c31}, {c40, c41}, {c50, c51}};
    if (rows == kMr && cols == kNr) {
        const __m256d al = _mm256_set1_pd(alpha);
        const __m256d be = _mm256_set1_pd(beta);
        for (int j = 0; j < kNr; ++j) {
            double* cj = c + j * ldc;
            __m256d x0 = _mm256_mul_pd(al, acc[j][0]);
            __m256d x1 = _mm256_mul_pd(al, acc[j][1]);
            if (beta != 0.0) {
                x0 = _mm256_fmadd_pd(be, _mm256_loadu_pd(cj), x0);
                x1 = _mm256_fmadd_pd(be, _mm256_loadu_pd(cj + 4), x1);
            }
            _mm256_storeu_pd(cj, x0);
            _mm256_storeu_pd(cj + 4, x1);
        }
        return;
    }
    double tile[kNr * kMr];
    for (int j = 0; j < kNr; ++j) {
        _mm256_storeu_pd(tile + j * kMr, acc[j][0]);
        _mm256_storeu_pd(tile + j * kMr + 4, acc[j][1]);
    }
    StoreTile(tile, rows, cols, alpha, beta, c, ldc);
}

void KernelWide(int kc, const double* a, const double* b, double* c, std::ptrdiff_t ldc, double alpha, double beta,
                int rows, int cols)
{
    KernelWideTile(kc, a, b, 0, c, ldc, alpha, beta, rows, cols);
}
#endif

using Kernel = void (*)(int, const double*, const double*, double*, std::ptrdiff_t, double, double, int, int);

Kernel ChooseKernel()
{
#ifdef SVDMAT_HAVE_WIDE
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return KernelWide;
#endif
    return KernelPlain;
}

// The packing buffers of the calling thread, kept between products.
struct PackBuffers {
    std::vector<double> a;
    std::vector<double> b;
};

PackBuffers& Buffers()
{
    thread_local PackBuffers buffers;
    return buffers;
}

}  // namespace

void Multiply(int m, int n, int k, double alpha, const Operand& A, const Operand& B, double beta, double* C,
              std::ptrdiff_t ldc)
{
    if (m <= 0 || n <= 0)
        return;
    if (k <= 0 || alpha == 0.0) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i)
                C[i + j * ldc] = beta == 0.0 ? 0.0 : beta * C[i + j * ldc];
        return;
    }
    static const Kernel kernel = ChooseKernel();
    // With at most one block of rows of op(A), each panel of B serves only
    // that block's few row panels: a stored, untransposed B is then read in
    // place by the wide kernel rather than packed (the partial last panel
    // still is).
#ifdef SVDMAT_HAVE_WIDE
    const bool direct = kernel == KernelWide && m <= kMc && !B.transposed && B.cols == nullptr && B.ld > 0;
#else
    const bool direct = false;
#endif
    PackBuffers& buffers = Buffers();
    const int kc_max = std::min(k, kKc);
    const int mc_max = (std::min(m, kMc) + kMr - 1) / kMr * kMr;
    const int nc_max = (std::min(n, kNc) + kNr - 1) / kNr * kNr;
    if (buffers.a.size() < static_cast<std::size_t>(mc_max) * kc_max)
        buffers.a.resize(static_cast<std::size_t>(mc_max) * kc_max);
    if (buffers.b.size() < static_cast<std::size_t>(nc_max) * kc_max)
        buffers.b.resize(static_cast<std::size_t>(nc_max) * kc_max);
    double* pa = buffers.a.data();
    double* pb = buffers.b.data();
    for (int j0 = 0; j0 < n; j0 += kNc) {
        const int nc = std::min(kNc, n - j0);
        for (int p0 = 0; p0 < k; p0 += kKc) {
            const int kc = std::min(kKc, k - p0);
            const double b_now = p0 == 0 ? beta : 1.0;
            const int full = direct ? nc / kNr * kNr : 0;
            if (full < nc)
                PackB(B, p0, kc, j0 + full, nc - full, pb + static_cast<std::ptrdiff_t>(full) * kc);
            for (int i0 = 0; i0 < m; i0 += kMc) {
                const int mc = std::min(kMc, m - i0);
                PackA(A, i0, mc, p0, kc, pa);
                for (int jr = 0; jr < nc; jr += kNr) {
                    const int cols = std::min(kNr, nc - jr);
                    const double* bpanel = pb + static_cast<std::ptrdiff_t>(jr) * kc;
                    double* cpanel = C + i0 + (j0 + jr) * ldc;
                    for (int ir = 0; ir < mc; ir += kMr) {
                        const int rows = std::min(kMr, mc - ir);
                        const double* apanel = pa + static_cast<std::ptrdiff_t>(ir) * kc;
#ifdef SVDMAT_HAVE_WIDE
                        if (jr < full) {
                            KernelWideTile(kc, apanel, B.base + p0 + (j0 + jr) * B.ld, B.ld, cpanel + ir, ldc, alpha,
                                           b_now, rows, cols);
                            continue;
                        }
#endif
                        kernel(kc, apanel, bpanel, cpanel + ir, ldc, alpha, b_now, rows, cols);
                    }
                }
            }
        }
    }
}

namespace {

// The operand whose stored matrix is that of x, read the other way round.
Operand Flipped(const Operand& x) { return {x.base, x.ld, nullptr, !x.transposed}; }

}  // namespace

namespace {

// The block of `used` reflectors starting at reflector j0 (row r0 = j0 +
// shift) over the `len` rows below r0: a unit lower triangle (used x used,
// copied side by side: the stored values above its diagonal are not the
// vectors') over the rest (rest x used, read where stored when one of the
// steps is 1, else copied).
struct ReflectorBlock {
    int used = 0;
    int rest = 0;
    Operand top;
    Operand bottom;
};

ReflectorBlock GatherBlock(int len, int used, int r0, int j0, const double* Y, std::ptrdiff_t row_step,
                           std::ptrdiff_t vector_step, double* Yt, double* Yb)
{
    ReflectorBlock block;
    block.used = used;
    block.rest = len - used;
    auto y = [&](int r, int l) { return Y[(r0 + r) * row_step + (j0 + l) * vector_step]; };
    for (int l = 0; l < used; ++l) {
        double* yl = Yt + static_cast<std::size_t>(l) * used;
        std::fill(yl, yl + l, 0.0);
        yl[l] = 1.0;
        for (int r = l + 1; r < used; ++r)
            yl[r] = y(r, l);
    }
    block.top = Operand::Plain(Yt, used);
    if (row_step == 1) {
        block.bottom = Operand::Plain(Y + (r0 + used) + j0 * vector_step, vector_step);
    } else if (vector_step == 1) {
        block.bottom = Operand::Transposed(Y + (r0 + used) * row_step + j0, row_step);
    } else {
        for (int l = 0; l < used; ++l)
            for (int r = 0; r < block.rest; ++r)
                Yb[static_cast<std::size_t>(l) * block.rest + r] = y(used + r, l);
        block.bottom = Operand::Plain(Yb, block.rest);
    }
    return block;
}

// Forward accumulation: H_j0 ... H_{j0+used-1} = I - Y T Y^T, with T (upper,
// leading dimension ldt) from G = Y^T Y: T[0:i, i] = -tau_i T[0:i, 0:i]
// G[0:i, i].
void FormBlockFactor(const ReflectorBlock& b, const double* tau, double* G, double* T, int ldt)
{
    const int used = b.used;
    Multiply(used, used, used, 1.0, Flipped(b.top), b.top, 0.0, G, used);
    Multiply(used, used, b.rest, 1.0, Flipped(b.bottom), b.bottom, 1.0, G, used);
    for (int i = 0; i < used; ++i) {
        const double ti = tau[i];
        double* Ti = T + static_cast<std::size_t>(i) * ldt;
        for (int l = 0; l < i; ++l) {
            double s = 0.0;
            for (int q = l; q < i; ++q)
                s += T[l + static_cast<std::size_t>(q) * ldt] * G[q + static_cast<std::size_t>(i) * used];
            Ti[l] = -ti * s;
        }
        Ti[i] = ti;
        for (int l = i + 1; l < used; ++l)
            Ti[l] = 0.0;
    }
}

// C (the block's len rows, cols columns) -= Y op(T) Y^T C, the rows of the
// triangle and of the rest apart; W and TW hold used x cols values each.
void ApplyBlock(const ReflectorBlock& b, const double* T, int ldt, double* C, int cols, std::ptrdiff_t ldc,
                bool transposed, double* W, double* TW)
{
    const int used = b.used;
    double* Ct = C;
    double* Cb = Ct + used;
    Multiply(used, cols, used, 1.0, Flipped(b.top), Operand::Plain(Ct, ldc), 0.0, W, used);
    Multiply(used, cols, b.rest, 1.0, Flipped(b.bottom), Operand::Plain(Cb, ldc), 1.0, W, used);
    Multiply(used, cols, used, 1.0, transposed ? Operand::Transposed(T, ldt) : Operand::Plain(T, ldt),
             Operand::Plain(W, used), 0.0, TW, used);
    Multiply(used, cols, used, -1.0, b.top, Operand::Plain(TW, used), 1.0, Ct, ldc);
    Multiply(b.rest, cols, used, -1.0, b.bottom, Operand::Plain(TW, used), 1.0, Cb, ldc);
}

}  // namespace

void ApplyReflectors(int rows, int count, int shift, const double* Y, std::ptrdiff_t row_step,
                     std::ptrdiff_t vector_step, const double* tau, double* C, int cols, std::ptrdiff_t ldc,
                     std::vector<double>& work, bool transposed, const double* factors)
{
    constexpr int kBlock = kReflectorBlock;
    if (rows <= 0 || cols <= 0 || count <= 0)
        return;
    const bool in_place = row_step == 1 || vector_step == 1;
    // Q C takes the last block first, Q^T C the first.
    const int last = (count - 1) / kBlock * kBlock;
    for (int step = 0; step <= last; step += kBlock) {
        const int j0 = transposed ? step : last - step;
        const int nb = std::min(kBlock, count - j0);
        const int r0 = j0 + shift;
        const int len = rows - r0;
        if (len <= 0)
            continue;
        const int used = std::min(nb, len);
        if (std::all_of(tau + j0, tau + j0 + used, [](double t) { return t == 0.0; }))
            continue;
        const int rest = len - used;
        const auto u2 = static_cast<std::size_t>(used) * used;
        const std::size_t need = 3 * u2 + 2 * static_cast<std::size_t>(used) * cols +
                                 (in_place ? 0 : static_cast<std::size_t>(rest) * used);
        if (work.size() < need)
            work.resize(need);
        double* Yt = work.data();  // used x used, unit lower
        double* T = Yt + u2;       // used x used, upper
        double* G = T + u2;        // Y^T Y
        double* W = G + u2;        // used x cols
        double* TW = W + static_cast<std::size_t>(used) * cols;
        const ReflectorBlock block = GatherBlock(len, used, r0, j0, Y, row_step, vector_step, Yt,
                                                 TW + static_cast<std::size_t>(used) * cols);
        const double* factor = T;
        int ldt = used;
        if (factors != nullptr && used == nb) {
            factor = factors + static_cast<std::size_t>(j0 / kBlock) * kBlock * kBlock;
            ldt = kBlock;
        } else {
            FormBlockFactor(block, tau + j0, G, T, used);
        }
        ApplyBlock(block, factor, ldt, C + r0, cols, ldc, transposed, W, TW);
    }
}

namespace {

// Householder QR of a panel column by column, each reflector applied to the
// panel's later columns at once.
// The panel's columns after a reflector: dots[q] = x . c_q over len values
// for count (at most 8) columns c_q, each summed exactly as svdrows::Dot
// sums it.
using PanelDots = void (*)(const double* x, const double* const* c, int count, int len, double* dots);

void PanelDotsPlain(const double* x, const double* const* c, int count, int len, double* dots)
{
    for (int q = 0; q < count; ++q)
        dots[q] = svdrows::Dot(x, c[q], len);
}

#ifdef SVDMAT_HAVE_WIDE
// Lanes 0..3 of a column's sum hold the products of the values 4t + 0..3,
// as the two 2-lane sums of svdrows::Dot do; the lanes are joined in its
// order. The columns' sums are independent, so they run side by side.
__attribute__((target("avx2"))) void PanelDotsWide(const double* x, const double* const* c, int count, int len,
                                                   double* dots)
{
    constexpr int kMost = 8;
    __m256d acc[kMost];
    for (int q = 0; q < count; ++q)
        acc[q] = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m256d xv = _mm256_loadu_pd(x + i);
        for (int q = 0; q < count; ++q)
            acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(xv, _mm256_loadu_pd(c[q] + i)));
    }
    for (int q = 0; q < count; ++q) {
        const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc[q]), _mm256_extractf128_pd(acc[q], 1));
        double s = _mm_cvtsd_f64(h) + _mm_cvtsd_f64(_mm_unpackhi_pd(h, h));
        for (int t = i; t < len; ++t)
            s += x[t] * c[q][t];
        dots[q] = s;
    }
}
#endif

// y += f x as svdrows::AddScaled does it (a product, then a sum).
using PanelUpdate = void (*)(double* y, const double* x, int n, double f);

#ifdef SVDMAT_HAVE_WIDE
__attribute__((target("avx2"))) void PanelUpdateWide(double* y, const double* x, int n, double f)
{
    const __m256d ff = _mm256_set1_pd(f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(y + i, _mm256_add_pd(_mm256_loadu_pd(y + i), _mm256_mul_pd(ff, _mm256_loadu_pd(x + i))));
    for (; i < n; ++i)
        y[i] += f * x[i];
}
#endif

PanelUpdate ChoosePanelUpdate()
{
#ifdef SVDMAT_HAVE_WIDE
    if (__builtin_cpu_supports("avx2"))
        return PanelUpdateWide;
#endif
    return svdrows::AddScaled;
}

PanelDots ChoosePanelDots()
{
#ifdef SVDMAT_HAVE_WIDE
    if (__builtin_cpu_supports("avx2"))
        return PanelDotsWide;
#endif
    return PanelDotsPlain;
}

void PanelQR(int m, int n, double* A, std::ptrdiff_t lda, double* tau)
{
    static const PanelDots dots_of = ChoosePanelDots();
    static const PanelUpdate update = ChoosePanelUpdate();
    for (int j = 0; j < n; ++j) {
        double* cj = A + j * lda;
        const int len = m - j - 1;
        tau[j] = 0.0;
        if (len <= 0)
            continue;
        double* x = cj + j + 1;
        // The reflector taking (alpha, x) to (beta, 0); x's length scaled
        // by its largest magnitude where the plain sum could overflow.
        double big = 0.0;
        for (int i = 0; i < len; ++i)
            big = std::max(big, std::fabs(x[i]));
        if (big == 0.0)
            continue;
        double s = 0.0;
        if (big > 1e-150 && big < 1e150) {
            s = std::sqrt(svdrows::SumSquares(x, len));
        } else {
            for (int i = 0; i < len; ++i)
                s += (x[i] / big) * (x[i] / big);
            s = big * std::sqrt(s);
        }
        const double alpha = cj[j];
        const double beta = -std::copysign(std::hypot(alpha, s), alpha);
        tau[j] = (beta - alpha) / beta;
        svdrows::ScaleRow(x, len, 1.0 / (alpha - beta));
        cj[j] = beta;
        // Every later column's product first (the products do not depend
        // on one another's updates), then the updates.
        const double* later[8];
        double dots[8];
        for (int c0 = j + 1; c0 < n; c0 += 8) {
            const int count = std::min(8, n - c0);
            for (int q = 0; q < count; ++q)
                later[q] = A + (c0 + q) * lda + j + 1;
            dots_of(x, later, count, len, dots);
            for (int q = 0; q < count; ++q) {
                double* cc = A + (c0 + q) * lda;
                const double f = -tau[j] * (cc[j] + dots[q]);
                cc[j] += f;
                update(cc + j + 1, x, len, f);
            }
        }
    }
}

}  // namespace

namespace {

// Householder QR of the m x n panel A (n at most a reflector block):
// recursively, the left half reduced, its reflectors applied to the right
// half by products, then the right half's lower rows reduced. Panels of this
// many columns are reduced column by column, in cache.
void PanelQRBlocked(int m, int n, double* A, std::ptrdiff_t lda, double* tau, std::vector<double>& work)
{
    constexpr int kPanel = 8;
    if (n <= kPanel) {
        PanelQR(m, n, A, lda, tau);
        return;
    }
    // The halves in whole panels, so that the products' tiles are full.
    const int left = (n / 2 + kPanel - 1) / kPanel * kPanel;
    PanelQRBlocked(m, left, A, lda, tau, work);
    ApplyReflectors(m, left, 0, A, 1, lda, tau, A + left * lda, n - left, lda, work, true);
    PanelQRBlocked(m - left, n - left, A + left + left * lda, lda, tau + left, work);
}

}  // namespace

void HouseholderQR(int m, int n, double* A, std::ptrdiff_t lda, double* tau, std::vector<double>& work,
                   double* factors)
{
    // Reflector blocks in turn: each block's columns reduced, its factor T
    // formed once, then the block applied to the columns after it.
    constexpr int kBlock = kReflectorBlock;
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int nb = std::min(kBlock, n - j0);
        const int len = m - j0;
        double* Aj = A + j0 + j0 * lda;
        PanelQRBlocked(len, nb, Aj, lda, tau + j0, work);
        const int after = n - j0 - nb;
        if (factors == nullptr && after == 0)
            break;
        const int used = std::min(nb, len);
        if (used <= 0)
            break;
        const auto u2 = static_cast<std::size_t>(kBlock) * kBlock;
        const std::size_t need = 3 * u2 + 2 * static_cast<std::size_t>(used) * std::max(after, 0);
        if (work.size() < need)
            work.resize(need);
        double* Yt = work.data();
        double* T = factors != nullptr ? factors + static_cast<std::size_t>(j0 / kBlock) * u2 : Yt + u2;
        double* G = Yt + 2 * u2;
        double* W = G + u2;
        double* TW = W + static_cast<std::size_t>(used) * after;
        const ReflectorBlock block = GatherBlock(len, used, 0, 0, Aj, 1, lda, Yt, nullptr);
        FormBlockFactor(block, tau + j0, G, T, kBlock);
        if (after > 0)
            ApplyBlock(block, T, kBlock, Aj + nb * lda, after, lda, true, W, TW);
    }
}

}  // namespace svdmat
