// Unit-mass split of calibrated ToF-SIMS time-bin spectra.
#include "sims/UnitMassSplit.h"

#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Cuts a time-bin spectrum into one block per integer mass. MassRange finds the masses the
// spectrum covers, MassWindow turns each into a range of channels, and SplitToUnitMassBlocks
// copies those channels into the blocks of a new file, rebinning them onto a mass axis if asked.
// The time-to-mass calibration of the source block drives each of these steps, so callers should
// turn away other blocks first, with NotTimeBinMessage as the text. The new file is handed over
// only when every block has succeeded.
constexpr double kFirstMassLimit = 0.95;

// The integer part of a channel position, kept inside the int range.
int TruncChannel(double x)
{
    // Converting a double outside the int range is undefined in C++, so both ends are capped. The
    // negated comparison also sends NaN to the lower limit.
    constexpr double kLimit = 2147483647.0;
    if (!(x > -kLimit))
        return -2147483647;
    return x < kLimit ? static_cast<int>(x) : 2147483647;
}

}  // namespace

SUnitMassSplitOptions& SUnitMassSplitOptions::Remembered()
{
    // One set for the whole process; changes made through the reference persist until exit.
    static SUnitMassSplitOptions options;
    return options;
}

bool CUnitMassSplit::MassRange(const CVamasBlock& block, int& first, int& last)
{
    const int n = block.GetPointsPerOrdinate();
    if (n < 2)
        return false;
    const double s = block.GetAbscissaStart(), h = block.GetAbscissaIncrement();
    double mf = block.TimeBinToMass(s);
    // For a spectrum starting near time zero the lower limit is pulled down to 0.95, so that
    // floor(0.95) + 1 = 1 brings mass 1 into the range.
    if (s < 1.0 && block.MassToTimeBin(kFirstMassLimit) > 0.0 && mf > kFirstMassLimit)
        mf = kFirstMassLimit;
    const double ml = block.TimeBinToMass(s + (n - 1) * h);
    // Takes the integers strictly between the two ends: 0.95 to 100.3 gives 1 to 100, while an end
    // at exactly 100 gives 99.
    const double a = std::floor(mf) + 1.0, b = std::ceil(ml) - 1.0;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    const double lo = std::min(a, b), hi = std::max(a, b);
    // The limit on lo together with the limit on the count keeps both casts below inside the int
    // range.
    if (hi - lo + 1.0 < 1.0 || hi - lo + 1.0 > kMaxMasses || std::fabs(lo) > 1e9)
        return false;
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return true;
}

void CUnitMassSplit::MassWindow(const CVamasBlock& block, int mass, const SUnitMassSplitOptions& options, int& lo,
                                int& hi)
{
    const int n = block.GetPointsPerOrdinate();
    const double s = block.GetAbscissaStart();
    const int t = TruncChannel(block.MassToTimeBin(mass));
    double w = block.MassCalibrationSlope(t) * options.dm_factor;
    // Slope 0.001 with factor 250 gives a half-width of 0.25 u; slope 0.004 would give 1.0 and is
    // cut to 0.65. Written as a negated range test so that a negative or NaN width also ends up at
    // the maximum.
    if (!(w >= 0.0 && w <= kMaxHalfWidth))
        w = kMaxHalfWidth;
    // The shift scales with the half-width: 20 % of 0.25 is 0.05, so the window of mass 100 runs
    // from 99.80 to 100.30.
    const double o = options.offset_percent / 100.0 * w;
    const auto channel = [&](double m) {
        const double c = static_cast<double>(TruncChannel(block.MassToTimeBin(m))) - s;
        // A window lying wholly beyond one end of the spectrum collapses onto a single channel,
        // which the split then skips as too narrow.
        return vamas_rounding::TruncWithin(c, 0, std::max(n - 1, 0));
    };
    lo = channel(mass - w + o);
    hi = channel(mass + w + o);
}

int CUnitMassSplit::SplitToUnitMassBlocks(const CVamasFile& file, const CVamasBlock& block,
                                          const SUnitMassSplitOptions& options,
                                          std::unique_ptr<CVamasFile>& new_file, std::vector<int>* skipped)
{
    new_file.reset();
    int first = 0, last = 0;
    const int variables = block.GetNumberOfCorrespondingVariables();
    const int n = block.GetPointsPerOrdinate();
    if (variables < 1 || !MassRange(block, first, last))
        return 0;
    std::vector<const double*> sources(static_cast<std::size_t>(variables), nullptr);
    for (int v = 0; v < variables; ++v) {
        int count = 0;
        // Every column must hold at least n values, because the windows are clamped to n and the
        // copy below reads them without another check.
        if (!block.GetOrdinateArray(v, count, sources[static_cast<std::size_t>(v)]) ||
            sources[static_cast<std::size_t>(v)] == nullptr || count < n)
            return 0;
    }
    struct Window {
        int mass, lo, hi;
    };
    std::vector<Window> windows;
    windows.reserve(static_cast<std::size_t>(last - first + 1));
    for (int mass = first; mass <= last; ++mass) {
        int lo = 0, hi = 0;
        MassWindow(block, mass, options, lo, hi);
        // Both ends are inclusive, so lo = hi is one channel.
        if (hi - lo + 1 < 2) {
            if (skipped != nullptr)
                skipped->push_back(mass);
            continue;
        }
        windows.push_back({mass, lo, hi});
    }
    if (windows.empty())
        return 0;

    try {
        auto result = std::make_unique<CVamasFile>();
        result->GetExperiment() = file.GetExperiment();
        result->CopyFileInfo(&file);
        result->GetExperiment().SetExperimentalVariable("AMU", kUnitsDimensionless);
        if (!result->SetNumberOfBlocks(static_cast<int>(windows.size())))
            return 0;
        const CVamasExp& header = result->GetExperiment();
        const double s = block.GetAbscissaStart(), h = block.GetAbscissaIncrement();
        const double source_value = block.GetExperimentalVariableValueAt(0);
        CProcessing processing;
        for (std::size_t k = 0; k < windows.size(); ++k) {
            const Window& w = windows[k];
            CVamasBlock& out = *result->GetBlock(static_cast<int>(k));
            out.CopyHeaderFrom(block, header, static_cast<int>(k), 0, 0, 0);
            out.SetSampleIdentifier(block.GetSampleIdentifier());
            out.SetNumberOfExperimentalVariables(1);
            // With row on, all blocks share the source's variable value and differ by species
            // label; with row off, the mass is the variable and the species label is the source's
            // identifier. This choice and the one for the species label must stay in step.
            out.SetExperimentalVariableValueAt(0, options.row ? source_value : w.mass);
            out.SetNumberOfCorrespondingVariables(variables);
            const int count = w.hi - w.lo + 1;
            out.AllocateOrdinatesToFill(count);
            for (int v = 0; v < variables; ++v) {
                int got = 0;
                double* values = nullptr;
                if (!out.GetOrdinateArray(v, got, values) || values == nullptr || got != count)
                    return 0;
                const double* from = sources[static_cast<std::size_t>(v)] + w.lo;
                std::copy(from, from + count, values);
            }
            // Moves the start by the channels cut off in front: start 0, increment 1 and lo 5000
            // give 5000, so the copied channels keep their place on the time axis.
            out.SetAbscissaStart(s + w.lo * h);
            out.SetAbscissaIncrement(h);
            const std::string mass = std::to_string(w.mass);
            out.SetBlockIdentifier(mass + " amu");
            out.SetSpeciesLabel(options.row ? mass : block.GetBlockIdentifier());
            out.SetTransitionLabel("");
            // Runs last because it works on the block's finished ordinates and abscissa. One
            // failure discards the whole result.
            if (options.rebin && !processing.RebinTimeToMassInPlace(&out))
                return 0;
        }
        new_file = std::move(result);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

std::string CUnitMassSplit::ResultTitle(const std::string& path, std::string* file_path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is kept, so a name such as ".vms" does not become empty. Only the last
    // extension goes: "run.1.vms" gives "run.1_unit_amu".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    name += "_unit_amu";
    // Despite its name, file_path receives no directory, just the file name.
    if (file_path != nullptr)
        *file_path = name + ".vms";
    return name;
}

std::string CUnitMassSplit::NotTimeBinMessage(const CVamasBlock& block)
{
    return "No valid time-to-mass calibration available.\n" + block.GetBlockIdentifier() + " : " +
           block.GetSampleIdentifier();
}
