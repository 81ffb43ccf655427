// The results tables that fit the browser's selected spectra (targets) on
// the spectra of the active tile: the target factor analysis report
// (Malinowski's AET, REP, RET and SPOIL and the coefficients on the first
// n abstract factors) and the linear regression report (RMS, coefficients
// and coefficients per total sensitivity on a basis of spectra). In predict
// mode each target's data are replaced by the fitted combination. The
// Monte Carlo tables list the simulations and the covariance matrix of an
// error analysis of peaks or regions.
#pragma once

#include "calculator/ResultsTable.h"

#include <optional>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;
namespace qx {
class IReporter;
}

// What the reports read of the window around them; a missing part stops the
// report as it would without a view, browser or tile.
struct CFactorReportSource {
    CVamasFile* file = nullptr;  // the active view's current file
    const CVamasBlock* active = nullptr;
    std::optional<std::vector<int>> targets;  // the browser selection, in row order
    std::optional<std::vector<int>> tile;     // the active tile's block indices
};

class CFactorReports {
public:
    static constexpr int kMaxFactors = 200;
    static constexpr int kMaxBasis = 200;
    static constexpr const char* kRegionMissing = "A Region MUST be defined for each spectrum.";

    // True when the table is complete and its list is to be filled; false
    // after an early stop (with its message, told through `reporter`, when
    // it has one). Targets predicted before a stop keep their new data.
    static bool FillTargetFactorReport(qx::IReporter& reporter, CResultsTable& table,
                                       const CFactorReportSource& source, int factor_count, int predict);
    static bool FillRegressionReport(qx::IReporter& reporter, CResultsTable& table, const CFactorReportSource& source,
                                     int normalise, int subtract_background, int predict, int positive);

    // The identifier of the block `index` as the file's region list gives
    // it; empty when it has none.
    static std::string BlockName(CVamasFile& file, int index);
    // Region 0's channel range [a, b] on the block's displayed abscissa
    // (start x0, step dx); 0 without a region, -1 when the range cannot be
    // found.
    static int RegionChannels(const CVamasBlock& block, double& x0, double& dx, int& a, int& b);
    // A target of the reports: its active data (`points` values), its
    // background when subtracted, its displayed abscissa and the ends of
    // its region on it.
    struct CTarget {
        double* data = nullptr;
        int points = 0;
        const double* background = nullptr;
        double x0 = 0.0, dx = 0.0, xa = 0.0, xb = 0.0;
        int a = 0, b = 0;
    };
    // The target's data, less its background with `subtract_background`,
    // resampled from its region 0 onto r points into `work`. 1 done; 0
    // without a region (after the message); -1 on another failure.
    static int PrepareTarget(qx::IReporter& reporter, CVamasBlock& block, bool subtract_background, int r,
                             std::vector<double>& work, CTarget& target);
    // The Euclidean length s of `work`; with `normalise` and s above
    // `threshold` the values are divided by it, otherwise s is 1.
    static double ScaleToUnitLength(std::vector<double>& work, bool normalise, double threshold);
    // Values a .. b of `values` (regular from xa to xb) resampled onto r
    // points from xa to xb, written into `out` (r values). False when the
    // channel range does not lie inside the `count` values.
    static bool ResampleRange(const double* values, int count, int a, int b, double xa, double xb, int r,
                              double* out);
};
