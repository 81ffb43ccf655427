// The ToF-SIMS mass calibration a block stores, mass = alpha t^2 + beta t +
// gamma over the time bin t: the conversions, the calibrated test, and the
// coefficients and calibration points written into the block.
#include "vamas/VamasBlock.h"

#include <cmath>

namespace {

// Converts between time bins and masses with three coefficients, and keeps the calibration in the
// block. SetToFMassCalibration updates the members used by the conversions together with matching
// additional parameters, so both hold the same values. The calibration points are kept apart as
// one comment line, which is found again by its key text.
constexpr const char* kPointsKey = "ToF Mass Calib Points:";
constexpr std::size_t kLongestPointsLine = 16384;

}  // namespace

double CVamasBlock::TimeBinToMass(double t) const
{
    return m_tof_alpha * t * t + m_tof_beta * t + m_tof_gamma;
}

double CVamasBlock::MassToTimeBin(double m) const
{
    if (std::fabs(m_tof_alpha) > 1e-200) {
        // Solves the quadratic for t and takes the root with the positive square root. With alpha
        // 1, beta 2, gamma 1 and m 9, d is 36 and t is (-2 + 6) / 2 = 2. If no real root exists
        // the mass is returned unchanged.
        const double d = m_tof_beta * m_tof_beta - 4.0 * m_tof_alpha * (m_tof_gamma - m);
        return d >= 0.0 ? (-m_tof_beta + std::sqrt(d)) / (2.0 * m_tof_alpha) : m;
    }
    // Without alpha and beta there is no inverse: the mass stays.
    return m_tof_beta != 0.0 ? (m - m_tof_gamma) / m_tof_beta : m;
}

// The derivative of TimeBinToMass, in mass per time bin: with alpha 1 and beta 2 it is 6 at t = 2.
double CVamasBlock::MassCalibrationSlope(double t) const
{
    return 2.0 * m_tof_alpha * t + m_tof_beta;
}

int CVamasBlock::IsToFTimeBinSpectrum() const
{
    // Coefficients count as a calibration only if alpha and gamma are non-zero and beta is not
    // exactly 1.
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
            // Labels match by substring, so one with extra text around the name is still updated
            // in place; only the first match changes.
            if (m_additional_labels[i].find(p.label) != std::string::npos) {
                m_additional_values[i] = p.value;
                found = true;
                break;
            }
        }
        // Label, unit and value are appended together because the three lists are parallel, and
        // the stored count must follow them.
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
    // The limit includes the 22 characters of the key, so up to 16361 characters of text are kept;
    // longer text is replaced as a whole, not cut.
    if (line.size() >= kLongestPointsLine)
        line = std::string(kPointsKey) + " Too Many";
    // An existing points line is overwritten, so repeated calibrations do not pile up comment
    // lines.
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
            // The whole line is returned, key included, so a caller must strip the key before
            // passing the text back to SetToFMassCalibrationPoints.
            text = line;
            return;
        }
    }
    text = "Not Calibrated";
}
