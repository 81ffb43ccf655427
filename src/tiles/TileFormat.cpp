// CTileFormat: presets, tile rectangles and the text section.
#include "tiles/TileFormat.h"

#include "platform/StringUtil.h"
#include "tiles/TileFormatLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// `groups` says how many of the four sizes count; the rest are filler but are copied into the
// format as well.
struct Preset {
    int groups;
    int sizes[4];
};

// Presets 2 to 20; 1 and any other number is the single tile.
constexpr Preset kPresets[] = {
    {2, {1, 1, 1, 1}}, {2, {1, 2, 1, 1}}, {2, {2, 2, 1, 1}}, {2, {2, 3, 1, 1}}, {2, {3, 3, 1, 1}},
    {3, {2, 2, 3, 1}}, {2, {4, 4, 1, 1}}, {3, {3, 3, 3, 1}}, {3, {3, 3, 4, 1}}, {3, {3, 4, 4, 1}},
    {3, {4, 4, 4, 1}}, {4, {3, 3, 3, 4}}, {4, {3, 3, 4, 4}}, {4, {3, 4, 4, 4}}, {4, {4, 4, 4, 4}},
    {4, {7, 7, 7, 7}}, {4, {8, 8, 8, 8}}, {4, {9, 9, 9, 9}}, {4, {10, 10, 10, 10}},
};

// Page offsets are worked out in 64 bits and limited here, so a far page doesn't overflow an int.
int ToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Preset 4 uses row 2 of the table: two groups of two tiles. A number outside 2 to 20 leaves the
// members at their defaults.
CTileFormat::CTileFormat(int preset)
{
    if (preset < 2 || preset > 20)
        return;
    const Preset& p = kPresets[preset - 2];
    m_num_in_major = p.groups;
    for (int g = 0; g < 4; ++g)
        m_num_in_minor[g] = p.sizes[g];
}

// Adds up the sizes of the groups in use, so preset 10 gives 3 + 3 + 4 = 10. More than four groups
// returns 0 instead of reading past the array.
int CTileFormat::GetTileCount() const
{
    if (m_num_in_major > 4)
        return 0;
    int total = 0;
    for (int g = 0; g < m_num_in_major; ++g)
        total += m_num_in_minor[g];
    return total;
}

// Finds the rectangle of tile `index`, carrying on to further pages once a page is full. The x and
// y of `horizontal` are the left and right margins, those of `vertical` top and bottom. Pages run
// downwards in negative y. With two rows of two on a 1000 by 800 page, index 5 is tile 1 of page
// 1: x from 500 to 1000, y from -800 to -1200. Returns 0 and leaves `rect` alone if the format has
// no tiles.
int CTileFormat::GetTileRectWithMargins(int index, qx::CPoint horizontal, qx::CPoint vertical, int width, int height,
                                        qx::CRect& rect, int shrink_vertically, int shrink_horizontally) const
{
    if (m_num_in_major > 4 || m_num_in_major < 1)
        return 0;
    const int total = GetTileCount();
    if (total <= 0)
        return 0;
    const auto page = static_cast<std::int64_t>(std::floor(static_cast<double>(index) / total));
    const std::int64_t top0 = page * height + vertical.x;
    const int j = index % total;
    const bool rows = m_major_direction != 1;
    const std::int64_t major_length = rows ? height - (vertical.x + vertical.y) : width - (horizontal.x + horizontal.y);
    const std::int64_t minor_length = rows ? width - (horizontal.x + horizontal.y) : height - (vertical.x + vertical.y);
    int g = 0, before = 0;
    // Walks to the group holding tile j; `before` counts the tiles in the groups passed. Stopping
    // at the last group keeps g within the groups in use.
    while (g < m_num_in_major - 1 && j >= before + m_num_in_minor[g]) {
        before += m_num_in_minor[g];
        ++g;
    }
    const int pos = j - before;
    const int size = m_num_in_minor[g] > 0 ? m_num_in_minor[g] : 1;
    // Integer steps leave any remainder unused at the far edge: 1000 across 3 tiles gives 333 each
    // and 1 over.
    const std::int64_t minor_step = minor_length / size;
    const std::int64_t major_step = major_length / m_num_in_major;
    const std::int64_t left = horizontal.x;
    qx::CRect r;
    if (rows) {
        r = qx::CRect(ToInt(left + pos * minor_step), ToInt(-(top0 + g * major_step)),
                      ToInt(left + (pos + 1) * minor_step), ToInt(-(top0 + (g + 1) * major_step)));
    } else {
        r = qx::CRect(ToInt(left + g * major_step), ToInt(-(top0 + pos * minor_step)),
                      ToInt(left + (g + 1) * major_step), ToInt(-(top0 + (pos + 1) * minor_step)));
    }
    // The negated y values put top above bottom in number, so the rectangle is put in order before
    // shrinking. Otherwise the height would be negative and no vertical shrink would take place.
    r.NormalizeRect();
    if (shrink_vertically) {
        // Takes 2 percent off each side; a height under 50 rounds to 0 and stays as it is.
        const int d = static_cast<int>(0.02 * r.Height());
        if (d > 0) {
            r.top += d;
            r.bottom -= d;
        }
    }
    if (shrink_horizontally) {
        const int d = static_cast<int>(0.02 * r.Width());
        if (d > 0) {
            r.left += d;
            r.right -= d;
        }
    }
    rect = r;
    return 1;
}

int CTileFormat::GetTileRect(int index, int width, int height, qx::CRect& rect, int shrink_vertically,
                             int shrink_horizontally) const
{
    return GetTileRectWithMargins(index, qx::CPoint(0, 0), qx::CPoint(0, 0), width, height, rect, shrink_vertically,
                                  shrink_horizontally);
}

// The index functions count from 0 while the members hold real counts from 1. A stored count out
// of range is reported as index 0.
int CTileFormat::GetNumInMajorIndex() const
{
    return (m_num_in_major >= 1 && m_num_in_major <= 4) ? m_num_in_major - 1 : 0;
}

int CTileFormat::GetNumInMinorIndex(int group) const
{
    if (group < 0 || group > 3 || m_num_in_minor[group] < 1 || m_num_in_minor[group] > 10)
        return 0;
    return m_num_in_minor[group] - 1;
}

int CTileFormat::SetMajorDirectionIndex(int value)
{
    if (value != 0 && value != 1)
        return 0;
    m_major_direction = value;
    return 1;
}

int CTileFormat::SetNumInMajorIndex(int value)
{
    if (value < 0 || value > 3)
        return 0;
    m_num_in_major = value + 1;
    return 1;
}

// A rejected group or value returns 0 and leaves the format unchanged; index 9 stores the largest
// size, 10.
int CTileFormat::SetNumInMinorIndex(int group, int value)
{
    if (group < 0 || group > 3 || value < 0 || value > 9)
        return 0;
    m_num_in_minor[group] = value + 1;
    return 1;
}

// Writes all four group sizes, even unused ones, because Read expects every line in this order.
// The direction is stored as 0 or 1 but written as 1 or 2.
int CTileFormat::Write(std::string& out) const
{
    out += "1\n";
    out += qx::Format("m_major_direction:\t\t%d\n", m_major_direction == 1 ? 2 : 1);
    out += qx::Format("m_num_in_major:\t\t%d\n", m_num_in_major);
    for (int g = 0; g < 4; ++g)
        out += qx::Format("m_num_in_minor [%d]:\t\t%d\n", g, m_num_in_minor[g]);
    return 1;
}

// Reads the lines in the order Write produces them, starting with the leading 1. A line that
// doesn't match returns 0, and the fields read before it keep their new values.
int CTileFormat::Read(CTileFormatLines& in)
{
    int v = 0;
    if (qx::Scan(in.Next().c_str(), "%d", &v) != 1 || v != 1)
        return 0;
    if (qx::Scan(in.Next().c_str(), "m_major_direction: %d", &v) != 1)
        return 0;
    m_major_direction = v == 2 ? 1 : 0;
    if (qx::Scan(in.Next().c_str(), "m_num_in_major: %d", &v) != 1)
        return 0;
    // A count out of range falls back to 1 without failing the read, as do the group sizes below.
    m_num_in_major = (v >= 1 && v <= 4) ? v : 1;
    static const char* const kKeys[4] = {"m_num_in_minor [0]: %d", "m_num_in_minor [1]: %d",
                                         "m_num_in_minor [2]: %d", "m_num_in_minor [3]: %d"};
    for (int g = 0; g < 4; ++g) {
        if (qx::Scan(in.Next().c_str(), kKeys[g], &v) != 1)
            return 0;
        m_num_in_minor[g] = (v >= 1 && v <= 10) ? v : 1;
    }
    return 1;
}
