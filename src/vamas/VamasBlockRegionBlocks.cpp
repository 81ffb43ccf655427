// Regions written as blocks: each quantification region of a block becomes
// a block of its own holding the source data between the region's limits.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"

#include <cmath>

// Writes each quantification region of a block as a block of its own. WriteRegionsAsBlocks drives
// the work: for each region it writes the leading items, the region's name and abscissa, the
// sputter source items and then the data. Blocks with a regular abscissa take their channel range
// from start and step, while blocks with an abscissa variable look the limits up in that array.
// Both routes end in WriteRegionOrdinates, which copies or resamples the channels. Bad regions and
// ranges raise CVamasException, so the int results are 1 whenever a call returns.
int CVamasBlock::GetRegionChannels(int region, int& first, int& last) const
{
    const CQuantRegion* r = GetRegion(region);
    if (r == nullptr)
        throw CVamasException(vamas_msg::kBadRegionIndex, 1);
    double start = 0.0, step = 0.0;
    int count = 0;
    GetAbscissa(start, step, count, 0);
    if (!r->GetChannelRange(count, start, step, first, last))
        throw CVamasException(vamas_msg::kBadRegionDefinition, 1);
    return 1;
}

// Writes the region's name where the block's name goes, then the labels, the charge and, for
// regular scans, the abscissa. The order of the calls is the order of items in the file, so none
// may be moved.
int CVamasBlock::WriteRegionSpeciesAndAbscissa(int region, CVamasTextWriter& out, const CVamasExp& header, double scale)
{
    const CQuantRegion* r = GetRegion(region);
    if (r == nullptr)
        throw CVamasException(vamas_msg::kBadRegionIndex, 1);
    int first = 0, last = 0;
    // With an abscissa variable no channel offset is looked up: first stays 0 and the start
    // written below is the block's own.
    if (!HasAbscissaVariable())
        GetRegionChannels(region, first, last);
    out.WriteLine(r->GetName());
    out.WriteLine(m_species_label + " " + m_transition_label);
    out.WriteInt(m_detected_particle_charge);
    if (header.GetScanMode() == kScanRegular) {
        out.WriteLine("Kinetic Energy");
        out.WriteLine("eV");
        // The new block starts at the region's first channel, and the increment grows with the
        // scale. With start 100, step 0.5, first 20 and scale 2, the start written is 110 and the
        // increment 1.
        out.WriteExactReal(GetDisplayAbscissaStart() + GetDisplayAbscissaStep() * first, 6);
        out.WriteExactReal(GetDisplayAbscissaStep() * scale, 6);
    }
    WriteVariableAndSignalItems(out);
    return 1;
}

int CVamasBlock::WriteRegionData(int region, CVamasTextWriter& out, const CVamasExp&, double scale)
{
    // The scale divides the channel span in WriteRegionOrdinates, so zero, negative and very small
    // values are refused before any point count is derived from them.
    if (scale < 0.01)
        throw CVamasException(vamas_msg::kIncrementScaleTooSmall, 1);
    int first = 0, last = 0;
    GetRegionChannels(region, first, last);
    double start = 0.0, step = 0.0;
    int count = 0;
    GetAbscissa(start, step, count, 0);
    WriteRegionOrdinates(out, first, last, step, scale);
    return 1;
}

// Counterpart of WriteRegionData for blocks whose abscissa is itself one of the variables; the
// limits are searched in that array, with the calibration shift passed along.
int CVamasBlock::WriteRegionDataFromAbscissaVariable(int region, CVamasTextWriter& out, const CVamasExp&)
{
    const CQuantRegion* r = GetRegion(region);
    if (r == nullptr)
        throw CVamasException(vamas_msg::kBadRegionIndex, 1);
    int count = 0;
    const double* abscissa = nullptr;
    if (!GetOrdinateArray(GetAbscissaVariableIndex(), count, abscissa) || abscissa == nullptr || count < 2)
        throw CVamasException(vamas_msg::kFailedToObtainAbscissa, 1);
    int first = 0, last = 0;
    if (!r->GetChannelRangeFromAbscissa(abscissa, GetCalibrationShift(), count, first, last))
        throw CVamasException(vamas_msg::kFailedToObtainAbscissa, 1);
    // A scale of 1 selects the plain copy, so the abscissa variable is cut to the same channels as
    // the others and stays aligned with them. The step has no effect there.
    WriteRegionOrdinates(out, first, last, 1.0, 1.0);
    return 1;
}

// Takes first and last as inclusive channel numbers of the source. The step matters only when
// scale differs from 1.
void CVamasBlock::WriteRegionOrdinates(CVamasTextWriter& out, int first, int last, double step, double scale) const
{
    const int v = m_number_of_variables;
    // Counts the resampled points that fit without passing last. For channels 10 to 20, scale 2
    // gives floor(10 / 2 + 1) = 6 points, and scale 3 gives 4, at channels 10, 13, 16 and 19.
    long long points = static_cast<long long>(std::floor((last - first) / scale + 1.0));
    if (scale == 1.0)
        points = static_cast<long long>(last) - first + 1;
    // An empty range is refused, and so is a total over all variables above 2,000,000,000, which
    // keeps the count written below within a 32-bit int.
    if (points < 1 || points * std::max(v, 1) > 2000000000LL)
        throw CVamasException(vamas_msg::kBadRegionDefinition, 1);
    out.WriteInt(static_cast<long long>(std::max(v, 0)) * points);
    for (int k = 0; k < v; ++k) {
        out.WriteReal(0.0);
        out.WriteReal(1.0);
    }
    const int d = GetCheckedPointsPerVariable();
    if (first < 0 || last >= d)
        throw CVamasException(vamas_msg::kBadRegionDefinition, 1);

    // Each variable's values over the region, resampled when scaled.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(v));
    for (int k = 0; k < v; ++k) {
        const OrdinateArray* source = GetSavedOrdinateArray(k);
        // The saved array can be shorter than the block's stated number of points, so its real
        // size is tested before last is used as an index.
        if (source == nullptr || static_cast<int>(source->size()) <= last)
            throw CVamasException(vamas_msg::kBadRegionDefinition, 1);
        std::vector<double>& column = columns[static_cast<std::size_t>(k)];
        if (scale == 1.0) {
            column.assign(source->begin() + first, source->begin() + last + 1);
            continue;
        }
        // Table and look-ups both measure the abscissa as channel times step, so the block's start
        // cancels out and is not needed. With first 10, step 0.5 and scale 2, point 3 is read at 5
        // + 3 = 8, which is channel 16.
        CInterpolate table;
        if (!table.SetRegular(first * step, last * step, last - first + 1, source->data() + first))
            throw CVamasException(vamas_msg::kBadRegionDefinition, 1);
        column.resize(static_cast<std::size_t>(points));
        for (long long j = 0; j < points; ++j)
            column[static_cast<std::size_t>(j)] = table.Interpolate(first * step + j * step * scale, 0.0, 0.0);
    }
    // The values as the block writer saves them: each reads back exactly.
    std::string text;
    char number[qx::kFormatGBuffer];
    // Values are interleaved: all variables of one point are written before the next point, which
    // is why the columns are completed first.
    for (long long j = 0; j < points; ++j) {
        text.clear();
        for (int k = 0; k < v; ++k) {
            text.append(number, CVamasTextWriter::FormatExactReal(number, columns[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]));
            text += "\r\n";
        }
        out.WriteRaw(text);
    }
}

int CVamasBlock::WriteRegionsAsBlocks(CVamasTextWriter& out, const CVamasExp& header, double scale)
{
    for (int r = 0; r < GetNumberOfRegions(); ++r) {
        WriteItemsToTakeOff(out, header);
        WriteRegionSpeciesAndAbscissa(r, out, header, scale);
        WriteItemsFromSputterSource(out, header);
        // The choice must match the test in WriteRegionSpeciesAndAbscissa, which leaves the start
        // unshifted for blocks with an abscissa variable.
        if (HasAbscissaVariable())
            WriteRegionDataFromAbscissaVariable(r, out, header);
        else
            WriteRegionData(r, out, header, scale);
    }
    return 1;
}

qx::CFileResult CVamasFile::SaveRegionsAsBlocks(const std::string& path, double scale)
{
    return CVamasExp::WriteRegionsFile(path, m_experiment, GetNumberOfBlocks(), m_blocks, scale, &m_last_error);
}
