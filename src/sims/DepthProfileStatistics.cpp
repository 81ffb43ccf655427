// Implant and interface statistics of calibrated depth profiles.
#include "sims/DepthProfileStatistics.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns the depth, atom density and count rate columns of one calibrated block into implant or
// interface figures, and into report text that can be merged into the block's comment. ReadColumns
// fetches the columns, FindWindow turns the marked depths into point indices, Implant or Interface
// fills a result struct, and the matching Format method prints it. Decay lengths and crossing
// depths are judged on the count rate, while areas and peak height come from the atom density. No
// state is kept between calls, and ApplyCommentText is the one method here that changes the file.
constexpr double kStatisticsTiny = 1e-200;
constexpr int kDepthColumn = 0;
constexpr int kDensityColumn = 1;
constexpr int kRateColumn = 3;

// Trapezoid area of y above `base` over the points first..last, in atoms/cm2.
double ArealDensity(const double* x, const double* y, int first, int last, double base, double k)
{
    // Each step adds the mean height above the base times the step width, with k turning the width
    // into cm: heights 3e20 and 1e20 over 10 nm with base 0 give 2e20 * 10 * 1e-7 = 2e14.
    // Stretches below the base subtract, and a single point gives 0.
    double area = 0.0;
    for (int i = first + 1; i <= last; ++i)
        area += (0.5 * (y[i] + y[i - 1]) - base) * (x[i] - x[i - 1]) * k;
    return area;
}

// The depth columns of a calibrated profile, all of one length n >= 1.
struct ProfileColumns {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* s = nullptr;
    int n = 0;
    bool nanometres = false;
};

bool ReadColumns(const CVamasFile& file, int block, ProfileColumns& columns)
{
    const CVamasBlock* b = file.GetBlock(block);
    if (b == nullptr)
        return false;
    int nx = 0, ny = 0, ns = 0;
    if (!b->GetOrdinateArray(kDepthColumn, nx, columns.x) || !b->GetOrdinateArray(kDensityColumn, ny, columns.y) ||
        !b->GetOrdinateArray(kRateColumn, ns, columns.s) || columns.x == nullptr || columns.y == nullptr ||
        columns.s == nullptr)
        return false;
    // The shortest column sets n, so one index is valid in all three.
    columns.n = std::min({nx, ny, ns});
    columns.nanometres = file.GetBlockAbscissaUnits(block) == kUnitsNm;
    return columns.n > 0;
}

}  // namespace

void CDepthProfileStatistics::FindWindow(const double* x, int n, double x1, double x2, int& lo, int& hi)
{
    if (x1 > x2)
        std::swap(x1, x2);
    // The window brackets the box by one point on either side where there is one: depths 0, 10,
    // 20, 30, 40 with a box from 15 to 25 give lo = 1 and hi = 3.
    lo = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] < x1)
            lo = i;
    }
    hi = n - 1;
    for (int i = 0; i < n; ++i) {
        if (x[i] > x2) {
            hi = i;
            break;
        }
    }
    // Depths that do not rise steadily can put hi before lo; the window then shrinks to the single
    // point lo.
    if (hi < lo)
        hi = lo;
}

SImplantStatistics CDepthProfileStatistics::Implant(const double* x, const double* y, const double* s, int n,
                                                    const SSimsMarkedBox& box, double k)
{
    SImplantStatistics r;
    r.background = box.y;
    if (n < 1)
        return r;
    FindWindow(x, n, box.x1, box.x2, r.lo, r.hi);
    double largest = -1e200;
    for (int i = r.lo; i <= r.hi; ++i) {
        // The strict comparison keeps the first of several equal peaks. NaN densities fail it, so
        // peak_index can stay -1.
        if (y[i] > largest) {
            largest = y[i];
            r.peak_index = i;
        }
    }
    if (r.peak_index >= 0) {
        const int ip = r.peak_index;
        r.peak_depth = x[ip];
        r.peak_height = y[ip] - box.y;
        // Decay runs from the peak to the first later point in the window whose count rate is
        // under a tenth of the peak's. A fall from 1000 to 50 over 60 nm gives 60 / ln 20 = 20.0
        // nm and 60 / log10 20 = 46.1 nm. Without such a point both lengths stay 0.
        for (int j = ip; j <= r.hi; ++j) {
            if (s[j] < 0.1 * s[ip]) {
                const double i1 = s[ip], i2 = s[j];
                // Keeps a zero or negative rate out of the division and the logarithms.
                if (i2 > kStatisticsTiny && i1 / i2 > kStatisticsTiny) {
                    r.decay_e = (x[j] - x[ip]) / std::log(i1 / i2);
                    r.decay_10 = (x[j] - x[ip]) / std::log10(i1 / i2);
                }
                break;
            }
        }
    }
    r.areal_density = ArealDensity(x, y, r.lo, r.hi, box.y, k);
    return r;
}

SInterfaceStatistics CDepthProfileStatistics::Interface(const double* x, const double* y, const double* s, int n,
                                                        const SSimsMarkedBox& box, double k)
{
    SInterfaceStatistics r;
    if (n < 1)
        return r;
    FindWindow(x, n, box.x1, box.x2, r.lo, r.hi);
    double smax = -1e200, smin = 1e200;
    for (int i = r.lo; i <= r.hi; ++i) {
        if (s[i] > smax) {
            smax = s[i];
            r.imax = i;
        }
        if (s[i] < smin) {
            smin = s[i];
            r.imin = i;
        }
    }
    if (r.imin < 0 || r.imax < 0)
        return r;
    const bool rising = r.imin < r.imax;
    const double rise = smax - smin;
    const double levels[3] = {0.16, 0.5, 0.84};
    int* crossings[3] = {&r.i16, &r.i50, &r.i84};
    // The walk goes from the minimum towards the maximum, so i runs backwards on a falling edge.
    // At imax the rate is a whole rise above smin, so no level is left unmet there.
    const int step = rising ? 1 : -1;
    for (int i = r.imin;; i += step) {
        for (int l = 0; l < 3; ++l) {
            if (*crossings[l] < 0 && s[i] - smin >= levels[l] * rise)
                *crossings[l] = i;
        }
        if (r.i84 >= 0 || i == r.imax)
            break;
    }
    const int last = n - 1;
    // The interpolation below reads a neighbour of the crossing point. A crossing at the first or
    // last point of the profile therefore leaves all depths and the width at 0.
    const auto interior = [last](int i) { return i > 0 && i < last; };
    if (interior(r.i16) && interior(r.i50) && interior(r.i84)) {
        double* depths[3] = {&r.depth16, &r.depth50, &r.depth84};
        for (int l = 0; l < 3; ++l) {
            const int i = *crossings[l];
            if (rising) {
                // Point i is the first at or above the level, and i - 1 lies below it. With smin 0
                // and smax 100, rates of 40 at 10 nm and 60 at 12 nm put the 50 % depth at 10 + 2
                // * (50 - 40) / 20 = 11 nm.
                const double d = s[i] - s[i - 1];
                if (std::fabs(d) > kStatisticsTiny)
                    *depths[l] = x[i - 1] + (x[i] - x[i - 1]) * ((levels[l] * rise - (s[i - 1] - smin)) / d);
            } else {
                // On a falling edge the walk came from higher indices, so the point below the
                // level is i + 1 and d is negative.
                const double d = s[i + 1] - s[i];
                if (std::fabs(d) > kStatisticsTiny)
                    *depths[l] = x[i] + (x[i + 1] - x[i]) * ((levels[l] * rise - (s[i] - smin)) / d);
            }
        }
        r.width = std::fabs(r.depth84 - r.depth16);
    }
    if (interior(r.i16) && interior(r.imin) && interior(r.i84)) {
        r.background = y[r.imin];
        // On a falling edge i16 is larger than i84; unsorted, ArealDensity would have no steps to
        // add and return 0.
        r.areal_density =
            ArealDensity(x, y, std::min(r.i16, r.i84), std::max(r.i16, r.i84), r.background, k);
    }
    return r;
}

std::string CDepthProfileStatistics::FormatImplant(const SImplantStatistics& r, bool nanometres)
{
    std::string text = qx::Format("Areal Density %.4lg atoms/cm2,   Background Intensity = %.4lg atoms/cm3\r\n",
                                  r.areal_density, r.background);
    if (nanometres)
        qx::AppendFormat(text, "Peak Height %.4lg atoms/cm3, Peak depth %.5lg nm\r\nDecay Length (1/e):%.5lg nm (1/10):%.5lg nm",
                         r.peak_height, r.peak_depth, r.decay_e, r.decay_10);
    else
        qx::AppendFormat(text, "Peak Height %.4lg atoms/cm3, Peak depth %.5lg um\r\nDecay Length (1/e):%.5lg um (1/10):%.5lg um",
                         r.peak_height, r.peak_depth, r.decay_e, r.decay_10);
    return text;
}

std::string CDepthProfileStatistics::FormatInterface(const SInterfaceStatistics& r, bool nanometres)
{
    std::string text =
        qx::Format("Interface Areal Density %.4lg atoms/cm2,   Background Intensity = %.4lg atoms/cm3\r\n",
                   r.areal_density, r.background);
    // The "@" stands in for a percent sign, which the formatter would take as the start of a
    // conversion; it is swapped once the numbers are in.
    qx::AppendFormat(text, "Interface 16@: %.5lg, 50@: %.5lg, 84@: %.5lg, Width 16:84: %.5lg %s", r.depth16,
                     r.depth50, r.depth84, r.width, nanometres ? "nm " : "um ");
    qx::ReplaceAll(text, "@", "%");
    return text;
}

bool CDepthProfileStatistics::ProfileStatistics(const CVamasFile& file, int block, const SSimsMarkedBox& box,
                                                std::string& text)
{
    ProfileColumns c;
    if (!ReadColumns(file, block, c))
        return false;
    text = FormatImplant(Implant(c.x, c.y, c.s, c.n, box, c.nanometres ? 1e-7 : 1e-4), c.nanometres);
    return true;
}

bool CDepthProfileStatistics::InterfaceStatistics(const CVamasFile& file, int block, const SSimsMarkedBox& box,
                                                  std::string& text)
{
    ProfileColumns c;
    if (!ReadColumns(file, block, c))
        return false;
    text = FormatInterface(Interface(c.x, c.y, c.s, c.n, box, c.nanometres ? 1e-7 : 1e-4), c.nanometres);
    return true;
}

std::string CDepthProfileStatistics::CommentPreview(const CVamasFile& file, int block, const std::string& statistics)
{
    std::vector<std::string> lines;
    file.GetBlockComments(block, lines, 0);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + statistics;
}

void CDepthProfileStatistics::ApplyCommentText(CVamasFile& file, int block, const std::string& text)
{
    CVamasBlock* b = file.GetBlock(block);
    if (b == nullptr)
        return;
    b->ClearCommentLines();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size())
                b->AddCommentLine(text.substr(start));
            break;
        }
        // An empty piece between two line ends is kept as a blank line: "a\r\n\r\nb" gives "a", ""
        // and "b", while "a\r\n" gives just "a".
        b->AddCommentLine(text.substr(start, end - start));
        start = end + 2;
    }
}
