// SNMS sensitivity factors.
#include "sims/SnmsCalibration.h"

#include "platform/StringUtil.h"
#include "sims/BlockDynamicSims.h"
#include "sims/DynamicSimsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the composition and count rates of standard blocks into sensitivity factors. The
// composition lives on the blocks as additional parameters, written by StoreValues and
// AddMissingElement and read back under the same labels by ReadValues, ListText and
// CalculateFactors. A concentration is kept either by weight or atomic, and -1 marks the form not
// in use. CalculateFactors needs the parameters stored on every block first; it then writes its
// factor both as a parameter and into the block's RSF column.
constexpr double kSnmsTiny = 1e-200;
constexpr const char* kSnmsMassPerMole = "SNMS Mass per Mole";
constexpr const char* kSnmsWeight = "SNMS % Weight";
constexpr const char* kSnmsAtomic = "SNMS % Atomic";
constexpr const char* kSnmsSignalMass = "SNMS Signal Mass";
constexpr const char* kSnmsFactor = "SNMS Sensitivity Factor";
constexpr const char* kSnmsDirect = "Updating list with direct Sensitivity Factors.";

bool SnmsParameter(const CVamasBlock& block, const char* label, double& value)
{
    e_units units = kUnitsDimensionless;
    // GetAdditionalParameter is not callable on a const block, hence the cast; the units it hands
    // back are dropped.
    return const_cast<CVamasBlock&>(block).GetAdditionalParameter(label, units, value) != 0;
}

double SnmsParameterOr(const CVamasBlock& block, const char* label, double fallback)
{
    double value = fallback;
    return SnmsParameter(block, label, value) ? value : fallback;
}

}  // namespace

double CSnmsCalibration::BlockIntensity(const CVamasBlock& block)
{
    return block.GetNumberOfRegions() > 0 ? MeanCountRateInFirstRegion(block) : 0.0;
}

SSnmsValues CSnmsCalibration::ReadValues(const CVamasBlock& block)
{
    SSnmsValues v;
    v.name = block.GetBlockIdentifier();
    // Cuts to three decimals instead of rounding: 12.3456 becomes 12345 / 1000 = 12.345.
    // CalculateFactors takes the uncut intensity.
    v.intensity = std::floor(1000.0 * BlockIntensity(block)) / 1000.0;
    v.mass_per_mole = SnmsParameterOr(block, kSnmsMassPerMole, 0.0);
    v.signal_mass = SnmsParameterOr(block, kSnmsSignalMass, 0.0);
    const double weight = SnmsParameterOr(block, kSnmsWeight, 0.0);
    // A weight of -1 means the concentration was entered as atomic percent. A block with no stored
    // weight falls back to 0, not -1, so it shows 0 and the atomic value is not looked up.
    v.concentration = weight != -1.0 ? weight : SnmsParameterOr(block, kSnmsAtomic, 0.0);
    return v;
}

void CSnmsCalibration::StoreValues(CVamasBlock& block, const SSnmsValues& values, int kind)
{
    block.SetAdditionalParameter(kSnmsMassPerMole, kUnitsU, values.mass_per_mole);
    // One of the two percentages gets the concentration and the other -1, which is how
    // CalculateFactors tells the tables apart. Any kind other than kAtomic counts as weight.
    block.SetAdditionalParameter(kSnmsWeight, kUnitsDimensionless, kind == CSnmsCalibration::kAtomic ? -1.0 : values.concentration);
    block.SetAdditionalParameter(kSnmsAtomic, kUnitsDimensionless, kind == CSnmsCalibration::kAtomic ? values.concentration : -1.0);
    block.SetAdditionalParameter(kSnmsSignalMass, kUnitsU, values.signal_mass);
}

bool CSnmsCalibration::CalculateFactors(CVamasFile& file, const std::vector<int>& blocks, bool relative,
                                        int selected_row, Messages& messages)
{
    if (blocks.empty())
        return false;
    const std::size_t count = blocks.size();
    std::vector<double> intensity(count, 0.0), n(count, 0.0), weight(count, 0.0), atomic(count, 0.0);
    double sum_i = 0.0, sum_n = 0.0;
    bool failed = false, all_weights = true, all_atomic = true;
    for (std::size_t i = 0; i < count && !failed; ++i) {
        const CVamasBlock* block = file.GetBlock(blocks[i]);
        double mm = 0.0, signal = 0.0;
        // All four parameters must be present, although the signal mass is not used further. The
        // negated comparison also refuses a NaN mass, and the division by mm below relies on it.
        if (block == nullptr || !SnmsParameter(*block, kSnmsMassPerMole, mm) || !SnmsParameter(*block, kSnmsWeight, weight[i]) ||
            !SnmsParameter(*block, kSnmsAtomic, atomic[i]) || !SnmsParameter(*block, kSnmsSignalMass, signal) || !(mm > kSnmsTiny)) {
            failed = true;
            break;
        }
        intensity[i] = BlockIntensity(*block);
        // Moles in 1000 mass units of sample: 50 % weight at 28 per mole gives 0.5 * 1000 / 28 =
        // 17.86. In an atomic table the weight is -1 and n is meaningless, so n and sum_n count
        // only when all_weights holds.
        n[i] = weight[i] / 100.0 * (1000.0 / mm);
        sum_i += intensity[i];
        sum_n += n[i];
        all_weights = all_weights && weight[i] != -1.0;
        all_atomic = all_atomic && atomic[i] != -1.0;
    }
    if (failed || (all_weights && sum_n < kSnmsTiny) || sum_i < kSnmsTiny) {
        messages.emplace_back("Failed to collect calibration information for all Blocks.");
        return false;
    }
    // Reached when some block lacks a weight and some block lacks an atomic value, so neither
    // scale covers the whole table. If both are complete, the weights are used.
    if (!all_weights && !all_atomic) {
        messages.emplace_back("Error due to mixed %Wt and %Atomic table.");
        return false;
    }
    std::vector<double> x(count), sf(count, 0.0);
    double total_x = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        // Weights become mole fractions that add up to 1, while atomic percentages are taken as
        // entered.
        x[j] = all_weights ? n[j] / sum_n : atomic[j] / 100.0;
        // Only blocks with signal enter the total, so an element that was not detected does not
        // shift the factors of the others.
        if (intensity[j] > kSnmsTiny)
            total_x += x[j];
    }
    // The factor is the block's share of the signal-weighted composition set against its share of
    // the intensity. Fractions 0.5 and 0.5 with intensities 300 and 100 give f = 0.75 and 0.25,
    // hence factors 0.667 and 2. Blocks without signal keep 0.
    for (std::size_t k = 0; k < count; ++k) {
        const double f = intensity[k] / sum_i;
        if (intensity[k] > kSnmsTiny && f * total_x > kSnmsTiny)
            sf[k] = x[k] / (f * total_x);
    }
    // A reference of 1 leaves the factors direct. A missing selection or a zero factor only adds a
    // message and the direct factors are still written. With the example above, choosing the first
    // row divides by 0.667 and gives 1 and 3.
    double reference = 1.0;
    if (relative) {
        if (selected_row < 0 || selected_row >= static_cast<int>(count)) {
            messages.push_back(std::string("Please select an entry from the scrolled-list before pressing button.\n\n") +
                               kSnmsDirect);
        } else if (const CVamasBlock* chosen = file.GetBlock(blocks[static_cast<std::size_t>(selected_row)])) {
            reference = sf[static_cast<std::size_t>(selected_row)];
            if (reference > kSnmsTiny) {
                messages.push_back("Relative SF calculated with respect to:\n\n\t" + chosen->GetBlockIdentifier());
            } else {
                reference = 1.0;
                messages.push_back(
                    std::string("Please select a NONZERO SF entry from the scrolled-list before pressing button.\n\n") +
                    kSnmsDirect);
            }
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        // No null check is needed, since the collecting loop has already ended the command for a
        // null block.
        CVamasBlock* block = file.GetBlock(blocks[k]);
        const double value = sf[k] / reference;
        block->SetAdditionalParameter(kSnmsFactor, kUnitsDimensionless, value);
        int points = 0;
        double* rsf = nullptr;
        // The column is optional; where it exists every cycle gets the same factor, so the profile
        // data agrees with the stored parameter.
        if (block->GetOrdinateArray(dsims::kRsf, points, rsf) && rsf != nullptr)
            std::fill(rsf, rsf + points, value);
    }
    return true;
}

std::string CSnmsCalibration::ListText(const CVamasBlock* block, int row, int column)
{
    if (block == nullptr)
        return {};
    const auto percent = [&](const char* label) {
        const double v = SnmsParameterOr(*block, label, 0.0);
        return v == -1.0 ? std::string("--") : qx::Format("%lg", v);
    };
    switch (column) {
    case 0:
        // Names of 1024 characters or more are replaced by the cell's row and column.
        return block->GetBlockIdentifier().size() < 1024 ? block->GetBlockIdentifier()
                                                         : qx::Format("%d , %d", row, column);
    case 1:
        return percent(kSnmsWeight);
    case 2:
        return percent(kSnmsAtomic);
    case 3:
        return qx::Format("%lg", SnmsParameterOr(*block, kSnmsMassPerMole, 0.0));
    case 4:
        // A block whose factor was never calculated shows 1, while the other numeric columns fall
        // back to 0.
        return qx::Format("%lg", SnmsParameterOr(*block, kSnmsFactor, 1.0));
    case 5:
        return qx::Format("%lg", SnmsParameterOr(*block, kSnmsSignalMass, 0.0));
    default:
        return qx::Format("%d , %d", row, column);
    }
}

bool CSnmsCalibration::AddMissingElement(CVamasFile& file, const std::string& text, double formula_mass,
                                         double average_mass)
{
    // A text of only blanks and tabs finds no character and is refused before the file is touched.
    // Trailing blanks stay in the name.
    const std::size_t first = text.find_first_not_of(" \t");
    if (file.GetNumberOfBlocks() < 1 || first == std::string::npos)
        return false;
    const std::string name = text.substr(first);
    CVamasBlock block;
    // The new block is prepared as a local copy of the first one and reaches the file only through
    // AppendBlockCopy below.
    block.CopyFrom(*file.GetBlock(0), file.GetExperiment(), file.GetNumberOfBlocks(), 0, 0, 1);
    block.SetBlockIdentifier(name);
    if (formula_mass > 0.0 && std::isfinite(formula_mass)) {
        block.SetAdditionalParameter(kSnmsSignalMass, kUnitsU, formula_mass);
        // Rounds to the nearest integer, so 27.98 gives "Mass 28". The cap at 1e9 keeps the cast
        // inside the int range; the signal mass itself is stored uncapped.
        block.SetSpeciesLabel(qx::Format("Mass %d", static_cast<int>(std::floor(std::min(formula_mass, 1e9) + 0.5))));
    } else {
        block.SetSpeciesLabel(name);
    }
    // An unknown, negative or NaN mass is stored as 0, and CalculateFactors refuses the table
    // until a positive value replaces it.
    block.SetAdditionalParameter(kSnmsMassPerMole, kUnitsU, average_mass > 0.0 ? average_mass : 0.0);
    block.SetAdditionalParameter(kSnmsWeight, kUnitsDimensionless, 0.0);
    int count = 0;
    double* counts = nullptr;
    // Column 1 holds the counts. Zeroing them keeps the first block's signal from being taken for
    // that of the added element.
    if (block.GetNumberOfCorrespondingVariables() > 1 && block.GetOrdinateArray(1, count, counts) && counts != nullptr)
        std::fill(counts, counts + count, 0.0);
    file.AppendBlockCopy(block, 0);
    file.BuildSpectralRegionList();
    return true;
}
