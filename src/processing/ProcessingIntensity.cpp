// Intensity calibration: transmission division, kinetic-energy power laws,
// escape-depth ratios, the transmission variable and overlayer thickness.
#include "processing/Processing.h"

#include "processing/ProcessingArrays.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <vector>

using processing_arrays::ActiveValues;
using processing_arrays::SavedActiveValues;
using processing_arrays::Values;

namespace {

using processing_arrays::kTiny;

// Kinetic energy of every point: the abscissa variable, or the displayed
// start and step, without the calibration shift. FALSE when an abscissa
// variable is named but cannot be had.
bool PointEnergies(CVamasBlock* block, int n, std::vector<double>& energies)
{
    energies.resize(static_cast<std::size_t>(n));
    if (block->HasAbscissaVariable() == 1) {
        double* a = nullptr;
        int count = 0;
        if (!processing_arrays::AbscissaVariable(block, a, count))
            return false;
        // Points beyond a short abscissa are filled with 0, but the function then reports failure,
        // so callers do not compute with them.
        for (int i = 0; i < n; ++i)
            energies[static_cast<std::size_t>(i)] = i < count ? a[i] : 0.0;
        return count >= n;
    }
    const double start = block->GetDisplayAbscissaStart();
    const double step = block->GetDisplayAbscissaStep();
    for (int i = 0; i < n; ++i)
        energies[static_cast<std::size_t>(i)] = start + i * step;
    return true;
}

}  // namespace

// Corrects the active variable in two steps: an optional division by a transmission variable, then
// a factor for the energy of each point. The energies are fetched before any value changes, so a
// failure there leaves the values unscaled.
bool CProcessing::IntensityCalibrate(CVamasBlock* block, double exponent, int variable, int divide)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    std::vector<double> energies;
    if (!PointEnergies(block, n, energies))
        return false;
    if (divide) {
        // The value -2 asks for the block's own transmission variable; other values are used as
        // the variable index.
        const int k = variable == -2 ? block->GetTransmissionVariableIndex() : variable;
        double* t = nullptr;
        int tn = 0;
        // The active variable is not divided by itself, and when the divisor cannot be had the
        // energy correction still goes ahead.
        if (k != block->GetActiveVariableIndex() && Values(block, k, t, tn)) {
            for (int i = 0; i < n && i < tn; ++i) {
                // Points with no usable transmission stay undivided, which avoids a division by
                // zero.
                if (t[i] > kTiny)
                    v[i] /= t[i];
            }
        }
    }
    const double reference = CVamasBlock::GetReferenceKineticEnergy(block);
    const int type = block->GetEscapeDepthType();
    const double parameter = block->GetMfpExponent();
    for (int i = 0; i < n; ++i) {
        const double e = energies[static_cast<std::size_t>(i)];
        // The exponent doubles as a switch, compared exactly. Any other value is a power law: an
        // energy of 4 times the reference with exponent -0.5 halves the value.
        if (exponent == kEscapeDepthExponent)
            v[i] *= EscapeDepthRatio(e, type, reference, parameter);
        else
            v[i] *= std::pow(e / reference, exponent);
    }
    return true;
}

// Applies one power law to the corresponding variables of the block, not just the active one. A
// variable that cannot be had stops the loop, leaving those before it already scaled.
bool CProcessing::KineticEnergyCalibrate(CVamasBlock* block, double exponent)
{
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    const int points = block->GetPointsPerOrdinate();
    std::vector<double> energies;
    if (points <= 0 || !PointEnergies(block, points, energies))
        return false;
    const double reference = CVamasBlock::GetReferenceKineticEnergy(block);
    for (int k = 0; k < block->GetNumberOfCorrespondingVariables(); ++k) {
        double* v = nullptr;
        int n = 0;
        if (!Values(block, k, v, n))
            return false;
        // Transmission and abscissa are not intensities, so scaling them would spoil later
        // divisions and the energies themselves.
        if (k == block->GetTransmissionVariableIndex() ||
            (block->HasAbscissaVariable() == 1 && k == block->GetAbscissaVariableIndex()))
            continue;
        // `energies` has one entry per point of an ordinate, so `n` must not exceed `points`.
        for (int j = 0; j < n; ++j)
            v[j] *= std::pow(energies[static_cast<std::size_t>(j)] / reference, exponent);
    }
    return true;
}

// Has two uses: a `value` above kTiny fills the variable with that constant, while a smaller one
// keeps its numbers and names it as the transmission.
bool CProcessing::SetTransmission(CVamasBlock* block, int variable, double value)
{
    if (block == nullptr)
        return false;
    if (value > kTiny) {
        block->SaveOriginalData();
        double* v = nullptr;
        int n = 0;
        if (!Values(block, variable, v, n))
            return false;
        for (int i = 0; i < n; ++i)
            v[i] = value;
        return true;
    }
    block->SetCorrespondingVariable(variable, "transmission", kUnitsDimensionless);
    // Runs after the relabelling so that the index is worked out with the new label in place.
    block->UpdateTransmissionVariableIndex();
    return true;
}
