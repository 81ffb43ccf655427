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

// Attenuation length in the EAL form 0.65 + 0.007 E^0.93.
double EffectiveAttenuationLength(double e)
{
    return 0.65 + 0.007 * std::pow(e, 0.93);
}

// TPP-2M inelastic mean free path with the material constants of carbon.
double Tpp2mLength(double e)
{
    const double nv = 4.0, rho = 3.513, mass = 12.01, gap = 5.4;
    const double u = nv * rho / mass;
    const double ep2 = 829.4 * u;
    const double beta = -0.1 + 0.944 / std::sqrt(ep2 + gap * gap) + 0.069 * std::pow(rho, 0.1);
    const double gamma = 0.191 / std::sqrt(rho);
    const double c = 1.97 - 0.91 * u;
    const double d = 53.4 - 20.8 * u;
    return e / (ep2 * (beta * std::log(gamma * e) - c / e + d / (e * e)));
}

}  // namespace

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
        const int k = variable == -2 ? block->GetTransmissionVariableIndex() : variable;
        double* t = nullptr;
        int tn = 0;
        if (k != block->GetActiveVariableIndex() && Values(block, k, t, tn)) {
            for (int i = 0; i < n && i < tn; ++i) {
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
        if (exponent == kEscapeDepthExponent)
            v[i] *= EscapeDepthRatio(e, type, reference, parameter);
        else
            v[i] *= std::pow(e / reference, exponent);
    }
    return true;
}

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
        if (k == block->GetTransmissionVariableIndex() ||
            (block->HasAbscissaVariable() == 1 && k == block->GetAbscissaVariableIndex()))
            continue;
        for (int j = 0; j < n; ++j)
            v[j] *= std::pow(energies[static_cast<std::size_t>(j)] / reference, exponent);
    }
    return true;
}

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
    block->UpdateTransmissionVariableIndex();
    return true;
}

double CProcessing::EscapeDepthRatio(double e1, int type, double e2, double parameter)
{
    if (type == 1)
        return std::fabs(parameter) > kTiny ? std::pow(e1 / e2, parameter) : 1.0;
    if (type < 2 || type > 6)
        return 1.0;
    double l1 = 0.0, l2 = 0.0;
    if (type == 3) {
        l1 = 0.73 + 0.0095 * std::pow(e1, 0.872);
        l2 = 0.73 + 0.0095 * std::pow(e2, 0.872);
    } else if (type == 5) {
        l1 = Tpp2mLength(e1);
        l2 = Tpp2mLength(e2);
    } else {
        l1 = EffectiveAttenuationLength(e1);
        l2 = EffectiveAttenuationLength(e2);
    }
    if (type == 6) {
        const double f1 = l1 * (1.0 - std::exp(-parameter / l1));
        const double f2 = l2 * (1.0 - std::exp(-parameter / l2));
        return (f1 > kTiny && parameter > kTiny) ? f2 / f1 : f1;
    }
    if (!(l1 > kTiny))
        return l1;
    if (type == 4) {
        const double k = std::pow(4.0, 0.38);
        return (l2 / l1) * std::exp(parameter / (l1 / k)) / std::exp(parameter / (l2 / k));
    }
    return l2 / l1;
}

double CProcessing::AttenuationLengthFormula(double e1, double i1, double e2, double i2, double z)
{
    if (!(e1 >= kTiny) || !(i1 >= kTiny) || !(e2 >= kTiny) || !(i2 >= kTiny) || !(z >= kTiny))
        return -1.0;
    const double l1 = EffectiveAttenuationLength(e1) / std::pow(z, 0.38);
    const double l2 = EffectiveAttenuationLength(e2) / std::pow(z, 0.38);
    if (e2 > e1 && i1 * l2 < i2 * l1) {
        if (!(std::fabs(l2 - l1) > kTiny) || !(l1 > kTiny) || !(l2 > kTiny))
            return -1.0;
        const double k = std::pow(4.0, 0.38);
        return std::log((i2 / l2) / (i1 / l1)) * l1 * l2 / (l2 - l1) / k;
    }
    const double r = i1 * l2 / (i2 * l1);
    auto g = [&](double t) { return r - (1.0 - std::exp(-t / l1)) / (1.0 - std::exp(-t / l2)); };
    double low = 0.001, high = 1000.0;
    double g_low = g(low);
    // Mended: without a change of sign there is no thickness to find; the
    // search would otherwise creep up to its upper end and report 1000.
    if (!(g_low * g(high) <= 0.0))
        return -1.0;
    for (int k = 0; k < 100000 && low != high; ++k) {
        const double mid = (low + high) / 2.0;
        if (mid == low || mid == high)
            break;
        const double g_mid = g(mid);
        if (g_low * g_mid < 0.0) {
            high = mid;
        } else {
            low = mid;
            g_low = g_mid;
        }
    }
    return (low + high) / 2.0;
}
