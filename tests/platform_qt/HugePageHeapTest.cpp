// The heap's huge pages, checked in a program without sanitizers (their
// allocators take no malloc options).
#include "platform/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The kernel gives huge pages on request ("always" or "madvise").
bool HugePagesOnRequest()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// The bytes of `blocks` (each `sizes[i]` long) that lie in mappings
// carrying the huge-page advice ("hg" among their "VmFlags"). Whether the
// kernel then backs them with huge pages depends on how fragmented its
// memory is at that moment, which no test can rely on; the advice is the
// heap's doing.
long long AdvisedBytes(const std::vector<char*>& blocks, const std::vector<std::size_t>& sizes)
{
    struct Mapping {
        std::uintptr_t begin, end;
        bool advised;
    };
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-')
            mappings.push_back({begin, end, false});
        else if (!mappings.empty() && line.rfind("VmFlags:", 0) == 0)
            mappings.back().advised = (line + " ").find(" hg ") != std::string::npos;
    }
    long long total = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(blocks[i]);
        for (const Mapping& m : mappings)
            if (at >= m.begin && at < m.end && m.advised)
                total += static_cast<long long>(sizes[i]);
    }
    return total;
}

TEST(HugePageHeap, SmallBlocksAfterTheAdviceComeFromHugePagesAndKeepTheirBytes)
{
    qx::AdviseHugePageHeap();
    qx::AdviseHugePageHeap();  // a second call changes nothing
    // 12 MB in blocks of 48 KB, and one buffer below the 4 MB threshold.
    std::vector<char*> blocks;
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(48 << 10)));
        sizes.push_back(48 << 10);
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i, 48 << 10);
    }
    blocks.push_back(static_cast<char*>(std::malloc(3 << 20)));
    sizes.push_back(3 << 20);
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 0x5a, 3 << 20);

    for (int i = 0; i < 256; ++i)
        for (std::size_t at : {std::size_t{0}, std::size_t{(48 << 10) - 1}})
            ASSERT_EQ(blocks[i][at], static_cast<char>(i)) << "block " << i;
    EXPECT_EQ(blocks.back()[(3 << 20) - 1], 0x5a);
    const long long advised = AdvisedBytes(blocks, sizes);
    for (char* block : blocks)
        std::free(block);

    if (!HugePagesOnRequest())
        GTEST_SKIP() << "the kernel gives no huge pages on request";
    // Most of the 15 MB comes from the advised heap (blocks freed by earlier
    // tests below its huge-page boundary may be handed out again first).
    EXPECT_GE(advised, 8LL << 20);
}

}  // namespace
