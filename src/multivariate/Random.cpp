// Random deviates.
#include "multivariate/Random.h"

#include "platform/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// x - floor(x / m) * m in whole numbers: non-negative for every x.
std::int64_t Reduce(std::int64_t x, std::int64_t m)
{
    const std::int64_t r = x % m;
    return r < 0 ? r + m : r;
}

constexpr std::int64_t kM1 = 259200, kA1 = 7141, kC1 = 54773;
constexpr std::int64_t kM2 = 134456, kA2 = 8121, kC2 = 28411;
constexpr std::int64_t kM3 = 243000, kA3 = 4561, kC3 = 51349;

// Box-Muller for many pairs at once: z0 = r sin(theta), z1 = r cos(theta)
// with r = sqrt(-2 log u1) (log 0 taken as -200) and theta = two_pi u2, four
// pairs at a time, read from the uniform draws u1 u2 u1 u2 ... and written
// as z0 z1 z0 z1 ... Logarithm: u = 2^k m with m within [sqrt(1/2),
// sqrt(2)), log(1 + f) from s = f / (2 + f) and a polynomial in s^2. Sine
// and cosine: theta less the nearest multiple of pi/2 (in two parts),
// polynomials on [-pi/4, pi/4], then the quadrant. The same IEEE operations
// in every lane and on every processor (no fused multiply-add; `root` the
// processor's correctly rounded vector square root), so the results do not
// depend on how many lanes the processor has.
constexpr int kBoxMullerBatch = 64;  // pairs at most a call, a multiple of 4

typedef double RandomV4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long RandomI4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef int RandomSlots4 __attribute__((vector_size(16)));
#define RANDOM_SPLAT(x) (RandomV4{(x), (x), (x), (x)})
// Lanes of two vectors picked by index (0-3 the first, 4-7 the second).
#if defined(__clang__)
#define RANDOM_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define RANDOM_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, RandomI4{i0, i1, i2, i3})
#endif

// `pairs` (a multiple of 4) pairs from u[0 .. 2 pairs) to z[0 .. 2 pairs).
template <typename Root>
inline __attribute__((always_inline)) void BoxMullerBody(const double* u, double two_pi, double* z, int pairs,
                                                        Root root)
{
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kLg1 = 6.666666666666735130e-01, kLg2 = 3.999999999940941908e-01;
    constexpr double kLg3 = 2.857142874366239149e-01, kLg4 = 2.222219843214978396e-01;
    constexpr double kLg5 = 1.818357216161805012e-01, kLg6 = 1.531383769920937332e-01;
    constexpr double kLg7 = 1.479819860511658591e-01;
    constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03;
    constexpr double kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06;
    constexpr double kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
    constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03;
    constexpr double kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07;
    constexpr double kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;
    constexpr double kInvPio2 = 6.36619772367581382433e-01;
    constexpr double kPio2Hi = 1.57079632673412561417e+00, kPio2Lo = 6.07710050650619224932e-11;
    constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to a whole number
    const RandomV4 one = {1, 1, 1, 1}, half = {0.5, 0.5, 0.5, 0.5}, zero = {0, 0, 0, 0};
    for (int i = 0; i < pairs; i += 4) {
        const RandomV4 lo = *reinterpret_cast<const RandomV4*>(u + 2 * i);
        const RandomV4 hi = *reinterpret_cast<const RandomV4*>(u + 2 * i + 4);
        const RandomV4 a = RANDOM_SHUFFLE(lo, hi, 0, 2, 4, 6);
        const RandomV4 b = RANDOM_SHUFFLE(lo, hi, 1, 3, 5, 7);
        // log(a), a in (0, 1); a = 0 gives -200 below.
        const RandomI4 zero_a = a == zero;
        const RandomI4 bits = (RandomI4)(a);
        RandomI4 k = ((bits >> 52) & 0x7ff) - 1023;
        RandomI4 mbits = (bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL;
        RandomV4 m = (RandomV4)(mbits);
        const RandomI4 big = m > RANDOM_SPLAT(1.4142135623730951);
        const RandomV4 halved = m * half;
        m = (RandomV4)(((RandomI4)(halved) & big) | ((RandomI4)(m) & ~big));
        k = k - big;  // big is -1 where true
        const RandomV4 f = m - one;
        const RandomV4 s = f / (RANDOM_SPLAT(2.0) + f);
        const RandomV4 z2 = s * s;
        const RandomV4 w = z2 * z2;
        const RandomV4 t1 = w * (RANDOM_SPLAT(kLg2) + w * (RANDOM_SPLAT(kLg4) + w * RANDOM_SPLAT(kLg6)));
        const RandomV4 t2 = z2 * (RANDOM_SPLAT(kLg1) + w * (RANDOM_SPLAT(kLg3) + w * (RANDOM_SPLAT(kLg5) + w * RANDOM_SPLAT(kLg7))));
        const RandomV4 R = t2 + t1;
        const RandomV4 hfsq = half * f * f;
        const RandomV4 dk = __builtin_convertvector(k, RandomV4);
        RandomV4 L = dk * RANDOM_SPLAT(kLn2Hi) - ((hfsq - (s * (hfsq + R) + dk * RANDOM_SPLAT(kLn2Lo))) - f);
        L = (RandomV4)(((RandomI4)(L) & ~zero_a) | ((RandomI4)(RANDOM_SPLAT(-200.0)) & zero_a));
        RandomV4 r = RANDOM_SPLAT(-2.0) * L;
        root(r);
        // sin and cos of theta in [0, 2 pi).
        const RandomV4 theta = RANDOM_SPLAT(two_pi) * b;
        const RandomV4 n = (theta * RANDOM_SPLAT(kInvPio2) + RANDOM_SPLAT(kRound)) - RANDOM_SPLAT(kRound);
        const RandomV4 y = (theta - n * RANDOM_SPLAT(kPio2Hi)) - n * RANDOM_SPLAT(kPio2Lo);
        const RandomV4 yy = y * y;
        const RandomV4 v = yy * y;
        const RandomV4 sr = RANDOM_SPLAT(kS2) + yy * (RANDOM_SPLAT(kS3) + yy * (RANDOM_SPLAT(kS4) + yy * (RANDOM_SPLAT(kS5) + yy * RANDOM_SPLAT(kS6))));
        const RandomV4 sine = y + v * (RANDOM_SPLAT(kS1) + yy * sr);
        const RandomV4 y4 = yy * yy;
        const RandomV4 cr = yy * (RANDOM_SPLAT(kC1) + yy * (RANDOM_SPLAT(kC2) + yy * RANDOM_SPLAT(kC3))) +
                            y4 * y4 * (RANDOM_SPLAT(kC4) + yy * (RANDOM_SPLAT(kC5) + yy * RANDOM_SPLAT(kC6)));
        const RandomV4 hz = half * yy;
        const RandomV4 cw = one - hz;
        const RandomV4 cosine = cw + (((one - cw) - hz) + yy * cr);
        const RandomI4 quadrant = __builtin_convertvector(n, RandomI4) & 3;
        const RandomI4 swap = (quadrant & 1) != 0;                      // quadrants 1 and 3
        const RandomI4 sin_negative = (quadrant & 2) != 0;              // quadrants 2 and 3
        const RandomI4 cos_negative = ((quadrant + 1) & 2) != 0;        // quadrants 1 and 2
        const RandomI4 si = (RandomI4)(sine), ci = (RandomI4)(cosine);
        const RandomI4 sign = {static_cast<long long>(0x8000000000000000ULL), static_cast<long long>(0x8000000000000000ULL),
                               static_cast<long long>(0x8000000000000000ULL), static_cast<long long>(0x8000000000000000ULL)};
        const RandomI4 sin_theta = ((ci & swap) | (si & ~swap)) ^ (sign & sin_negative);
        const RandomI4 cos_theta = ((si & swap) | (ci & ~swap)) ^ (sign & cos_negative);
        const RandomV4 z0 = r * (RandomV4)(sin_theta);
        const RandomV4 z1 = r * (RandomV4)(cos_theta);
        *reinterpret_cast<RandomV4*>(z + 2 * i) = RANDOM_SHUFFLE(z0, z1, 0, 4, 1, 5);
        *reinterpret_cast<RandomV4*>(z + 2 * i + 4) = RANDOM_SHUFFLE(z0, z1, 2, 6, 3, 7);
    }
}

#undef RANDOM_SPLAT
#undef RANDOM_SHUFFLE

void BoxMullerPlain(const double* u, double two_pi, double* z, int pairs)
{
#if defined(__x86_64__)
    BoxMullerBody(u, two_pi, z, pairs, [](RandomV4& x) {
        double* lanes = reinterpret_cast<double*>(&x);
        _mm_storeu_pd(lanes, _mm_sqrt_pd(_mm_loadu_pd(lanes)));
        _mm_storeu_pd(lanes + 2, _mm_sqrt_pd(_mm_loadu_pd(lanes + 2)));
    });
#else
    BoxMullerBody(u, two_pi, z, pairs, [](RandomV4& x) {
        for (int k = 0; k < 4; ++k)
            x[k] = std::sqrt(x[k]);
    });
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 256-bit vectors (no fused multiply-add: the results stay the same).
__attribute__((target("avx2"))) void BoxMullerWide(const double* u, double two_pi, double* z, int pairs)
{
    BoxMullerBody(u, two_pi, z, pairs, [](RandomV4& x) __attribute__((target("avx2"))) {
        x = (RandomV4)_mm256_sqrt_pd((__m256d)x);
    });
}
#endif

// The three generators stepped for a run of draws: lane k of the first
// vector holds the state k + 1 steps on, each further vector the states 16
// steps on from the one before (x -> a^k x + c (a^(k-1) + ... + 1), reduced).
// All in doubles, where the products (below 2^37) are exact and the quotient
// by the modulus is rounded and then corrected, so the states are the
// whole numbers the single steps give. From the states, the value each draw
// leaves in the table and the slot it takes, by the single draw's operations.
constexpr int kUniformLanes = 16;

struct UniformJumpTable {
    double a[3][kUniformLanes];  // a^k mod m, k = 1..16
    double c[3][kUniformLanes];  // c (a^(k-1) + ... + 1) mod m
};

UniformJumpTable MakeUniformJumpTable()
{
    UniformJumpTable t{};
    const std::int64_t a[3] = {kA1, kA2, kA3}, c[3] = {kC1, kC2, kC3}, m[3] = {kM1, kM2, kM3};
    for (int g = 0; g < 3; ++g) {
        std::int64_t ak = 1, ck = 0;
        for (int k = 0; k < kUniformLanes; ++k) {
            ak = ak * a[g] % m[g];
            ck = (ck * a[g] + c[g]) % m[g];
            t.a[g][k] = static_cast<double>(ak);
            t.c[g][k] = static_cast<double>(ck);
        }
    }
    return t;
}

#define RANDOM_SPLAT(x) (RandomV4{(x), (x), (x), (x)})

// x mod m for whole x in [0, 2^37), m below 2^18.
inline __attribute__((always_inline)) void ReduceModulus(RandomV4& x, double m, double inverse)
{
    constexpr double kRound = 6755399441055744.0;
    const RandomV4 q = (x * RANDOM_SPLAT(inverse) + RANDOM_SPLAT(kRound)) - RANDOM_SPLAT(kRound);
    RandomV4 r = x - q * RANDOM_SPLAT(m);
    r = r + (RandomV4)((RandomI4)(RANDOM_SPLAT(m)) & (RandomI4)(r < RANDOM_SPLAT(0.0)));
    x = r - (RandomV4)((RandomI4)(RANDOM_SPLAT(m)) & (RandomI4)(r >= RANDOM_SPLAT(m)));
}

// `count` draws (a multiple of 16) from the states s[0..2]: `value[i]` is
// the value draw i stores, `slot[i]` the slot it takes; s advances by count.
inline __attribute__((always_inline)) void UniformStatesBody(const UniformJumpTable& t, double* s, double* value, int* slot,
                                                           int count)
{
    const double m[3] = {static_cast<double>(kM1), static_cast<double>(kM2), static_cast<double>(kM3)};
    const double inverse[3] = {1.0 / m[0], 1.0 / m[1], 1.0 / m[2]};
    constexpr int kVectors = kUniformLanes / 4;
    RandomV4 lane[3][kVectors];
    for (int g = 0; g < 3; ++g) {
        for (int v = 0; v < kVectors; ++v) {
            lane[g][v] = *reinterpret_cast<const RandomV4*>(t.a[g] + 4 * v) * RANDOM_SPLAT(s[g]) +
                         *reinterpret_cast<const RandomV4*>(t.c[g] + 4 * v);
            ReduceModulus(lane[g][v], m[g], inverse[g]);
        }
    }
    for (int i = 0;;) {
        for (int v = 0; v < kVectors; ++v) {
            const RandomV4 ratio = lane[1][v] / RANDOM_SPLAT(m[1]);
            *reinterpret_cast<RandomV4*>(value + i + 4 * v) = (lane[0][v] + ratio) / RANDOM_SPLAT(m[0]);
            // The slot, the truncation of 97 (s3 + ratio) / m3, from a product
            // with 97 / m3: that quotient is a whole number or at least
            // 1 / (m2 m3) ~ 3e-11 from one, which both ways of rounding come
            // within 1e-13 of, so they truncate alike where the product is
            // not within 1e-12 of a whole number; there it is divided.
            const RandomV4 x = lane[2][v] + ratio;
            const RandomV4 scaled = x * RANDOM_SPLAT(97.0 / m[2]);
            RandomSlots4 j = __builtin_convertvector(scaled, RandomSlots4);
            const RandomV4 rest = scaled - __builtin_convertvector(j, RandomV4);
            const RandomI4 near = (rest < RANDOM_SPLAT(1e-12)) | (rest > RANDOM_SPLAT(1.0 - 1e-12));
            if ((near[0] | near[1] | near[2] | near[3]) != 0)
                j = __builtin_convertvector(RANDOM_SPLAT(97.0) * (x / RANDOM_SPLAT(m[2])), RandomSlots4);
            std::memcpy(slot + i + 4 * v, &j, sizeof j);
        }
        i += kUniformLanes;
        if (i >= count)
            break;
        for (int g = 0; g < 3; ++g) {
            for (int v = 0; v < kVectors; ++v) {
                lane[g][v] = RANDOM_SPLAT(t.a[g][kUniformLanes - 1]) * lane[g][v] + RANDOM_SPLAT(t.c[g][kUniformLanes - 1]);
                ReduceModulus(lane[g][v], m[g], inverse[g]);
            }
        }
    }
    for (int g = 0; g < 3; ++g)
        s[g] = lane[g][kVectors - 1][3];
}

#undef RANDOM_SPLAT
#undef RANDOM_SHUFFLE

void UniformStatesPlain(const UniformJumpTable& t, double* s, double* value, int* slot, int count)
{
    UniformStatesBody(t, s, value, slot, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void UniformStatesWide(const UniformJumpTable& t, double* s, double* value, int* slot,
                                                       int count)
{
    UniformStatesBody(t, s, value, slot, count);
}
#endif

}  // namespace

CRandom::CRandom() : m_table{}, m_seeded(0), m_s1(0), m_s2(0), m_s3(0), m_have_normal(0), m_normal(0.0) {}

static_assert(kA1 * (kM1 - 1) + kC1 < (std::int64_t{1} << 32) && kA2 * (kM2 - 1) + kC2 < (std::int64_t{1} << 32) &&
              kA3 * (kM3 - 1) + kC3 < (std::int64_t{1} << 32));

void CRandom::StepFirst() { m_s1 = (std::uint32_t{kA1} * m_s1 + std::uint32_t{kC1}) % std::uint32_t{kM1}; }
void CRandom::StepSecond() { m_s2 = (std::uint32_t{kA2} * m_s2 + std::uint32_t{kC2}) % std::uint32_t{kM2}; }
void CRandom::StepThird() { m_s3 = (std::uint32_t{kA3} * m_s3 + std::uint32_t{kC3}) % std::uint32_t{kM3}; }

double CRandom::Current() const
{
    return (static_cast<double>(m_s1) + static_cast<double>(m_s2) / static_cast<double>(kM2)) /
           static_cast<double>(kM1);
}

void CRandom::Seed(std::int32_t seed)
{
    m_seeded = 1;
    m_s1 = static_cast<std::uint32_t>(Reduce(kC1 + static_cast<std::int64_t>(seed), kM1));
    StepFirst();
    m_s2 = static_cast<std::uint32_t>(Reduce(m_s1, kM2));
    StepFirst();
    m_s3 = static_cast<std::uint32_t>(Reduce(m_s1, kM3));
    for (double& slot : m_table) {
        StepFirst();
        StepSecond();
        slot = Current();
    }
}

inline double CRandom::NextUniform()
{
    StepFirst();
    StepSecond();
    StepThird();
    // The slot, 97 times a fraction of [0, 1): truncation is its floor.
    const double fraction =
        (static_cast<double>(m_s3) + static_cast<double>(m_s2) / static_cast<double>(kM2)) / static_cast<double>(kM3);
    const int j = static_cast<int>(97.0 * fraction);
    const double result = m_table[j];
    m_table[j] = Current();
    return result;
}

void CRandom::NextUniforms(double* out, int count)
{
    static const UniformJumpTable table = MakeUniformJumpTable();
#if defined(__x86_64__) && defined(__GNUC__)
    const auto states = qx::WideVectorLanes() ? UniformStatesWide : UniformStatesPlain;
#else
    const auto states = UniformStatesPlain;
#endif
    constexpr int kRun = 128;
    double value[kRun];
    int slot[kRun];
    int done = 0;
    while (count - done >= kUniformLanes) {
        const int run = std::min(kRun, (count - done) / kUniformLanes * kUniformLanes);
        double s[3] = {static_cast<double>(m_s1), static_cast<double>(m_s2), static_cast<double>(m_s3)};
        states(table, s, value, slot, run);
        m_s1 = static_cast<std::uint32_t>(s[0]);
        m_s2 = static_cast<std::uint32_t>(s[1]);
        m_s3 = static_cast<std::uint32_t>(s[2]);
        for (int i = 0; i < run; ++i) {
            out[done + i] = m_table[slot[i]];
            m_table[slot[i]] = value[i];
        }
        done += run;
    }
    for (; done < count; ++done)
        out[done] = NextUniform();
}

double CRandom::UniformDeviate(std::int32_t seed)
{
    if (seed > 0 || !m_seeded)
        Seed(seed);
    return NextUniform();
}

double CRandom::GaussianDeviate(std::int32_t seed)
{
    if (m_have_normal) {
        m_have_normal = 0;
        return m_normal;
    }
    // A positive seed restarts the sequence once, not for each of the pair.
    const double u1 = UniformDeviate(seed);
    const double u2 = UniformDeviate(seed > 0 ? 0 : seed);
    const double L = u1 == 0.0 ? -200.0 : std::log(u1);
    const double r = std::sqrt(-2.0 * L);
    const double theta = 8.0 * std::atan(1.0) * u2;
    m_normal = r * std::cos(theta);
    m_have_normal = 1;
    return r * std::sin(theta);
}

void CRandom::GaussianDeviates(double* out, int count)
{
    if (out == nullptr || count <= 0)
        return;
    int done = 0;
    if (m_have_normal) {
        m_have_normal = 0;
        out[done++] = m_normal;
    }
    if (!m_seeded)
        Seed(0);
    static const double two_pi = 8.0 * std::atan(1.0);
#if defined(__x86_64__) && defined(__GNUC__)
    const auto box_muller = qx::WideVectorLanes() ? BoxMullerWide : BoxMullerPlain;
#else
    const auto box_muller = BoxMullerPlain;
#endif
    constexpr int kBatch = kBoxMullerBatch;
    double u[2 * kBatch], z[2 * kBatch];
    while (done < count) {
        const int pairs = std::min(kBatch, (count - done + 1) / 2);
        NextUniforms(u, 2 * pairs);
        const int lanes = (pairs + 3) / 4 * 4;
        std::fill(u + 2 * pairs, u + 2 * lanes, 0.5);
        // Whole batches straight into `out`, the last through `z`.
        if (pairs == lanes && done + 2 * pairs <= count) {
            box_muller(u, two_pi, out + done, pairs);
            done += 2 * pairs;
            continue;
        }
        box_muller(u, two_pi, z, lanes);
        for (int p = 0; p < pairs; ++p) {
            out[done++] = z[2 * p];
            if (done < count) {
                out[done++] = z[2 * p + 1];
            } else {
                m_normal = z[2 * p + 1];
                m_have_normal = 1;
            }
        }
    }
}
