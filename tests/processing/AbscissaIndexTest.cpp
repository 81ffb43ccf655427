/*
 * Checks that sorting value and position pairs orders them by value while each keeps its original
 * position, and that comparison copes with ties and null.
 */
#include "numerics/AbscissaIndex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AbscissaIndex, SortsByValueKeepingPositions)
{
    std::vector<CAbscissaIndex> pairs = {{3.0, 0}, {1.0, 1}, {2.0, 2}};
    CAbscissaIndex::Sort(pairs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].m_value, 1.0);
    EXPECT_EQ(pairs[0].m_index, 1);
    EXPECT_EQ(pairs[1].m_index, 2);
    EXPECT_EQ(pairs[2].m_index, 0);

    // The positions 1 and 9 differ, yet equal values compare as 0.
    const CAbscissaIndex a(5.0, 1), b(5.0, 9), c(6.0, 0);
    EXPECT_EQ(CAbscissaIndex::Compare(&a, &b), 0);
    EXPECT_EQ(CAbscissaIndex::Compare(&a, &c), -1);
    EXPECT_EQ(CAbscissaIndex::Compare(&c, &a), 1);
    EXPECT_EQ(CAbscissaIndex::Compare(&a, nullptr), 0);
    EXPECT_EQ(CAbscissaIndex::Compare(nullptr, &a), 0);

    // NaN is unordered under <, so its place at the end needs explicit handling.
    std::vector<CAbscissaIndex> odd = {{2.0, 0}, {std::nan(""), 1}, {1.0, 2}};
    CAbscissaIndex::Sort(odd);
    EXPECT_EQ(odd[0].m_index, 2);
    EXPECT_EQ(odd[1].m_index, 0);
    EXPECT_EQ(odd[2].m_index, 1);
}

}  // namespace
