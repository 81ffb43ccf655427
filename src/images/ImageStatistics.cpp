/*
 * Measures pixel values over a whole image, over the zones of a label map or over look-up ranges,
 * and turns zone means into a table of percentages. The different selections of pixels all end in
 * StatsOf, and the zone and range lines share one text format. ZoneStatistics appends to its
 * caller's vectors, which lets ZoneQuantificationTable gather the means of several images in one
 * sequence. CalculateLutStatistics takes its zones and ranges from the block itself and also
 * colours each pixel.
 */
#include "images/ImageStatistics.h"

#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace images {

namespace {

// Needs at least two values: the first seeds the extremes and the deviation divides by n - 1. The
// mean must be known before the squares are summed, hence two passes. The values 2, 4, 6 give mean
// 4, squares 8 and deviation sqrt(8 / 2) = 2.
CImageStats StatsOf(const std::vector<double>& v)
{
    CImageStats s;
    double sum = 0.0;
    s.minimum = v[0];
    s.maximum = v[0];
    for (double x : v) {
        sum += x;
        s.minimum = std::min(s.minimum, x);
        s.maximum = std::max(s.maximum, x);
    }
    s.mean = sum / static_cast<double>(v.size());
    double squares = 0.0;
    for (double x : v)
        squares += (x - s.mean) * (x - s.mean);
    s.deviation = std::sqrt(squares / static_cast<double>(v.size() - 1));
    return s;
}

// "LUT %d #Pixels %d: " and the statistics of `values`.
std::string LutLine(int index, const std::vector<double>& values)
{
    return qx::Format("LUT %d #Pixels %d: ", index, static_cast<int>(values.size())) +
           FormatImageStatistics(StatsOf(values));
}

}  // namespace

// On failure `stats` keeps what it held. The minimum of 2 values meets the needs of StatsOf.
bool ImageStatistics(const CVamasFile* file, int block, CImageStats& stats)
{
    const CVamasBlock* b = file ? file->GetBlock(block) : nullptr;
    int n = 0;
    const double* v = nullptr;
    if (b == nullptr || !b->GetOrdinateArray(b->GetActiveVariableIndex(), n, v) || v == nullptr || n < 2)
        return false;
    stats = StatsOf(std::vector<double>(v, v + n));
    return true;
}

std::string FormatImageStatistics(const CImageStats& s)
{
    return qx::Format("Mean: %lg     St Dev: %lg     Min: %lg     Max %lg", s.mean, s.deviation, s.minimum,
                      s.maximum);
}

// Lines and means are appended in step and the vectors are not cleared, so a caller can collect
// several images by repeated calls. On a size mismatch nothing is appended.
int ZoneStatistics(const CVamasFile* file, int block, const std::vector<int>& labels, int width, int height,
                   std::vector<std::string>& lines, std::vector<double>& means, bool positive_only)
{
    const CVamasBlock* b = file ? file->GetBlock(block) : nullptr;
    CImage image;
    if (b == nullptr || !GetImage(*b, -1, image) || image.width != width || image.height != height ||
        static_cast<long long>(labels.size()) != image.Count())
        return 0;
    // Labels count from 0, so the largest plus one is the number of zones to try. A map holding
    // only -1 gives 0 and the loop does not run.
    const int zones = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    int reported = 0;
    std::vector<double> values;
    for (int zone = 0; zone < zones; ++zone) {
        values.clear();
        // With `positive_only` a value of exactly 0 still counts.
        for (std::size_t k = 0; k < labels.size(); ++k)
            if (labels[k] == zone && (!positive_only || image.values[k] >= 0.0))
                values.push_back(image.values[k]);
        // A skipped zone keeps its number: if zone 1 has 2 pixels, the lines read LUT 0, LUT 2,
        // and the return value counts just those two.
        if (values.size() <= 2)
            continue;
        lines.push_back(b->GetBlockIdentifier() + "\t" + LutLine(zone, values));
        means.push_back(StatsOf(values).mean);
        ++reported;
    }
    return reported;
}

bool CalculateLutStatistics(const CVamasFile* file, int block, std::vector<std::string>& texts,
                            std::vector<qx::COLORREF>& colours)
{
    // Cleared before the checks, so a failed call leaves both outputs empty, not holding an
    // earlier image's results.
    texts.clear();
    colours.clear();
    const CVamasBlock* b = file ? file->GetBlock(block) : nullptr;
    CImage image;
    if (b == nullptr || !GetImage(*b, -1, image) || image.Count() < 2)
        return false;
    const long long n = image.Count();
    double lo = 1e200, hi = -1e200;
    for (long long k = 0; k < n; ++k) {
        lo = std::min(lo, image.values[k]);
        hi = std::max(hi, image.values[k]);
    }
    // An image of one value is all level 0.
    const auto level = [lo, hi](double v) {
        // The scaled value is truncated: between 0 and 100, a value of 50 gives 127.5 and so level
        // 127. The clamp is needed because range bounds may lie outside the image's extremes.
        return hi > lo ? std::clamp(static_cast<int>(255.0 * (v - lo) / (hi - lo)), 0, 255) : 0;
    };

    // The pixels inside any zone whose corners lie inside the image.
    std::vector<unsigned char> in_zone(static_cast<std::size_t>(n), 0);
    // Set only by a zone that passes BoxInside. If every zone is rejected, the whole image is
    // coloured as if it had none.
    bool zoned = false;
    for (const image_lines::Zone& zone : image_lines::Zones(*b, false)) {
        const qx::CPoint& a = zone.first;
        const qx::CPoint& c = zone.second;
        if (CImageZoneMap::BoxInside(a.x, a.y, c.x, c.y, image.width, image.height)) {
            zoned = true;
            // Both corners belong to the zone, hence c.x - a.x + 1 pixels per row. Overlapping
            // zones simply set the same flags again.
            for (int y = a.y; y <= c.y; ++y)
                std::fill_n(in_zone.begin() + static_cast<std::ptrdiff_t>(y) * image.width + a.x, c.x - a.x + 1, 1);
        }
    }
    for (const image_lines::Zone& zone : image_lines::Zones(*b, true)) {
        const qx::CPoint& a = zone.first;
        const qx::CPoint& c = zone.second;
        if (CImageZoneMap::BoxInside(a.x, a.y, c.x, c.y, image.width, image.height)) {
            zoned = true;
            // Centre and half-axes are whole pixels: corners at x = 2 and x = 6 give cx = 4 and rx
            // = 5 / 2 = 2.
            const int cx = (a.x + c.x) / 2, cy = (a.y + c.y) / 2;
            const int rx = (c.x - a.x + 1) / 2, ry = (c.y - a.y + 1) / 2;
            for (int y = a.y; y <= c.y; ++y) {
                // EllipseRow supplies the span of this row; a row for which it returns false marks
                // nothing.
                int left = 0, right = 0;
                if (CImageZoneMap::EllipseRow(cx, cy, rx, ry, y, a.x, c.x, left, right))
                    std::fill_n(in_zone.begin() + static_cast<std::ptrdiff_t>(y) * image.width + left,
                                right - left + 1, 1);
            }
        }
    }

    // Range t of the history covers the levels of its bounds; a later range
    // takes over the levels it shares with an earlier one.
    std::array<int, 256> range_of{};
    // -1 marks a level that no range covers; such a level keeps the grey set below and enters no
    // statistics.
    range_of.fill(-1);
    std::array<qx::COLORREF, 256> colour_of{};
    for (int l = 0; l < 256; ++l)
        colour_of[static_cast<std::size_t>(l)] = qx::RGB(l, l, l);
    const std::vector<image_lines::LutBand> bands = image_lines::LutBands(*b);
    const int ranges = static_cast<int>(bands.size());
    for (int t = 0; t < ranges; ++t) {
        const image_lines::LutBand& band = bands[static_cast<std::size_t>(t)];
        const int l1 = level(band.lower), l2 = level(band.upper);
        // Taking the smaller and larger level accepts bounds in either order. In an image from 0
        // to 100, ranges 0 to 50 and 50 to 100 cover levels 0 to 127 and 127 to 255, and the
        // second keeps level 127.
        for (int l = std::min(l1, l2); l <= std::max(l1, l2); ++l) {
            range_of[static_cast<std::size_t>(l)] = t;
            colour_of[static_cast<std::size_t>(l)] = band.colour;
        }
    }

    std::vector<int> range(static_cast<std::size_t>(n), -1);
    colours.resize(static_cast<std::size_t>(n));
    for (long long k = 0; k < n; ++k) {
        // Membership goes by level, not by exact value. In that example 49.9 also has level 127
        // and counts in the second range.
        const int l = level(image.values[k]);
        const bool coloured = in_zone[static_cast<std::size_t>(k)] || !zoned;
        // A pixel outside the zones gets no range, so it is left out of the range's statistics as
        // well as its colour.
        range[static_cast<std::size_t>(k)] = coloured ? range_of[static_cast<std::size_t>(l)] : -1;
        colours[static_cast<std::size_t>(k)] = coloured ? colour_of[static_cast<std::size_t>(l)] : qx::RGB(l, l, l);
    }
    std::vector<double> values;
    for (int t = 0; t < ranges; ++t) {
        values.clear();
        for (long long k = 0; k < n; ++k)
            if (range[static_cast<std::size_t>(k)] == t)
                values.push_back(image.values[k]);
        if (values.size() > 2)
            texts.push_back(LutLine(t, values));
    }
    return true;
}

std::string ZoneQuantificationTable(const CVamasFile* file, const std::vector<int>& blocks,
                                    const std::vector<int>& labels, int width, int height)
{
    if (blocks.size() < 2)
        return {};
    std::vector<std::string> lines;
    std::vector<double> means;
    // -1 means no image has been counted yet; the first image sets the number that the others must
    // match.
    int zones = -1;
    for (int index : blocks) {
        const int c = ZoneStatistics(file, index, labels, width, height, lines, means);
        if (zones < 0)
            zones = c;
        if (c != zones)
            return {};
    }
    const std::size_t n = blocks.size();
    // With c means per image, `means` is laid out image after image, so zone j of image i sits at
    // i * c + j. `lines` has the same layout.
    const std::size_t c = static_cast<std::size_t>(zones);
    // Images that give no zone (another size than the map) show the heading alone.
    if (means.size() != c * n)
        return {};
    std::string table = "%Concentration\r\n";
    for (std::size_t j = 0; j < c; ++j) {
        double total = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            total += means[i * c + j];
        // Leaves out a zone whose total is too small to divide by; the negated test also catches a
        // NaN total.
        if (!(total > kTiny))
            continue;
        // Means of 3 and 1 for the same zone give 75 and 25 percent. The blank line after the loop
        // separates the zones.
        for (std::size_t i = 0; i < n; ++i)
            table += qx::Format("%lg\t", 100.0 * means[i * c + j] / total) + lines[i * c + j] + "\r\n";
        table += "\r\n";
    }
    return table;
}

void SetCommentFromText(CVamasBlock& block, const std::string& text)
{
    block.ClearCommentLines();
    std::size_t at = 0;
    // Text after the hundredth separator is dropped.
    for (int line = 0; line < 100; ++line) {
        const std::size_t end = text.find("\r\n", at);
        // The last piece has no separator after it. "a" CR LF "b" adds both lines, while "a" CR LF
        // leaves nothing after the separator and adds just "a". Empty lines in between are kept.
        if (end == std::string::npos) {
            if (at < text.size())
                block.AddCommentLine(text.substr(at));
            return;
        }
        block.AddCommentLine(text.substr(at, end - at));
        at = end + 2;
    }
}

}  // namespace images
