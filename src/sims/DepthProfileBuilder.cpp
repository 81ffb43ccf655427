// Calibrated and concentration depth profiles of dynamic SIMS measurements.
#include "sims/DepthProfileBuilder.h"

#include "sims/DynamicSimsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <limits>
#include <new>



namespace {

// Turns the cycles of dynamic SIMS blocks into new files of depth profiles, one output block for
// each entry of a row. Both builders find the cycles a row has in common, set up the output blocks
// and read the source columns, then go through the cycles with one running depth shared by the
// row. Calibration multiplies count rates by their RSFs, optionally relative to a matrix signal,
// and afterwards scales profiles without RSFs. Concentrations instead divide each value by the sum
// of its cycle. A null file reports failure.
constexpr int kOutputVariables = 6;
// These are column indices of the output blocks. SetupBlock labels the columns by them and
// OutColumn fetches them by the same numbers.
constexpr int kDepth = 0;
constexpr int kValue = 1;
constexpr int kOutEtchTime = 2;
constexpr int kCps = 3;
constexpr int kOutRsf = 4;
constexpr int kOutSputterRate = 5;

// The source columns a profile needs, read once.
struct SourceProfile {
    // The pointers lead into the arrays of the source block and own nothing, so the source must
    // stay alive and unchanged while a profile is in use.
    const double* counts = nullptr;
    const double* etch = nullptr;
    const double* rsf = nullptr;
    // Etch time of a single cycle. Times the sputter rate it gives the depth step, whereas `etch`
    // is copied to the output as it stands.
    const double* cycle_etch = nullptr;
    const double* rate = nullptr;
    // The index of the matrix block in the source file for each cycle, stored as a floating-point
    // number.
    const double* matrix = nullptr;
    const double* time = nullptr;
    int n = 0;  // the fewest values among them
};

bool ReadSource(const CVamasBlock& block, SourceProfile& p)
{
    // Entry c is filled from column dsims::kCounts + c, so the order of this list must follow the
    // order of the source columns.
    const double** columns[6] = {&p.counts, &p.etch, &p.rsf, &p.cycle_etch, &p.rate, &p.matrix};
    p.n = std::numeric_limits<int>::max();
    for (int c = 0; c < 6; ++c) {
        int count = 0;
        if (!block.GetOrdinateArray(dsims::kCounts + c, count, *columns[c]) || *columns[c] == nullptr || count <= 0)
            return false;
        p.n = std::min(p.n, count);
    }
    int count = 0;
    if (!block.GetCycleTimeArray(count, p.time) || p.time == nullptr)
        return false;
    // The cycle times come from a separate call and may be fewer than the other values, so they
    // take part in the minimum too.
    p.n = std::min(p.n, count);
    return true;
}

// An output block set up for `points` cycles, all values 0.
void SetupBlock(CVamasBlock& out, const CVamasBlock& source, double exp_value, int points, bool nanometres,
                const char* value_label)
{
    out.SetExperimentalVariableValue(exp_value);
    out.SetNumberOfCorrespondingVariables(kOutputVariables);
    const e_units depth_units = nanometres ? kUnitsNm : kUnitsUm;
    out.SetCorrespondingVariable(kDepth, "Depth", depth_units);
    out.SetCorrespondingVariable(kValue, value_label, kUnitsDimensionless);
    out.SetCorrespondingVariable(kOutEtchTime, "Etch Time", kUnitsSecond);
    out.SetCorrespondingVariable(kCps, "CPS", kUnitsDimensionless);
    out.SetCorrespondingVariable(kOutRsf, "RSF", kUnitsDimensionless);
    out.SetCorrespondingVariable(kOutSputterRate, "Sputter Rate (cm/s)", kUnitsDimensionless);
    out.AllocateOrdinates(points);
    // The block shows the value column against the depth column. The remaining four columns go
    // along as further variables.
    out.SetActiveVariableIndex(kValue);
    out.SetAbscissaVariableIndex(kDepth);
    out.SetAbscissaStart(0.0);
    out.SetAbscissaIncrement(1.0);
    out.SetAbscissaFromVariable(1);
    out.SetSignalCollectionTime(1.0);
    out.SetAbscissaUnits(depth_units);
    out.SetAbscissaLabel("Depth");
    std::string text;
    source.GetSpeciesLabel(text);
    out.SetSpeciesLabel(text);
    source.GetTransitionLabel(text);
    out.SetTransitionLabel(text);
    out.SetSampleIdentifier(source.GetSampleIdentifier());
    out.SetBlockIdentifier(source.GetBlockIdentifier());
    out.SetTechnique(kTechniqueSIMS);
    out.SetAnalysisSourceLabel("Ion Gun");
    std::vector<std::string> lines;
    source.GetCommentLines(lines);
    for (const std::string& line : lines)
        out.AddCommentLine(line);
}

double* OutColumn(CVamasBlock& block, int column)
{
    // The count is dropped here, so callers must keep their index below GetPointsPerOrdinate.
    int n = 0;
    double* values = nullptr;
    block.GetOrdinateArray(column, n, values);
    return values;
}

std::unique_ptr<CVamasFile> NewProfileFile(const CVamasFile& source, int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().ResetForProfile(source.GetExperiment());
    // A file that cannot hold the blocks is given up, and the callers pass the null on.
    if (!file->SetNumberOfBlocks(blocks))
        return nullptr;
    return file;
}

}  // namespace

int CDepthProfileBuilder::RowCycles(const CVamasFile& source, const std::vector<int>& row)
{
    // The fewest etch times among the blocks of the row. Blocks that are missing or lack the
    // column are passed over, so 120, 118 and a missing block give 118, and a row without a usable
    // block gives 0.
    int cycles = std::numeric_limits<int>::max();
    for (int index : row) {
        const CVamasBlock* block = source.GetBlock(index);
        int n = 0;
        const double* values = nullptr;
        if (block != nullptr && block->GetOrdinateArray(dsims::kEtchTime, n, values) && values != nullptr)
            cycles = std::min(cycles, n);
    }
    return cycles == std::numeric_limits<int>::max() ? 0 : std::max(cycles, 0);
}

std::string CDepthProfileBuilder::ResultTitle(const std::string& title, const std::string& suffix)
{
    // Replaces the last extension by the suffix: "a.b.vms" with "_x" becomes "a.b_x". A dot in
    // first place does not count as an extension, so ".vms" becomes ".vms_x".
    const std::size_t dot = title.rfind('.');
    return (dot != std::string::npos && dot > 0 ? title.substr(0, dot) : title) + suffix;
}

std::unique_ptr<CVamasFile> CDepthProfileBuilder::Calibrate(const CVamasFile& source,
                                                            const std::vector<std::vector<int>>& rows,
                                                            const SDynamicSimsSettings& settings,
                                                            bool use_ref_signal, bool numbered_rows)
{
    std::size_t total = 0;
    for (const auto& row : rows)
        total += row.size();
    // The block count is passed on as an int, so a larger total is refused before the conversion.
    if (total == 0 || total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    std::unique_ptr<CVamasFile> file;
    try {
        file = NewProfileFile(source, static_cast<int>(total));
        if (!file)
            return nullptr;
        // Etch time in seconds times a rate in cm/s is a depth in cm. The factor makes it nm or
        // um: 2 s at 1e-7 cm/s are 2e-7 cm, which is 2 nm or 0.002 um.
        const double f = settings.nanometres ? 1e7 : 1e4;
        int first = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::vector<int>& row = rows[r];
            const int cycles = RowCycles(source, row);
            // One row without cycles ends the whole calibration, including rows already done.
            if (cycles < 1)
                return nullptr;
            const double exp_value = numbered_rows ? static_cast<double>(r + 1) : 1.0;
            std::vector<SourceProfile> profiles(row.size());
            // Entries whose source block or columns cannot be read stay 0. Their output blocks
            // still exist, so output block first + p corresponds to row[p] throughout.
            std::vector<char> usable(row.size(), 0);
            for (std::size_t p = 0; p < row.size(); ++p) {
                const CVamasBlock* block = source.GetBlock(row[p]);
                if (block == nullptr)
                    continue;
                SetupBlock(*file->GetBlock(first + static_cast<int>(p)), *block, exp_value, cycles,
                           settings.nanometres, "Atom Density Atoms/cm3");
                usable[p] = ReadSource(*block, profiles[p]) ? 1 : 0;
            }
            // One depth runs through all profiles of the row, as each measurement etches further.
            // Two profiles with steps of 2 nm get 2 and 4 in the first cycle, 6 and 8 in the
            // second. This is why cycles form the outer loop and profiles the inner one.
            double depth = 0.0;
            for (int m = 0; m < cycles; ++m) {
                for (std::size_t p = 0; p < row.size(); ++p) {
                    if (!usable[p])
                        continue;
                    const SourceProfile& s = profiles[p];
                    CVamasBlock& out = *file->GetBlock(first + static_cast<int>(p));
                    if (m >= out.GetPointsPerOrdinate() || m >= s.n)
                        break;
                    depth += s.cycle_etch[m] * s.rate[m] * f;
                    OutColumn(out, kDepth)[m] = depth;
                    OutColumn(out, kOutEtchTime)[m] = s.etch[m];
                    // Set before the checks below, so a cycle that fails one of them keeps its
                    // depth and etch time with a value of 0.
                    OutColumn(out, kValue)[m] = 0.0;
                    // Converting NaN or a number outside the int range would be undefined, so such
                    // values become -1 instead. The lower bound is -1 because the conversion
                    // truncates towards zero.
                    const int matrix_index = s.matrix[m] > -1.0 && s.matrix[m] < 2147483647.0
                                                 ? static_cast<int>(s.matrix[m])
                                                 : -1;
                    const CVamasBlock* matrix = source.GetBlock(matrix_index);
                    if (matrix == nullptr)
                        break;
                    int mc = 0, mt = 0;
                    const double* matrix_counts = nullptr;
                    const double* matrix_time = nullptr;
                    if (!matrix->GetCycleTimeArray(mt, matrix_time) ||
                        !matrix->GetOrdinateArray(dsims::kCounts, mc, matrix_counts) || matrix_counts == nullptr ||
                        m >= mc || m >= mt)
                        continue;
                    // Matrix counts and time form the divisor further down, so both must be
                    // clearly above zero when normalising.
                    if (settings.normalise_to_matrix && !(matrix_counts[m] > dsims::kSmall && matrix_time[m] > dsims::kSmall))
                        continue;
                    const double t = s.time[m];
                    if (!(t > dsims::kSmall))
                        continue;
                    // Less than one count is taken as one count. With a cycle time of 0.5 s, 0
                    // counts give 2 counts per second and 50 counts give 100.
                    const double rate = s.counts[m] < 1.0 ? 1.0 / t : s.counts[m] / t;
                    OutColumn(out, kCps)[m] = rate;
                    OutColumn(out, kOutRsf)[m] = s.rsf[m];
                    OutColumn(out, kOutSputterRate)[m] = s.rate[m];
                    // Stays 1 without normalisation, so the value is then simply rate times RSF.
                    double reference = 1.0;
                    if (settings.normalise_to_matrix) {
                        if (use_ref_signal) {
                            e_units units = kUnitsDimensionless;
                            double signal = 1.0;
                            CVamasBlock& own = const_cast<CVamasBlock&>(*source.GetBlock(row[p]));
                            // A block without the stored reference signal is left unscaled by the
                            // divisor 1.
                            reference = own.GetAdditionalParameter("CAMECA Reference Signal", units, signal) ? signal
                                                                                                            : 1.0;
                        } else {
                            // The matrix profile is not divided by its own rate, which would
                            // cancel its counts and leave just the RSF.
                            reference = matrix_index == row[p] ? 1.0 : matrix_counts[m] / matrix_time[m];
                        }
                    }
                    // A rate of 200, an RSF of 1e22 and a matrix rate of 1e5 give 2e19. A
                    // reference near zero leaves the value at 0.
                    if (reference > dsims::kSmall)
                        OutColumn(out, kValue)[m] = rate * s.rsf[m] / reference;
                }
            }
            // Profiles without RSFs (all 1) are scaled onto the calibrated range.
            double amin = 1e200, amax = -1e200;
            // Finds the range of values in this row whose RSF is not 1. It has to be complete
            // before any profile is scaled, hence the two separate passes over the row.
            for (std::size_t p = 0; p < row.size(); ++p) {
                CVamasBlock& out = *file->GetBlock(first + static_cast<int>(p));
                const double* v = OutColumn(out, kValue);
                const double* rsf = OutColumn(out, kOutRsf);
                for (int m = 0; v != nullptr && m < out.GetPointsPerOrdinate(); ++m) {
                    if (rsf[m] != 1.0) {
                        amin = std::min(amin, v[m]);
                        amax = std::max(amax, v[m]);
                    }
                }
            }
            for (std::size_t p = 0; p < row.size(); ++p) {
                CVamasBlock& out = *file->GetBlock(first + static_cast<int>(p));
                double* v = OutColumn(out, kValue);
                const double* rsf = OutColumn(out, kOutRsf);
                const int n = out.GetPointsPerOrdinate();
                if (v == nullptr || n <= 0 || !std::all_of(rsf, rsf + n, [](double x) { return x == 1.0; }))
                    continue;
                // The label changes even if the scaling below does not take place, since values
                // with an RSF of 1 are no atom densities.
                out.SetCorrespondingVariable(kValue, "Arbitrary Units", kUnitsDimensionless);
                const auto [lo, hi] = std::minmax_element(v, v + n);
                const double vmin = *lo, range = *hi - *lo;
                // A constant profile would divide by zero, and without calibrated values amax is
                // still below amin. In both cases the values stay as they are.
                if (range > dsims::kTiny && amax - amin > dsims::kTiny) {
                    // Maps vmin to amin and the largest value to amax. With a calibrated range of
                    // 100 to 500 and a profile from 10 to 30, the value 20 becomes 400 * 10 / 20 +
                    // 100 = 300.
                    for (int m = 0; m < n; ++m)
                        v[m] = (amax - amin) * (v[m] - vmin) / range + amin;
                }
            }
            // The output blocks of all rows lie one after another: rows of 3 and 2 entries start
            // at blocks 0 and 3.
            first += static_cast<int>(row.size());
        }
    } catch (const std::bad_alloc&) {
        // The partly filled file is freed by its unique_ptr.
        return nullptr;
    }
    return file;
}

std::unique_ptr<CVamasFile> CDepthProfileBuilder::Concentrations(const CVamasFile& source,
                                                                 const std::vector<int>& row, bool mass_percent,
                                                                 bool nanometres)
{
    const int cycles = RowCycles(source, row);
    if (row.empty() || cycles < 1)
        return nullptr;
    std::unique_ptr<CVamasFile> file;
    try {
        file = NewProfileFile(source, static_cast<int>(row.size()));
        if (!file)
            return nullptr;
        // The factor 1 gives atomic percent. For mass percent it is replaced by the mass per mole,
        // and an element without that entry gets 0 and adds nothing to the sum.
        std::vector<double> weight(row.size(), 1.0);
        std::vector<SourceProfile> profiles(row.size());
        std::vector<char> usable(row.size(), 0);
        for (std::size_t p = 0; p < row.size(); ++p) {
            CVamasBlock* block = const_cast<CVamasFile&>(source).GetBlock(row[p]);
            if (block == nullptr)
                continue;
            if (mass_percent) {
                e_units units = kUnitsDimensionless;
                double mass = 0.0;
                weight[p] = block->GetAdditionalParameter("SNMS Mass per Mole", units, mass) ? mass : 0.0;
            }
            SetupBlock(*file->GetBlock(static_cast<int>(p)), *block, 1.0, cycles, nanometres,
                       mass_percent ? "% Mass Conc" : "% Atomic Conc");
            // Stricter than in Calibrate: a profile must cover all cycles. RowCycles looks at the
            // etch times alone, so another column can be shorter, and a profile ending early would
            // shift the percentages of the others.
            usable[p] = ReadSource(*block, profiles[p]) && profiles[p].n >= cycles ? 1 : 0;
        }
        const double f = nanometres ? 1e7 : 1e4;
        // Runs on through the profiles of a cycle as in Calibrate, so the profiles of one cycle
        // have slightly different depths.
        double depth = 0.0;
        // The sum of all contributions in each cycle, the later divisor.
        std::vector<double> total(static_cast<std::size_t>(cycles), 0.0);
        for (int m = 0; m < cycles; ++m) {
            for (std::size_t p = 0; p < row.size(); ++p) {
                if (!usable[p])
                    continue;
                const SourceProfile& s = profiles[p];
                CVamasBlock& out = *file->GetBlock(static_cast<int>(p));
                if (m >= out.GetPointsPerOrdinate())
                    break;
                depth += s.cycle_etch[m] * s.rate[m] * f;
                OutColumn(out, kDepth)[m] = depth;
                OutColumn(out, kOutEtchTime)[m] = s.etch[m];
                OutColumn(out, kValue)[m] = 0.0;
                const double t = s.time[m];
                if (!(t > dsims::kSmall))
                    continue;
                const double rate = s.counts[m] < 1.0 ? 1.0 / t : s.counts[m] / t;
                OutColumn(out, kCps)[m] = rate;
                OutColumn(out, kOutRsf)[m] = s.rsf[m];
                OutColumn(out, kOutSputterRate)[m] = s.rate[m];
                // An RSF at or near zero gives no contribution instead of a meaningless one.
                const double c = s.rsf[m] > dsims::kTiny ? rate * weight[p] * s.rsf[m] : 0.0;
                OutColumn(out, kValue)[m] = c;
                total[static_cast<std::size_t>(m)] += c;
            }
        }
        // Needs a second pass, because the sum of a cycle is known only after its last profile.
        // Contributions of 3, 5 and 2 become 30, 50 and 20 percent.
        for (std::size_t p = 0; p < row.size(); ++p) {
            CVamasBlock& out = *file->GetBlock(static_cast<int>(p));
            double* v = OutColumn(out, kValue);
            for (int m = 0; v != nullptr && m < std::min(cycles, out.GetPointsPerOrdinate()); ++m) {
                // A cycle without any contribution keeps its zeros, avoiding a division by zero.
                if (total[static_cast<std::size_t>(m)] > dsims::kTiny)
                    v[m] = 100.0 * v[m] / total[static_cast<std::size_t>(m)];
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return file;
}
