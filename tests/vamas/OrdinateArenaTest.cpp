// Ordinate arrays carved from an arena: they outlive it, keep their values
// through copies and moves, and fall back to the heap when the arena is full.
#include "vamas/OrdinateArena.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

TEST(OrdinateArena, ArraysOutliveTheArenaAndFallBackToTheHeapWhenFull)
{
    std::vector<std::unique_ptr<OrdinateArray>> arrays;
    {
        const COrdinateArena arena(3 * COrdinateArena::Footprint(100 * sizeof(double)));
        for (int i = 0; i < 5; ++i) {  // the last two do not fit
            arrays.push_back(std::make_unique<OrdinateArray>());
            arrays.back()->resize(100);
            for (int j = 0; j < 100; ++j)
                (*arrays.back())[static_cast<std::size_t>(j)] = i * 1000.0 + j;
        }
        const auto* first = arrays[0]->data();
        const auto* second = arrays[1]->data();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % COrdinateArena::kAlign, 0u);
        EXPECT_GE(second, first + 100);
        EXPECT_LE(second, first + 100 + (COrdinateArena::kAlign + COrdinateArena::kHeader) / sizeof(double));
    }
    OrdinateArray copy = *arrays[1];  // made after the arena closed
    OrdinateArray moved = std::move(*arrays[4]);
    arrays[0]->resize(5000);  // grows out of the arena
    for (int i = 0; i < 5; ++i) {
        const OrdinateArray& a = i == 4 ? moved : *arrays[static_cast<std::size_t>(i)];
        ASSERT_GE(a.size(), 100u);
        for (int j = 0; j < 100; ++j)
            ASSERT_EQ(a[static_cast<std::size_t>(j)], i * 1000.0 + j) << i << " " << j;
    }
    EXPECT_EQ(copy, *arrays[1]);
    arrays.clear();  // the arena's memory goes with its last array
}

TEST(OrdinateArena, NestedArenasAndBlocksFilledInside)
{
    CVamasBlock block;
    {
        const COrdinateArena outer(COrdinateArena::Footprint(10 * sizeof(double)));
        {
            const COrdinateArena inner(2 * COrdinateArena::Footprint(10 * sizeof(double)));
            block.SetNumberOfCorrespondingVariables(2);
            block.AllocateOrdinatesToFill(10);
        }
        OrdinateArray after;  // the outer arena is open again
        after.assign(10, 7.0);
        EXPECT_EQ(after[9], 7.0);
    }
    for (int v = 0; v < 2; ++v) {
        int n = 0;
        double* values = nullptr;
        ASSERT_EQ(block.GetOrdinateArray(v, n, values), 1);
        ASSERT_EQ(n, 10);
        for (int i = 0; i < n; ++i)
            values[i] = v + i;
        EXPECT_EQ(values[9], v + 9.0);
    }
}

// An arena that grows takes a further piece, of the size it is told, when
// an array does not fit; told 0 it leaves the arrays to the heap. Arrays of
// every piece keep their values once the arena is gone.
TEST(OrdinateArena, GrowsByPiecesOfTheSizeItIsTold)
{
    const std::size_t room = COrdinateArena::Footprint(100 * sizeof(double));
    std::vector<std::size_t> sizes{2 * room, 0};  // the pieces after the first
    int asked = 0;
    std::vector<std::unique_ptr<OrdinateArray>> arrays;
    {
        const COrdinateArena arena(room, [&] { return sizes[static_cast<std::size_t>(std::min(asked++, 1))]; });
        for (int i = 0; i < 5; ++i) {  // first piece: 1, second: 2, then the heap
            arrays.push_back(std::make_unique<OrdinateArray>());
            arrays.back()->resize(100);
            for (int j = 0; j < 100; ++j)
                (*arrays.back())[static_cast<std::size_t>(j)] = i * 1000.0 + j;
        }
        EXPECT_EQ(asked, 3);  // once for the second piece, once each for the two heap arrays
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arrays[static_cast<std::size_t>(i)]->data()) % COrdinateArena::kAlign, 0u) << i;
        const auto* second = arrays[1]->data();
        const auto* third = arrays[2]->data();
        EXPECT_GE(third, second + 100);
        EXPECT_LE(third, second + 100 + (COrdinateArena::kAlign + COrdinateArena::kHeader) / sizeof(double));
        // A piece told smaller than the array is taken as large as the array.
        sizes = {1, 1};
        asked = 0;
        OrdinateArray big;
        big.resize(1000);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big.data()) % COrdinateArena::kAlign, 0u);
        big.assign(1000, 3.0);
    }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 100; ++j)
            ASSERT_EQ((*arrays[static_cast<std::size_t>(i)])[static_cast<std::size_t>(j)], i * 1000.0 + j) << i;
    arrays.clear();
}
