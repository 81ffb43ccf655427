// Linear analysis of spectra: every target spectrum explained as a
// non-negative combination of basis spectra, fitted on a common grid. The
// result file holds per target a copy of the target, the fitted curve
// "LLS Curve" and every basis spectrum scaled by its coefficient.
#pragma once

#include "dataops/NewFileResult.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

namespace qx {
class IReporter;
}

class CLinearRegression {
public:
    static constexpr int kMaxBasis = 200;
    static constexpr int kMaxBlocks = 16384;

    virtual ~CLinearRegression() = default;

    static constexpr const char* kCopyModelsQuestion =
        "Copy Peak Models from Basis Spectra to Original Data in LLS file?";

    // Fits the blocks `targets` of `file` to the blocks `basis` (both file
    // indices) and builds the "_LREGR" file named after `title`. No file and
    // no message on failure. `keep_negative` false sets negative
    // coefficients to 0.
    // The basis and target blocks are only read. When basis spectra carry
    // regions, `copy_models` is asked once whether the target copies take
    // the basis peak models behind an "Initial BG" region (none: no).
    CNewFileResult FitTargetsToBasis(CVamasFile& file, const std::vector<int>& basis,
                                     const std::vector<int>& targets, bool keep_negative, const std::string& title,
                                     const std::function<bool()>& copy_models = {});

    // kCopyModelsQuestion as a Yes/No question through `reporter`.
    static bool AskCopyPeakModels(qx::IReporter& reporter);

    // The non-negative least squares of the basis columns (see
    // calculator::NonNegativeLeastSquares).
    static bool NonNegativeLeastSquares(std::span<const double* const> basis_columns,
                                        std::span<double* const> work_columns, const double* target,
                                        double* coefficients, int points);

private:
    // The backgrounds and peak models of one fitted variable: the fitted
    // curve becomes the sum of the basis blocks (its background the target's
    // data), the target copy's background the sum of theirs; on the first
    // variable of a simple spectrum the basis components are rescaled and,
    // when the question is answered Yes, copied onto the target copy.
    struct CPeakModels;
    static bool SumBasisBlocks(CVamasFile& out, int variable, int first_basis, int count, bool simple,
                               bool first_variable, const std::vector<double>& area_scales, CPeakModels& models);

    // The common abscissa: the first basis block's, replaced by any later
    // block whose extremes do not lie at its ends. False below 2 points.
    static bool BuildGrid(const CVamasFile& file, const std::vector<int>& basis, std::vector<double>& grid);
};
