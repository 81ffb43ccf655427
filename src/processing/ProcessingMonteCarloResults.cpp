// Result builders of the Monte Carlo analyses: replica scores in whitened
// principal-component space, the 68.3 % region and spread, and the result
// file of a table of repeated results.
#include "processing/Processing.h"

#include "fit/Component.h"
#include "multivariate/SVDecom.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Magnitudes up to this count as zero wherever a result would be divided by them.
constexpr double kResultTiny = 1e-200;

// The threshold of the 68.3 % region: the sorted score at ceil(0.683 N), or -1.
double MonteCarloInsideThreshold(const std::vector<double>& scores)
{
    // Sorts a copy, because the positions in `scores` identify the replicas.
    std::vector<double> sorted(scores);
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // With 100 scores the index is 69, and 69 scores lie below that value when none are equal.
    // With 3 scores the index is 3, past the end, so -1 is returned and no replica counts as
    // inside, scores being roots and not negative.
    const auto l = static_cast<size_t>(std::ceil(0.683 * static_cast<double>(n)));
    return l < n ? sorted[l] : -1.0;
}

// A result block of `points` values with the given variable labels.
bool SetUpMonteCarloResultBlock(CVamasBlock* block, int points, std::initializer_list<const char*> labels)
{
    if (block == nullptr)
        return false;
    // The variables are declared before the ordinates are allocated, so that storage is made for
    // the right number of them.
    block->SetNumberOfCorrespondingVariables(static_cast<int>(labels.size()));
    int v = 0;
    for (const char* label : labels)
        block->SetCorrespondingVariable(v++, label, kUnitsDimensionless);
    block->AllocateOrdinates(points);
    // Start and increment of 1 number the replicas from 1 upwards.
    block->SetAbscissaStart(1.0);
    block->SetAbscissaIncrement(1.0);
    block->SetAbscissaLabel("Index");
    block->SetTechnique(1);
    block->SetSignalCollectionTime(1.0);
    block->SetNumberOfScans(1);
    return true;
}

double* ResultVariable(CVamasBlock* block, int index, int points)
{
    int count = 0;
    double* values = nullptr;
    // An array shorter than `points` is refused as well, so callers may index up to their row
    // count.
    if (block->GetOrdinateArray(index, count, values) == 0 || values == nullptr || count < points)
        return nullptr;
    return values;
}


// The four variables of a result block; false when one cannot be had.
bool ResultVariables(CVamasBlock* block, int points, std::array<double*, 4>& variables)
{
    for (int v = 0; v < 4; ++v)
        if ((variables[static_cast<size_t>(v)] = ResultVariable(block, v, points)) == nullptr)
            return false;
    return true;
}

// A new result file of `blocks` blocks: experiment mode 4 ("NORM"), scan
// mode 0; null when the blocks cannot be had.
std::unique_ptr<CVamasFile> NewMonteCarloResultFile(int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(4);
    file->GetExperiment().SetScanMode(0);
    if (file->SetNumberOfBlocks(blocks) == 0)
        return nullptr;
    return file;
}

// The finished result file to `out`, when asked for, named `name`.
bool HandOverMonteCarloResults(std::unique_ptr<CVamasFile> file, const std::string& name,
                               std::unique_ptr<CVamasFile>* out)
{
    // Without a receiver the file is discarded, yet the call succeeds: the analyses also write
    // errors into the analysed block, which a caller may want on their own.
    if (out == nullptr)
        return true;
    file->BuildSpectralRegionList();
    file->SetPath(name);
    file->RenumberBlocks();
    *out = std::move(file);
    return true;
}

// Flags of the replicas inside the 68.3 % region of `scores` into `flags`.
void MarkInside(const std::vector<double>& scores, double* flags, int rows)
{
    const double threshold = MonteCarloInsideThreshold(scores);
    // The comparison is strict, so the replica whose score is the threshold itself stays outside.
    for (int i = 0; i < rows; ++i)
        flags[i] = scores[static_cast<size_t>(i)] < threshold ? 1.0 : 0.0;
}

// The scores block: the scores sorted and in replica order.
bool FillScoresBlock(CVamasBlock* block, const std::vector<double>& scores, int rows)
{
    // `scores` must have exactly `rows` entries, because the copies run over its whole length; the
    // callers compare the sizes first.
    if (!SetUpMonteCarloResultBlock(block, rows, {"Sorted Scores for Fitting Parameters", "Scores for Fitting Parameters"}))
        return false;
    double* sorted = ResultVariable(block, 0, rows);
    double* ordered = ResultVariable(block, 1, rows);
    if (sorted == nullptr || ordered == nullptr)
        return false;
    std::copy(scores.begin(), scores.end(), ordered);
    std::copy(scores.begin(), scores.end(), sorted);
    std::sort(sorted, sorted + rows);
    return true;
}

// Identifiers of a scores block of the analysed block.
void NameScoresBlock(CVamasBlock* block, const CVamasBlock& analysed)
{
    std::string species, transition;
    analysed.GetSpeciesLabel(species);
    analysed.GetTransitionLabel(transition);
    block->SetBlockIdentifier(analysed.GetBlockIdentifier() + " Scores");
    block->SetSampleIdentifier(analysed.GetSampleIdentifier());
    block->SetSpeciesLabel(species);
    block->SetTransitionLabel(transition + "Score");
    block->SetExperimentalVariableValue(0);
}

// Mean of `count` values.
double MeanOf(const double* values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    // An empty range gives 0 instead of a division by zero.
    return count > 0 ? sum / count : 0.0;
}

// The first replica inside the region (flag above 0.5) with the largest
// |values - centre|; -1 when none lies inside.
int LargestInside(const double* values, double centre, const double* flags, int rows)
{
    // The strict comparison keeps the earlier replica on a tie. Columns that already hold changes
    // are searched with a centre of 0.
    int best = -1;
    for (int i = 0; i < rows; ++i)
        if (flags[i] > 0.5 &&
            (best < 0 || std::fabs(values[i] - centre) > std::fabs(values[best] - centre)))
            best = i;
    return best;
}

// The percentage deviations of a %StDev block copied from a block whose
// variable 3 holds the percentages: p - m and (p - m) / m.
bool FillPercentDeviations(CVamasBlock* block, int rows, double& mean)
{
    double* absolute = ResultVariable(block, 0, rows);
    double* relative = ResultVariable(block, 1, rows);
    const double* percent = ResultVariable(block, 3, rows);
    if (absolute == nullptr || relative == nullptr || percent == nullptr)
        return false;
    // Blocks copied from the component analysis have the relative change first, so both labels are
    // set anew to match the order used here.
    block->SetCorrespondingVariable(0, "Absolute Change", kUnitsDimensionless);
    block->SetCorrespondingVariable(1, "Relative Change", kUnitsDimensionless);
    mean = MeanOf(percent, rows);
    for (int i = 0; i < rows; ++i) {
        const double d = percent[i] - mean;
        absolute[i] = d;
        // With a mean of 40 %, a replica at 42 % gives an absolute change of 2 and a relative one
        // of 0.05.
        relative[i] = std::fabs(mean) > kResultTiny ? d / mean : d;
    }
    return true;
}

}  // namespace

std::string CProcessing::MonteCarloDocumentName(const std::string& block_identifier)
{
    // Cuts at the last dot: "a.b.vms" becomes "a.b_MC_Simulations". A name whose only dot comes
    // first is kept whole.
    const size_t dot = block_identifier.rfind('.');
    const std::string stem =
        (dot != std::string::npos && dot > 0) ? block_identifier.substr(0, dot) : block_identifier;
    return stem + "_MC_Simulations";
}

// Expects component columns as ratios to their means, as EndMonteCarlo leaves them after enough
// replicas. It fills one block per table column, scores the replicas on the component columns
// together, and writes the resulting errors into the components of `block`.
bool CProcessing::AnalyseMonteCarloComponents(int columns, int completed, const double* table, CVamasBlock* block,
                                              std::unique_ptr<CVamasFile>* out)
{
    if (block == nullptr || table == nullptr || columns <= 6 || completed < 2 || block->GetNumberOfRegions() < 1)
        return false;
    const int c_count = block->GetNumberOfComponents();
    const int r_count = block->GetNumberOfRegions();
    const int params = 3 * c_count + 3 * r_count;
    // The three closing columns of a row must exist besides the parameters, although they are not
    // read here.
    if (params + 3 > columns)
        return false;
    const int rows = completed;
    std::string species, transition;
    block->GetSpeciesLabel(species);
    block->GetTransitionLabel(transition);

    // Parameter blocks come first, then the scores, then one percentage block per component. Two
    // components and one region give blocks 0 to 8, block 9 and blocks 10 to 11.
    std::unique_ptr<CVamasFile> file = NewMonteCarloResultFile(c_count + params + 1);
    if (!file)
        return false;
    auto at = [table, columns](int row, int column) {
        return table[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
    };
    static const char* const kQuantity[3] = {": Area", ": Position", ": FWHM"};
    // These pointers lead into the blocks of `file` and are used after the loop, so the ordinates
    // must not be allocated again in between.
    std::vector<double*> normalised(static_cast<size_t>(params));
    std::vector<double*> flags(static_cast<size_t>(params));
    for (int k = 0; k < params; ++k) {
        CVamasBlock* result = file->GetBlock(k);
        if (!SetUpMonteCarloResultBlock(result, rows,
                                        {"Relative Change", "Absolute Change", "Inside 68.3%", "Normalised Area"}))
            return false;
        // For component columns k / 3 is the component and k % 3 the quantity, so column 5 is the
        // width of component 1.
        const bool component_column = k < 3 * c_count;
        const CComponent* component = component_column ? block->GetComponent(k / 3) : nullptr;
        if (component_column && component == nullptr)
            return false;
        result->SetSpeciesLabel(species);
        if (component_column) {
            result->SetBlockIdentifier(component->GetName() + kQuantity[k % 3]);
            result->SetSampleIdentifier(block->GetSampleIdentifier() + ":" + component->GetTag());
            result->SetTransitionLabel(transition);
            result->SetExperimentalVariableValue(k);
        } else {
            result->SetBlockIdentifier(block->GetBlockIdentifier());
            result->SetSampleIdentifier(block->GetSampleIdentifier());
            result->SetTransitionLabel(transition + " Region");
            // The test guards the modulo, which would divide by zero for a block without
            // components.
            result->SetExperimentalVariableValue(c_count > 0 ? k % (3 * c_count) : k);
        }
        std::array<double*, 4> variables{};
        if (!ResultVariables(result, rows, variables))
            return false;
        // The names follow the label order above, relative before absolute; the region analysis
        // has these two the other way round. The pointers are copied, but writing through them
        // fills the block.
        auto [rel, abs, inside, norm] = variables;
        double v = 1.0;
        double weight = 0.0;  // 1 / (RSF x correction) of an area column
        if (component_column) {
            v = k % 3 == 0 ? component->GetArea() : (k % 3 == 1 ? component->GetPosition() : component->GetFwhm());
            const double rsf = component->GetRsf();
            const double correction = component->GetCorrection();
            // The weight stays 0 for positions, widths and region columns, so that component areas
            // alone enter the sum of each replica.
            if (k % 3 == 0 && rsf > kResultTiny && correction > kResultTiny)
                weight = 1.0 / (rsf * correction);
        }
        // Component columns are ratios to their means; region columns hold
        // the results themselves, so their changes are taken from their mean.
        double mean = 1.0;
        if (!component_column) {
            mean = 0.0;
            for (int i = 0; i < rows; ++i)
                mean += at(i, k);
            mean /= rows;
        }
        for (int i = 0; i < rows; ++i) {
            const double t = at(i, k);
            if (component_column) {
                // A ratio of 1.02 for an area of 500 gives a relative change of 0.02 and an
                // absolute one of 10.
                rel[i] = t - 1.0;
                abs[i] = (t - 1.0) * v;
            } else {
                abs[i] = t - mean;
                rel[i] = std::fabs(mean) > kResultTiny ? abs[i] / mean : abs[i];
            }
            // Stays 0 unless the scoring below succeeds.
            inside[i] = 0.0;
            norm[i] = t * v * weight;
        }
        normalised[static_cast<size_t>(k)] = norm;
        flags[static_cast<size_t>(k)] = inside;
    }
    for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        // The sum is complete before the values are overwritten. Weighted areas of 510 and 490
        // become 51 and 49 percent, and a replica whose sum is 0 gets zeros.
        for (int k = 0; k < params; ++k)
            sum += normalised[static_cast<size_t>(k)][i];
        for (int k = 0; k < params; ++k)
            normalised[static_cast<size_t>(k)][i] = sum != 0.0 ? 100.0 * normalised[static_cast<size_t>(k)][i] / sum : 0.0;
    }
    std::vector<double> percent_means(static_cast<size_t>(c_count), 0.0);
    for (int c = 0; c < c_count; ++c) {
        CVamasBlock* copy = file->GetBlock(params + 1 + c);
        if (copy == nullptr)
            return false;
        // Copied after the step above, because FillPercentDeviations reads the finished
        // percentages from variable 3 of the area block.
        copy->CopyFrom(*file->GetBlock(3 * c), file->GetExperiment(), 0, 0, 0, 0);
        if (!FillPercentDeviations(copy, rows, percent_means[static_cast<size_t>(c)]))
            return false;
    }
    CVamasBlock* score_block = file->GetBlock(params);
    if (score_block == nullptr)
        return false;
    NameScoresBlock(score_block, *block);

    std::vector<int> scored(static_cast<size_t>(3 * c_count));
    // Region columns are left out of the scoring, though their blocks receive the same flags
    // later.
    for (int k = 0; k < 3 * c_count; ++k)
        scored[static_cast<size_t>(k)] = k;
    std::vector<double> scores;
    if (c_count > 0)
        ComputeMonteCarloScores(file.get(), scored, scores);
    // Scoring gives no result when there are at least as many parameters as replicas. The flags
    // then stay 0 and the component errors unchanged, but the file is still handed over.
    if (static_cast<int>(scores.size()) == rows && c_count > 0) {
        // A replica lies inside or outside as a whole, so every parameter block gets identical
        // flags.
        for (int k = 0; k < params; ++k)
            MarkInside(scores, flags[static_cast<size_t>(k)], rows);
        if (!FillScoresBlock(score_block, scores, rows))
            return false;
        // The flags of block 0 can stand for all of them, as they were filled from the same
        // scores.
        const double* inside = flags[0];
        for (int c = 0; c < c_count; ++c) {
            CComponent* component = block->GetComponent(c);
            double largest[3] = {0.0, 0.0, 0.0};
            for (int q = 0; q < 3; ++q) {
                const int k = 3 * c + q;
                // The error is the largest change among the replicas inside the region, not a
                // standard deviation.
                const int best = LargestInside(ResultVariable(file->GetBlock(k), 0, rows), 0.0, inside, rows);
                largest[q] = best < 0 ? 0.0 : std::fabs(at(best, k) - 1.0);
            }
            // The change is a fraction of the mean, so it is scaled back: an area of 500 and a
            // change of 0.02 give 10.
            component->SetAreaStdev(component->GetArea() * largest[0]);
            component->SetPositionStdev(component->GetPosition() * largest[1]);
            component->SetFwhmStdev(component->GetFwhm() * largest[2]);

            CVamasBlock* copy = file->GetBlock(params + 1 + c);
            double* copy_flags = ResultVariable(copy, 2, rows);
            const double* deviation = ResultVariable(copy, 0, rows);
            if (copy_flags == nullptr || deviation == nullptr)
                return false;
            // The percentage block was copied before the flags were set, so they have to be
            // carried over now.
            std::copy(inside, inside + rows, copy_flags);
            copy->SetBlockIdentifier(file->GetBlock(3 * c)->GetBlockIdentifier() + " %StDev");
            copy->SetTransitionLabel(transition + " %StDev");
            copy->SetExperimentalVariableValue(c);
            // Variable 0 of this copy is the absolute change, which makes the error one in
            // percentage points.
            const int best = LargestInside(deviation, 0.0, inside, rows);
            component->SetPercentConcStdev(best < 0 ? 0.0 : std::fabs(deviation[best]));
        }
    }
    return HandOverMonteCarloResults(std::move(file), MonteCarloDocumentName(block->GetBlockIdentifier()), out);
}

// Scores the replicas twice, once on the region areas and once on their percentages, and writes
// the second error into the region tags. `matrix` has to be present with a positive dimension, but
// its entries are not read.
bool CProcessing::AnalyseMonteCarloRegions(int columns, int completed, const double* table, int dimension,
                                           const double* matrix, CVamasBlock* block, std::unique_ptr<CVamasFile>* out)
{
    if (block == nullptr || table == nullptr || columns <= 3 || completed < 2 || matrix == nullptr ||
        dimension <= 0 || block->GetNumberOfRegions() < 1)
        return false;
    const int r_count = block->GetNumberOfRegions();
    if (3 * r_count + 3 > columns)
        return false;
    const int rows = completed;
    std::string species, transition;
    block->GetSpeciesLabel(species);
    block->GetTransitionLabel(transition);

    // Area blocks come first, then the scores, then the percentage blocks: three regions use
    // blocks 0 to 2, block 3 and blocks 4 to 6.
    std::unique_ptr<CVamasFile> file = NewMonteCarloResultFile(2 * r_count + 1);
    if (!file)
        return false;
    // S: the replica's area of each region over its RSF.
    std::vector<std::vector<double>> s(static_cast<size_t>(r_count), std::vector<double>(static_cast<size_t>(rows)));
    std::vector<double> s_mean(static_cast<size_t>(r_count), 0.0);
    for (int r = 0; r < r_count; ++r) {
        const CQuantRegion* region = block->GetRegion(r);
        if (region == nullptr)
            return false;
        const double rsf = region->GetRSF();
        std::vector<double>& values = s[static_cast<size_t>(r)];
        // A row starts with the regions, three cells each, so the area of region r is in column
        // 3r. A practically zero RSF gives 0, which takes the region out of the percentages.
        for (int i = 0; i < rows; ++i)
            values[static_cast<size_t>(i)] =
                rsf > kResultTiny ? table[static_cast<size_t>(i) * static_cast<size_t>(columns) + 3 * r] / rsf : 0.0;
        s_mean[static_cast<size_t>(r)] = MeanOf(values.data(), rows);
    }
    for (int r = 0; r < r_count; ++r) {
        CVamasBlock* result = file->GetBlock(r);
        if (!SetUpMonteCarloResultBlock(result, rows,
                                        {"Absolute Change", "Relative Change", "Inside 68.3%", "Normalised Area"}))
            return false;
        std::array<double*, 4> variables{};
        if (!ResultVariables(result, rows, variables))
            return false;
        // Here the absolute change is variable 0 and the relative change variable 1.
        auto [abs, rel, inside, norm] = variables;
        const std::vector<double>& values = s[static_cast<size_t>(r)];
        const double m = s_mean[static_cast<size_t>(r)];
        double ss = 0.0;
        for (int i = 0; i < rows; ++i) {
            const double d = values[static_cast<size_t>(i)] - m;
            abs[i] = d;
            rel[i] = std::fabs(m) > kResultTiny ? d / m : 0.0;
            inside[i] = 0.0;
            double sum = 0.0;
            // This is why the values of all regions were gathered beforehand: the percentage needs
            // the total of the same replica.
            for (int q = 0; q < r_count; ++q)
                sum += s[static_cast<size_t>(q)][static_cast<size_t>(i)];
            norm[i] = sum != 0.0 ? 100.0 * values[static_cast<size_t>(i)] / sum : 0.0;
            ss += d * d;
        }
        // Divides by the number of replicas, whereas the errors set by EndMonteCarlo divide by one
        // less.
        const double sd = std::sqrt(ss / rows);
        // A second, separate measure of the scatter, taken from this region's values alone and not
        // from the joint scores.
        const double spread = GetSpreadFor683Percent(abs, rows);
        result->SetBlockIdentifier(block->GetRegion(r)->GetName() + ": Area");
        // The percent sign is passed as a character argument to keep it out of the format's own
        // syntax.
        result->SetSampleIdentifier(qx::Format("Area StDev: %lg , 68.3%c: %lg", sd, '%', spread));
        result->SetSpeciesLabel(species);
        result->SetTransitionLabel(transition);
        result->SetExperimentalVariableValue(r);
    }
    std::vector<double> percent_means(static_cast<size_t>(r_count), 0.0);
    for (int r = 0; r < r_count; ++r) {
        CVamasBlock* copy = file->GetBlock(r_count + 1 + r);
        if (copy == nullptr)
            return false;
        // The area block is complete here, so its variable 3 already holds the percentages the
        // copy needs.
        copy->CopyFrom(*file->GetBlock(r), file->GetExperiment(), 0, 0, 0, 0);
        if (!FillPercentDeviations(copy, rows, percent_means[static_cast<size_t>(r)]))
            return false;
        double* copy_flags = ResultVariable(copy, 2, rows);
        if (copy_flags == nullptr)
            return false;
        std::fill(copy_flags, copy_flags + rows, 0.0);
    }
    CVamasBlock* score_block = file->GetBlock(r_count);
    if (score_block == nullptr)
        return false;
    NameScoresBlock(score_block, *block);

    std::vector<int> area_blocks(static_cast<size_t>(r_count));
    std::vector<int> percent_blocks(static_cast<size_t>(r_count));
    // With three regions the areas are read from blocks 0 to 2 and the percentages from blocks 4
    // to 6.
    for (int r = 0; r < r_count; ++r) {
        area_blocks[static_cast<size_t>(r)] = r;
        percent_blocks[static_cast<size_t>(r)] = r_count + 1 + r;
    }
    std::vector<double> scores;
    ComputeMonteCarloScores(file.get(), area_blocks, scores);
    if (static_cast<int>(scores.size()) == rows) {
        if (!FillScoresBlock(score_block, scores, rows))
            return false;
        std::vector<int> extreme(static_cast<size_t>(r_count), -1);
        for (int r = 0; r < r_count; ++r) {
            CVamasBlock* result = file->GetBlock(r);
            double* inside = ResultVariable(result, 2, rows);
            MarkInside(scores, inside, rows);
            const std::vector<double>& values = s[static_cast<size_t>(r)];
            // The search runs over the area divided by RSF around its mean, so the spread below is
            // in those units.
            const int best = LargestInside(values.data(), s_mean[static_cast<size_t>(r)], inside, rows);
            const double spread =
                best < 0 ? 0.0 : std::fabs(values[static_cast<size_t>(best)] - s_mean[static_cast<size_t>(r)]);
            extreme[static_cast<size_t>(r)] = best;
            // The value -1 sets the extreme replica apart from 1 for inside and 0 for outside. It
            // is written after the search, which would skip a replica so marked.
            if (best >= 0)
                inside[best] = -1.0;
            std::string area_transition;
            result->GetTransitionLabel(area_transition);
            result->SetBlockIdentifier(result->GetBlockIdentifier() + " StDev");
            result->SetTransitionLabel(area_transition + " StDev");
            // Added to the text set earlier, so the identifier shows the plain deviation, the 68.3
            // % spread and this value side by side.
            result->SetSampleIdentifier(result->GetSampleIdentifier() + qx::Format(" Ellipsoid StDev: %lg", spread));
        }
        // A second pass, since the extremes of all regions are known only now. Marking them
        // earlier in the other blocks would be undone by MarkInside and could hide a replica from
        // their searches.
        for (int r = 0; r < r_count; ++r) {
            double* inside = ResultVariable(file->GetBlock(r), 2, rows);
            for (int e : extreme)
                if (e >= 0)
                    inside[e] = -1.0;
        }
    }
    std::vector<double> percent_scores;
    ComputeMonteCarloScores(file.get(), percent_blocks, percent_scores);
    // Independent of the area scoring: if this one fails, the percentage blocks keep zero flags
    // and the identifiers copied from the area blocks, and the region tags stay as they are.
    if (static_cast<int>(percent_scores.size()) == rows) {
        for (int r = 0; r < r_count; ++r) {
            CVamasBlock* copy = file->GetBlock(r_count + 1 + r);
            double* inside = ResultVariable(copy, 2, rows);
            const double* deviation = ResultVariable(copy, 0, rows);
            MarkInside(percent_scores, inside, rows);
            const int best = LargestInside(deviation, 0.0, inside, rows);
            const double spread = best < 0 ? 0.0 : std::fabs(deviation[best]);
            if (best >= 0)
                inside[best] = -1.0;
            copy->SetBlockIdentifier(block->GetRegion(r)->GetName() + ": Area %StDev");
            copy->SetTransitionLabel(transition + " %StDev");
            copy->SetSampleIdentifier(qx::Format("Ellipsoid StDev: %lg", spread));
            copy->SetExperimentalVariableValue(r);
            // The analysed block itself is changed here, whether or not a result file was asked
            // for.
            block->GetRegion(r)->SetTag(qx::Format("%cStDev = %lg", '%', spread));
        }
    }
    return HandOverMonteCarloResults(std::move(file), MonteCarloDocumentName(block->GetBlockIdentifier()), out);
}

// The score of a replica is the length of its row after projection on the principal directions,
// each divided by the root of its eigenvalue. This gives directions of large and small scatter
// equal say. Callers judge success by the size of `scores`, which is one per replica or none.
bool CProcessing::ComputeMonteCarloScores(CVamasFile* file, const std::vector<int>& blocks,
                                          std::vector<double>& scores)
{
    const int k = static_cast<int>(blocks.size());
    if (k < 1 || k > 2000) {
        scores.clear();
        return false;
    }
    if (file == nullptr)
        return false;
    std::vector<const double*> columns(static_cast<size_t>(k));
    int n = -1;
    for (int c = 0; c < k; ++c) {
        int count = 0;
        double* values = nullptr;
        if (file->GetBlockActiveOrdinate(blocks[static_cast<size_t>(c)], count, values) == 0 || values == nullptr)
            return false;
        // The blocks are the columns of one matrix, so they must have equal lengths.
        if (n >= 0 && count != n)
            return false;
        n = count;
        columns[static_cast<size_t>(c)] = values;
    }
    if (n <= 0)
        return false;
    scores.clear();
    // More replicas than columns are needed: nine parameters ask for at least ten. Otherwise the
    // result is an empty list, although the call returns true.
    if (k >= n)
        return true;
    CSVDecom svd(n, k);
    // Eigenvalue 0 is the yardstick against which the others are judged negligible.
    double lambda0 = 0.0;
    if (!svd.DecomposeColumns(columns, 0) || !svd.GetEigenvalue(0, lambda0))
        return false;
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    std::vector<double> v;
    for (int j = 0; j < k; ++j) {
        double lambda = 0.0;
        if (!svd.GetEigenvalue(j, lambda) || !svd.GetSortedRightVector(j, v, false))
            return false;
        // A direction below 1e-4 of the first eigenvalue gets weight 0, since dividing by its tiny
        // root would blow up rounding noise. With 50 as the first, 0.004 is dropped, while 4 gets
        // the weight 0.5.
        const double weight = (lambda0 <= 0.0 || lambda / lambda0 < 1e-4) ? 0.0 : 1.0 / std::sqrt(lambda);
        for (int i = 0; i < n; ++i) {
            double p = 0.0;
            // Row i times direction j. The columns are used as given, so the changes stored in the
            // blocks must already be centred for the score to measure distance from the mean.
            for (int c = 0; c < k; ++c)
                p += columns[static_cast<size_t>(c)][i] * v[static_cast<size_t>(c)];
            p *= weight;
            sum[static_cast<size_t>(i)] += p * p;
        }
    }
    scores.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        scores[static_cast<size_t>(i)] = std::sqrt(sum[static_cast<size_t>(i)]);
    return true;
}

// Estimates the distance from the mean that holds 68.3 % of the values, by counting the absolute
// deviations in 1000 bins instead of sorting them. The result is therefore a multiple of a
// thousandth of the largest deviation.
double CProcessing::GetSpreadFor683Percent(const double* values, int count)
{
    // Fewer than 20 values give 0, which here means no estimate and not the absence of scatter.
    if (values == nullptr || count < 20)
        return 0.0;
    double mean = 0.0;
    for (int i = 0; i < count; ++i)
        mean += values[i];
    mean /= count;
    double largest = 0.0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(values[i] - mean));
    // Identical values have no largest deviation to scale by, so the division below must not be
    // reached.
    if (largest <= kResultTiny)
        return 0.0;
    std::vector<int> bins(1000, 0);
    for (int i = 0; i < count; ++i) {
        // The factor 999 puts the largest deviation into the last bin; with a largest of 2, a
        // deviation of 1 falls into bin 499. The clamp guards the index against rounding.
        const double b = std::clamp(std::floor(std::fabs(values[i] - mean) * 999.0 / largest), 0.0, 999.0);
        ++bins[static_cast<size_t>(b)];
    }
    // Truncated, so 100 values give 68, and the walk stops at the bin holding the 69th smallest
    // deviation.
    const auto target = static_cast<long>(0.683 * count);
    long running = 0;
    for (int b = 0; b < 1000; ++b) {
        running += bins[static_cast<size_t>(b)];
        if (running > target)
            return b * largest / 1000.0;
    }
    return largest * 999.0 / 1000.0;
}

// Handles a table of any repeated results, stored row by row with the parameters before the
// derived quantities. Only the parameters decide which replicas are inside; the quantities take
// over those flags and get their errors from them.
bool CProcessing::AnalyseMonteCarloTable(int value_count, const double* table, int params, int quantities, int rows,
                                         const std::vector<std::string>& names, std::unique_ptr<CVamasFile>* out)
{
    if (table == nullptr || params < 2 || rows < 2 || quantities < 0)
        return false;
    // Computed in long long so that the check of the table's size cannot overflow an int.
    const long long width = static_cast<long long>(params) + quantities;
    if (static_cast<long long>(rows) * width > value_count)
        return false;
    const int columns = static_cast<int>(width);
    std::unique_ptr<CVamasFile> file = NewMonteCarloResultFile(columns + 1);
    if (!file)
        return false;
    // Names are used when there is exactly one per column; otherwise the blocks are called "Column
    // 0", "Column 1" and so on.
    const bool named = static_cast<int>(names.size()) == columns;
    std::vector<double*> relative(static_cast<size_t>(columns));
    std::vector<double*> absolute(static_cast<size_t>(columns));
    std::vector<double*> inside(static_cast<size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        CVamasBlock* block = file->GetBlock(k);
        if (!SetUpMonteCarloResultBlock(block, rows, {"Relative Change", "Absolute Change", "Inside 68.3%", "Value"}))
            return false;
        block->SetBlockIdentifier(named ? names[static_cast<size_t>(k)] : qx::Format("Column %d", k));
        block->SetSpeciesLabel("MC");
        block->SetTransitionLabel(k < params ? "Param" : "Quantity");
        block->SetExperimentalVariableValue(k);
        std::array<double*, 4> variables{};
        if (!ResultVariables(block, rows, variables))
            return false;
        auto [rel, abs, flags, value] = variables;
        double mean = 0.0;
        for (int i = 0; i < rows; ++i)
            mean += table[static_cast<size_t>(i) * columns + k];
        mean /= rows;
        double ss = 0.0;
        for (int i = 0; i < rows; ++i) {
            const double d = table[static_cast<size_t>(i) * columns + k] - mean;
            ss += d * d;
        }
        // Not divided by the number of rows, so the relative changes of a column have squares
        // adding up to 1: deviations -1, 0, 1 become about -0.707, 0, 0.707. Parameters of
        // different units thus enter the scores on one scale.
        const double s = std::sqrt(ss);
        for (int i = 0; i < rows; ++i) {
            const double x = table[static_cast<size_t>(i) * columns + k];
            value[i] = x;
            abs[i] = x - mean;
            // A constant column is not scaled, which avoids dividing by zero.
            rel[i] = s > kResultTiny ? (x - mean) / s : x - mean;
            flags[i] = 0.0;
        }
        relative[static_cast<size_t>(k)] = rel;
        absolute[static_cast<size_t>(k)] = abs;
        inside[static_cast<size_t>(k)] = flags;
    }
    CVamasBlock* score_block = file->GetBlock(columns);
    if (score_block == nullptr)
        return false;
    // Only identifiers are set here; FillScoresBlock gives the block its variables once there are
    // scores.
    score_block->SetBlockIdentifier(" Scores");
    score_block->SetSpeciesLabel("Scores");
    score_block->SetTransitionLabel(" Score");
    score_block->SetExperimentalVariableValue(0);

    // The indices stop at `params`, which keeps the derived quantities out of the scoring.
    std::vector<int> scored(static_cast<size_t>(params));
    for (int k = 0; k < params; ++k)
        scored[static_cast<size_t>(k)] = k;
    std::vector<double> scores;
    ComputeMonteCarloScores(file.get(), scored, scores);
    // False when there are not more rows than parameters, for example. The file is then handed
    // over with zero flags and without error comments.
    const bool have_scores = static_cast<int>(scores.size()) == rows;
    if (have_scores) {
        if (!FillScoresBlock(score_block, scores, rows))
            return false;
        for (int k = 0; k < columns; ++k)
            MarkInside(scores, inside[static_cast<size_t>(k)], rows);
        for (int k = 0; k < columns; ++k) {
            // Relative and absolute changes of a column differ by a constant positive factor, so
            // the row found with one gives the largest of the other, and the error comes out in
            // the column's own units.
            int best = -1;
            for (int i = 0; i < rows; ++i)
                if (inside[static_cast<size_t>(k)][i] > 0.5 &&
                    (best < 0 || std::fabs(relative[static_cast<size_t>(k)][i]) >
                                     std::fabs(relative[static_cast<size_t>(k)][best])))
                    best = i;
            const double error = best < 0 ? 0.0 : std::fabs(absolute[static_cast<size_t>(k)][best]);
            file->GetBlock(k)->AddCommentLine(
                qx::Format("Error in Parameter = %lg (68.3 Percent Criterion)", error));
        }
    }
    return HandOverMonteCarloResults(std::move(file), "QuorXPS_MC_Analysis", out);
}
