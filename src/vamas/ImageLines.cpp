// The image lines of a block's history: colour tables and zones.
#include "vamas/ImageLines.h"

#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <string>

using qx::StartsWith;

namespace image_lines {

namespace {

// An "Image LUT" line that yields its five numbers.
bool ReadLut(const std::string& line, double& lower, double& upper, int& r, int& g, int& b)
{
    if (!StartsWith(line, "Image LUT"))
        return false;
    // A band needs all five fields; callers read the outputs only after a true result.
    return qx::Scan(line.c_str(), "Image LUT %lg , %lg RGB(%d,%d,%d)", &lower, &upper, &r, &g, &b) == 5;
}

// Limits v at both ends, so LutBands turns 300 into 255, where the 0xFF mask in LutColours gives
// 44.
int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace

std::vector<LutBand> LutBands(const CVamasBlock& block)
{
    std::vector<LutBand> bands;
    for (const std::string& line : block.m_history) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(line, lo, hi, r, g, b))
            bands.push_back({lo, hi, qx::RGB(Clamp255(r), Clamp255(g), Clamp255(b))});
    }
    return bands;
}

std::vector<Zone> Zones(const CVamasBlock& block, bool circular)
{
    // "Image CZONE" does not begin with "Image ZONE".
    const char* prefix = circular ? "Image CZONE" : "Image ZONE";
    // The pattern is built from the same prefix that StartsWith tests, so the filter and the scan
    // cannot drift apart.
    const std::string format = std::string(prefix) + " ( %d , %d ) ( %d , %d )";
    std::vector<Zone> zones;
    for (const std::string& line : block.m_history) {
        if (!StartsWith(line, prefix))
            continue;
        // The zone is added whether or not its corners read, so entry n of the result belongs to
        // the nth zone line of the chosen kind.
        Zone zone{qx::CPoint(-1, -1), qx::CPoint(-1, -1)};
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (qx::Scan(line.c_str(), format.c_str(), &x1, &y1, &x2, &y2) == 4) {
            // Opposite corners may be written in either order: ( 40 , 10 ) ( 5 , 30 ) gives first
            // (5, 10) and second (40, 30).
            zone.first = qx::CPoint(std::min(x1, x2), std::min(y1, y2));
            zone.second = qx::CPoint(std::max(x1, x2), std::max(y1, y2));
        }
        zones.push_back(zone);
    }
    return zones;
}

int LutColours(const CVamasBlock& block, qx::COLORREF* colours, int count)
{
    if (colours == nullptr || count <= 0)
        return 0;
    int i = 0;
    int last_green = 0;
    for (const std::string& line : block.m_history) {
        // Stops before writing past the caller's array, so the result is never more than count.
        if (i >= count)
            break;
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(line, lo, hi, r, g, b)) {
            colours[i++] = qx::RGB(r & 0xFF, g & 0xFF, b & 0xFF);
            last_green = g & 0xFF;
        }
    }
    // With count 256 and 3 bands, entries 3 to 15 are filled and 16 to 255 stay as the caller left
    // them; with 16 or more bands nothing is filled.
    const int fill_end = std::min(count, 16);
    for (int j = i; j < fill_end; ++j)
        colours[j] = qx::RGB(128, last_green, 128);
    return i;
}

void RecolourLuts(CVamasBlock& block)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (settings == nullptr)
        return;
    qx::COLORREF table[16];
    settings->GetSpectraColours(table, 16);
    std::vector<std::string>& history = block.m_history;
    std::vector<double> sort_values;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < history.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(history[i], lo, hi, r, g, b)) {
            // The larger bound is the sort key, so a line with its two bounds reversed still sorts
            // by its upper end.
            sort_values.push_back(std::max(lo, hi));
            positions.push_back(i);
        }
    }
    const std::size_t k = sort_values.size();
    // A bubble sort that swaps the keys and the lines together while positions stays fixed, so
    // only band lines move. With bands at history entries 2 and 5 and upper bounds 9 and 4, the
    // two lines change places and whatever lies between them is untouched. Equal bounds keep their
    // order.
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i + j + 1 < k; ++i) {
            if (sort_values[i] > sort_values[i + 1]) {
                std::swap(sort_values[i], sort_values[i + 1]);
                std::swap(history[positions[i]], history[positions[i + 1]]);
            }
        }
    }
    if (k <= 1)
        return;
    std::size_t m = 0;
    // The bands now come in ascending order, so the colours follow the upper bounds; a 17th band
    // starts again at table[0].
    for (std::string& line : history) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (!ReadLut(line, lo, hi, r, g, b))
            continue;
        const qx::COLORREF c = table[m % 16];
        line = qx::Format("Image LUT %lg , %lg RGB(%d,%d,%d)", lo, hi, qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c));
        ++m;
    }
}

}  // namespace image_lines
