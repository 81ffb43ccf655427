// Transmission functions of a block: the transmission variable added, the
// tabulated form interpolated and the five analytic forms written into it.
#include "quant/blocks/BlockTransmission.h"

#include "numerics/Tiny.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Both polynomial forms write this in place of a result when the polynomial's value lies outside
// the open interval from -35 to 35; a NaN fails both comparisons and ends here too.
constexpr double kOutOfRange = 1e37;

// Horner evaluation of c[0] + c[1] x + ... + c[m-1] x^(m-1).
double Polynomial(const double* c, int m, double x)
{
    // Starts at the highest coefficient and folds downwards: c = {1, 2, 3} at x = 2 gives 3, then
    // 3*2+2 = 8, then 8*2+1 = 17.
    double y = 0.0;
    for (int i = m - 1; i >= 0; --i)
        y = y * x + c[i];
    return y;
}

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
        // A negative point count is raised to 0 before the cast, which would otherwise turn it
        // into a huge unsigned number. The smaller of the two sizes keeps the index inside the
        // array.
        const std::size_t n = std::min(current.size(), static_cast<std::size_t>(std::max(block.GetPointsPerOrdinate(), 0)));
        for (std::size_t i = 0; i < n; ++i) {
            // Each energy is computed from its index, not by repeated addition, so rounding does
            // not build up along the axis.
            current[i] = value(start + static_cast<double>(i) * step);
            if (original != nullptr)
                (*original)[i] = current[i];
        }
    }
    // This is reached with `keep` as well, so the name, the unit and the modified mark are set
    // even when no value changes.
    block.SetCorrespondingVariable(t, "Transmission", kUnitsDimensionless);
    block.SetModified(true);
    return 1;
}

}  // namespace

// Only a block with exactly one variable and a positive point count grows. Otherwise the current
// count is returned, so a second call reports 2 and adds nothing.
int AddTransmissionVariable(CVamasBlock& block, double value)
{
    if (block.m_number_of_variables != 1 || block.m_points_per_ordinate <= 0)
        return block.m_number_of_variables;
    // Keep every list at the one variable before appending.
    block.m_variable_labels.resize(1, "Intensity");
    block.m_variable_units.resize(1, kUnitsDimensionless);
    block.m_ordinates.resize(1);
    block.m_original_ordinates.resize(1);
    block.m_minimum_ordinates.resize(1, 0.0);
    block.m_maximum_ordinates.resize(1, 1.0);

    block.m_variable_labels.emplace_back("Transmission");
    block.m_variable_units.push_back(kUnitsDimensionless);
    block.m_ordinates.push_back(
        std::make_unique<OrdinateArray>(static_cast<std::size_t>(block.m_points_per_ordinate), value));
    // The new variable gets an empty slot, which keeps the lists parallel; FillTransmission then
    // finds no original and writes the current array alone.
    block.m_original_ordinates.emplace_back();
    block.m_minimum_ordinates.push_back(0.0);
    block.m_maximum_ordinates.push_back(1.0);
    block.m_number_of_variables = 2;
    // The total covers both variables: 100 points each make 200.
    block.m_number_of_ordinate_values = 2 * block.m_points_per_ordinate;
    block.m_transmission_index = 1;
    return block.m_number_of_variables;
}

// Expects x in ascending order and follows the straight line through two neighbouring points.
// Energies beyond the table extend the end segment. With x = {100, 200, 400} and y = {1, 2, 3},
// energy 300 gives 2 + 100/200 = 2.5, and 500 gives 2 + 300/200 = 3.5.
double InterpolateTransmissionTable(const double* x, const double* y, int n, double energy)
{
    if (x == nullptr || y == nullptr || n < 2)
        return 1.0;
    int k = 0;
    for (int i = 0; i < n && !(x[i] > energy); ++i)
        k = i;
    // The last point has no right-hand neighbour, so the segment before it is used; n >= 2 keeps
    // lo from going negative.
    const int lo = k >= n - 1 ? n - 2 : k;
    const int hi = lo + 1;
    const double width = x[hi] - x[lo];
    // The negated test also catches NaN and descending x; 1.0 leaves a value multiplied by it
    // unchanged.
    if (!(width > 1e-40))
        return 1.0;
    return y[lo] + (energy - x[lo]) / width * (y[hi] - y[lo]);
}

// The polynomial runs over log10(E / pass) and its result is an exponent. With c = {0, -1}, pass
// 20 and E = 200, y is -1 and the value is 0.1 * 20 = 2.
int SetLogPolynomialTransmission(CVamasBlock& block, const double* c, int m)
{
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    if (block.m_points_per_ordinate <= 2 || m < 1 || c == nullptr || !(pass >= numerics::kTiny))
        return 0;
    return FillTransmission(block, false, [&](double e) {
        // Energies under kTiny are raised to it, because the logarithm needs a positive argument.
        const double y = Polynomial(c, m, std::log10((e < numerics::kTiny ? numerics::kTiny : e) / pass));
        return (y > -35.0 && y < 35.0) ? std::pow(10.0, y) * pass : kOutOfRange;
    });
}

// Here the polynomial's value is used directly, not as an exponent. With pass 20, a = 5, s = 5 and
// E = 200 the argument is (10 - 5) / 5 = 1; c = {1, 2} then gives 3, and d = 2 makes it 3 * 20 / 2
// = 30.
int SetScaledPolynomialTransmission(CVamasBlock& block, const double* c, int m, double d, double a, double s)
{
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    if (block.m_points_per_ordinate <= 2 || m < 1 || c == nullptr || !(std::fabs(d) >= numerics::kTiny) ||
        !(std::fabs(s) >= numerics::kTiny) || !(pass >= numerics::kTiny))
        return 0;
    return FillTransmission(block, false, [&](double e) {
        const double y = Polynomial(c, m, ((e < numerics::kTiny ? numerics::kTiny : e) / pass - a) / s);
        return (y > -35.0 && y < 35.0) ? y * pass / d : kOutOfRange;
    });
}

// In mode 0 the energy ratio sits inside the power and pass is the factor; in mode 1 pass sits
// inside and E / pass is the factor. With a = 1, b = 1, mode 0, pass 10 and E = 10, the value is
// 10 * 1/2 = 5.
int SetPhiTransmission(CVamasBlock& block, double a, double b)
{
    if (block.m_points_per_ordinate <= 2)
        return 0;
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    const int mode = block.m_analyser_mode;
    // A zero pass energy or retard ratio has no transmission of this form.
    if ((mode == 0 || mode == 1) && !(std::fabs(pass) >= numerics::kTiny))
        return 0;
    const double a2 = a * a;
    // Any other mode sets `keep`, so the lambda is not called and its division by an unchecked
    // pass cannot happen.
    return FillTransmission(block, mode != 0 && mode != 1, [&](double e) {
        if (mode == 0)
            return pass * std::pow(a2 / (a2 + (e / pass) * (e / pass)), b);
        return (e / pass) * std::pow(a2 / (a2 + pass * pass), b);
    });
}

int SetPowerLawTransmission(CVamasBlock& block, double a, double b)
{
    if (block.m_points_per_ordinate <= 2)
        return 0;
    const bool fat = block.m_analyser_mode == 0;
    double largest = 0.0;
    // The lambda captures `largest` by reference, so the maximum found while filling is available
    // afterwards for the scaling.
    const int result = FillTransmission(block, !fat, [&](double e) {
        if (!(e > numerics::kTiny))
            return 1.0;
        const double value = std::pow(e, b) * (1.0 - std::exp(-3.0 * e / 1486.6));
        largest = std::max(largest, value);
        return value;
    });
    // Only mode 0 goes on to the scaling, and the last test keeps the division away from a zero
    // maximum.
    if (result == 0 || !fat || !(largest > numerics::kTiny))
        return result;
    const int t = block.m_transmission_index;
    OrdinateArray& current = *block.m_ordinates[static_cast<std::size_t>(t)];
    OrdinateArray* original = nullptr;
    if (t < static_cast<int>(block.m_original_ordinates.size()) && block.m_original_ordinates[t] &&
        block.m_original_ordinates[t]->size() == current.size())
        original = block.m_original_ordinates[static_cast<std::size_t>(t)].get();
    for (std::size_t i = 0; i < current.size(); ++i) {
        // Scales the peak to a: with a = 1, the values 2, 4 and 8 become 0.25, 0.5 and 1.
        current[i] = a * current[i] / largest;
        if (original != nullptr)
            (*original)[i] = current[i];
    }
    return result;
}

int SetNPLTransmission(CVamasBlock& block, double a0, double a1, double a2, double a3, double a4, double b1,
                       double b2, double b3, double b4)
{
    if (block.m_points_per_ordinate <= 2)
        return 0;
    const int mode = block.m_analyser_mode;
    return FillTransmission(block, mode != 0 && mode != 1, [&](double e) {
        // g is 0 at E = 1000, where the quotient is simply a0, and 1 at E = 2000, where it is the
        // sum of the a's over 1 plus the sum of the b's.
        const double g = (e - 1000.0) / 1000.0;
        const double numerator = a0 + g * (a1 + g * (a2 + g * (a3 + g * a4)));
        const double denominator = 1.0 + g * (b1 + g * (b2 + g * (b3 + g * b4)));
        // A denominator that is negative or not above kTiny yields 1.0; in mode 1 that 1.0 is
        // still divided by the energy.
        const double t = denominator > numerics::kTiny ? numerator / denominator : 1.0;
        return mode == 0 ? t : t / e;
    });
}
