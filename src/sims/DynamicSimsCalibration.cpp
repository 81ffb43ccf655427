// RSF, sputter rate, matrix and interface indices of dynamic SIMS profiles.
#include "sims/DynamicSimsCalibration.h"

#include "elements/IsotopeMassTable.h"
#include "platform/NumberCast.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>



namespace {

// Works out the relative sensitivity factor (RSF) and sputter rate of dynamic SIMS profiles and
// writes them, with the matrix and interface links, into the cycle columns of the blocks. A link
// is the file index of another block, stored as a double for each cycle; DefineIndex and
// SetReferenceSignal write links, and the RSF calculations follow the matrix link to the block
// they normalise against. Results pass through the caller's SDynamicSimsSettings: ComputeRsf,
// ComputeSputterRate and ApplyDepthAtCycle fill it, ApplyRsfAndSputterRate copies it into the
// cycles sharing one link, and TakeCycleValues reads a cycle back. Texts for the user are
// collected in the messages list.
constexpr const char* kInsertImplant = "Please insert the implant into the Active Tile.";
constexpr const char* kNoAbundance =
    "Failed to find implant relative abundance.\nPlease enter correct Element/Transition fields in VAMAS Block";
constexpr const char* kSmallAbundance = "Implant relative abundance too small: No correction applied.";
constexpr const char* kReferenceSignal = "CAMECA Reference Signal";
constexpr const char* kTotalSputterTime = "CAMECA Total Sputter Time";

// A column's values; null and 0 when the block lacks it.
const double* Column(const CVamasBlock& block, int column, int& count)
{
    const double* values = nullptr;
    count = 0;
    // A column that exists but is empty counts as absent, so a non-null result has at least one
    // value and callers may read element 0 or count - 1.
    if (!block.GetOrdinateArray(column, count, values) || values == nullptr || count <= 0) {
        count = 0;
        return nullptr;
    }
    return values;
}

// The writable twin: callers store new cycle values straight through the returned pointer, with no
// separate call to put the column back.
double* Column(CVamasBlock& block, int column, int& count)
{
    double* values = nullptr;
    count = 0;
    if (!block.GetOrdinateArray(column, count, values) || values == nullptr || count <= 0) {
        count = 0;
        return nullptr;
    }
    return values;
}

// A block index held as a double in an index column; -1 when it is none.
int IndexValue(double value)
{
    // Written as negated comparisons so that NaN is refused too. The upper bound keeps the cast
    // within int, where an out-of-range double would be undefined. The cast drops the fraction, so
    // 7.9 becomes 7.
    if (!(value > -1.5) || !(value < 2147483647.0))
        return -1;
    return static_cast<int>(value);
}

bool GetParameter(const CVamasBlock& block, const char* label, double& value)
{
    e_units units = kUnitsDimensionless;
    return const_cast<CVamasBlock&>(block).GetAdditionalParameter(label, units, value) != 0;
}

// The abundance with the two fallbacks of the RSF commands.
double CheckedAbundance(const CVamasBlock& block, bool elemental, CIsotopeMassTable* isotopes,
                        CDynamicSimsCalibration::Messages& messages)
{
    double a = CDynamicSimsCalibration::ImplantAbundance(block, elemental, isotopes);
    // ImplantAbundance reports an unknown species as -1. It is replaced by 1 before the size test,
    // so that one failure does not also raise the too-small message. Dividing by 1 leaves the RSF
    // uncorrected.
    if (a == -1.0) {
        messages.emplace_back(kNoAbundance);
        a = 1.0;
    }
    if (a < dsims::kSmall) {
        messages.emplace_back(kSmallAbundance);
        a = 1.0;
    }
    return a;
}

// The rows of a table selection that lie in [0, count).
std::vector<int> RowsWithin(const std::vector<int>& selected, int count)
{
    // Keeps the order and any repeats of the selection, so a cycle listed twice counts as two rows
    // in the callers' single-row checks.
    std::vector<int> rows;
    for (int r : selected) {
        if (r >= 0 && r < count)
            rows.push_back(r);
    }
    return rows;
}

// Does not check the divisor: the caller must first make sure that the cycle time is above zero.
double CountRate(const double* counts, const double* times, int cycle)
{
    return counts[cycle] / times[cycle];
}

}  // namespace

SDynamicSimsSettings& SDynamicSimsSettings::Shared()
{
    // Created on the first call and kept until the program ends, so changes made through the
    // reference are seen by later callers. The calibration methods below use the settings passed
    // to them instead.
    static SDynamicSimsSettings settings;
    return settings;
}

double CDynamicSimsCalibration::ImplantAbundance(const CVamasBlock& block, bool elemental, CIsotopeMassTable* isotopes)
{
    // A factor of 1 makes the later multiplication or division by the abundance do nothing.
    if (!elemental)
        return 1.0;
    std::string species, transition;
    block.GetSpeciesLabel(species);
    block.GetTransitionLabel(transition);
    // The lookup key is both labels joined with blanks and tabs removed: species "B " and
    // transition " 11" give "B11".
    std::string name = species + transition;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }), name.end());
    if (isotopes != nullptr)
        return isotopes->GetAbundance(name);
    // Fallback when the caller passes no table; built once, on the first such call, and then
    // reused.
    static CIsotopeMassTable table;
    return table.GetAbundance(name);
}

bool CDynamicSimsCalibration::ComputeRsf(CVamasFile& file, int implant_index, bool use_ref_signal,
                                         SDynamicSimsSettings& settings, Messages& messages,
                                         CIsotopeMassTable* isotopes)
{
    CVamasBlock* implant = file.GetBlock(implant_index);
    if (implant == nullptr) {
        messages.emplace_back(kInsertImplant);
        return false;
    }
    if (implant->GetNumberOfRegions() != 2) {
        messages.emplace_back("Please define peak and background regions.");
        return false;
    }
    int n = 0;
    const double* matrix_column = Column(*implant, dsims::kMatrixIndex, n);
    if (matrix_column == nullptr)
        return false;
    // The link in the first cycle decides the matrix for the whole implant profile; later cycles
    // are not looked at here.
    const CVamasBlock* matrix = file.GetBlock(IndexValue(matrix_column[0]));
    if (matrix == nullptr)
        return false;
    const double a = CheckedAbundance(*implant, settings.elemental_rsf, isotopes, messages);

    if (settings.use_bulk_doped) {
        if (matrix->GetNumberOfRegions() != 2) {
            messages.emplace_back("Please define peak and background regions for matrix.");
            return false;
        }
        // Bulk-doped route: the known concentration times the matrix to implant rate ratio,
        // divided by the abundance. With bulk_doped 1e18, rm 1e5, ri 1e2 and a = 0.5 the RSF is
        // 1e18 * 1000 / 0.5 = 2e21. If ri is not above kTiny the old RSF stays and the result is
        // false.
        const double ri = GetBackgroundPerCycleTime(*implant);
        const double rm = GetBackgroundPerCycleTime(*matrix);
        if (ri > dsims::kTiny)
            settings.rsf = settings.bulk_doped * rm / ri / a;
        return ri > dsims::kTiny;
    }

    // Implant route: the known dose is set against the count rate integrated over depth. That
    // integral uses settings.sputter_rate, so the rate has to be in place before this call.
    const double b = settings.subtract_bg ? GetBackgroundAtSecondRegionEnd(*implant) : 0.0;
    const double integral = IntegrateCountRateOverDepth(*implant, settings.sputter_rate, b);
    double rsf = 0.0;
    if (use_ref_signal) {
        double signal = 0.0;
        if (GetParameter(*implant, kReferenceSignal, signal))
            rsf = settings.dose * signal / integral;
    } else {
        // With m = 1 the RSF is not normalised to a matrix. For example, dose 1e15, m = 1e6 and an
        // integral of 0.05 give 2e22, which an abundance of 0.5 then raises to 4e22.
        const double m = settings.normalise_to_matrix ? MeanCountRateFromRegionStart(*matrix, implant) : 1.0;
        rsf = settings.dose * m / integral;
    }
    // An integral of 0 leaves the division unguarded: the edit shows the
    // infinite or undefined RSF.
    rsf /= a;
    // A result below kSmall is replaced by 1, which includes the 0 left when the block has no
    // reference signal parameter.
    settings.rsf = rsf < dsims::kSmall ? 1.0 : rsf;
    return true;
}

bool CDynamicSimsCalibration::ComputeSputterRate(CVamasFile& file, const std::vector<int>& row,
                                                 SDynamicSimsSettings& settings)
{
    double total = 0.0;
    for (int index : row) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        double time = 0.0;
        // The first block carrying a stored total time settles the matter, overriding etch times
        // gathered from earlier blocks.
        if (GetParameter(*block, kTotalSputterTime, time)) {
            total = time;
            break;
        }
        int n = 0;
        const double* etch = Column(*block, dsims::kEtchTime, n);
        if (etch == nullptr)
            return false;
        // Otherwise the longest final etch time in the row counts. Ends of 900 and 1000 with a
        // depth of 5e-5 cm give 5e-5 / 1000 = 5e-8. A missing etch column ends the method with the
        // old rate untouched.
        total = std::max(total, etch[n - 1]);
    }
    settings.sputter_rate = total > dsims::kSmall ? settings.depth / total : 1.0;
    return true;
}

bool CDynamicSimsCalibration::ChooseDepthCycle(const CVamasBlock& profile, const std::vector<int>& selected,
                                               int& cycle, Messages& messages)
{
    int n = 0;
    // Without an interface column the answer is still true, but with cycle -1, which
    // ApplyDepthAtCycle ignores.
    if (Column(profile, dsims::kInterfaceIndex, n) == nullptr) {
        cycle = -1;
        return true;
    }
    const std::vector<int> rows = RowsWithin(selected, n);
    if (rows.size() > 1) {
        messages.emplace_back("Please select a single cycle in the adjacent table.");
        return false;
    }
    // No selection means the depth was given for the end of the profile.
    cycle = rows.empty() ? n - 1 : rows[0];
    return true;
}

void CDynamicSimsCalibration::ApplyDepthAtCycle(CVamasFile& file, int profile_index, const std::vector<int>& row,
                                                int cycle, double depth_nm, double atom_density, bool calc_rsf,
                                                SDynamicSimsSettings& settings, Messages& messages,
                                                CIsotopeMassTable* isotopes)
{
    CVamasBlock* profile = file.GetBlock(profile_index);
    int n = 0;
    if (profile == nullptr || Column(*profile, dsims::kInterfaceIndex, n) == nullptr || cycle < 0 || cycle >= n)
        return;
    settings.calc_rsf = calc_rsf;
    settings.atom_density = atom_density;
    // From nm to cm, the length unit the depth settings are held in here.
    settings.depth_at_cycle = depth_nm / 1e7;
    // Scales the depth at one cycle to the full profile, taking equal depth per cycle. Cycles
    // count from 0, hence the + 1: 100 nm at cycle 49 of 200 gives 1e-5 * 200 / 50 = 4e-5 cm.
    settings.depth = settings.depth_at_cycle * n / (cycle + 1);
    // Has to follow the line above, because ComputeSputterRate divides settings.depth by the total
    // time.
    ComputeSputterRate(file, row, settings);
    if (!calc_rsf)
        return;
    int nm = 0, np = 0, npt = 0;
    const double* matrix_column = Column(*profile, dsims::kMatrixIndex, nm);
    const double* counts = Column(*profile, dsims::kCounts, np);
    const double* times = nullptr;
    if (matrix_column == nullptr || counts == nullptr || cycle >= nm || cycle >= np ||
        !profile->GetCycleTimeArray(npt, times) || cycle >= npt)
        return;
    // Uses the matrix linked at the chosen cycle, unlike ComputeRsf, which takes the link of cycle
    // 0.
    const CVamasBlock* matrix = file.GetBlock(IndexValue(matrix_column[cycle]));
    int mc = 0, mt = 0;
    const double* matrix_counts = matrix ? Column(*matrix, dsims::kCounts, mc) : nullptr;
    const double* matrix_times = nullptr;
    if (matrix_counts == nullptr || cycle >= mc || !matrix->GetCycleTimeArray(mt, matrix_times) || cycle >= mt)
        return;
    // Both times are divisors in CountRate. From here back to the calc_rsf test, leaving early
    // keeps the previous RSF while the new depth settings stay.
    if (!(times[cycle] > dsims::kSmall && matrix_times[cycle] > dsims::kSmall))
        return;
    const double rp = CountRate(counts, times, cycle);
    if (!(rp > dsims::kTiny))
        return;
    // The matrix atom density times the matrix to profile rate ratio at this cycle: 5e22 * 1e6 /
    // 1e4 = 5e24, and an abundance of 0.5 makes it 1e25.
    double rsf = atom_density * CountRate(matrix_counts, matrix_times, cycle) / rp;
    // Calls ImplantAbundance directly, so an unknown (-1) and a too small abundance share one
    // message that names the block, and the RSF is stored undivided.
    const double a = ImplantAbundance(*profile, settings.elemental_rsf, isotopes);
    if (a > dsims::kSmall)
        rsf /= a;
    else
        messages.push_back("Failed to determine Abundance Sensitivity for " + profile->GetBlockIdentifier());
    settings.rsf = rsf;
}

void CDynamicSimsCalibration::CheckImplantDose(const CVamasFile& file, int implant_index,
                                               const SDynamicSimsSettings& settings, Messages& messages,
                                               CIsotopeMassTable* isotopes)
{
    const CVamasBlock* implant = file.GetBlock(implant_index);
    int n = 0;
    const double* matrix_column = implant ? Column(*implant, dsims::kMatrixIndex, n) : nullptr;
    if (implant == nullptr || implant->GetNumberOfRegions() != 2 || matrix_column == nullptr)
        return;
    // The implant has to refer to one matrix throughout, so a single cycle that differs from the
    // first is enough to stop.
    if (std::any_of(matrix_column, matrix_column + n, [&](double v) { return v != matrix_column[0]; })) {
        messages.emplace_back("More than one MATRIX in table. Dose not computed.");
        return;
    }
    // Called for its messages alone; the abundance it returns is dropped.
    if (file.GetBlock(IndexValue(matrix_column[0])) != nullptr)
        CheckedAbundance(*implant, settings.elemental_rsf, isotopes, messages);
}

int CDynamicSimsCalibration::DefineSurfaceAndBackground(CVamasFile& file, const std::vector<int>& blocks,
                                                        const std::function<bool()>& replace_regions)
{
    constexpr int kMinCycles = 8;
    int done = 0;
    bool asked = false;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        // The question is put once, at the first block that already has regions. A refusal stops
        // there, but blocks handled before it keep their new regions and are in the count. An
        // empty callback counts as consent.
        if (block->GetNumberOfRegions() > 0 && !asked) {
            asked = true;
            if (replace_regions && !replace_regions())
                return done;
        }
        // Clearing comes before the length test, so a block with too few cycles ends up with no
        // regions.
        block->SetNumberOfRegions(0);
        int n = 0;
        if (Column(*block, block->GetActiveVariableIndex(), n) == nullptr || n < kMinCycles)
            continue;
        CQuantRegion peak(CQuantRegion::BG_NONE);
        peak.SetName("Peak");
        // The peak covers the first third and the background the last third, in cycle indices,
        // leaving out the outermost points. With n = 100 the peak runs from 2 to 33 and the
        // background from 99 - 33 = 66 to 98.
        peak.SetParameter(CQuantRegion::PARAM_START, 2.0);
        peak.SetParameter(CQuantRegion::PARAM_END, n / 3);
        CQuantRegion background(CQuantRegion::BG_MEAN);
        background.SetName("Background");
        background.SetParameter(CQuantRegion::PARAM_START, (n - 1) - n / 3);
        background.SetParameter(CQuantRegion::PARAM_END, n - 2);
        block->AddRegion(peak);
        block->AddRegion(background);
        // Runs after both regions are added, so that the calculations find the complete pair in
        // the block.
        CalculateBackground(*block, 0);
        CalculateRegionAreas(*block);
        ++done;
    }
    return done;
}

const char* CDynamicSimsCalibration::ApplyAllQuestion(int column)
{
    // Any column other than the interface index gets the matrix wording.
    return column == dsims::kInterfaceIndex ? "No interface Index Selection.\nApply to all Cycles?"
                                     : "No Matrix Index Selection.\nApply to all Cycles?";
}

bool CDynamicSimsCalibration::DefineIndex(CVamasFile& file, int profile, const std::vector<int>& row, int column,
                                          const std::vector<int>& selected, bool apply_all, Messages& messages)
{
    // Records whether a value was written in any block. A missing profile, missing columns, an
    // empty selection without apply_all and rows out of range all end in the same message.
    bool changed = false;
    if (file.GetBlock(profile) != nullptr) {
        for (int index : row) {
            CVamasBlock* block = file.GetBlock(index);
            int n = 0;
            double* values = block ? Column(*block, column, n) : nullptr;
            if (values == nullptr)
                continue;
            if (selected.empty()) {
                if (apply_all) {
                    std::fill(values, values + n, static_cast<double>(profile));
                    changed = true;
                }
                continue;
            }
            // The selection is checked against each block's own length, so a cycle beyond a
            // shorter column is skipped there and still set in the others.
            for (int j : RowsWithin(selected, n)) {
                values[j] = profile;
                changed = true;
            }
        }
    }
    if (!changed)
        messages.emplace_back("Please make a selection in the adjacent table.");
    return changed;
}

bool CDynamicSimsCalibration::ApplyRsfAndSputterRate(CVamasFile& file, int implant_index, const std::vector<int>& row,
                                                     int column, const std::vector<int>& selected,
                                                     const SDynamicSimsSettings& settings, Messages& messages,
                                                     CIsotopeMassTable* isotopes)
{
    CVamasBlock* implant = file.GetBlock(implant_index);
    if (implant == nullptr)
        return false;
    double a = ImplantAbundance(*implant, settings.elemental_rsf, isotopes);
    if (a == -1.0) {
        messages.emplace_back(kNoAbundance);
        a = 1.0;
    }
    int nr = 0, ni = 0, ns = 0;
    double* rsf = Column(*implant, dsims::kRsf, nr);
    const double* index = Column(*implant, column, ni);
    double* rate = Column(*implant, dsims::kSputterRate, ns);
    if (rsf == nullptr || index == nullptr || rate == nullptr)
        return false;
    const std::vector<int> rows = RowsWithin(selected, ni);
    // g is the link shared by the cycles to be filled. A selected cycle whose link is unset (-1)
    // is refused just like a missing or multiple selection.
    const int g = rows.size() == 1 ? IndexValue(index[rows[0]]) : -1;
    if (g == -1) {
        messages.emplace_back(column == dsims::kInterfaceIndex ? "Please select one interface entry from the table."
                                                        : "Please select one Matrix entry from the table.");
        return false;
    }
    // Fills every cycle with the same link, not just the selected one: links 3, 3, 5, 3 with row 0
    // selected update cycles 0, 1 and 3. The shortest of the three columns limits the loop.
    for (int j = 0; j < std::min({nr, ni, ns}); ++j) {
        if (IndexValue(index[j]) == g) {
            // The abundance is multiplied back in, undoing the division in ComputeRsf: an RSF of
            // 2e21 with a = 0.5 is stored as 1e21.
            rsf[j] = settings.rsf * a;
            rate[j] = settings.sputter_rate;
        }
    }
    // The other profiles of the measurement share the sputter rate but not the RSF, which belongs
    // to the implant's species.
    for (int b : row) {
        CVamasBlock* block = file.GetBlock(b);
        int nb = 0, nbr = 0;
        const double* bi = block ? Column(*block, column, nb) : nullptr;
        double* br = block ? Column(*block, dsims::kSputterRate, nbr) : nullptr;
        if (bi == nullptr || br == nullptr)
            continue;
        for (int j = 0; j < std::min(nb, nbr); ++j) {
            if (IndexValue(bi[j]) == g)
                br[j] = settings.sputter_rate;
        }
    }
    CheckImplantDose(file, implant_index, settings, messages, isotopes);
    return true;
}

bool CDynamicSimsCalibration::TakeCycleValues(const CVamasBlock* profile, const std::vector<int>& selected,
                                              bool take_rsf, bool take_sputter_rate, SDynamicSimsSettings& settings,
                                              Messages& messages)
{
    if (profile == nullptr) {
        messages.emplace_back(kInsertImplant);
        return false;
    }
    int nr = 0, ns = 0;
    const double* rsf = Column(*profile, dsims::kRsf, nr);
    const double* rate = Column(*profile, dsims::kSputterRate, ns);
    // A missing column has length 0, so the smaller length leaves no rows and the check below
    // refuses. A chosen row is therefore valid in both columns.
    const std::vector<int> rows = RowsWithin(selected, std::min(nr, ns));
    if (rsf == nullptr || rate == nullptr || rows.size() != 1) {
        messages.emplace_back("Please select one Matrix entry from the table.");
        return false;
    }
    if (take_rsf)
        settings.rsf = rsf[rows[0]];
    if (take_sputter_rate)
        settings.sputter_rate = rate[rows[0]];
    return true;
}

double CDynamicSimsCalibration::ReferenceSignalOffer(CVamasBlock& profile)
{
    // A rate measured from the profile's regions takes precedence; the stored parameter is the
    // fallback, and 0 means that neither is there.
    const double rate = GetBackgroundPerCycleTime(profile);
    if (rate > dsims::kTiny)
        return rate;
    double signal = 0.0;
    return GetParameter(profile, kReferenceSignal, signal) ? signal : 0.0;
}

void CDynamicSimsCalibration::SetReferenceSignal(CVamasFile& file, int profile, const std::vector<int>& row,
                                                 double value)
{
    for (int index : row) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        block->SetAdditionalParameter(kReferenceSignal, kUnitsCountsPerSecond, value);
        // Both link columns are filled over their full length, replacing any links set earlier for
        // single cycles.
        for (int column : {dsims::kMatrixIndex, dsims::kInterfaceIndex}) {
            int n = 0;
            if (double* values = Column(*block, column, n))
                std::fill(values, values + n, static_cast<double>(profile));
        }
    }
}

std::string CDynamicSimsCalibration::CycleCellText(const CVamasFile& file, const CVamasBlock& profile, int row,
                                                   int column)
{
    // Maps the table's columns to the block's columns. The first two must stay the link columns,
    // as the test below relies on column < 2.
    static constexpr int kColumns[5] = {dsims::kMatrixIndex, dsims::kInterfaceIndex, dsims::kRsf, dsims::kSputterRate, dsims::kCounts};
    if (column < 0 || column >= 5)
        return "N/A";
    int n = 0;
    const double* values = Column(profile, kColumns[column], n);
    if (values == nullptr || row < 0 || row >= n)
        return "N/A";
    const double v = values[row];
    // A link is shown as the block's name with its index, such as "Si [3]". If no such block
    // exists, or the text reaches 255 characters, the plain number is shown instead, so an unset
    // link reads "-1".
    if (column < 2) {
        const int index = IndexValue(v);
        const CVamasBlock* block = file.GetBlock(index);
        if (block != nullptr) {
            std::string text = qx::Format("%s [%d]", block->GetBlockIdentifier().c_str(), index);
            if (text.size() < 255)
                return text;
        }
    }
    return qx::Format("%lg", v);
}
