/*
 * Keeps one shared map that gives each image pixel an integer zone label, with -1 for a pixel in
 * no zone. The map must first be fitted to an image size; the labels then come either from the
 * zones stored with a block or from a built-in pattern, and can be turned into a coloured bitmap.
 * Filling and drawing first check that the stored size and the number of labels agree, and do
 * nothing to the labels otherwise. Labels lie row by row, so pixel (x, y) is at y * width + x.
 */
#include "images/ImageZoneMap.h"

#include "platform/Geometry.h"
#include "vamas/ImageLines.h"

#include <algorithm>
#include <cmath>

namespace {

// Stripes across the image at `degrees` from the x axis.
void FillDiagonal(double degrees, int width, int height, std::vector<int>& labels)
{
    const double theta = degrees * std::atan(1.0) / 45.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const double cx = width / 2.0, cy = height / 2.0;
    // The stripe width is an eighth of the height divided by |sin|: height 256 at 45 degrees gives
    // 32 / 0.707, cut to 45. The angle must not be a multiple of 180 degrees, where the sine
    // vanishes.
    int k = static_cast<int>((height / 8) / std::fabs(s));
    k = std::max(k, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // u is the pixel's distance across the stripes, measured from the image centre. In a
            // 256 x 256 image at 45 degrees the centre has u = 0 and label ceil(128 / 45) = 3, and
            // so has pixel (0, 0), as the stripe follows that diagonal. Negative results join
            // stripe 0, and the cap keeps the cast within int.
            const double u = (x - cx) * c - (y - cy) * s;
            const double v = std::ceil((u + cx) / k);
            labels[static_cast<std::size_t>(y) * width + x] = v < 0.0 ? 0 : static_cast<int>(std::min(v, 1e9));
        }
    }
}

}  // namespace

CImageZoneMap& CImageZoneMap::Instance()
{
    static CImageZoneMap map;
    return map;
}

bool CImageZoneMap::Matches(int width, int height) const
{
    return width > 0 && height > 0 && width == m_width && height == m_height &&
           static_cast<long long>(m_width) * m_height == static_cast<long long>(m_labels.size());
}

bool CImageZoneMap::FitTo(int width, int height)
{
    // False means the map already fits and its labels were kept. True means it was rebuilt, so
    // earlier labels are gone: all are -1, or the map is empty when the size was not positive.
    if (width == m_width && height == m_height &&
        static_cast<long long>(m_width) * m_height == static_cast<long long>(m_labels.size()))
        return false;
    const long long n = static_cast<long long>(width) * height;
    if (width <= 0 || height <= 0 || n <= 0) {
        m_width = m_height = 0;
        m_labels.clear();
    } else {
        m_width = width;
        m_height = height;
        m_labels.assign(static_cast<std::size_t>(n), -1);
    }
    return true;
}

void CImageZoneMap::Forget()
{
    // Only the size is zeroed; the label buffer keeps its length. Matches then fails for every
    // size until FitTo sets a new one.
    m_width = m_height = 0;
    FillLabels(-1);
}

void CImageZoneMap::FillLabels(int label)
{
    std::fill(m_labels.begin(), m_labels.end(), label);
}

bool CImageZoneMap::BoxInside(int x0, int y0, int x1, int y1, int width, int height)
{
    // Both corners are inclusive pixels, and their order is not checked.
    return x0 >= 0 && x1 >= 0 && x0 < width && x1 < width && y0 >= 0 && y1 >= 0 && y0 < height && y1 < height;
}

bool CImageZoneMap::EllipseRow(double cx, double cy, double rx, double ry, int y, int x0, int x1, int& left,
                               int& right)
{
    // A box one row high has no height: it labels nothing.
    if (ry <= 0.0)
        return false;
    const double t = (y - cy) / ry;
    // The half width of the ellipse on row y. With cx = cy = 4, rx = ry = 5 and columns 0 to 9,
    // row 4 gives h = 5 and the span -1 to 9, cut to 0 to 9, while row 9 gives h = 0 and the
    // single pixel 4. fabs keeps the root real beyond the ellipse, where a row would still get a
    // width, so callers pass only rows of the box.
    const double h = rx * std::sqrt(std::fabs(1.0 - t * t));
    // Truncation toward zero, clamped in floating point before the cast.
    const double lo = std::clamp(cx - h, static_cast<double>(x0) - 1.0, static_cast<double>(x1) + 1.0);
    const double hi = std::clamp(cx + h, static_cast<double>(x0) - 1.0, static_cast<double>(x1) + 1.0);
    left = std::max(static_cast<int>(lo), x0);
    right = std::min(static_cast<int>(hi), x1);
    return left <= right;
}

int CImageZoneMap::DefineFromZones(const CVamasBlock& block)
{
    if (!Matches(m_width, m_height))
        return 0;
    FillLabels(-1);
    int n = 0;
    for (const image_lines::Zone& zone : image_lines::Zones(block, false)) {
        const qx::CPoint& a = zone.first;
        const qx::CPoint& b = zone.second;
        if (BoxInside(a.x, a.y, b.x, b.y, m_width, m_height)) {
            for (int y = a.y; y <= b.y; ++y)
                std::fill_n(m_labels.begin() + static_cast<std::ptrdiff_t>(y) * m_width + a.x, b.x - a.x + 1, n);
        }
        // The number advances even for a box that does not fit the image, so a label stays equal
        // to the zone's place in the list. Where zones overlap, the later one wins.
        ++n;
    }
    // Circular zones continue the numbering: 3 boxes and 2 circles get labels 0 to 2 and 3 to 4,
    // and 5 is returned. Reset must be off here, or the boxes just drawn would be wiped.
    MarkCircularZones(block, false, n);
    return n;
}

void CImageZoneMap::MarkCircularZones(const CVamasBlock& block, bool reset, int& counter)
{
    if (reset) {
        FillLabels(-1);
        counter = 0;
    }
    if (!Matches(m_width, m_height))
        return;
    for (const image_lines::Zone& zone : image_lines::Zones(block, true)) {
        const qx::CPoint& a = zone.first;
        const qx::CPoint& b = zone.second;
        if (BoxInside(a.x, a.y, b.x, b.y, m_width, m_height)) {
            // The divisions are between integers, so centre and radius are whole numbers: columns
            // 10 to 13 give centre 11 and radius 2.
            const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
            const double rx = (b.x - a.x + 1) / 2, ry = (b.y - a.y + 1) / 2;
            for (int y = a.y; y <= b.y; ++y) {
                int left = 0, right = 0;
                if (EllipseRow(cx, cy, rx, ry, y, a.x, b.x, left, right))
                    std::fill_n(m_labels.begin() + static_cast<std::ptrdiff_t>(y) * m_width + left, right - left + 1,
                                counter);
            }
        }
        ++counter;
    }
}

void CImageZoneMap::FillTemplate(int index)
{
    if (Matches(m_width, m_height))
        FillTemplate(index, m_width, m_height, m_labels);
}

void CImageZoneMap::FillTemplate(int index, int width, int height, std::vector<int>& labels)
{
    if (width <= 0 || height <= 0)
        return;
    // Everything starts at 0, which is the whole pattern for index 7 and the area outside the
    // ellipses for index 1.
    labels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto at = [&](int x, int y) -> int& { return labels[static_cast<std::size_t>(y) * width + x]; };
    switch (index) {
    case 1:
        // Eight nested ellipses, drawn from the outside in so that each overwrites the middle of
        // the one before; labels run from 1 to 8. Each shrinks by a sixteenth per side: at width
        // 160, n = 3 spans columns 30 to 129.
        for (int n = 0; n < 8; ++n) {
            const int x0 = n * (width / 16), x1 = width - 1 - x0;
            const int y0 = n * (height / 16), y1 = height - 1 - y0;
            if (!BoxInside(x0, y0, x1, y1, width, height))
                continue;
            const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
            const double rx = (x1 - x0 + 1) / 2, ry = (y1 - y0 + 1) / 2;
            for (int y = y0; y <= y1; ++y) {
                int left = 0, right = 0;
                if (EllipseRow(cx, cy, rx, ry, y, 0, width - 1, left, right))
                    for (int x = left; x <= right; ++x)
                        at(x, y) = n + 1;
            }
        }
        break;
    case 2: {
        // The minimum of 1 prevents a division by zero in images under 8 rows. A height that is
        // not a multiple of 8 yields extra bands: 100 rows give bands of 12, and row 99 gets label
        // 8.
        const int band = std::max(1, height / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = y / band;
        break;
    }
    case 3: {
        const int band = std::max(1, width / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = x / band;
        break;
    }
    case 4: {
        const int a = std::max(1, height / 8), b = std::max(1, width / 8);
        // Rectangular rings around the centre, the larger of the two scaled distances deciding. In
        // an 80 x 80 image, pixel (0, 40) gets 4. Division truncates toward zero, so ring 0
        // reaches 9 pixels to either side.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = std::max(std::abs((y - height / 2) / a), std::abs((x - width / 2) / b));
        break;
    }
    case 5: FillDiagonal(-45.0, width, height, labels); break;
    case 6: FillDiagonal(45.0, width, height, labels); break;
    case 7: break;
    default: {
        // A grid numbered four to a row: in an 80 x 80 image, pixel (50, 30) gets 1 * 4 + 2 = 6.
        const int a = std::max(1, height / 4), b = std::max(1, width / 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = (y / a) * 4 + x / b;
        break;
    }
    }
}

bool CImageZoneMap::BuildBitmap(const qx::COLORREF colours[16], qx::COLORREF background)
{
    // Cleared before the checks, so a false return does not leave an earlier picture behind.
    m_bitmap.Clear();
    if (!Matches(m_width, m_height) || m_width > qx::CImageBuffer::kMaxSide || m_height > qx::CImageBuffer::kMaxSide)
        return false;
    if (!m_bitmap.Create(m_width, m_height, background))
        return false;
    for (int y = 0; y < m_height; ++y) {
        std::uint32_t* row = m_bitmap.Row(y);
        const int* labels = m_labels.data() + static_cast<std::size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x)
            row[x] = qx::CImageBuffer::ToPixel(colours[labels[x] >= 0 ? labels[x] % 16 : 15]);
    }
    return true;
}
