// The unit-mass split of a calibrated time-bin spectrum, and the block
// store that sums unit-mass blocks of many files by nominal mass.
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "settings/ImportSettings.h"
#include "numerics/Interpolate.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "vamas/VamasExp.h"

#include <cmath>

namespace {

// Cuts one calibrated time-bin spectrum into a block for each nominal mass and, in modes 3 and 4,
// adds those blocks to a store kept in the object. SplitIntoUnitMassBlocks finds each mass window
// in time bins, copies that stretch of every corresponding variable and rebins it to mass.
// StoreBlock then picks a slot from the centre of the block's axis; the first block there is
// copied, and later ones are summed in by AddSpectrumInto. The store outlives a call, so sums
// build up over files until ResetBlockStore empties it.
constexpr int kMaxUnitMasses = 3000;
// The largest half width of a mass window, and also the value used when the computed width is
// unusable. At 0.65 neighbours overlap: mass 28 reaches up to 28.65 and mass 29 starts at 28.35,
// so bins between them go to both.
constexpr double kMaxHalfWidth = 0.65;

int FloorToInt(double value)
{
    // The floor is needed for negative values, which truncation alone would move up: -0.3 gives -1
    // here, not 0.
    return sims::TruncToInt(std::floor(value));
}

}  // namespace

// Returns 1 only when the store grew. A 0 covers both a store that is already large enough and a
// request above kMaxStoreSlots, and changes nothing in either case.
int CTRIFTFile::GrowBlockStore(int slots)
{
    if (slots <= static_cast<int>(m_block_store.size()) || slots > kMaxStoreSlots)
        return 0;
    m_block_store.resize(static_cast<std::size_t>(slots));
    // The two vectors must stay the same length, since StoreBlock checks an index against one and
    // uses it in both. New slots start unfilled, and sums already held are kept.
    m_block_store_filled.resize(static_cast<std::size_t>(slots), 0);
    return 1;
}

void CTRIFTFile::ResetBlockStore()
{
    m_block_store.clear();
    m_block_store_filled.clear();
    m_block_store_sample_id.clear();
}

int CTRIFTFile::StoreBlock(const CVamasExp& header, const CVamasBlock& block)
{
    double start = 0.0, step = 0.0;
    int points = 0;
    if (!block.GetAbscissa(start, step, points, 0))
        return 0;
    // Rounds the middle of the axis to the nearest whole number: start 27.5, step 0.01 and 101
    // points give 28.0, plus 0.5 and floored, slot 28.
    const int k = FloorToInt(start + step * (points - 1) / 2.0 + 0.5);
    if (k < 0 || k >= static_cast<int>(m_block_store.size()))
        return 0;
    const std::size_t slot = static_cast<std::size_t>(k);
    if (!m_block_store_filled[slot]) {
        // The first block to reach a slot sets its axis and number of points; everything added
        // later is fitted to that axis.
        m_block_store[slot].CopyFrom(block, header, k, 0, 0, 0);
        m_block_store[slot].SetSampleIdentifier(m_block_store_sample_id);
        m_block_store_filled[slot] = 1;
    } else {
        AddSpectrumInto(m_block_store[slot], block);
    }
    return 1;
}

int CTRIFTFile::AddSpectrumInto(CVamasBlock& target, const CVamasBlock& source)
{
    double ts = 0.0, td = 0.0, ss = 0.0, sd = 0.0;
    int tn = 0, sn = 0, tcount = 0, scount = 0;
    double* tv = nullptr;
    const double* sv = nullptr;
    if (!target.GetAbscissa(ts, td, tn, 0) || !source.GetAbscissa(ss, sd, sn, 0) ||
        !target.GetOrdinateArray(0, tcount, tv) || !source.GetOrdinateArray(0, scount, sv) || tv == nullptr ||
        sv == nullptr)
        return 0;
    // The axes are compared exactly, because a point-by-point sum is right only when every point
    // lies at the same position. Any difference goes to the interpolation below.
    if (ts == ss && td == sd && tcount == scount) {
        for (int i = 0; i < tcount; ++i)
            tv[i] += sv[i];
    } else {
        // The source interpolated onto the target's axis, its end values
        // beyond its ends, added to the target.
        CInterpolate table;
        // If the table cannot be built the method returns before the target has been touched.
        if (!table.SetRegular(ss, ss + sd * (scount - 1), scount, sv))
            return 0;
        for (int i = 0; i < tcount; ++i)
            tv[i] += table.InterpolateClamped(ts + td * i);
    }
    // The scan counts are added along with the ordinates, so the sum still tells how many scans it
    // stands for.
    target.SetNumberOfScans(target.GetNumberOfScans() + source.GetNumberOfScans());
    return 1;
}

int CTRIFTFile::SplitIntoUnitMassBlocks(const std::string& output, const CVamasExp& header, int spectra,
                                        std::vector<CVamasBlock>& blocks, int mode, double sample_index)
{
    if (spectra != 1 || blocks.empty())
        return Refuse("it holds no spectrum to split into unit masses");
    const CVamasBlock& first = blocks[0];
    int n_points = 0;
    const double* source = nullptr;
    double s0 = 0.0, ds = 0.0;
    int abscissa_points = 0;
    if (!first.GetOrdinateArray(0, n_points, source) || source == nullptr || n_points < 2 ||
        !first.GetAbscissa(s0, ds, abscissa_points, 0))
        return Refuse("its spectrum has fewer than 2 points to split into unit masses");
    // The masses at the first and last time bin bound the split, so the block must be calibrated
    // before it comes here.
    const double m0 = first.TimeBinToMass(0.0), m1 = first.TimeBinToMass(n_points - 1);
    const double range = m1 - m0;
    // Written as a negated comparison so that a NaN range is refused too. A range of 3000.5 passes
    // and truncates to 3000 units; 3001 does not pass.
    if (!(range >= 1.0) || range >= kMaxUnitMasses + 1)
        return Refuse(qx::Format("its mass calibration puts its %d time bins from mass %lg to %lg, and a split "
                                 "into unit masses takes a range of 1 to 3000 masses",
                                 n_points, m0, m1));
    const int units = static_cast<int>(range);
    const bool store = mode == 3 || mode == 4;
    if (store)
        GrowBlockStore(FloorToInt(m1 + 0.5));

    CVamasExp split_header = header;
    split_header.SetExperimentalVariable("Sample Index", kUnitsDimensionless);
    const CImportSettings* settings = GetImportSettings();
    const double w = settings != nullptr ? settings->m_tof_dm_factor : 250.0;
    // The offset setting is a percentage of the half width: 25 gives f = 0.25.
    const double f = (settings != nullptr ? settings->m_tof_dm_offset : 0.0) / 100.0;
    const int variables = first.GetNumberOfCorrespondingVariables();
    std::vector<const double*> sources(static_cast<std::size_t>(variables), nullptr);
    for (int v = 0; v < variables; ++v) {
        int count = 0;
        first.GetOrdinateArray(v, count, sources[static_cast<std::size_t>(v)]);
        // One pair of window limits is used to cut every variable, so all must be as long as the
        // first. A variable that cannot be read leaves count at 0 and is refused here as well.
        if (count != n_points)
            return Refuse("its corresponding variables hold different numbers of points");
    }
    std::string sample;
    first.GetSampleIdentifierText(sample);

    std::vector<CVamasBlock> split(static_cast<std::size_t>(units));
    CProcessing processing;
    // The masses start one above the floor of m0. With m0 = 0.4 and m1 = 200.9 the range is 200.5,
    // so 200 units run from mass 1 to mass 200.
    const int base = FloorToInt(m0);
    for (int i = 0; i < units; ++i) {
        const int mass = base + 1 + i;
        const int t = sims::TruncToInt(first.MassToTimeBin(mass));
        double u = first.MassCalibrationSlope(t) * w;
        // A negative, too large or NaN width falls back to the maximum; the negated test is what
        // catches NaN.
        if (!(u >= 0.0 && u <= kMaxHalfWidth))
            u = kMaxHalfWidth;
        // The offset shifts the window without changing its width of 2u. For mass 28, u = 0.4 and
        // f = 0.25 it runs from 27.7 to 28.5. Both ends are then held within the spectrum's bins,
        // which can leave n below 1 and the block without data.
        const int lo = std::max(0, sims::TruncToInt(first.MassToTimeBin(mass - u * (1.0 - f))));
        const int hi = std::min(n_points - 1, sims::TruncToInt(first.MassToTimeBin(mass + u * (1.0 + f))));
        const long long n = static_cast<long long>(hi) - lo + 1;
        CVamasBlock& block = split[static_cast<std::size_t>(i)];
        block.CopyHeaderFrom(first, header, i, 0, 0, 0);
        block.SetSampleIdentifier(sample);
        block.SetNumberOfExperimentalVariables(1);
        // The value belongs to the "Sample Index" variable that split_header declares, so every
        // block carries exactly one.
        block.SetExperimentalVariableValueAt(0, sample_index);
        block.SetNumberOfCorrespondingVariables(variables);
        if (n >= 1) {
            block.AllocateOrdinates(static_cast<int>(n));
            for (int v = 0; v < variables; ++v) {
                int count = 0;
                double* out = nullptr;
                if (block.GetOrdinateArray(v, count, out) && out != nullptr && count == n)
                    std::copy(sources[static_cast<std::size_t>(v)] + lo, sources[static_cast<std::size_t>(v)] + hi + 1,
                              out);
            }
        }
        // Still the time axis of the source, moved to the window's first bin. With s0 = 0, ds = 1
        // and lo = 500 the block starts at 500.
        block.SetAbscissaStart(s0 + lo * ds);
        block.SetAbscissaIncrement(ds);
        const std::string name = std::to_string(mass);
        // A window with fewer than two points is kept as a block named "Empty", so the number of
        // blocks still equals units. Its species label still gives the mass.
        block.SetBlockIdentifier(n < 2 ? "Empty" : name);
        block.SetSpeciesLabel(name);
        block.SetTransitionLabel("");
        if (n > 2)
            processing.RebinTimeToMassInPlace(&block);
        if (store) {
            // Slot numbers are masses, so mass 200 needs 201 slots. This comes after the rebinning
            // because StoreBlock takes the slot from the block's mass axis.
            GrowBlockStore(mass + 1);
            StoreBlock(header, block);
        }
    }
    // Mode 2 only writes, mode 3 writes and stores, and mode 4 only stores, so it succeeds without
    // an output file.
    if (mode == 2 || mode == 3)
        return CVamasExp::WriteFile(output, split_header, units, split, -1);
    return 1;
}
