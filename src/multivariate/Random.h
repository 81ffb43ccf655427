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

private:
    void Seed(std::int32_t seed);
    void StepFirst();
    void StepSecond();
    void StepThird();
    double Current() const;

    double m_table[98];
    std::int32_t m_seeded;
    double m_s1;
    double m_s2;
    double m_s3;
    std::int32_t m_have_normal;
    double m_normal;
};
