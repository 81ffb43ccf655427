// The sliding window of the orthogonal sort and the NIPALS of the ordering
// processes on plain vector sets.
#include "multivariate/OrderingProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The sine term has rank two and the i * j term rank one, so without the spike of 2 at j == i the
// set would have rank three at most. The spike sits at a different position in each vector and
// makes the vectors independent.
std::vector<std::vector<double>> Set(int m, int n)
{
    std::vector<std::vector<double>> set(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            set[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                std::sin(0.3 * j + i) + 0.1 * i * j + (j == i ? 2.0 : 0.0);
    return set;
}

TEST(COrderingProcess, WindowStopsSlideToTheStart)
{
    struct Case {
        int m;
        std::vector<int> stops;
    };
    // The first stop expected is m - 4, and later ones fall by 2 until they are held at 0. Eleven
    // vectors give 7, 5, 3, 1, then 0 in place of -1; ten reach 0 exactly and stop there once
    // more. Three vectors give no stops, yet the run must still return true.
    const Case cases[] = {{10, {6, 4, 2, 0, 0}}, {11, {7, 5, 3, 1, 0}}, {4, {0, 0}}, {3, {}}};
    for (const Case& c : cases) {
        auto set = Set(c.m, 12);
        std::vector<double*> vectors;
        std::vector<const double*> unprocessed(static_cast<std::size_t>(c.m), nullptr);
        for (auto& v : set)
            vectors.push_back(v.data());
        COrderingProcess process;
        ASSERT_TRUE(process.RunOrthoSort(vectors, unprocessed, 12, 2, 1, 0));
        EXPECT_EQ(process.WindowStops(), c.stops) << c.m;
    }
}

TEST(COrderingProcess, NipalsFactorsAreOrthogonalAndRebuildTheSet)
{
    auto set = Set(5, 20);
    // Nipals takes its factors out of the vectors in place, so the rebuild needs an untouched copy
    // to compare with.
    const auto original = set;
    std::vector<double*> vectors;
    for (auto& v : set)
        vectors.push_back(v.data());
    std::vector<double> factors, scores;
    COrderingProcess::Nipals(vectors, 20, 5, factors, scores);
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            // Dividing by both lengths makes this a cosine, so the limit does not depend on how
            // the factors are scaled.
            double d = 0.0, na = 0.0, nb = 0.0;
            for (int j = 0; j < 20; ++j) {
                d += factors[static_cast<std::size_t>(a * 20 + j)] * factors[static_cast<std::size_t>(b * 20 + j)];
                na += factors[static_cast<std::size_t>(a * 20 + j)] * factors[static_cast<std::size_t>(a * 20 + j)];
                nb += factors[static_cast<std::size_t>(b * 20 + j)] * factors[static_cast<std::size_t>(b * 20 + j)];
            }
            // The norm test stops NIPALS early: near, not exactly, orthogonal.
            EXPECT_NEAR(d / std::sqrt(na * nb), 0.0, 1e-2) << a << " " << b;
        }
    std::vector<double> r(20);
    for (std::size_t i = 0; i < original.size(); ++i) {
        COrderingProcess::Project(original[i].data(), factors.data(), 5, 20, r.data());
        for (int j = 0; j < 20; ++j)
            EXPECT_NEAR(r[static_cast<std::size_t>(j)], original[i][static_cast<std::size_t>(j)], 5e-2);
        for (int j = 0; j < 20; ++j)
            EXPECT_NEAR(set[i][static_cast<std::size_t>(j)], 0.0, 1e-8);  // all removed
    }
}

}  // namespace
