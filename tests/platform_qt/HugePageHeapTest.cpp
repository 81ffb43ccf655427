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

// The "AnonHugePages" of every mapping that holds one of `blocks`, in kB.
long HugeKilobytesBehind(const std::vector<char*>& blocks)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool holds = false;
    long total = 0;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            holds = false;
            for (const char* block : blocks) {
                const auto at = reinterpret_cast<std::uintptr_t>(block);
                holds = holds || (at >= begin && at < end);
            }
        } else if (holds && line.rfind("AnonHugePages:", 0) == 0) {
            total += std::strtol(line.c_str() + 14, nullptr, 10);
        }
    }
    return total;
}

TEST(HugePageHeap, SmallBlocksAfterTheAdviceComeFromHugePagesAndKeepTheirBytes)
{
    qx::AdviseHugePageHeap();
    qx::AdviseHugePageHeap();  // a second call changes nothing
    // 12 MB in blocks of 48 KB, and one buffer below the 4 MB threshold.
    std::vector<char*> blocks;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(48 << 10)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i, 48 << 10);
    }
    blocks.push_back(static_cast<char*>(std::malloc(3 << 20)));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 0x5a, 3 << 20);

    for (int i = 0; i < 256; ++i)
        for (std::size_t at : {std::size_t{0}, std::size_t{(48 << 10) - 1}})
            ASSERT_EQ(blocks[i][at], static_cast<char>(i)) << "block " << i;
    EXPECT_EQ(blocks.back()[(3 << 20) - 1], 0x5a);
    const long huge_kb = HugeKilobytesBehind(blocks);
    for (char* block : blocks)
        std::free(block);

    if (!HugePagesOnRequest())
        GTEST_SKIP() << "the kernel gives no huge pages on request";
    // At least four whole huge pages of the 15 MB touched.
    EXPECT_GE(huge_kb, 4 * 2048);
}

}  // namespace
