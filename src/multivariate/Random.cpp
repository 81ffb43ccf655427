// Random deviates.
#include "multivariate/Random.h"

#include <cmath>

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

}  // namespace

CRandom::CRandom() : m_table{}, m_seeded(0), m_s1(0.0), m_s2(0.0), m_s3(0.0), m_have_normal(0), m_normal(0.0) {}

void CRandom::StepFirst() { m_s1 = static_cast<double>(Reduce(kA1 * static_cast<std::int64_t>(m_s1) + kC1, kM1)); }
void CRandom::StepSecond() { m_s2 = static_cast<double>(Reduce(kA2 * static_cast<std::int64_t>(m_s2) + kC2, kM2)); }
void CRandom::StepThird() { m_s3 = static_cast<double>(Reduce(kA3 * static_cast<std::int64_t>(m_s3) + kC3, kM3)); }

double CRandom::Current() const { return (m_s1 + m_s2 / static_cast<double>(kM2)) / static_cast<double>(kM1); }

void CRandom::Seed(std::int32_t seed)
{
    m_seeded = 1;
    m_s1 = static_cast<double>(Reduce(kC1 + static_cast<std::int64_t>(seed), kM1));
    StepFirst();
    m_s2 = static_cast<double>(Reduce(static_cast<std::int64_t>(m_s1), kM2));
    StepFirst();
    m_s3 = static_cast<double>(Reduce(static_cast<std::int64_t>(m_s1), kM3));
    for (double& slot : m_table) {
        StepFirst();
        StepSecond();
        slot = Current();
    }
}

double CRandom::UniformDeviate(std::int32_t seed)
{
    if (seed > 0 || !m_seeded)
        Seed(seed);
    StepFirst();
    StepSecond();
    StepThird();
    const int j = static_cast<int>(std::floor(97.0 * ((m_s3 + m_s2 / static_cast<double>(kM2)) / static_cast<double>(kM3))));
    const double result = m_table[j];
    m_table[j] = Current();
    return result;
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
