// The .tdc data-section search against a plain position-by-position
// search over random files, with sections planted near both bounds of the
// first test and words of every sign.
#include "formats/standard/BinaryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::int32_t Word(const unsigned char* p)
{
    std::uint32_t u = 0;
    std::memcpy(&u, p, 4);
    return static_cast<std::int32_t>(u);
}

// Every position from 874 on, tested on the 256 words behind it.
std::int64_t PlainSearch(const std::vector<unsigned char>& bytes)
{
    const std::int64_t length = static_cast<std::int64_t>(bytes.size());
    for (std::size_t p = 874; p + 1024 <= bytes.size(); ++p) {
        const std::int64_t first = Word(&bytes[p]);
        const std::int64_t distance = first > length ? first - length : length - first;
        if (distance >= 2 * static_cast<std::int64_t>(p))
            continue;
        bool increasing = true;
        std::int32_t previous = Word(&bytes[p + 4]);
        for (std::size_t i = 3; i < 256 && increasing; i += 2) {
            const std::int32_t bin = Word(&bytes[p + 4 * i]);
            increasing = previous < bin;
            previous = bin;
        }
        if (increasing)
            return static_cast<std::int64_t>(p);
    }
    return -1;
}

void Put(std::vector<unsigned char>& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

TEST(TdcSearch, FindsWhatThePlainSearchFinds)
{
    std::mt19937 random(12345);
    const unsigned char fills[] = {0x00, 0x7F, 0x80, 0xFF, 0x01};
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = 2000 + random() % 30000;
        std::vector<unsigned char> bytes(size);
        const int kind = round % 6;
        for (auto& b : bytes)
            b = kind < 5 ? fills[kind] : static_cast<unsigned char>(random());
        // Words at random places that pass or just miss the first test, and
        // sometimes a run of increasing bins behind one of them.
        const std::int64_t length = static_cast<std::int64_t>(size);
        for (int k = 0; k < 6; ++k) {
            const std::size_t p = 874 + random() % (size - 874 - 4);
            const std::int64_t reach = 2 * static_cast<std::int64_t>(p);
            const std::int64_t offsets[] = {-reach, -reach + 1, reach - 1, reach, 0, -reach - 1000};
            Put(bytes, p, static_cast<std::int32_t>(length + offsets[random() % 6]));
            if (random() % 2 == 0 && p + 1024 <= size)
                for (std::size_t i = 1; i < 256; i += 2)
                    Put(bytes, p + 4 * i, static_cast<std::int32_t>(i));
        }
        const std::int64_t expected = PlainSearch(bytes);
        found += expected >= 0;
        EXPECT_EQ(CBinaryFile::FindTdcDataSection(bytes.data(), bytes.size()), expected) << round;
    }
    EXPECT_GT(found, 50);
}

}  // namespace
