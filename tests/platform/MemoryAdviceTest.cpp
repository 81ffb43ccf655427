// Huge pages are asked for only where memory has them free: the count of
// free blocks of at least a huge page read from the kernel's free lists; and
// not where a virtual machine's balloon hands free memory back to its host.
#include "platform/MemoryAdvice.h"

#include <gtest/gtest.h>

TEST(MemoryAdvice, FreeBlocksOfAnOrderAreCountedOverEveryZone)
{
    // A fragmented Normal zone (nothing from order 7 up) and a DMA32 zone
    // with 42 blocks of order 9 and 226 of order 10.
    const char* const text =
        "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
        "Node 0, zone    DMA32   2635   2160   1926   1656   1517   1225    975    638    346     42    226 \n"
        "Node 0, zone   Normal    727 117288  48842   9862    528     91      6      0      0      0      0 \n";
    struct Case {
        int order;
        long long blocks;
    } const cases[] = {
        {9, (1 + 42) + 2 * (3 + 226)},
        {10, 3 + 226},
        {8, (1 + 346) + 2 * (1 + 42) + 4 * (3 + 226)},
        {11, 0},
        {0, 3 * 1024 + 1 * 512 + 1 * 256 + 2635 + 2 * 2160 + 4 * 1926 + 8 * 1656 + 16 * 1517 + 32 * 1225 + 64 * 975 +
                128 * 638 + 256 * 346 + 512 * 42 + 1024 * 226 + 727 + 2 * 117288 + 4 * 48842 + 8 * 9862 + 16 * 528 +
                32 * 91 + 64 * 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::CountFreeBlocks(text, c.order), c.blocks) << c.order;
    // A zone line without a final line end, and text without any zone.
    EXPECT_EQ(qx::CountFreeBlocks("Node 0, zone Normal 0 0 0 0 0 0 0 0 0 2 1", 9), 4);
    EXPECT_EQ(qx::CountFreeBlocks("", 9), -1);
    EXPECT_EQ(qx::CountFreeBlocks("no zones here\n", 9), -1);
}

TEST(MemoryAdvice, FreePageReportingIsBitFiveOfABalloonsFeatures)
{
    struct Case {
        const char* features;
        bool reports;
    } const cases[] = {
        {"0110010100000000000000000000000010000000\n", true},  // stats, deflate on OOM, reporting
        {"0110000100000000000000000000000010000000\n", false},
        {"000001", true},
        {"00000", false},  // too short to hold the bit
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::ReportsFreePages(c.features), c.reports) << c.features;
    EXPECT_FALSE(qx::ReportsFreePages(nullptr));
}
