/*
 * Each result pixel is traced back through the rotation to the source pixel it falls on, so the
 * result has no holes. The line's direction supplies the cosine and sine directly, without an
 * angle. The sizing and filling callbacks given to BuildResultImages share `expand` by reference:
 * sizing may switch it off, and filling then reads it to decide on the marker comment.
 */
#include "images/ImageRotation.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

bool HasMarker(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    for (const std::string& line : lines)
        if (line.find(kRotatedMarker) != std::string::npos)
            return true;
    return false;
}

// A field-of-view side scaled to the new grid; an unset side stays unset.
double ScaleSide(double side, int to, int from)
{
    if (side >= CVamasBlock::kUnset)
        return side;
    return side * to / from;
}

}  // namespace

int RotateImages(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2,
                 bool expand)
{
    // The substitute line has length 10 and so passes the minimum below; it gives c = 0 and s = 1,
    // a quarter turn.
    if (x1 == x2 && y1 == y2)
        y2 = y1 + 10;
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 4.0)
        return 0;
    const double c = dx / length;
    const double s = dy / length;
    return BuildResultImages(
        source, blocks, 1, "_Rotated",
        [&expand](const CVamasBlock& from, int w, int h, CResultPlan& p) {
            if (static_cast<long long>(w) * h > kMaxPixels || w < 4 || h < 4)
                return false;
            // A marked image and every later one keep their size.
            if (expand && HasMarker(from))
                expand = false;
            p.width = w;
            p.height = h;
            // The side is the source diagonal, rounded down, plus one: 30 x 40 gives 51 x 51.
            if (expand)
                p.width = p.height =
                    static_cast<int>(std::floor(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h))) + 1;
            return true;
        },
        [&expand, c, s](const CImage& in, CVamasBlock& block, const CVamasBlock& from, int, double* out,
                        const CResultPlan& p) {
            const int w = in.width;
            const int h = in.height;
            if (expand)
                block.AddCommentLine(std::string(kRotatedMarker) + qx::Format(" %d %d", w, h));
            double fx = 0.0;
            double fy = 0.0;
            from.GetFieldOfView(fx, fy);
            // Scaling each side with its pixel count keeps the distance per pixel unchanged.
            block.SetFieldOfView(ScaleSide(fx, p.width, w), ScaleSide(fy, p.height, h));
            // Grid levels from the mean of the values that are not zero.
            double sum = 0.0;
            long long nonzero = 0;
            double low = in.values[0];
            double high = in.values[0];
            for (long long k = 0; k < in.Count(); ++k) {
                const double v = in.values[k];
                if (v != 0.0) {
                    sum += v;
                    ++nonzero;
                }
                low = std::min(low, v);
                high = std::max(high, v);
            }
            // Without nonzero values, low and high are both 0 and so is the grid.
            const double mean = nonzero > 0 ? sum / static_cast<double>(nonzero) : 0.5 * (low + high);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const double u = x - p.width / 2;
                    const double v = y - p.height / 2;
                    // A step to the right in the result moves by (c, s) in the source, that is
                    // along the drawn line. The halves are integer divisions, so the centre is a
                    // whole pixel.
                    const double sx = c * u - s * v + w / 2;
                    const double sy = s * u + c * v + h / 2;
                    double value = (x % 2 == 0 || y % 2 == 0) ? 0.6 * mean : 0.4 * mean;
                    // The range is tested before the conversion to int, which truncates towards
                    // zero and would turn -0.5 into pixel 0.
                    if (sx >= 0.0 && sx < w && sy >= 0.0 && sy < h)
                        value = in.At(static_cast<int>(sx), static_cast<int>(sy));
                    out[static_cast<std::size_t>(y) * p.width + x] = value;
                }
        },
        true);
}

int RotateImagesAlongLine(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2)
{
    return RotateImages(source, blocks, x1, y1, x2, y2, false);
}

}  // namespace images
