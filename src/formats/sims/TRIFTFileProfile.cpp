// Profiles from a folder of ToF spectra: each file mass-calibrated from the
// source block's formula-named regions, its peaks found and integrated,
// each peak name a profile block over the file index; or only the
// mass-calibrated copies of a folder of ".xyt" files.
#include "formats/sims/ListFileBlocks.h"
#include "elements/IsotopeMassTable.h"
#include "formats/sims/SeriesFolder.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "quant/QuantRegion.h"
#include "sims/BlockToFCalibration.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasExp.h"

#include <algorithm>

namespace {

// The source block's regions name at least three ions of known mass.
bool CheckCalibrationRegions(qx::IReporter& reporter, const CVamasBlock& source)
{
    // The count is tested before the names, so a block with too few regions gets this message
    // whatever its regions are called.
    if (source.GetNumberOfRegions() < 3) {
        reporter.Warn("Error: Insufficent Calibration Regions on Source Data.");
        return false;
    }
    CIsotopeMassTable table;
    // Region names are formulas, written as expressions (C * 2 + H * 3) or
    // compactly (C2H3).
    const auto formula_mass = [&table](std::string formula) { return table.GetExpressionOrCompactMass(formula); };
    for (int r = 0; r < source.GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = source.GetRegion(r);
        if (region == nullptr) {
            reporter.Warn("Error: Failed to extract region from source VAMAS Block.");
            return false;
        }
        double mass = 0.0, left = 0.0;
        std::string name;
        // The negated test also turns away a mass that is not a number, because NaN > 0.0 is
        // false. One bad name ends the check, so only the first is reported.
        if (!region->GetFormulaMass(formula_mass, mass, left, name) || !(mass > 0.0)) {
            reporter.Warn("Error: Incorrect chemical formula in source regions:\n" + region->GetName());
            return false;
        }
    }
    return true;
}

// One region's area in one file. The areas are gathered flat, since the full set of peak names is
// known only after the last file.
struct PeakArea {
    std::string name;
    double area = 0.0;
    // Index into the listed series, not a count of the files that loaded.
    int file = 0;
};

}  // namespace

int CTRIFTFile::ProfileFromFiles(std::string& path, const CVamasBlock* source, double threshold)
{
    return ProfileFromSeries(path, source, threshold, false, true);
}

// A `profile` of 0 leaves only the mass-calibrated copies; other values go on to peak finding and
// the profile.
int CTRIFTFile::ProfileFromXytFiles(std::string& path, const CVamasBlock* source, double threshold, int profile)
{
    return ProfileFromSeries(path, source, threshold, true, profile != 0);
}

// Shared body of both entry points. It returns 0 when nothing can be made. With `profile` set,
// `path` comes back as the profile's own path and the result is that of its write; without it,
// `path` is left alone and the result is 1.
int CTRIFTFile::ProfileFromSeries(std::string& path, const CVamasBlock* source, double threshold, bool xyt,
                                  bool profile)
{
    if (source == nullptr)
        return 0;
    CVamasExp header;
    if (!xyt) {
        header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
        header.AddExperimentalVariable("Date Stamp", kUnitsDimensionless);
    }
    header.AddCommentLine("Conversion string = " + path);
    std::vector<sims::SeriesFile> files;
    if (!sims::ListSeriesFiles(path, xyt ? ".xyt" : ".SPC", sims::kMaxSeriesFiles, files))
        return 0;
    // The regions are checked before any spectrum is loaded, as every file of the series is
    // calibrated from the same ones.
    if (!CheckCalibrationRegions(m_reporter, *source) || files.empty())
        return 0;
    // PropagateFrom only reads its source.
    CVamasBlock* model = const_cast<CVamasBlock*>(source);
    std::vector<PeakArea> areas;
    std::vector<std::string> outputs;
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::vector<CVamasBlock> blocks(1);
        std::string file = files[k].path;
        // A file that does not load is skipped but keeps its index. If file 2 of 0 to 4 fails, the
        // profiles still have five points, and point 2 stays at zero.
        if (!(xyt ? LoadXytBlock(file, header, blocks, 0) : LoadSpcBlock(file, header, blocks, 0)))
            continue;
        CVamasBlock& block = blocks[0];
        // The regions must be on the block before the next call, which calibrates from them.
        PropagateFrom(block, model, {.regions = true, .fit = true, .iterate = true, .prefit = true});
        CalibrateToFMassFromRegions(block, 0);
        if (profile) {
            std::vector<int> centres, lower, upper;
            FindToFPeaks(block, threshold, centres, lower, upper, 0, 1, 21);
            outputs.push_back(files[k].path + ".vms");
        } else {
            outputs.push_back(files[k].path + "_mass_calibrated.vms");
        }
        std::string error;
        // A failed write is only noted; the block is still in memory, so its areas count in the
        // profile.
        if (!CVamasExp::WriteFile(outputs.back(), header, 1, blocks, -1, &error))
            TellConversionNote(m_reporter, files[k].path, "its VAMAS file could not be written: " + error);
        // Read after peak finding, so these are the regions the block holds at that point.
        for (int r = 0; r < block.GetNumberOfRegions(); ++r)
            if (const CQuantRegion* region = block.GetRegion(r))
                areas.push_back({region->GetName(), region->GetRawArea(), static_cast<int>(k)});
    }
    if (!profile) {
        m_reporter.Warn(
            qx::Format("%d files have been converted and mass calibrated.", static_cast<int>(files.size())));
        return 1;
    }
    std::vector<std::string> names;
    // Names are kept in the order they first appear, which sets the order of the profile blocks.
    for (const PeakArea& a : areas)
        if (std::find(names.begin(), names.end(), a.name) == names.end())
            names.push_back(a.name);
    if (names.empty())
        return 0;
    std::vector<CVamasBlock> profiles(names.size());
    std::vector<double*> values;
    for (std::size_t n = 0; n < names.size(); ++n) {
        CVamasBlock& block = profiles[n];
        sims::InitFileIndexBlock(block, names[n]);
        double* data = sims::ZeroedData(block, static_cast<long long>(files.size()));
        if (data == nullptr)
            return 0;
        values.push_back(data);
    }
    for (const PeakArea& a : areas) {
        const auto n = static_cast<std::size_t>(std::find(names.begin(), names.end(), a.name) - names.begin());
        // The search above finds a match for each area, since `names` was built from the same
        // list. When a file has two regions of one name, the later area replaces the earlier: 120
        // and then 80 leaves 80.
        values[n][a.file] = a.area;
    }
    // The chosen file's own output takes the profile's name unless moved aside.
    path = sims::AvoidTakenPath(sims::ProfileOutputPath(path, xyt ? ".wpr" : ".kpr"), outputs);
    CVamasExp profile_header;
    return CVamasExp::WriteFile(path, profile_header, static_cast<int>(profiles.size()), profiles, -1);
}
