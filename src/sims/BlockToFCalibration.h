// The ToF-SIMS mass calibration of a block: least-squares fits of the
// coefficients from its regions, from given points or from the exact-mass
// library's lines with a defined time bin, and the automatic calibration
// from unit-mass peaks. The stored coefficients and the conversions are the
// block's own (CVamasBlock::TimeBinToMass, SetToFMassCalibration).
#pragma once

#include <vector>

class CElementLib;
class CVamasBlock;
namespace qx {
class IReporter;
}

// The fits: SIMS blocks only; a failure leaves the coefficients and
// writes "None" as the points. The square-root law m = C (t - t0)^2
// unless `three_term` (and three points or more) asks for the quadratic.
// The library points come from `exact_mass`; null has none.
int CalibrateToFMassFromRegions(CVamasBlock& block, int three_term);
int CalibrateToFMassFromPoints(CVamasBlock& block, int three_term, int from_library, const std::vector<double>& masses,
                               const std::vector<double>& times, const CElementLib* exact_mass);
int CalibrateToFMassFromLibrary(CVamasBlock& block, int three_term, const CElementLib* exact_mass);
// Refuses fewer than three library points, told through `reporter`.
int AdjustToFMassCalibration(CVamasBlock& block, const CElementLib* exact_mass, qx::IReporter& reporter);
// Square-root calibration from three consecutive unit-mass peaks.
int AutoCalibrateToFMass(CVamasBlock& block);
