#include "images/ImageKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace images {

namespace {

constexpr double kNinth = 1.0 / 9.0;
constexpr double kThird = 1.0 / 3.0;
constexpr double kEighth = 1.0 / 8.0;

std::size_t At(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The 3 x 3 neighbourhood of (x, y) in row order, clamped at the edges.
struct Window {
    double v[9];
};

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
            const double low = *std::min_element(w.v, w.v + 9);
            const double m = NeighbourMean(w);
            double& v = values[At(x, y, width)];
            if (!(std::fabs(v - m) > std::fabs(m - low) * fraction))
                continue;
            if (flat) {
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

namespace {

inline void Order(double& a, double& b)
{
    const double lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// Median of nine by a fixed exchange network.
inline double Median9(double p0, double p1, double p2, double p3, double p4, double p5, double p6, double p7,
                      double p8)
{
    Order(p1, p2); Order(p4, p5); Order(p7, p8);
    Order(p0, p1); Order(p3, p4); Order(p6, p7);
    Order(p1, p2); Order(p4, p5); Order(p7, p8);
    Order(p0, p3); Order(p5, p8); Order(p4, p7);
    Order(p3, p6); Order(p1, p4); Order(p2, p5);
    Order(p4, p7); Order(p4, p2); Order(p6, p4);
    Order(p4, p2);
    return p4;
}

}  // namespace

void Median3x3(double* values, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = static_cast<std::size_t>(width);
    // Three source rows padded by one clamped column at each end.
    std::vector<double> rows(3 * (w + 2));
    auto load = [&](int slot, int y) {
        double* r = rows.data() + static_cast<std::size_t>(slot) * (w + 2);
        const double* src = values + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * w;
        std::copy(src, src + w, r + 1);
        r[0] = src[0];
        r[w + 1] = src[w - 1];
    };
    // Slots rotate: the row above, this row and the row below.
    load(0, -1);
    load(1, 0);
    int above = 0;
    int here = 1;
    int below = 2;
    for (int y = 0; y < height; ++y) {
        load(below, y + 1);
        const double* a = rows.data() + static_cast<std::size_t>(above) * (w + 2);
        const double* h = rows.data() + static_cast<std::size_t>(here) * (w + 2);
        const double* b = rows.data() + static_cast<std::size_t>(below) * (w + 2);
        double* out = values + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x)
            out[x] = Median9(a[x], a[x + 1], a[x + 2], h[x], h[x + 1], h[x + 2], b[x], b[x + 1], b[x + 2]);
        const int old = above;
        above = here;
        here = below;
        below = old;
    }
}

}  // namespace images
