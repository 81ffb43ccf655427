/*
 * Smooths an image grid or replaces its outliers, writing the result back into the caller's array.
 * The filters read from a copy of the grid, so a pixel's result does not depend on which pixels
 * were written before it. The 3 x 3 filters collect their samples through Gather, and the spike
 * filters compare a pixel with a mean that leaves the centre sample out. The array must hold width
 * * height values.
 */
#include "images/ImageKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace images {

namespace {

constexpr double kNinth = 1.0 / 9.0;
constexpr double kThird = 1.0 / 3.0;
constexpr double kEighth = 1.0 / 8.0;

// Widens before multiplying, so a large grid does not overflow int. Coordinates must already lie
// inside the grid, since a negative one would wrap to a huge index.
std::size_t At(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The 3 x 3 neighbourhood of (x, y) in row order, clamped at the edges.
struct Window {
    double v[9];
};

// Sample k is (dy + 1) * 3 + dx + 1, so the centre is 4 and the left column is 0, 3, 6; the
// filters below rely on this order. At the corner (0, 0) clamping makes samples 0, 1, 3 and 4 all
// the corner pixel. Both sides must be at least 1.
Window Gather(const std::vector<double>& c, int x, int y, int width, int height)
{
    Window w{};
    int k = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = std::clamp(y + dy, 0, height - 1);
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::clamp(x + dx, 0, width - 1);
            w.v[k++] = c[At(xx, yy, width)];
        }
    }
    return w;
}

// Clamped copies count as neighbours here. A corner pixel of 800 among zeros therefore fills three
// of the eight places and gives a mean of 300, not 0.
double NeighbourMean(const Window& w)
{
    double m = 0.0;
    for (int k = 0; k < 9; ++k)
        if (k != 4)
            m += w.v[k] * kEighth;
    return m;
}

}  // namespace

void MeanInner3x3(double* values, int width, int height)
{
    const std::vector<double> c(values, values + static_cast<std::size_t>(width) * height);
    // A side shorter than 5 leaves this loop without points, so the grid stays as it was.
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            const Window w = Gather(c, x, y, width, height);
            double s = 0.0;
            for (double v : w.v)
                s += v * kNinth;
            values[At(x, y, width)] = s;
        }
}

void Mean3x3(double* values, int width, int height)
{
    const std::vector<double> c(values, values + static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Window w = Gather(c, x, y, width, height);
            double s = 0.0;
            for (double v : w.v)
                s += v * kNinth;
            values[At(x, y, width)] = s;
        }
}

void SeparableMean(double* values, int width, int height, int passes)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<double> c(n);
    for (int pass = 0; pass < passes; ++pass) {
        std::copy(values, values + n, c.begin());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                values[At(x, y, width)] = c[At(std::max(x - 1, 0), y, width)] * kThird +
                                          c[At(x, y, width)] * kThird +
                                          c[At(std::min(x + 1, width - 1), y, width)] * kThird;
        // The copy is renewed between the two directions, because the mean along y must start from
        // the values already averaged along x. Without it the first half of the pass would be
        // lost. A single 9 becomes 3, 3, 3 along its row and then a 3 x 3 patch of ones.
        std::copy(values, values + n, c.begin());
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                values[At(x, y, width)] = c[At(x, std::max(y - 1, 0), width)] * kThird +
                                          c[At(x, y, width)] * kThird +
                                          c[At(x, std::min(y + 1, height - 1), width)] * kThird;
    }
}

void RelativeSpikeFilter(double* values, int width, int height, double fraction)
{
    const std::vector<double> c(values, values + static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double m = NeighbourMean(Gather(c, x, y, width, height));
            double& v = values[At(x, y, width)];
            // The comparison is signed, so with a positive mean and fraction only high values are
            // cut. For m = 10 and fraction 0.5, 16 becomes 10, while 15 and 2 stay.
            if (v - m > m * fraction)
                v = m;
        }
}

namespace {

// Outliers against the mean of the eight neighbours; with `flat` only where
// the four side sums agree within |m| (1 - fraction).
void Outliers(double* values, int width, int height, double fraction, bool flat)
{
    const std::vector<double> c(values, values + static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Window w = Gather(c, x, y, width, height);
            // The minimum includes the pixel itself. When the pixel is the lowest of the nine,
            // both distances are equal and it is replaced only if the fraction is below 1.
            const double low = *std::min_element(w.v, w.v + 9);
            const double m = NeighbourMean(w);
            double& v = values[At(x, y, width)];
            // Written as a negation so that a NaN in the comparison leaves the pixel alone.
            if (!(std::fabs(v - m) > std::fabs(m - low) * fraction))
                continue;
            if (flat) {
                // Each side sums three samples, but the weight 1/8 is that of the mean, so a
                // uniform window of 10 gives 3.75 per side. Only differences between sides are
                // tested, so this common level cancels. With a fraction of 1 or more the limit is
                // not positive and no pixel changes.
                const double t = (w.v[0] + w.v[1] + w.v[2]) * kEighth;
                const double b = (w.v[6] + w.v[7] + w.v[8]) * kEighth;
                const double l = (w.v[0] + w.v[3] + w.v[6]) * kEighth;
                const double r = (w.v[2] + w.v[5] + w.v[8]) * kEighth;
                const double limit = std::fabs(m) * (1.0 - fraction);
                if (!(std::fabs(b - t) < limit && std::fabs(b - r) < limit && std::fabs(l - b) < limit &&
                      std::fabs(t - r) < limit && std::fabs(l - t) < limit && std::fabs(l - r) < limit))
                    continue;
            }
            v = m;
        }
}

}  // namespace

void OutlierFilter(double* values, int width, int height, double fraction)
{
    Outliers(values, width, height, fraction, false);
}

void PositiveSpikeFilter(double* values, int width, int height, double fraction)
{
    const std::vector<double> c(values, values + static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Window w = Gather(c, x, y, width, height);
            double low = w.v[0];
            for (int k = 1; k < 9; ++k)
                if (k != 4)
                    low = std::min(low, w.v[k]);
            // The mean of the neighbours that lie inside the grid.
            double m = 0.0;
            const bool left = x > 0;
            const bool right = x < width - 1;
            const bool top = y > 0;
            const bool bottom = y < height - 1;
            // The flags add as 0 or 1: a corner has 2 * 2 - 1 = 3 real neighbours, an edge 5 and
            // an inner pixel 8. A grid of one pixel has 0, which must not reach the division
            // below.
            const int inside = (left + right + 1) * (top + bottom + 1) - 1;
            if (inside == 8) {
                m = NeighbourMean(w);
            } else if (inside > 0) {
                const double weight = 1.0 / inside;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (dx < 0 && !left) || (dx > 0 && !right) || (dy < 0 && !top) ||
                            (dy > 0 && !bottom))
                            continue;
                        // Reads the grid directly, without clamped copies, so a border spike does
                        // not raise the mean it is tested against. The corner of 800 among zeros
                        // gets a mean of 0 here.
                        m += c[At(x + dx, y + dy, width)] * weight;
                    }
            }
            double& v = values[At(x, y, width)];
            if (inside > 0 && std::fabs(v - m) > std::fabs(m - low) * fraction && v > m)
                v = m;
        }
}

void FlatOutlierFilter(double* values, int width, int height, double fraction)
{
    Outliers(values, width, height, fraction, true);
}

}  // namespace images
