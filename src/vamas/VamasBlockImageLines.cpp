// The block's image lines: colour tables and zones.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <atomic>
#include <string>

using qx::StartsWith;

namespace {

// Parses and rewrites the "Image LUT", "Image ZONE" and "Image CZONE" text lines kept among a
// block's history entries. A walk is a reset followed by repeated next calls until one returns 0.
// The cursors belong to the file and not to a block, so walks over two blocks must not be
// interleaved. LUT lines have a cursor of their own, while ZONE and CZONE share the other.
// Fetching or replacing the colours scans the history from its start and leaves both cursors
// alone.
std::atomic<int> g_image_lut_position{-1};
// At -1 the next calls return 0, so a walk yields nothing until a reset has set the cursor to 0.
std::atomic<int> g_image_zone_position{-1};

// An "Image LUT" line that yields its five numbers.
bool ReadLut(const std::string& line, double& lower, double& upper, int& r, int& g, int& b)
{
    if (!StartsWith(line, "Image LUT"))
        return false;
    // All five numbers must convert. Callers pass local variables and use them only on true, so a
    // half-read line never reaches their own outputs.
    return qx::Scan(line.c_str(), "Image LUT %lg , %lg RGB(%d,%d,%d)", &lower, &upper, &r, &g, &b) == 5;
}

int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

int NextZone(const std::vector<std::string>& history, const char* prefix, qx::CPoint& first, qx::CPoint& second)
{
    first = qx::CPoint(-1, -1);
    second = qx::CPoint(-1, -1);
    int p = g_image_zone_position;
    const int n = static_cast<int>(history.size());
    if (p < 0 || p >= n)
        return 0;
    for (; p < n; ++p) {
        const std::string& line = history[static_cast<std::size_t>(p)];
        // "Image ZONE" must not take an "Image ZONEx" line of another kind;
        // "Image CZONE" does not begin with "Image ZONE".
        if (!StartsWith(line, prefix))
            continue;
        // The cursor moves past the line before its coordinates are read, so an unreadable zone
        // line is not met again on the next call.
        g_image_zone_position = p + 1;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const std::string format = std::string(prefix) + " ( %d , %d ) ( %d , %d )";
        if (qx::Scan(line.c_str(), format.c_str(), &x1, &y1, &x2, &y2) == 4) {
            // The corners are sorted per axis: ( 30 , 5 ) ( 10 , 20 ) gives first (10,5) and
            // second (30,20).
            first = qx::CPoint(std::min(x1, x2), std::min(y1, y2));
            second = qx::CPoint(std::max(x1, x2), std::max(y1, y2));
        }
        return 1;
    }
    g_image_zone_position = n;
    return 0;
}

}  // namespace

void CVamasBlock::ResetImageLutIterator()
{
    g_image_lut_position = 0;
}

int CVamasBlock::GetNextImageLut(double& lower, double& upper, qx::COLORREF& colour) const
{
    int p = g_image_lut_position;
    const int n = GetNumberOfHistoryEntries();
    if (p < 0 || p >= n)
        return 0;
    for (; p < n; ++p) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(m_history[static_cast<std::size_t>(p)], lo, hi, r, g, b)) {
            g_image_lut_position = p + 1;
            lower = lo;
            upper = hi;
            colour = qx::RGB(Clamp255(r), Clamp255(g), Clamp255(b));
            return 1;
        }
    }
    g_image_lut_position = n;
    return 0;
}

int CVamasBlock::GetImageLutColours(qx::COLORREF* colours, int count) const
{
    if (colours == nullptr || count <= 0)
        return 0;
    int i = 0;
    int last_green = 0;
    for (const std::string& line : m_history) {
        if (i >= count)
            break;
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(line, lo, hi, r, g, b)) {
            // Components are masked here but clamped in GetNextImageLut: a stored 300 becomes 44
            // here and 255 there.
            colours[i++] = qx::RGB(r & 0xFF, g & 0xFF, b & 0xFF);
            last_green = g & 0xFF;
        }
    }
    const int fill_end = std::min(count, 16);
    for (int j = i; j < fill_end; ++j)
        colours[j] = qx::RGB(128, last_green, 128);
    return i;
}

void CVamasBlock::RecolourImageLuts()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (settings == nullptr)
        return;
    qx::COLORREF table[16];
    settings->GetSpectraColours(table, 16);
    std::vector<double> sort_values;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(m_history[i], lo, hi, r, g, b)) {
            // The larger bound is the sort key, so a line with its bounds written in reverse still
            // sorts by its upper end.
            sort_values.push_back(std::max(lo, hi));
            positions.push_back(i);
        }
    }
    const std::size_t k = sort_values.size();
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i + j + 1 < k; ++i) {
            if (sort_values[i] > sort_values[i + 1]) {
                std::swap(sort_values[i], sort_values[i + 1]);
                // Only the texts change places; the slots in positions stay fixed. LUT lines are
                // therefore sorted among the entries they already occupied, and the other history
                // lines do not move.
                std::swap(m_history[positions[i]], m_history[positions[i + 1]]);
            }
        }
    }
    if (k <= 1)
        return;
    std::size_t m = 0;
    for (std::string& line : m_history) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (!ReadLut(line, lo, hi, r, g, b))
            continue;
        const qx::COLORREF c = table[m % 16];
        line = qx::Format("Image LUT %lg , %lg RGB(%d,%d,%d)", lo, hi, qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c));
        ++m;
    }
}

void CVamasBlock::ResetImageZoneIterator()
{
    g_image_zone_position = 0;
}

int CVamasBlock::GetNextImageZone(qx::CPoint& first, qx::CPoint& second) const
{
    return NextZone(m_history, "Image ZONE", first, second);
}

int CVamasBlock::GetNextImageCZone(qx::CPoint& first, qx::CPoint& second) const
{
    return NextZone(m_history, "Image CZONE", first, second);
}
