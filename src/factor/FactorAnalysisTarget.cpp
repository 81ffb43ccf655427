// Target factor analysis: targets fitted by least squares on abstract factors.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/SVDecom.h"
#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>


// Replaces target spectra by their least-squares prediction from abstract factors, or measures
// their angle to a factor. The three public fitting methods only choose arguments for
// RunTargetFactorAnalysis and return 1 whatever it reports. That method finds the factor blocks
// through the first one, decomposes them once and then solves for each target in turn.
// TargetFactorAngles is separate: it leaves the blocks as they are and fills the angles vector.
int CFactorAnalysis::TargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                          const std::vector<int>& targets)
{
    RunTargetFactorAnalysis(file, factor_blocks, factors, targets, 0, -1);
    return 1;
}

// Passes 1 for all_variables, so each corresponding variable with the right length is fitted, not
// just the active one.
int CFactorAnalysis::TargetFactorAnalysisAllVariables(CVamasFile& file, const std::vector<int>& factor_blocks,
                                                      int factors, const std::vector<int>& targets)
{
    RunTargetFactorAnalysis(file, factor_blocks, factors, targets, 1, -1);
    return 1;
}

// Keeps a single factor's share of the fit. A negative choice is turned into -2, because -1 would
// ask the shared routine for the full sum.
int CFactorAnalysis::TargetFactorComponent(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                           const std::vector<int>& targets, int chosen)
{
    // Any value below -1 stands for "no term": the prediction is zero.
    RunTargetFactorAnalysis(file, factor_blocks, factors, targets, 0, chosen < 0 ? -2 : chosen);
    return 1;
}

// chosen: -1 keeps every term; otherwise only the term of factor `chosen`
// (none when it is out of range).
int CFactorAnalysis::RunTargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                             const std::vector<int>& targets, int all_variables, int chosen)
{
    const bool component = chosen != -1;
    if (targets.empty())
        return CFactorBlocks::Fail(m_reporter, "No Target Spectra Selected!");
    if (factor_blocks.empty())
        return CFactorBlocks::Fail(m_reporter, "No Abstract Factor Selected!");
    if (factors < 1 || factors > kMaxTargetFactors)
        return 0;
    CVamasBlock* first = file.GetBlock(factor_blocks[0]);
    if (first == nullptr)
        return 0;
    int background = 0, mode = 0;
    double norm = 0.0;
    // Mode and background are read from the first block alone and decide how predict treats all
    // the targets.
    const int is_factor = first->GetPCADataSettings(background, mode, norm);
    std::vector<int> list;
    // Without stored PCA settings a full fit goes on with the caller's blocks as factors, but a
    // request for a single component is refused.
    if (!is_factor) {
        if (component)
            return CFactorBlocks::Fail(m_reporter, "First Block in Active Tile is not an Abstract Factor!");
        m_reporter.Warn(
            "First Block in Active Tile is not an PCA Abstract Factor\nContinuing with Blocks in the Active Tile.");
        list = factor_blocks;
    } else {
        double eigenvalue = 0.0;
        std::vector<double> loadings;
        // The block list stored with the analysis replaces the caller's selection, and factors
        // then says how many of its leading entries to use.
        first->GetFactorLoadings(eigenvalue, list, loadings);
    }
    // Asking for 10 factors from a list of 4 uses 4; an empty stored list gives 0 and is refused.
    const int a = std::min<int>(factors, static_cast<int>(list.size()));
    if (a < 1)
        return CFactorBlocks::Fail(m_reporter, "Invalid number of abstract factors!");
    std::vector<const double*> table;
    int n = -1;
    for (int k = 0; k < a; ++k) {
        CVamasBlock* block = file.GetBlock(list[static_cast<std::size_t>(k)]);
        if (block == nullptr)
            return 0;
        int count = 0;
        double* values = nullptr;
        if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || values == nullptr)
            return 0;
        // Factors of one analysis share their length; others are refused.
        if (n >= 0 && count != n)
            return CFactorBlocks::Fail(m_reporter, "Vectors must have same number of data channels.");
        n = count;
        table.push_back(values);
    }
    // A least-squares fit needs more channels than factors, so equality is refused too.
    if (a >= n)
        return 0;
    // One decomposition serves all targets; predict only has to solve against it.
    CSVDecom svd(n, a);
    if (!svd.DecomposeColumns(table, 0))
        return 0;

    std::vector<double> y(static_cast<std::size_t>(n));
    std::vector<double> c(static_cast<std::size_t>(a));
    std::vector<double> p(static_cast<std::size_t>(n));
    // Fits one array and writes the prediction into it.
    auto predict = [&](double* target) {
        // The fit works on a copy, because the background branch below still needs the original
        // target values.
        std::copy(target, target + n, y.begin());
        // PCAImage takes square roots in mode 2, so the target must be brought to the same scale
        // before it is fitted.
        if (mode == 2)
            for (double& v : y)
                if (v > 1e-200)
                    v = std::sqrt(v);
        // A failed solve returns before anything is written, so the target keeps its values.
        if (!svd.Solve(y.data(), n, c.data()))
            return false;
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            if (!component) {
                for (int k = 0; k < a; ++k)
                    s += table[static_cast<std::size_t>(k)][i] * c[static_cast<std::size_t>(k)];
            } else if (chosen >= 0 && chosen < a) {
                // The weight comes from the fit with all a factors together, not from a new fit of
                // this factor alone.
                s = table[static_cast<std::size_t>(chosen)][i] * c[static_cast<std::size_t>(chosen)];
            }
            p[static_cast<std::size_t>(i)] = s;
        }
        for (int i = 0; i < n; ++i) {
            const double v = p[static_cast<std::size_t>(i)];
            // Mode 2 squares the prediction to undo the root: 3 is stored as 9, while -2 stays -2.
            // Otherwise, with background set, the target keeps what the factors do not explain, so
            // 10 with a prediction of 8 leaves 2.
            if (mode == 2)
                target[i] = v > 1e-100 ? v * v : v;
            else if (background)
                target[i] -= v;
            else
                target[i] = v;
        }
        return true;
    };

    // Counts finished targets. A missing block or array ends the loop and keeps the predictions
    // already made, whereas a target of another length is passed over before it is saved.
    int done = 0;
    for (int index : targets) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            break;
        int count = 0;
        double* values = nullptr;
        if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || values == nullptr)
            break;
        if (count != n)
            continue;
        // The copy has to be made before predict overwrites the array.
        block->SaveOriginalData();
        block->InsertHistoryEntry(-1, "PCA TFA PREDICTED VECTOR");
        if (!all_variables) {
            if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || values == nullptr ||
                count != n || !predict(values))
                break;
        } else {
            // Variables of another length are skipped. A failed fit ends only this block's
            // variables, and the block still counts as done; in the branch above it ends the whole
            // run.
            for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
                if (!block->GetOrdinateArray(v, count, values) || values == nullptr || count != n)
                    continue;
                if (!predict(values))
                    break;
            }
        }
        ++done;
    }
    return done;
}

int CFactorAnalysis::TargetFactorAngles(CVamasFile& file, const std::vector<int>& factor_blocks,
                                        const std::vector<int>& targets, std::vector<double>& angles)
{
    angles.clear();
    if (targets.empty() || factor_blocks.empty())
        return 0;
    int n = -1;
    // Serves both lists and shares n between them, so targets and factor blocks must all agree in
    // length. It also insists on a single corresponding variable, which is why index 0 is enough
    // below.
    auto check = [&](int index) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr || !file.GetBlockActiveOrdinate(index, count, values))
            return CFactorBlocks::Fail(m_reporter, nullptr);
        if (n >= 0 && count != n)
            return CFactorBlocks::Fail(m_reporter, "Vectors must have same number of data channels.");
        n = count;
        if (block->GetNumberOfCorrespondingVariables() != 1)
            return CFactorBlocks::Fail(m_reporter, "VAMAS blocks must have one corresponding variables.");
        return 1;
    };
    for (int index : targets)
        if (!check(index))
            return 0;
    for (int index : factor_blocks)
        if (!check(index))
            return 0;
    // All factor blocks are checked, but the angles are measured against the first one only.
    const CVamasBlock* factor = file.GetBlock(factor_blocks[0]);
    int f_count = 0;
    const double* f = nullptr;
    if (!factor->GetOrdinateArray(0, f_count, f) || f == nullptr)
        return 0;
    const double f_norm = CFactorBlocks::Norm(f, f_count);
    for (int index : targets) {
        const CVamasBlock* block = file.GetBlock(index);
        int count = 0;
        const double* t = nullptr;
        if (!block->GetOrdinateArray(0, count, t) || t == nullptr || count != f_count)
            return 0;
        double dot = 0.0;
        for (int i = 0; i < count; ++i)
            dot += t[i] * f[i];
        // Dividing by both norms makes the result independent of scale. Rounding can push the
        // quotient just past 1, where acos would give NaN, hence the clamp.
        const double denominator = CFactorBlocks::Norm(t, count) * f_norm;
        // A zero vector has no direction: its angle is reported as 90 degrees.
        const double cosine = denominator > 1e-300 ? std::clamp(dot / denominator, -1.0, 1.0) : 0.0;
        // Since atan(1) is 45 degrees in radians, the factor converts to degrees. For (1, 0) and
        // (1, 1) the cosine is 0.707 and the angle is 45.
        angles.push_back(std::acos(cosine) * 45.0 / std::atan(1.0));
    }
    return 1;
}
