// The ToF-SIMS mass calibration of a block, mass = alpha t^2 + beta t +
// gamma over the time bin t: the conversions, the calibrated test, storing
// the coefficients and the calibration points, and the fits from regions,
// explicit points and the exact-mass library.
#include "vamas/VamasBlock.h"

#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "multivariate/SVDecom.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"

#include <cmath>

namespace {

constexpr const char* kPointsKey = "ToF Mass Calib Points:";
constexpr std::size_t kLongestPointsLine = 16384;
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

// The exact-mass library's lines with a defined time bin as points.
void CollectLibraryPoints(CalibrationPoints& points, std::vector<std::string>& names)
{
    std::vector<double> masses, times;
    CVamasBlock::GetExactMassLibrary()->CollectMarkedLines(masses, times, names);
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

double CVamasBlock::TimeBinToMass(double t) const
{
    return m_tof_alpha * t * t + m_tof_beta * t + m_tof_gamma;
}

double CVamasBlock::MassToTimeBin(double m) const
{
    if (std::fabs(m_tof_alpha) > 1e-200) {
        const double d = m_tof_beta * m_tof_beta - 4.0 * m_tof_alpha * (m_tof_gamma - m);
        return d >= 0.0 ? (-m_tof_beta + std::sqrt(d)) / (2.0 * m_tof_alpha) : m;
    }
    // Without alpha and beta there is no inverse: the mass stays.
    return m_tof_beta != 0.0 ? (m - m_tof_gamma) / m_tof_beta : m;
}

double CVamasBlock::MassCalibrationSlope(double t) const
{
    return 2.0 * m_tof_alpha * t + m_tof_beta;
}

int CVamasBlock::IsToFTimeBinSpectrum() const
{
    return m_technique == kTechniqueSIMS && m_tof_alpha != 0.0 && m_tof_beta != 1.0 && m_tof_gamma != 0.0 &&
                   m_abscissa_label == "Time Bin"
               ? 1
               : 0;
}

void CVamasBlock::SetToFMassCalibration(double alpha, double beta, double gamma)
{
    m_tof_alpha = alpha;
    m_tof_beta = beta;
    m_tof_gamma = gamma;
    const struct {
        const char* label;
        double value;
    } parameters[] = {{"ToF Mass Calibration Alpha", alpha},
                      {"ToF Mass Calibration Beta", beta},
                      {"ToF Mass Calibration Gamma", gamma}};
    for (const auto& p : parameters) {
        bool found = false;
        for (std::size_t i = 0; i < m_additional_labels.size() && i < m_additional_values.size(); ++i) {
            if (m_additional_labels[i].find(p.label) != std::string::npos) {
                m_additional_values[i] = p.value;
                found = true;
                break;
            }
        }
        if (!found) {
            m_additional_labels.push_back(p.label);
            m_additional_units.push_back(kUnitsDimensionless);
            m_additional_values.push_back(p.value);
            m_number_of_additional_parameters = static_cast<int>(m_additional_labels.size());
        }
    }
    m_mfp_parameter_index = -1;
    m_modified = true;
}

void CVamasBlock::SetToFMassCalibrationPoints(const std::string& text)
{
    std::string line = std::string(kPointsKey) + text;
    if (line.size() >= kLongestPointsLine)
        line = std::string(kPointsKey) + " Too Many";
    for (std::string& existing : m_comment_lines) {
        if (existing.find(kPointsKey) != std::string::npos) {
            existing = line;
            return;
        }
    }
    AddCommentLine(line);
}

void CVamasBlock::GetToFMassCalibrationPoints(std::string& text) const
{
    for (const std::string& line : m_comment_lines) {
        if (line.find(kPointsKey) != std::string::npos) {
            text = line;
            return;
        }
    }
    text = "Not Calibrated";
}

int CVamasBlock::CalibrateToFMassFromRegions(int three_term)
{
    if (m_technique != kTechniqueSIMS)
        return 0;
    SetToFMassCalibrationPoints("None");
    const int n = static_cast<int>(m_regions.size());
    if (n < 2 || n > kMaxPoints)
        return 0;
    CalibrationPoints points;
    CIsotopeMassTable table;
    const auto formula_mass = [&table](const std::string& formula) { return table.GetFormulaMass(formula, false); };
    for (const CQuantRegion& region : m_regions) {
        double mass = 0.0, time = 0.0;
        std::string name;
        if (!region.GetFormulaMass(formula_mass, mass, time, name) || !(mass > 0.0) || !std::isfinite(time))
            return 0;
        points.Add(mass, time, name);
    }
    return StoreFit(*this, three_term, 1.0, points);
}

int CVamasBlock::CalibrateToFMassFromPoints(int three_term, int from_library, const std::vector<double>& masses,
                                            const std::vector<double>& times)
{
    if (m_technique != kTechniqueSIMS)
        return 0;
    SetToFMassCalibrationPoints("None");
    CalibrationPoints given;
    std::vector<std::string> names;
    if (from_library) {
        CollectLibraryPoints(given, names);
    } else {
        if (masses.size() != times.size())
            return 0;
        given.masses = masses;
        given.times = times;
        for (double t : times)
            names.push_back(qx::Format("%lg", t));
    }
    const double* values = nullptr;
    const int count = ActiveData(values);
    if (count < 1)
        return 0;
    const double time_scale = std::max(count / 1000.0, 5000.0);
    const int n = given.Count();
    CalibrationPoints points;
    if (n < 2 || n > kMaxPoints || !NamePoints(given, names, points))
        return 0;
    return StoreFit(*this, three_term, time_scale, points);
}

int CVamasBlock::CalibrateToFMassFromLibrary(int three_term)
{
    return CalibrateToFMassFromPoints(three_term, 1, {}, {});
}

int CVamasBlock::AdjustToFMassCalibration()
{
    if (m_technique != kTechniqueSIMS)
        return 0;
    SetToFMassCalibrationPoints("None");
    CalibrationPoints given;
    std::vector<std::string> names;
    CollectLibraryPoints(given, names);
    const int n = given.Count();
    if (n < 3 || n > kMaxPoints) {
        qx::Desktop().Message("Adjustment requires at least three calibration points");
        return 0;
    }
    CalibrationPoints points;
    if (!NamePoints(given, names, points))
        return 0;
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    if (!FitQuadraticLaw(points, alpha, beta, gamma))
        return 0;
    SetToFMassCalibration(alpha, beta, gamma);
    SetToFMassCalibrationPoints(points.text);
    return 1;
}
