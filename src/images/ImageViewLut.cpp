/*
 * Appends false-colour ranges and zones as text lines to an image block's history and counts the
 * range lines found there. Ranges are cut in one of three ways: equal steps in one colour, equal
 * steps through a colour table, or a histogram of the active variable. All three write through one
 * lambda, so the returned count matches the lines appended. Nothing is kept between calls except
 * the history and the zone size the caller holds.
 */
#include "images/ImageViewLut.h"

#include "platform/StringUtil.h"
#include "vamas/ImageLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace images {

namespace {

void Append(CVamasBlock& block, const std::string& line)
{
    block.InsertHistoryEntry(block.GetNumberOfHistoryEntries(), line);
}

// Table entry `index` kept in 0 .. 254.
qx::COLORREF TableColour(const std::array<qx::COLORREF, 257>& table, double index)
{
    return table[static_cast<std::size_t>(std::clamp(index, 0.0, 254.0))];
}

int Bin(double v, double vmin, double vmax)
{
    const double b = std::trunc(4000.0 * (v - vmin) / (vmax - vmin));
    return static_cast<int>(std::clamp(b, 0.0, 4000.0));
}

}  // namespace

std::string ImageLutLine(double lower, double upper, qx::COLORREF colour)
{
    return qx::Format("Image LUT %lg , %lg RGB(%d,%d,%d)", lower, upper, static_cast<int>(colour & 0xff),
                      static_cast<int>((colour >> 8) & 0xff), static_cast<int>((colour >> 16) & 0xff));
}

int CountImageLuts(const CVamasBlock& block)
{
    int n = 0;
    std::string line;
    for (int i = 0; block.GetHistoryEntry(i, line); ++i)
        if (line.rfind("Image LUT", 0) == 0)
            ++n;
    return n;
}

int AddImageLutRanges(CVamasBlock& block, const CLutRequest& request, const std::array<qx::COLORREF, 257>& bicolour)
{
    const int steps = std::clamp(request.steps, 1, 64);
    const int scale = request.scale == kLutSpectrum || request.scale == kLutSingle ? request.scale : kLutBiColour;
    const double i1 = request.intensity1, i2 = request.intensity2;
    int added = 0;
    auto add = [&](double lower, double upper, qx::COLORREF colour) {
        Append(block, ImageLutLine(lower, upper, colour));
        ++added;
    };
    if (scale == kLutSingle || (!request.equalise && scale == kLutSpectrum)) {
        const double step = (i2 - i1) / steps;
        for (int i = 1; i <= steps; ++i)
            add(i1 + (i - 1) * step, i1 + i * step, request.colour);
    } else if (!request.equalise) {
        const double lo = std::min(i1, i2), hi = std::max(i1, i2);
        const double step = (hi - lo) / steps;
        // With 4 steps, m = 1 takes colour floor(63.5) = 63 and m = 4 takes 254, the last index
        // TableColour allows.
        for (int m = 1; m <= steps; ++m)
            add(lo + (m - 1) * step, lo + m * step, TableColour(bicolour, std::floor(m * 254.0 / steps)));
    } else {
        int count = 0;
        const double* values = nullptr;
        if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), count, values) || values == nullptr || count < 1)
            return 0;
        const auto [lo_it, hi_it] = std::minmax_element(values, values + count);
        const double vmin = *lo_it, vmax = *hi_it;
        // A constant image has no span to cut; the negated test also stops a NaN span.
        if (!(vmax - vmin > 1e-200))
            return 0;
        std::vector<long long> histogram(kLutHistogramBins, 0);
        for (int k = 0; k < count; ++k)
            if (std::isfinite(values[k]))
                ++histogram[static_cast<std::size_t>(Bin(values[k], vmin, vmax))];
        int b1 = Bin(std::clamp(i1, vmin, vmax), vmin, vmax);
        int b2 = Bin(std::clamp(i2, vmin, vmax), vmin, vmax);
        if (b1 > b2)
            std::swap(b1, b2);
        long long total = 0;
        for (int b = b1; b <= b2; ++b)
            total += histogram[static_cast<std::size_t>(b)];
        // A range closes once it holds more than `per` pixels: 10 pixels in 3 steps give per = 3,
        // so with one pixel per bin the ranges take 4, 4 and 2.
        const long long per = total / steps;
        const double width = (vmax - vmin) / 4000.0;
        const double d = steps > 1 ? 256.0 / (steps - 1) : 256.0 / steps;
        int s = b1;
        int c = 0;
        for (int k = 1; k <= steps; ++k) {
            const double lower = vmin + s * width;
            long long sum = 0;
            int e = s;
            for (int b = s; b <= b2; ++b) {
                e = b;
                sum += histogram[static_cast<std::size_t>(b)];
                if (sum > per)
                    break;
            }
            const double upper = vmin + e * width;
            // A range that closes on its first bin has no width and is not written; c counts
            // written ranges only, so no table colour is passed over.
            if (std::fabs(upper - lower) > 1e-200) {
                if (scale == kLutBiColour) {
                    add(lower, upper, TableColour(bicolour, std::floor(c * d + 0.5)));
                    ++c;
                } else {
                    add(lower, upper, request.colour);
                }
            }
            if (e >= b2)
                break;
            s = e + 1;
        }
    }
    // Must follow the last append, because it works on the lines already in the history; until
    // then they carry request.colour.
    if (scale == kLutSpectrum)
        image_lines::RecolourLuts(block);
    return added;
}

bool DefineImageZone(CVamasBlock& block, int columns, int rows, bool circular, int& x1, int& y1, int& x2, int& y2,
                     int& remembered_width, int& remembered_height)
{
    if (columns <= 0 || rows <= 0)
        return false;
    // A drag from (10,10) to (40,30) is remembered as 30 x 20 before any clipping; a later click
    // at (5,5) then gives (5,5)-(35,25).
    if (x1 == x2 && y1 == y2) {
        x2 = x1 + remembered_width;
        y2 = y1 + remembered_height;
    } else {
        remembered_width = std::abs(x2 - x1);
        remembered_height = std::abs(y2 - y1);
    }
    auto outside = [](int v, int size) { return v < -2 || v > size + 1; };
    // All four coordinates must lie outside, with two pixels of tolerance: for 100 columns, -2 to
    // 101 still counts as inside.
    if (outside(x1, columns) && outside(x2, columns) && outside(y1, rows) && outside(y2, rows)) {
        x1 = 1;
        y1 = 1;
        x2 = columns - 2;
        y2 = rows - 2;
    }
    x1 = std::max(x1, 0);
    x2 = std::min(x2, columns - 1);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, rows - 1);
    Append(block, qx::Format(circular ? "Image CZONE (%d,%d) (%d,%d)" : "Image ZONE (%d,%d) (%d,%d)", x1, y1, x2, y2));
    return true;
}

}  // namespace images
