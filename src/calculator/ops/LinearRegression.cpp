/*
 * Fits target spectra by non-negative combinations of basis spectra and writes a new VAMAS file.
 * FitTargetsToBasis drives the work: BuildGrid picks a common abscissa, OntoGrid brings each basis
 * spectrum onto it, and the range-normalised columns are then reused for every target variable.
 * Each target fills a run of blocks in the output: its copy, the fitted curve, then one scaled
 * block per basis spectrum. Once those basis blocks are scaled for a variable, SumBasisBlocks adds
 * them up into the curve and handles backgrounds and peak models. Any failure on the way drops the
 * partly built file and returns an empty result.
 */
#include "calculator/ops/LinearRegression.h"

#include "calculator/LeastSquares.h"
#include "dataops/ResultName.h"
#include "elements/ElementLibraries.h"
#include "elements/blocks/BlockIdentify.h"
#include "fit/Component.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "processing/BlockPeakRegions.h"
#include "processing/BlockPropagation.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::string Trimmed(const std::string& text)
{
    const char* white = " \t\r\n";
    const std::size_t first = text.find_first_not_of(white);
    // Blank text has no first character to keep. Past this test at least one exists, so
    // find_last_not_of below cannot fail.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(white) - first + 1);
}

// Values of variable `variable` of `block` interpolated onto `grid` (0 more
// than one sampling interval beyond the block's abscissa).
bool OntoGrid(const CVamasBlock& block, int variable, const std::vector<double>& grid, std::vector<double>& out)
{
    std::vector<double> x;
    const double* y = nullptr;
    int n = 0;
    if (!block.GetAbscissaValues(x) || !block.GetOrdinateArray(variable, n, y) || y == nullptr)
        return false;
    // The table is limited to the shorter of the two arrays, so a mismatch between abscissa and
    // ordinate lengths cannot read past either.
    CInterpolate table;
    if (!table.SetIrregular(x.data(), std::min(n, static_cast<int>(x.size())), y, 0.0))
        return false;
    out.resize(grid.size());
    for (std::size_t r = 0; r < grid.size(); ++r)
        out[r] = table.Interpolate(grid[r], 0.0, 0.0);
    return true;
}

// Simple means at most two corresponding variables, or three when one of them is the abscissa.
// Only simple blocks get background sums, basis components, coefficient comments and the RMS line.
bool IsSimpleSpectrum(const CVamasBlock& block)
{
    const int variables = block.GetNumberOfCorrespondingVariables();
    return variables <= 2 || (variables <= 3 && block.HasAbscissaVariable());
}

// The variables that are fitted one by one: all but the abscissa and the transmission function,
// which describe the measurement and are not signals to be explained by the basis. With no
// abscissa variable the index is -1, which no v matches.
std::vector<int> EligibleVariables(const CVamasBlock& block)
{
    const int abscissa = block.HasAbscissaVariable() ? block.GetAbscissaVariableIndex() : -1;
    const int transmission = block.GetTransmissionVariableIndex();
    std::vector<int> variables;
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
        if (v != abscissa && v != transmission)
            variables.push_back(v);
    }
    return variables;
}

}  // namespace

// The answer to the copy question, shared by all targets of one run so that it is asked at most
// once. It holds a reference to the caller's function, which must outlive it.
struct CLinearRegression::CPeakModels {
    const std::function<bool()>& ask;
    bool asked = false;
    bool copy = false;
};

bool CLinearRegression::AskCopyPeakModels(qx::IReporter& reporter)
{
    return reporter.Confirm(kCopyModelsQuestion);
}

// Relies on the block order laid down by FitTargetsToBasis: the target copy at first_basis - 2,
// the curve at first_basis - 1 and the basis blocks from first_basis on. The basis blocks must
// already hold their scaled data for variable v. False makes the caller give up the whole file.
bool CLinearRegression::SumBasisBlocks(CVamasFile& out, int v, int first_basis, int count, bool simple,
                                       bool first_variable, const std::vector<double>& area_scales,
                                       CPeakModels& models)
{
    CVamasBlock* copy = out.GetBlock(first_basis - 2);
    CVamasBlock* curve = out.GetBlock(first_basis - 1);
    const double* orig = nullptr;
    double* pred = nullptr;
    int no = 0, np = 0;
    if (copy == nullptr || curve == nullptr || !copy->GetOrdinateArray(v, no, orig) ||
        !curve->GetOrdinateArray(v, np, pred) || orig == nullptr || pred == nullptr)
        return false;
    CalculateBackground(*copy);
    // A simple spectrum's copy takes the sum of the basis backgrounds.
    double* summed = nullptr;
    int ns = 0;
    // The pointer may have been set even when a later part of the test fails, for example on a
    // length mismatch. The else branch therefore clears it, and a null `summed` switches off the
    // background sum below.
    if (simple && FindPeakRegions(*copy, CElementLibraries(), 99) && copy->GetBackgroundArray(ns, summed) &&
        summed != nullptr && ns == no)
        std::fill(summed, summed + ns, 0.0);
    else
        summed = nullptr;

    // The fitted curve: the sum of the scaled basis blocks.
    std::fill(pred, pred + np, 0.0);
    bool any_regions = false;
    for (int b = 0; b < count; ++b) {
        CVamasBlock* block = out.GetBlock(first_basis + b);
        if (block == nullptr)
            return false;
        const bool regions = simple && block->GetNumberOfRegions() > 0;
        if (regions) {
            any_regions = true;
            // The ordinates were just overwritten with scaled values, so the background and then
            // the region areas are worked out again before the area is read.
            CalculateBackground(*block);
            CalculateRegionAreas(*block);
            // Once per target: the regions measure the active variable, so
            // a second variable would scale the same components again.
            if (first_variable && block->GetNumberOfComponents() > 0) {
                const CQuantRegion* own = block->GetRegion(0);
                const double area = own != nullptr ? std::fabs(own->GetArea()) : 0.0;
                // The factor is the new region area over the area in the source spectrum, whose
                // reciprocal is in area_scales. With a source area of 500 the scale is 0.002; a
                // new area of 200 gives 0.002 * 200 = 0.4, so the components shrink with the data.
                // A vanishing area gives 0.
                ScaleComponentAreas(*block, area < 1e-200 ? 0.0 : area_scales[static_cast<std::size_t>(b)] * area);
            }
        }
        const double* y = nullptr;
        int n = 0;
        if (!block->GetOrdinateArray(v, n, y) || y == nullptr)
            return false;
        // Runs over the shorter length, so a basis block of another size adds only the points both
        // have.
        for (int j = 0; j < std::min(n, np); ++j)
            pred[j] += y[j];
        const double* background = nullptr;
        int nbg = 0;
        if (summed != nullptr && regions && block->GetBackgroundArray(nbg, background) && background != nullptr &&
            nbg == ns)
            for (int j = 0; j < ns; ++j)
                summed[j] += background[j];
    }

    // The fitted curve's background is the target's data, meeting the curve
    // over three points at either end.
    double* target_curve = nullptr;
    int nc = 0;
    // With 10 points, 0 to 2 and 7 to 9 take the fitted values and 3 to 6 the target's data. With
    // 6 or fewer the two ends cover everything, so the whole background equals the curve.
    if (FindPeakRegions(*curve, CElementLibraries(), 99) && curve->GetBackgroundArray(nc, target_curve) &&
        target_curve != nullptr && nc == no && no == np)
        for (int j = 0; j < nc; ++j)
            target_curve[j] = (nc <= 6 || j < 3 || j >= nc - 3) ? pred[j] : orig[j];

    // The peak models onto the target copy, once per target: a second
    // variable would stack a second "Initial BG" and every component twice.
    if (simple && any_regions && first_variable) {
        // Marked as asked before the call, so the first answer holds for every later target. An
        // empty function counts as No.
        if (!models.asked) {
            models.asked = true;
            models.copy = models.ask && models.ask();
        }
        if (models.copy) {
            // The new region also becomes the program's default region.
            if (InsertSpanningRegion(*copy, "Initial BG", CQuantRegion::BG_LOCK))
                theDefaultRegion() = *copy->GetRegion(0);
            // The areas are brought up to date with the region just inserted, before the
            // components join the block.
            CalculateRegionAreas(*copy);
            for (int b = 0; b < count; ++b) {
                std::vector<CComponent> components;
                // No null check is needed, because the loop above has already returned for a
                // missing block. The components copied here have been rescaled there, so they
                // match the size of this target's contributions.
                out.GetBlock(first_basis + b)->CopyComponents(components);
                copy->AppendComponents(components);
            }
            // Concentrations depend on the full set of components, so they wait until all basis
            // models are appended.
            CalculateComponentConcentrations(*copy);
        }
    }

    // Points where the target is zero are left out of both the sum and the count. Data 10, 0, 20
    // against a curve of 12, 1, 16 gives squares 4 and 16 over 2 points, so the RMS is sqrt(10),
    // about 3.16.
    if (simple) {
        double sum = 0.0;
        int points = 0;
        for (int j = 0; j < std::min(no, np); ++j) {
            if (std::fabs(orig[j]) > 1e-200) {
                sum += (pred[j] - orig[j]) * (pred[j] - orig[j]);
                ++points;
            }
        }
        if (points > 0)
            curve->AddCommentLine(qx::Format("Linear regression RMS = %lg", std::sqrt(sum / points)));
    }
    return true;
}

bool CLinearRegression::NonNegativeLeastSquares(std::span<const double* const> basis_columns,
                                                std::span<double* const> work_columns, const double* target,
                                                double* coefficients, int points)
{
    return calculator::NonNegativeLeastSquares(basis_columns, work_columns, target, coefficients, points);
}

// Finds the lowest and highest abscissa of each block and cuts the grid to the stretch between
// them. Values 5, 1, 2, 3, 9, 4 have their extremes at positions 1 and 4, giving the grid 1, 2, 3,
// 9. A block that runs from high to low also replaces the grid, since its lowest value is not its
// first point.
bool CLinearRegression::BuildGrid(const CVamasFile& file, const std::vector<int>& basis, std::vector<double>& grid)
{
    grid.clear();
    for (int index : basis) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        std::vector<double> x;
        if (!block->GetAbscissaValues(x) || x.empty())
            return false;
        std::size_t low = 0, high = x.size() - 1;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] < x[low])
                low = i;
            if (x[i] > x[high])
                high = i;
        }
        if (grid.empty() || low != 0 || high != x.size() - 1) {
            const std::size_t a = std::min(low, high), b = std::max(low, high);
            // Catches an abscissa whose values are all equal: both extremes then stay at position
            // 0 and the stretch is a single point.
            if (b - a + 1 < 2)
                return false;
            grid.assign(x.begin() + static_cast<std::ptrdiff_t>(a), x.begin() + static_cast<std::ptrdiff_t>(b) + 1);
        }
    }
    return grid.size() >= 2;
}

CNewFileResult CLinearRegression::FitTargetsToBasis(CVamasFile& file, const std::vector<int>& basis,
                                                     const std::vector<int>& targets, bool keep_negative,
                                                     const std::string& title,
                                                     const std::function<bool()>& copy_models)
{
    CNewFileResult result;
    const int nb = static_cast<int>(basis.size());
    const int nt = static_cast<int>(targets.size());
    if (nt < 1 || nb < 1 || nb > kMaxBasis)
        return result;
    std::vector<double> grid;
    // The fit needs at least as many points as unknown coefficients.
    if (!BuildGrid(file, basis, grid) || static_cast<int>(grid.size()) < nb)
        return result;
    const int points = static_cast<int>(grid.size());

    // Basis matrix: each basis spectrum on the grid, divided by its range.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(nb));
    std::vector<double> area_scales(static_cast<std::size_t>(nb), 0.0);
    std::vector<std::string> names(static_cast<std::size_t>(nb));
    for (int b = 0; b < nb; ++b) {
        const CVamasBlock* block = file.GetBlock(basis[static_cast<std::size_t>(b)]);
        if (block == nullptr)
            return result;
        names[static_cast<std::size_t>(b)] = block->GetBlockIdentifier();
        std::vector<double>& column = columns[static_cast<std::size_t>(b)];
        if (!OntoGrid(*block, block->GetActiveVariableIndex(), grid, column))
            return result;
        // Dividing by the range puts strong and weak basis spectra on a similar footing; values
        // from 100 to 600 become 0.2 to 1.2, as no offset is removed. A flat column is left as it
        // is to avoid dividing by zero. The coefficients therefore belong to these columns and not
        // to the raw spectra.
        const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
        const double range = *hi - *lo;
        if (range > 1e-200)
            for (double& value : column)
                value /= range;
        if (const CQuantRegion* region = block->GetRegion(0)) {
            const double area = std::fabs(region->GetArea());
            area_scales[static_cast<std::size_t>(b)] = area < 1e-200 ? 0.0 : 1.0 / area;
        }
    }
    std::vector<const double*> basis_columns;
    for (const std::vector<double>& column : columns)
        basis_columns.push_back(column.data());
    // Scratch space for the solver, allocated once for all fits and cut into nb columns. With 100
    // points, column 2 starts at element 200.
    std::vector<double> work(static_cast<std::size_t>(nb) * static_cast<std::size_t>(points));
    std::vector<double*> work_columns;
    for (int b = 0; b < nb; ++b)
        work_columns.push_back(work.data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(points));

    // Each target needs its copy, its curve and nb basis blocks; 3 basis spectra and 4 targets
    // make 5 * 4 = 20 blocks. The product is formed in 64 bits so that many targets cannot
    // overflow before the limit is tested.
    const long long budget = static_cast<long long>(nb + 2) * nt;
    if (budget < 1 || budget > kMaxBlocks)
        return result;
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    out->CopyFileInfo(&file);
    if (!out->SetNumberOfBlocks(static_cast<int>(budget)))
        return result;
    const CVamasExp& header = out->GetExperiment();
    const std::string base = dataops::BaseName(title);

    // Index of the next free output block. With 3 basis spectra the first target fills blocks 0 to
    // 4 and the second starts at 5.
    int next = 0;
    CPeakModels models{copy_models};
    std::vector<double> values, coefficients(static_cast<std::size_t>(nb));
    for (int t = 0; t < nt; ++t) {
        CVamasBlock* target = file.GetBlock(targets[static_cast<std::size_t>(t)]);
        if (target == nullptr)
            return result;
        const bool simple = IsSimpleSpectrum(*target);
        const std::string sample = qx::Format("%d:", t) + target->GetSampleIdentifier();
        std::string species, transition;
        target->GetSpeciesLabel(species);
        target->GetTransitionLabel(transition);
        CVamasBlock* copy = nullptr;
        CVamasBlock* curve = nullptr;
        int first_basis = 0;
        bool first_variable = true;
        // Each variable gets its own fit and coefficients. The first one creates the output blocks
        // and their labels; later ones only write their data into the same blocks.
        for (int v : EligibleVariables(*target)) {
            if (!OntoGrid(*target, v, grid, values) ||
                !NonNegativeLeastSquares(basis_columns, work_columns, values.data(), coefficients.data(), points))
                return result;
            // The clamp applies to the coefficients after the fit; the others are not fitted
            // again.
            if (!keep_negative)
                for (double& c : coefficients)
                    c = std::max(c, 0.0);
            try {
                if (first_variable) {
                    copy = out->GetBlock(next);
                    curve = out->GetBlock(next + 1);
                    if (copy == nullptr || curve == nullptr)
                        return result;
                    copy->CopyFrom(*target, header, next, 1, 0, 1);
                    PropagateFrom(*copy, target, {.regions = true, .iterate = true, .prefit = true});
                    copy->SetSampleIdentifier(sample);
                    // The curve starts as a copy of the target so that it has the same abscissa
                    // and array lengths. SumBasisBlocks then replaces its data for each fitted
                    // variable.
                    curve->CopyFrom(*target, header, next + 1, 1, 0, 1);
                    curve->SetBlockIdentifier("LLS Curve");
                    curve->SetTransitionLabel(transition + " Predicted");
                    curve->SetSampleIdentifier(sample);
                    first_basis = next + 2;
                    next += 2;
                }
                for (int b = 0; b < nb; ++b) {
                    const int index = first_basis + b;
                    CVamasBlock* block = out->GetBlock(index);
                    if (block == nullptr)
                        return result;
                    if (first_variable) {
                        CVamasBlock* source = file.GetBlock(basis[static_cast<std::size_t>(b)]);
                        // The block takes the target's abscissa and variables first, then the
                        // regions of the basis spectrum, and its components when the target is
                        // simple. Its data is written further down.
                        block->CopyFrom(*target, header, index, 1, 0, 1);
                        PropagateFrom(*block, source,
                                      {.regions = true, .components = simple, .iterate = true, .prefit = true});
                        block->SetBlockIdentifier(names[static_cast<std::size_t>(b)]);
                        block->SetSpeciesLabel(Trimmed(species));
                        const std::string trimmed = Trimmed(transition);
                        // Tells the basis blocks of one target apart: with transition "2p" the
                        // first becomes "2p a" and the third "2p c". Without a transition the
                        // letter stands alone.
                        const char letter = static_cast<char>((97 + b) % 256);
                        block->SetTransitionLabel(trimmed.empty() ? std::string(1, letter) : trimmed + " " + letter);
                        block->SetSampleIdentifier(sample);
                        ++next;
                    }
                    const double c = coefficients[static_cast<std::size_t>(b)];
                    if (simple)
                        block->AddCommentLine(qx::Format("Linear Regression Coefficient = %lg", c));
                    CInterpolate table;
                    std::vector<double> x;
                    double* y = nullptr;
                    int n = 0;
                    // The normalised column lives on the common grid, while the block has the
                    // target's abscissa, so it is interpolated back. A column value of 0.4 with
                    // coefficient 250 is stored as 100.
                    if (!table.SetIrregular(grid.data(), points, columns[static_cast<std::size_t>(b)].data(), 0.0) ||
                        !block->GetAbscissaValues(x) || !block->GetOrdinateArray(v, n, y) || y == nullptr)
                        return result;
                    for (int j = 0; j < std::min(n, static_cast<int>(x.size())); ++j)
                        y[j] = c * table.Interpolate(x[static_cast<std::size_t>(j)], 0.0, 0.0);
                    block->SetCorrespondingVariable(v, qx::Format("%d , %d Intensity", v, t), kUnitsDimensionless);
                }
            } catch (const CVamasException&) {
                // Block copying can throw. The unfinished file is released by its unique_ptr and
                // the caller gets an empty result.
                return result;
            }

            // Must follow the loop over the basis, since it adds up the blocks that loop has just
            // scaled.
            if (!SumBasisBlocks(*out, v, first_basis, nb, simple, first_variable, area_scales, models))
                return result;
            first_variable = false;
        }
    }
    // Built last, when all blocks carry their final labels. Take then receives ownership of the
    // file.
    out->BuildSpectralRegionList();
    result.Take(std::move(out), base + "_LREGR", base + "_LREGR.vms");
    return result;
}
