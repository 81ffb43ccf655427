#include "formats/sims/KoreRasterInfo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

struct KoreInterleavedTable {
    std::vector<std::int32_t> x, y;
};

// Each base-4 digit of the position, lowest first, picks a quadrant of the
// grid left by the digits before: 0 -> (0, 0), 1 -> (w, w), 2 -> (0, w),
// 3 -> (w, 0), with w halving from side / 2.
KoreInterleavedTable KoreBuildInterleaved(int side)
{
    KoreInterleavedTable t;
    const std::size_t n = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    t.x.resize(n);
    t.y.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        int x = 0, y = 0, w = side / 2;
        std::size_t rest = p;
        do {
            const std::size_t d = rest % 4;
            if (d == 1 || d == 3)
                x += w;
            if (d == 1 || d == 2)
                y += w;
            rest /= 4;
            w /= 2;
        } while (rest != 0);
        const bool inside = x >= 0 && x < side && y >= 0 && y < side;
        t.x[p] = inside ? x : 0;
        t.y[p] = inside ? y : 0;
    }
    return t;
}

// Built on first use; a function-local static is also safe if a test thread
// gets there first.
const std::array<KoreInterleavedTable, 3>& KoreTables()
{
    static const std::array<KoreInterleavedTable, 3> tables = {KoreBuildInterleaved(512), KoreBuildInterleaved(256),
                                                           KoreBuildInterleaved(128)};
    return tables;
}

constexpr int kKoreSides[13] = {512, 256, 128, 64, 32, 512, 256, 128, 64, 32, 512, 256, 128};

}  // namespace

CKoreRasterInfo::CKoreRasterInfo()
{
    KoreTables();
}

int CKoreRasterInfo::Side(int code)
{
    return code >= 0 && code <= 12 ? kKoreSides[code] : 0;
}

int CKoreRasterInfo::GetRasterSize(int code, int& width, int& height) const
{
    const int side = Side(code);
    if (side == 0)
        return 0;
    width = side;
    height = side;
    return 1;
}

int CKoreRasterInfo::RasterIndexToPixel(int code, int index, int& x, int& y, int& frame) const
{
    const int side = Side(code);
    if (side == 0 || index < 0)
        return 0;
    const int area = side * side;
    const int p = index % area;
    frame = index / area;
    if (code >= 10) {
        const KoreInterleavedTable& t = KoreTables()[static_cast<std::size_t>(code - 10)];
        x = t.x[static_cast<std::size_t>(p)];
        y = t.y[static_cast<std::size_t>(p)];
        return 1;
    }
    y = p / side;
    x = code <= 2 ? (p + 1) % side : p % side;
    return 1;
}
