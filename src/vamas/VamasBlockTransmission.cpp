// The transmission variable of a block: detection, creation, the tabulated
// and five analytic forms, and the name of the pass energy's transmission
// file beside the help file, which a read loads.
#include "vamas/VamasBlock.h"
#include "numerics/Tiny.h"

#include "vamas/ApplicationLinks.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <functional>

using numerics::kTiny;

namespace {

constexpr double kOutOfRange = 1e37;

// Horner evaluation of c[0] + c[1] x + ... + c[m-1] x^(m-1).
double Polynomial(const double* c, int m, double x)
{
    double y = 0.0;
    for (int i = m - 1; i >= 0; --i)
        y = y * x + c[i];
    return y;
}

// The folder stem: the help path without "hlp", ending in the dot; empty
// without an application or a help path ending in ".hlp".
std::string HelpStem()
{
    const std::string help = GetAppHelpPath();
    if (help.size() < 4 || qx::ToLower(help.substr(help.size() - 4)) != ".hlp")
        return std::string();
    return help.substr(0, help.size() - 3);
}

// The pass energy taken down to an integer; 0 when it is not a finite number.
int PassEnergyNumber(const CVamasBlock& block)
{
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    const double f = std::floor(pass);
    if (!std::isfinite(f))
        return 0;
    return static_cast<int>(std::clamp(f, -2147483648.0, 2147483647.0));
}

}  // namespace

// --- The transmission variable ---------------------------------------------

int CVamasBlock::DetectTransmissionVariable() const
{
    if (m_number_of_variables <= 1 || static_cast<int>(m_variable_labels.size()) != m_number_of_variables)
        return -1;
    const std::string last = qx::ToLower(m_variable_labels.back());
    return last.find("transmission") != std::string::npos ? m_number_of_variables - 1 : -1;
}

int CVamasBlock::UpdateTransmissionVariableIndex()
{
    const int index = DetectTransmissionVariable();
    if (index >= 0)
        m_transmission_index = index;
    return m_transmission_index;
}

int CVamasBlock::AddTransmissionVariable(double value)
{
    if (m_number_of_variables != 1 || m_points_per_ordinate <= 0)
        return m_number_of_variables;
    // Keep every list at the one variable before appending.
    m_variable_labels.resize(1, "Intensity");
    m_variable_units.resize(1, kUnitsDimensionless);
    m_ordinates.resize(1);
    m_original_ordinates.resize(1);
    m_minimum_ordinates.resize(1, 0.0);
    m_maximum_ordinates.resize(1, 1.0);

    m_variable_labels.emplace_back("Transmission");
    m_variable_units.push_back(kUnitsDimensionless);
    m_ordinates.push_back(std::make_unique<OrdinateArray>(static_cast<std::size_t>(m_points_per_ordinate), value));
    m_original_ordinates.emplace_back();
    m_minimum_ordinates.push_back(0.0);
    m_maximum_ordinates.push_back(1.0);
    m_number_of_variables = 2;
    m_number_of_ordinate_values = 2 * m_points_per_ordinate;
    m_transmission_index = 1;
    return m_number_of_variables;
}

double CVamasBlock::InterpolateTransmissionTable(const double* x, const double* y, int n, double energy)
{
    if (x == nullptr || y == nullptr || n < 2)
        return 1.0;
    int k = 0;
    for (int i = 0; i < n && !(x[i] > energy); ++i)
        k = i;
    const int lo = k >= n - 1 ? n - 2 : k;
    const int hi = lo + 1;
    const double width = x[hi] - x[lo];
    if (!(width > 1e-40))
        return 1.0;
    return y[lo] + (energy - x[lo]) / width * (y[hi] - y[lo]);
}

namespace {

// The frame shared by the analytic forms: the transmission variable's
// current array (and its saved original when of the same length) receive
// value(i, E(i)) at every point; `keep` leaves the values as they are. The
// variable is then named "Transmission". 0 when the variable is missing.
int FillTransmission(CVamasBlock& block, bool keep, const std::function<double(double)>& value)
{
    const int t = block.GetTransmissionVariableIndex();
    if (t < 0 || t >= static_cast<int>(block.m_ordinates.size()) || !block.m_ordinates[t])
        return 0;
    OrdinateArray& current = *block.m_ordinates[static_cast<std::size_t>(t)];
    OrdinateArray* original = nullptr;
    if (t < static_cast<int>(block.m_original_ordinates.size()) && block.m_original_ordinates[t] &&
        block.m_original_ordinates[t]->size() == current.size())
        original = block.m_original_ordinates[static_cast<std::size_t>(t)].get();
    if (!keep) {
        const double start = block.GetDisplayAbscissaStart();
        const double step = block.GetDisplayAbscissaStep();
        const std::size_t n = std::min(current.size(), static_cast<std::size_t>(std::max(block.GetPointsPerOrdinate(), 0)));
        for (std::size_t i = 0; i < n; ++i) {
            current[i] = value(start + static_cast<double>(i) * step);
            if (original != nullptr)
                (*original)[i] = current[i];
        }
    }
    block.SetCorrespondingVariable(t, "Transmission", kUnitsDimensionless);
    block.SetModified(true);
    return 1;
}

}  // namespace

int CVamasBlock::SetLogPolynomialTransmission(const double* c, int m)
{
    double pass = 0.0;
    GetAnalyserPassEnergy(pass);
    if (m_points_per_ordinate <= 2 || m < 1 || c == nullptr || !(pass >= kTiny))
        return 0;
    return FillTransmission(*this, false, [&](double e) {
        const double y = Polynomial(c, m, std::log10((e < kTiny ? kTiny : e) / pass));
        return (y > -35.0 && y < 35.0) ? std::pow(10.0, y) * pass : kOutOfRange;
    });
}

int CVamasBlock::SetScaledPolynomialTransmission(const double* c, int m, double d, double a, double s)
{
    double pass = 0.0;
    GetAnalyserPassEnergy(pass);
    if (m_points_per_ordinate <= 2 || m < 1 || c == nullptr || !(std::fabs(d) >= kTiny) ||
        !(std::fabs(s) >= kTiny) || !(pass >= kTiny))
        return 0;
    return FillTransmission(*this, false, [&](double e) {
        const double y = Polynomial(c, m, ((e < kTiny ? kTiny : e) / pass - a) / s);
        return (y > -35.0 && y < 35.0) ? y * pass / d : kOutOfRange;
    });
}

int CVamasBlock::SetPhiTransmission(double a, double b)
{
    if (m_points_per_ordinate <= 2)
        return 0;
    double pass = 0.0;
    GetAnalyserPassEnergy(pass);
    const int mode = m_analyser_mode;
    // A zero pass energy or retard ratio has no transmission of this form.
    if ((mode == 0 || mode == 1) && !(std::fabs(pass) >= kTiny))
        return 0;
    const double a2 = a * a;
    return FillTransmission(*this, mode != 0 && mode != 1, [&](double e) {
        if (mode == 0)
            return pass * std::pow(a2 / (a2 + (e / pass) * (e / pass)), b);
        return (e / pass) * std::pow(a2 / (a2 + pass * pass), b);
    });
}

int CVamasBlock::SetPowerLawTransmission(double a, double b)
{
    if (m_points_per_ordinate <= 2)
        return 0;
    const bool fat = m_analyser_mode == 0;
    double largest = 0.0;
    const int result = FillTransmission(*this, !fat, [&](double e) {
        if (!(e > kTiny))
            return 1.0;
        const double value = std::pow(e, b) * (1.0 - std::exp(-3.0 * e / 1486.6));
        largest = std::max(largest, value);
        return value;
    });
    if (result == 0 || !fat || !(largest > kTiny))
        return result;
    const int t = m_transmission_index;
    OrdinateArray& current = *m_ordinates[static_cast<std::size_t>(t)];
    OrdinateArray* original = nullptr;
    if (t < static_cast<int>(m_original_ordinates.size()) && m_original_ordinates[t] &&
        m_original_ordinates[t]->size() == current.size())
        original = m_original_ordinates[static_cast<std::size_t>(t)].get();
    for (std::size_t i = 0; i < current.size(); ++i) {
        current[i] = a * current[i] / largest;
        if (original != nullptr)
            (*original)[i] = current[i];
    }
    return result;
}

int CVamasBlock::SetNPLTransmission(double a0, double a1, double a2, double a3, double a4, double b1, double b2,
                                    double b3, double b4)
{
    if (m_points_per_ordinate <= 2)
        return 0;
    const int mode = m_analyser_mode;
    return FillTransmission(*this, mode != 0 && mode != 1, [&](double e) {
        const double g = (e - 1000.0) / 1000.0;
        const double numerator = a0 + g * (a1 + g * (a2 + g * (a3 + g * a4)));
        const double denominator = 1.0 + g * (b1 + g * (b2 + g * (b3 + g * b4)));
        const double t = denominator > kTiny ? numerator / denominator : 1.0;
        return mode == 0 ? t : t / e;
    });
}

// --- The pass energy's transmission file ----------------------------------

void CVamasBlock::GetTransmissionFileName(std::string& path, std::string& name, const std::string& suffix) const
{
    const bool default_file = name == "default file";
    name.clear();
    path.clear();
    const std::string stem = HelpStem();
    if (stem.empty())
        return;
    name = default_file ? std::string("TF_Default.txt") : qx::Format("TF%d.txt", PassEnergyNumber(*this));
    path = stem + suffix + "/" + name;
}
