// Deterministic uniform and normal pseudo-random deviates: three linear
// congruential generators with a shuffle table, and Box-Muller. The same
// seed gives the same sequence on every machine. One object per call site;
// not for two threads at once.
#pragma once

#include <cstdint>

class CRandom {
public:
    CRandom();
    virtual ~CRandom() = default;

    // A double in [0, 1). A seed above 0 restarts the sequence from it; 0 or
    // below continues it. The first draw of an object always seeds.
    double UniformDeviate(std::int32_t seed);
    // Mean 0, standard deviation 1; the seed is passed on to the uniform draws.
    double GaussianDeviate(std::int32_t seed);
    // `count` deviates, as `count` calls of GaussianDeviate(0) give them:
    // the same uniform draws, paired the same way, through the same
    // formula, the logarithm, sine and cosine evaluated for many pairs at
    // once (to within a unit in their last place of the library's).
    void GaussianDeviates(double* out, int count);

private:
    void Seed(std::int32_t seed);
    void StepFirst();
    void StepSecond();
    void StepThird();
    double Current() const;
    double NextUniform();
    // The next `count` draws of NextUniform, the generators stepped for
    // many draws at once.
    void NextUniforms(double* out, int count);

    double m_table[98];
    std::int32_t m_seeded;
    // The three generators' states, whole numbers below their moduli (a
    // step's product stays below 2^31).
    std::uint32_t m_s1;
    std::uint32_t m_s2;
    std::uint32_t m_s3;
    std::int32_t m_have_normal;
    double m_normal;
};
