// The ToF-SIMS mass calibration of a block, mass = alpha t^2 + beta t +
// gamma over the time bin t: the fits from regions, explicit points and the
// exact-mass library, and the automatic calibration from unit-mass peaks.
#include "sims/BlockToFCalibration.h"

#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "multivariate/SVDecom.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>

namespace {

using vamas_rounding::RoundToInt;

constexpr int kMaxPoints = 499;
constexpr double kThreeTermTimeScale = 5000.0;

// Calibration points in fit order.
struct CalibrationPoints {
    std::vector<double> masses;
    std::vector<double> times;
    std::string text;

    void Add(double mass, double time, const std::string& name)
    {
        masses.push_back(mass);
        times.push_back(time);
        text += qx::Format(" [M: %lg, ", mass);
        text += name;
        text += " ]";
    }
    int Count() const { return static_cast<int>(masses.size()); }
};

// Least squares over the given columns (n values each) against `rhs`; false
// when the decomposition or the solve fails or gives a non-finite result.
bool SolveColumns(const std::vector<std::vector<double>>& columns, const std::vector<double>& rhs,
                  std::vector<double>& x)
{
    const int n = static_cast<int>(rhs.size());
    const int k = static_cast<int>(columns.size());
    std::vector<const double*> pointers;
    for (const std::vector<double>& c : columns)
        pointers.push_back(c.data());
    x.assign(static_cast<std::size_t>(k), 0.0);
    CSVDecom svd(n, k);
    if (!svd.DecomposeColumns(pointers, 0) || !svd.SolveLeastSquares(rhs.data(), n, x.data()))
        return false;
    for (double v : x) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// t / T = a sqrt(m) + b, so m = C (t - t0)^2 with C = 1 / (a T)^2 and t0 =
// b T; false when the slope is not positive.
bool FitSquareRootLaw(const CalibrationPoints& p, double time_scale, double& alpha, double& beta, double& gamma)
{
    const std::size_t n = p.masses.size();
    std::vector<std::vector<double>> columns(2, std::vector<double>(n));
    std::vector<double> rhs(n);
    for (std::size_t i = 0; i < n; ++i) {
        columns[0][i] = std::sqrt(p.masses[i]);
        columns[1][i] = 1.0;
        rhs[i] = p.times[i] / time_scale;
    }
    std::vector<double> x;
    if (!SolveColumns(columns, rhs, x) || !(x[0] > 1e-200))
        return false;
    const double c = 1.0 / ((x[0] * time_scale) * (x[0] * time_scale));
    const double t0 = x[1] * time_scale;
    alpha = c;
    beta = -2.0 * c * t0;
    gamma = c * t0 * t0;
    return std::isfinite(alpha) && std::isfinite(beta) && std::isfinite(gamma);
}

// m = x0 u^2 + x1 u + x2 with u = t / 5000.
bool FitQuadraticLaw(const CalibrationPoints& p, double& alpha, double& beta, double& gamma)
{
    const std::size_t n = p.masses.size();
    std::vector<std::vector<double>> columns(3, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double u = p.times[i] / kThreeTermTimeScale;
        columns[0][i] = u * u;
        columns[1][i] = u;
        columns[2][i] = 1.0;
    }
    std::vector<double> x;
    if (!SolveColumns(columns, p.masses, x))
        return false;
    alpha = x[0] / (kThreeTermTimeScale * kThreeTermTimeScale);
    beta = x[1] / kThreeTermTimeScale;
    gamma = x[2];
    return true;
}

// The exact-mass library's lines with a defined time bin as points; none
// without a library.
void CollectLibraryPoints(const CElementLib* exact_mass, CalibrationPoints& points, std::vector<std::string>& names)
{
    std::vector<double> masses, times;
    if (exact_mass != nullptr)
        exact_mass->CollectMarkedLines(masses, times, names);
    points.masses = masses;
    points.times = times;
}

// The given points with their names, in order, into `points`; false at
// the first mass that is not positive or value that is not finite.
bool NamePoints(const CalibrationPoints& given, const std::vector<std::string>& names, CalibrationPoints& points)
{
    for (std::size_t i = 0; i < given.masses.size(); ++i) {
        const double mass = given.masses[i];
        const double time = given.times[i];
        if (!(mass > 0.0) || !std::isfinite(mass) || !std::isfinite(time))
            return false;
        points.Add(mass, time, names[i]);
    }
    return true;
}

// Stores the two-term result unless `three_term` asks for the quadratic law
// and there are enough points; a square-root fit without a positive slope
// falls back to the quadratic law from three points on.
int StoreFit(CVamasBlock& block, int three_term, double time_scale, const CalibrationPoints& points)
{
    const int n = points.Count();
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    const bool square_root = FitSquareRootLaw(points, time_scale, alpha, beta, gamma);
    if (square_root && (!three_term || n < 3)) {
        block.SetToFMassCalibration(alpha, beta, gamma);
        block.SetToFMassCalibrationPoints(points.text);
        return 1;
    }
    if (n < 3)
        return 0;
    // A failed solve keeps the old coefficients.
    if (!FitQuadraticLaw(points, alpha, beta, gamma))
        return 0;
    block.SetToFMassCalibration(alpha, beta, gamma);
    block.SetToFMassCalibrationPoints(points.text);
    return 1;
}

}  // namespace

int CalibrateToFMassFromRegions(CVamasBlock& block, int three_term)
{
    if (block.m_technique != kTechniqueSIMS)
        return 0;
    block.SetToFMassCalibrationPoints("None");
    const int n = static_cast<int>(block.m_regions.size());
    if (n < 2 || n > kMaxPoints)
        return 0;
    CalibrationPoints points;
    CIsotopeMassTable table;
    // Region names are formulas, written as expressions (C * 2 + H * 3) or
    // compactly (C2H3).
    const auto formula_mass = [&table](std::string formula) { return table.GetExpressionOrCompactMass(formula); };
    for (const CQuantRegion& region : block.m_regions) {
        double mass = 0.0, time = 0.0;
        std::string name;
        if (!region.GetFormulaMass(formula_mass, mass, time, name) || !(mass > 0.0) || !std::isfinite(time))
            return 0;
        points.Add(mass, time, name);
    }
    return StoreFit(block, three_term, 1.0, points);
}

int CalibrateToFMassFromPoints(CVamasBlock& block, int three_term, int from_library, const std::vector<double>& masses,
                               const std::vector<double>& times, const CElementLib* exact_mass)
{
    if (block.m_technique != kTechniqueSIMS)
        return 0;
    block.SetToFMassCalibrationPoints("None");
    CalibrationPoints given;
    std::vector<std::string> names;
    if (from_library) {
        CollectLibraryPoints(exact_mass, given, names);
    } else {
        if (masses.size() != times.size())
            return 0;
        given.masses = masses;
        given.times = times;
        for (double t : times)
            names.push_back(qx::Format("%lg", t));
    }
    const double* values = nullptr;
    const int count = block.ActiveData(values);
    if (count < 1)
        return 0;
    const double time_scale = std::max(count / 1000.0, 5000.0);
    const int n = given.Count();
    CalibrationPoints points;
    if (n < 2 || n > kMaxPoints || !NamePoints(given, names, points))
        return 0;
    return StoreFit(block, three_term, time_scale, points);
}

int CalibrateToFMassFromLibrary(CVamasBlock& block, int three_term, const CElementLib* exact_mass)
{
    return CalibrateToFMassFromPoints(block, three_term, 1, {}, {}, exact_mass);
}

int AdjustToFMassCalibration(CVamasBlock& block, const CElementLib* exact_mass, qx::IReporter& reporter)
{
    if (block.m_technique != kTechniqueSIMS)
        return 0;
    block.SetToFMassCalibrationPoints("None");
    CalibrationPoints given;
    std::vector<std::string> names;
    CollectLibraryPoints(exact_mass, given, names);
    const int n = given.Count();
    if (n < 3 || n > kMaxPoints) {
        reporter.Warn("Adjustment requires at least three calibration points");
        return 0;
    }
    CalibrationPoints points;
    if (!NamePoints(given, names, points))
        return 0;
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    if (!FitQuadraticLaw(points, alpha, beta, gamma))
        return 0;
    block.SetToFMassCalibration(alpha, beta, gamma);
    block.SetToFMassCalibrationPoints(points.text);
    return 1;
}

int AutoCalibrateToFMass(CVamasBlock& block)
{
    if (block.m_technique != kTechniqueSIMS)
        return 0;
    std::vector<int> centres, lower, upper;
    FindToFPeaks(block, 6.0, centres, lower, upper, 1, 0, CQuantRegion::BG_ZERO);

    const std::size_t d = centres.size();
    std::vector<int> widths(d);
    for (std::size_t i = 0; i < d; ++i)
        widths[i] = upper[i] - lower[i];
    std::vector<int> sorted(widths);
    std::sort(sorted.begin(), sorted.end());
    std::size_t z = 0;
    for (std::size_t i = 0; i < d; ++i) {
        if (sorted[i] == 0)
            z = i;
    }
    const std::size_t e = (8 * (d - z)) / 10 + z;
    std::vector<double> candidates;
    if (d > 1 && e < d) {
        const int bound = sorted[e];
        for (std::size_t i = 0; i < d; ++i) {
            if (widths[i] > 2 && widths[i] < bound)
                candidates.push_back(centres[i]);
        }
    }
    if (candidates.size() < 2)
        return 0;
    // Under t = k sqrt(m) with unit mass steps between neighbouring peaks,
    // each neighbour gives an estimate of the mass at peak n.
    for (std::size_t n = 1; n + 3 <= candidates.size(); ++n) {
        const double t = candidates[n];
        const double next = candidates[n + 1];
        const double before = candidates[n - 1];
        const double s = next - t;
        const double g = 2.0 * s * t + s * s;
        if (!(std::fabs(g) > 1e-200))
            continue;
        const double m1 = t * t / g;
        const double m3 = next * next / g - 1.0;
        const double m0 = before * before / g + 1.0;
        const double mean = (m1 + m3 + m0) / 3.0;
        const int r1 = RoundToInt(m1), r3 = RoundToInt(m3), r0 = RoundToInt(m0);
        if (r0 != r1 || !(std::fabs(m0 - mean) < 0.2) || !(std::fabs(m1 - mean) < 0.2))
            continue;
        std::vector<double> masses{static_cast<double>(r1), static_cast<double>(r1 - 1)};
        std::vector<double> times{t, before};
        if (r0 == r3) {
            masses.push_back(r1 + 1.0);
            times.push_back(next);
        }
        CalibrateToFMassFromPoints(block, 0, 0, masses, times, nullptr);
        return 1;
    }
    return 0;
}
