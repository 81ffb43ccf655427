// Random deviates: exact sequences (reference values from
// tests/tools/random_reference.py) and the distributions of large samples.
#include "multivariate/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct SequenceCase {
    const char* name;
    std::vector<std::int32_t> seeds;  // one per draw
    std::vector<double> expected;
};

const SequenceCase kSequences[] = {
    {"first draws of a new generator seed from 54773",
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0.2742720152221076, 0.5690608566896821, 0.32530293731755466, 0.05608891969317421, 0.7483756503745409,
      0.41359409644634765, 0.574354616450092, 0.5999696735489494}},
    {"a positive seed restarts the sequence",
     {0, 12345, 0, 0, 0, 0},
     {0.2742720152221076, 0.14444817251588843, 0.5430696868019425, 0.5110078163277242, 0.4379550479522605,
      0.06016670651631779}},
    {"a negative first seed seeds from 54773 + seed, reduced",
     {-100000, 0, -7},
     {0.4392614297855115, 0.46893402590695604, 0.803228115821496}},
};

TEST(CRandom, UniformSequences)
{
    for (const SequenceCase& c : kSequences) {
        CRandom random;
        for (std::size_t i = 0; i < c.seeds.size(); ++i)
            EXPECT_DOUBLE_EQ(random.UniformDeviate(c.seeds[i]), c.expected[i]) << c.name << ", draw " << i;
    }
}

TEST(CRandom, SameSeedRepeatsTheDraws)
{
    CRandom a, b;
    std::vector<double> first, second;
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(a.UniformDeviate(0), b.UniformDeviate(0));
    first.push_back(a.UniformDeviate(777));
    for (int i = 0; i < 50; ++i)
        first.push_back(a.UniformDeviate(-1));
    second.push_back(a.UniformDeviate(777));
    for (int i = 0; i < 50; ++i)
        second.push_back(a.UniformDeviate(0));
    EXPECT_EQ(first, second);
}

TEST(CRandom, GaussianSequenceHoldsTheSecondValue)
{
    const double expected[] = {-0.6762656736367497, -1.4594295310811964, 0.5172902157407215,
                               1.4065588024166435, 0.3933481585545739,  -0.6519031120785778};
    CRandom random;
    for (double e : expected)
        EXPECT_NEAR(random.GaussianDeviate(0), e, 1e-15);

    // Two normal draws use two uniform draws: the next uniform value is the
    // third of the sequence.
    CRandom g, u;
    g.GaussianDeviate(0);
    g.GaussianDeviate(0);
    u.UniformDeviate(0);
    u.UniformDeviate(0);
    EXPECT_EQ(g.UniformDeviate(0), u.UniformDeviate(0));
}

TEST(CRandom, BatchedDeviatesContinueTheSingleSequence)
{
    // Batches of odd and even sizes, a batch that starts on the held second
    // value of a pair, single draws in between: the same deviates as single
    // draws throughout (the transcendental functions to a few units in their
    // last place), and the uniform stream left where single draws leave it.
    CRandom batched, single;
    std::vector<double> out;
    double largest = 0.0;
    for (int count : {1, 2, 7, 64, 129, 400, 3, 1000, 13, 41, 5000}) {
        out.assign(static_cast<std::size_t>(count), 0.0);
        batched.GaussianDeviates(out.data(), count);
        for (int i = 0; i < count; ++i) {
            const double expected = single.GaussianDeviate(0);
            largest = std::max(largest, std::fabs(out[static_cast<std::size_t>(i)] - expected) /
                                            std::max(std::fabs(expected), 1e-3));
        }
        const double next = single.GaussianDeviate(0);
        EXPECT_NEAR(batched.GaussianDeviate(0), next, 2e-15 * std::max(std::fabs(next), 1e-3)) << "after " << count;
    }
    EXPECT_LE(largest, 2e-15);
    EXPECT_EQ(batched.UniformDeviate(0), single.UniformDeviate(0));
    batched.GaussianDeviates(nullptr, 5);
    batched.GaussianDeviates(out.data(), 0);
    EXPECT_EQ(batched.UniformDeviate(0), single.UniformDeviate(0)) << "an empty batch draws nothing";
}

TEST(CRandom, UniformDistribution)
{
    CRandom random;
    const int n = 400000;
    double sum = 0.0, sum2 = 0.0, lo = 1.0, hi = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = random.UniformDeviate(0);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        sum += u;
        sum2 += u * u;
    }
    const double mean = sum / n, var = sum2 / n - mean * mean;
    // Standard errors of the mean and of the variance of U(0, 1).
    EXPECT_NEAR(mean, 0.5, 4.0 * std::sqrt(1.0 / 12.0 / n));
    EXPECT_NEAR(var, 1.0 / 12.0, 4.0 * std::sqrt((1.0 / 80.0 - 1.0 / 144.0) / n));
    EXPECT_LT(lo, 1e-4);
    EXPECT_GT(hi, 1.0 - 1e-4);
}

TEST(CRandom, NormalDistribution)
{
    CRandom random;
    const int n = 400000;
    double sum = 0.0, sum2 = 0.0, sum4 = 0.0;
    int beyond_two = 0;
    for (int i = 0; i < n; ++i) {
        const double g = random.GaussianDeviate(0);
        sum += g;
        sum2 += g * g;
        sum4 += g * g * g * g;
        if (std::fabs(g) > 2.0)
            ++beyond_two;
    }
    const double mean = sum / n, var = sum2 / n - mean * mean;
    EXPECT_NEAR(mean, 0.0, 4.0 / std::sqrt(n));
    EXPECT_NEAR(var, 1.0, 4.0 * std::sqrt(2.0 / n));
    EXPECT_NEAR(sum4 / n, 3.0, 4.0 * std::sqrt(96.0 / n));
    // P(|g| > 2) = 0.0455
    const double p = 0.0455003;
    EXPECT_NEAR(static_cast<double>(beyond_two) / n, p, 4.0 * std::sqrt(p * (1 - p) / n));
}

}  // namespace
