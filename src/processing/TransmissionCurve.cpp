/*
 * Derives a transmission curve, normalised area or intensity per pass energy against retardation
 * ratio, by fitting a polynomial to spectra taken at several pass energies. Points come from the
 * blocks' own regions, from a reference block's regions propagated to copies, or from the energy
 * bins of whole spectra. Each route first scales its groups of points to a common level and then
 * fits them all together. The result is a new file with the points and a drawn curve as blocks and
 * the coefficients as header comments. The layout of those comments is also what
 * DropCoefficientTables parses, so writer and parser must change together.
 */
#include "processing/TransmissionCurve.h"

#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/TransmissionFit.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// Both ends of the grid are included, giving 249 intervals. FromSpectra allocates its curve block
// with this count before CurveGrid's points are stored in it.
constexpr int kCurvePoints = 250;

// The points of one region name across the blocks. The three vectors run in parallel: entry i of
// each comes from the same region of the same block.
struct Series {
    std::string name;
    std::vector<double> ratio;     // position / PE
    std::vector<double> per_pass;  // area / PE
    std::vector<double> area;
};

// Copies x to variable 0 and y to variable 1. The block must already have two variables and
// allocated ordinates; the copy stops at the shorter of the allocation and the vector.
void StorePoints(CVamasBlock& block, const std::vector<double>& x, const std::vector<double>& y)
{
    const std::vector<double>* columns[] = {&x, &y};
    for (int v = 0; v < 2; ++v) {
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(v, count, values);
        std::copy(columns[v]->begin(), columns[v]->begin() + std::min<std::size_t>(count, columns[v]->size()), values);
    }
}

// Sets up a complete two-variable block with variable 0 as abscissa and stores the points. The
// variable count is set before the variables are described, and the allocation, sized by x, comes
// before StorePoints.
void SetUpBlock(CVamasBlock& block, const std::string& label, const std::string& name, const std::string& sample,
                const std::string& species, const std::vector<double>& x, const std::vector<double>& y)
{
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, "Retardation Ratio", kUnitsDimensionless);
    block.SetCorrespondingVariable(1, label, kUnitsDimensionless);
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(0);
    block.SetActiveVariableIndex(1);
    block.SetAbscissaLabel("Retardation Ratio");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(1.0);
    block.SetTechnique(kTechniqueAESDir);
    block.SetTransitionLabel(" ");
    block.SetBlockIdentifier(name);
    block.SetSampleIdentifier(sample);
    block.SetSpeciesLabel(species);
    block.AllocateOrdinates(static_cast<int>(x.size()));
    StorePoints(block, x, y);
}

// Takes its argument by value because MakeValidFileName edits the string in place, leaving the
// caller's text untouched.
std::string Cleaned(std::string text)
{
    CVamasFile::MakeValidFileName(text);
    return text;
}

}  // namespace

namespace {

// Series of region points, by region name in order of first appearance,
// from `blocks` (each with its pass energy); false with `why` set.
bool CollectSeries(const std::vector<const CVamasBlock*>& blocks, std::vector<Series>& series,
                   std::vector<double>& pass_energies, const char*& why)
{
    for (const CVamasBlock* block : blocks) {
        double pe = 0.0;
        block->GetAnalyserPassEnergy(pe);
        // The pass energy divides both position and area below. The negated test also refuses NaN.
        if (!(pe >= 1e-200)) {
            why = "A pass energy is zero or negative";
            return false;
        }
        // One entry per block, even for a block without regions, so repeated energies appear
        // repeatedly.
        pass_energies.push_back(pe);
        for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
            const CQuantRegion* region = block->GetRegion(r);
            auto it = std::find_if(series.begin(), series.end(),
                                   [&](const Series& s) { return s.name == region->GetName(); });
            // A new series is appended and the iterator taken afresh, since push_back may have
            // moved the storage. A series therefore always has at least one point, which later
            // code relies on when it takes front() or a minimum.
            if (it == series.end()) {
                series.push_back(Series{region->GetName(), {}, {}, {}});
                it = series.end() - 1;
            }
            // A region at position 1000 with rate area 400 and pass energy 20 gives ratio 50, area
            // per pass energy 20 and area 400.
            const double area = region->GetRateArea();
            it->ratio.push_back(region->GetPosition() / pe);
            it->per_pass.push_back(area / pe);
            it->area.push_back(area);
        }
    }
    if (series.empty()) {
        why = "The selected blocks have no regions";
        return false;
    }
    return true;
}

// Takes over only the four identifiers, not the whole header, so the source's comment lines do not
// reach the result. The scan mode is irregular because the ratios have no constant step.
std::unique_ptr<CVamasFile> IdentifiedResultFile(const CVamasFile& source)
{
    auto file = std::make_unique<CVamasFile>();
    CVamasExp& header = file->GetExperiment();
    const CVamasExp& from = source.GetExperiment();
    std::string text;
    from.GetInstrumentModelIdentifier(text);
    header.SetInstrumentModelIdentifier(text);
    from.GetInstitutionIdentifier(text);
    header.SetInstitutionIdentifier(text);
    from.GetExperimentIdentifier(text);
    header.SetExperimentIdentifier(text);
    from.GetOperatorIdentifier(text);
    header.SetOperatorIdentifier(text);
    header.SetScanMode(kScanIrregular);
    header.SetExperimentMode(kModeNORM);
    return file;
}

// Coefficient table lines 2 to 6 after `first`: "3", the count, the
// coefficients and the end line; the coefficient line of the PHI form is
// returned.
std::string AddCoefficientTable(CVamasExp& header, const std::string& first, const std::vector<double>& coefficients)
{
    // The order heading, "3", count, coefficients, end line is what DropCoefficientTables uses to
    // find the length of a table.
    header.AddCommentLine(first);
    header.AddCommentLine("3");
    header.AddCommentLine(qx::Format("%d", static_cast<int>(coefficients.size())));
    // Collects the same coefficients on a single line, which is returned instead of added so that
    // the caller decides where it goes.
    std::string coefficient_line = qx::Format("TFCParameters: 1 , 1000 , 3 , %d", static_cast<int>(coefficients.size()));
    for (double value : coefficients) {
        // Sixteen decimals in exponent form are 17 significant digits, enough to read back the
        // same double.
        const std::string v = qx::Format("%.16e", value);
        header.AddCommentLine(v);
        coefficient_line += " , " + v;
    }
    header.AddCommentLine("End of TC Coefficients");
    return coefficient_line;
}

// "Transmission Curve Mean Relative Error" over the fitted points, when any counts.
void AddMeanRelativeError(CVamasExp& header, const std::vector<double>& coefficients, const std::vector<double>& x,
                          const std::vector<double>& y)
{
    double sum = 0.0;
    int counted = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double fit = CTransmissionFit::Evaluate(coefficients, x[i], true);
        // A point whose fitted value is practically zero is left out of both the sum and the
        // count, as the error is taken relative to the fit. A fit of 2 against a measured 1.9
        // contributes 0.05, that is 5 %.
        if (std::fabs(fit) > 1e-200) {
            sum += std::fabs(fit - y[i]) / fit;
            ++counted;
        }
    }
    if (counted > 0)
        header.AddCommentLine(qx::Format("Transmission Curve Mean Relative Error = %.3lg", 100.0 * sum / counted) + " %");
}

// 250 points of the curve from `lo` to twice the measured span past it.
void CurveGrid(const std::vector<double>& coefficients, double lo, double hi, std::vector<double>& x,
               std::vector<double>& y)
{
    // With lo = 1 and hi = 11 the first point is at 1 and the last at 21, so the second half of
    // the curve is extrapolated.
    for (int j = 0; j < kCurvePoints; ++j) {
        x.push_back(lo + j * 2.0 * (hi - lo) / (kCurvePoints - 1));
        y.push_back(CTransmissionFit::Evaluate(coefficients, x.back(), true));
    }
}

// Pass energies 20 and 80 give "Transmission Curve Pass Energies: 20 80". DropCoefficientTables
// recognises the line by this prefix.
std::string PassEnergyLine(const std::vector<double>& pass_energies)
{
    std::string passes = "Transmission Curve Pass Energies:";
    for (double pe : pass_energies)
        passes += qx::Format(" %lg", pe);
    return passes;
}

// The overall fit of the scaled series and the result file of the region
// curves; `first_line` heads the coefficient table.
bool FinishRegionCurve(const CVamasFile& source, const std::vector<Series>& series,
                       const std::vector<std::vector<double>>& scaled, const std::vector<double>& pass_energies,
                       const std::vector<std::vector<double>>& raw_areas, int degree, const std::string& first_line,
                       CTransmissionCurve::Result& result)
{
    // Starting from the first ratio is valid because CollectSeries refuses an empty list and
    // creates no series without a point.
    double g_min = series.front().ratio.front(), g_max = g_min;
    std::vector<double> x, y;
    for (std::size_t k = 0; k < series.size(); ++k) {
        for (double r : series[k].ratio) {
            g_min = std::min(g_min, r);
            g_max = std::max(g_max, r);
        }
        // x and y stay paired because scaled[k] has the length and order of series[k].
        x.insert(x.end(), series[k].ratio.begin(), series[k].ratio.end());
        y.insert(y.end(), scaled[k].begin(), scaled[k].end());
    }
    std::vector<double> overall;
    // The fit is made before the file is built, so a failure hands out neither file nor
    // coefficients.
    if (!CTransmissionFit::Fit(degree, x, y, overall, true))
        return result.Fail("The transmission curve could not be fitted");

    auto file = IdentifiedResultFile(source);
    CVamasExp& header = file->GetExperiment();
    const int u = static_cast<int>(series.size());
    // With u series, blocks 0 to u - 1 hold the scaled points, the next u the raw area per pass
    // energy, the next u the raw areas, and block 3u the curve. Three series give ten blocks with
    // the curve in block 9.
    file->SetNumberOfBlocks(3 * u + 1);
    std::string names;
    for (int k = 0; k < u; ++k) {
        const Series& s = series[static_cast<std::size_t>(k)];
        names += (k ? " " : "") + s.name;
        SetUpBlock(*file->GetBlock(k), "Normalised Area / PE", s.name, s.name, "Area / PE : KE / PE", s.ratio,
                   scaled[static_cast<std::size_t>(k)]);
        SetUpBlock(*file->GetBlock(u + k), "Raw Area / PE", s.name, s.name, "Raw Area / PE : KE / PE", s.ratio,
                   s.per_pass);
        SetUpBlock(*file->GetBlock(2 * u + k), "Raw Area", s.name, s.name, "Raw Area : RR", s.ratio,
                   raw_areas[static_cast<std::size_t>(k)]);
    }
    std::vector<double> grid_x, grid_y;
    CurveGrid(overall, g_min, g_max, grid_x, grid_y);
    SetUpBlock(*file->GetBlock(3 * u), "Normalised Area/PE", "Trans. Curve", names, "Poly TC", grid_x, grid_y);

    const std::string coefficient_line = AddCoefficientTable(header, first_line, overall);
    AddMeanRelativeError(header, overall, x, y);
    header.AddCommentLine(PassEnergyLine(pass_energies));
    if (x.size() >= 2) {
        // The count is followed by all x values and then all y values. Points (1, 3) and (2, 4)
        // are written as "TFCParameters: 1 , 1 , 2 , 1 , 2 , 3 , 4".
        std::string points = qx::Format("TFCParameters: 1 , 1 , %d ", static_cast<int>(x.size()));
        for (double v : x)
            points += qx::Format(", %lg ", v);
        for (double v : y)
            points += qx::Format(", %lg ", v);
        header.AddCommentLine(points);
    }
    // The coefficient line held back earlier goes after the line of points.
    header.AddCommentLine(coefficient_line);
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    result.file = std::move(file);
    result.coefficients = std::move(overall);
    return true;
}

}  // namespace

// Finds the scale of each region from the data alone: a separate fit per series gives its value at
// a shared reference ratio, and dividing by that value lines the series up before the overall fit.
bool CTransmissionCurve::FromRegions(const CVamasFile& source, const std::vector<int>& blocks, int degree,
                                     Result& result)
{
    // Clears anything a previous call left, so a failure cannot return an older file or lens mode.
    result = Result();
    if (blocks.empty())
        return result.Fail("No blocks selected");
    std::vector<const CVamasBlock*> selected;
    for (int index : blocks) {
        const CVamasBlock* block = source.GetBlock(index);
        if (!block)
            return result.Fail("A selected block is missing");
        // The first selected block that yields a lens mode name supplies it.
        if (result.lens_mode.empty())
            GetLensModeName(*block, result.lens_mode);
        selected.push_back(block);
    }
    std::vector<Series> series;
    std::vector<double> pass_energies;
    const char* why = nullptr;
    if (!CollectSeries(selected, series, pass_energies, why))
        return result.Fail(why);

    // The reference ratio: a fifth into the range that every series covers.
    double a = 0.0, b = 0.0;
    for (std::size_t k = 0; k < series.size(); ++k) {
        const auto [lo, hi] = std::minmax_element(series[k].ratio.begin(), series[k].ratio.end());
        // The common range runs from the largest minimum to the smallest maximum. Series covering
        // 5 to 50 and 10 to 40 share 10 to 40, which puts the reference at 10 + 30 / 5 = 16.
        a = k == 0 ? *lo : std::max(a, *lo);
        b = k == 0 ? *hi : std::min(b, *hi);
    }
    const double reference = a + (b - a) / 5.0;
    result.reference_ratio = reference;

    // Each series scaled to pass through 1 at the reference ratio.
    std::vector<double> at_reference(series.size(), 0.0);
    std::vector<double> c;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (!CTransmissionFit::Fit(degree, series[k].ratio, series[k].per_pass, c, true))
            return result.Fail("A region series could not be fitted");
        // The value is read from the fit, because a measured point need not lie at the reference
        // ratio.
        at_reference[k] = CTransmissionFit::Evaluate(c, reference, true);
    }
    std::vector<std::vector<double>> scaled, raw_areas;
    const bool scale = *std::max_element(at_reference.begin(), at_reference.end()) > 1e-200;
    for (std::size_t k = 0; k < series.size(); ++k) {
        scaled.push_back(series[k].per_pass);
        // A series whose fitted value is not positive keeps its unscaled points and still enters
        // the overall fit. For one with value 0.8 at the reference, a point of 0.4 becomes 0.5.
        if (scale && at_reference[k] > 1e-200)
            for (double& v : scaled.back())
                v /= at_reference[k];
        // The raw areas stay unscaled on this route, unlike in FromReferenceRegions.
        raw_areas.push_back(series[k].area);
    }
    return FinishRegionCurve(source, series, scaled, pass_energies, raw_areas, degree,
                             "TC Coefficients (" + qx::Format("Retardation Ratio Reference = %lg", reference) + ")",
                             result);
}

// Takes the relative strengths of the regions from one reference block instead of from a fit per
// series. Its regions are propagated to copies of the selected blocks, so every block contributes
// the same set of regions and the source file stays unchanged.
bool CTransmissionCurve::FromReferenceRegions(const CVamasFile& source, int reference, const std::vector<int>& blocks,
                                              int degree, Result& result)
{
    result = Result();
    if (blocks.empty())
        return result.Fail("No blocks selected");
    const CVamasBlock* reference_block = source.GetBlock(reference);
    if (!reference_block || reference_block->GetNumberOfRegions() < 1)
        return result.Fail("The reference block has no regions");
    const int regions = reference_block->GetNumberOfRegions();
    std::vector<double> relative(static_cast<std::size_t>(regions), 0.0);
    double strongest = 0.0;
    for (int r = 0; r < regions; ++r) {
        relative[static_cast<std::size_t>(r)] = reference_block->GetRegion(r)->GetRateArea();
        strongest = r == 0 ? relative[0] : std::max(strongest, relative[static_cast<std::size_t>(r)]);
    }
    // The strongest area divides all the others, so it must be positive; NaN fails the test too.
    if (!(strongest > 1e-200))
        return result.Fail("The reference block's regions have no positive area");
    // Areas of 200 and 50 become 1 and 0.25.
    for (double& v : relative)
        v /= strongest;

    // The reference regions measured on working copies of the selection.
    std::vector<std::unique_ptr<CVamasBlock>> copies;
    // Plain pointers to the blocks owned by `copies`. Moving a unique_ptr into the vector does not
    // move its block, so they stay valid for as long as `copies` lives.
    std::vector<const CVamasBlock*> selected;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = source.GetBlock(blocks[i]);
        if (!block)
            return result.Fail("A selected block is missing");
        if (result.lens_mode.empty())
            GetLensModeName(*block, result.lens_mode);
        auto copy = std::make_unique<CVamasBlock>();
        copy->CopyFrom(*block, source.GetExperiment(), static_cast<int>(i), 0, 1, 0);
        // Propagation only reads its source.
        PropagateFrom(*copy, const_cast<CVamasBlock*>(reference_block),
                      {.regions = true, .fit = true, .iterate = true, .prefit = true});
        if (copy->GetNumberOfRegions() != regions)
            return result.Fail("A selected block does not carry the reference block's regions");
        selected.push_back(copy.get());
        copies.push_back(std::move(copy));
    }
    std::vector<Series> series;
    std::vector<double> pass_energies;
    const char* why = nullptr;
    if (!CollectSeries(selected, series, pass_energies, why))
        return result.Fail(why);
    // Regions are grouped by name, so two with the same name would merge into one series and break
    // the pairing of series[k] with relative[k].
    if (static_cast<int>(series.size()) != regions)
        return result.Fail("The reference block's region names repeat");

    // Each series scaled by its region's share of the strongest reference area.
    std::vector<std::vector<double>> scaled, raw_areas;
    for (std::size_t k = 0; k < series.size(); ++k) {
        scaled.push_back(series[k].per_pass);
        raw_areas.push_back(series[k].area);
        // The pairing is by position and relies on the propagated regions keeping the reference
        // block's order. With a share of 0.25 an area per pass energy of 5 becomes 20. A region
        // without positive reference area is left unscaled.
        if (relative[k] > 1e-200) {
            for (double& v : scaled.back())
                v /= relative[k];
            for (double& v : raw_areas.back())
                v /= relative[k];
        }
    }
    return FinishRegionCurve(source, series, scaled, pass_energies, raw_areas, degree, "TC Coefficients ", result);
}

namespace {

// One block of the curve-from-spectra file: ratio against normalised
// intensity, abscissa from variable 0.
void SetUpSpectraBlock(CVamasBlock& block, const std::string& identifier, const std::string& sample,
                       const std::string& species, const std::string& transition, const std::string& label,
                       int points)
{
    // Unlike SetUpBlock this only allocates the points; the caller stores them afterwards.
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(0);
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, "Retardation Ratio", kUnitsDimensionless);
    block.SetCorrespondingVariable(1, label, kUnitsDimensionless);
    block.SetAbscissaLabel("Retardation Ratio");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetActiveVariableIndex(1);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(1.0);
    block.SetTechnique(kTechniqueAESDir);
    block.SetSampleIdentifier(sample);
    block.SetBlockIdentifier(identifier);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
    // One experimental variable is provided with value 0; the bin blocks overwrite it with their
    // energy.
    block.SetNumberOfExperimentalVariables(1);
    block.SetExperimentalVariableValueAt(0, 0.0);
    block.AllocateOrdinates(points);
}

// Parallel vectors of points, used for a single energy bin, for a segment of bins and for all
// points together.
struct Curve {
    std::vector<double> ratio;
    std::vector<double> intensity;
};

// 30 % of the way into the ratio range that every curve covers.
double ReferenceRatio(const std::vector<Curve>& curves)
{
    // Curves covering 5 to 50 and 10 to 40 give 10 + 0.3 * 30 = 19. Empty curves do not narrow the
    // range, and with no points at all the result is 0.
    double low = 0.0, high = 0.0;
    bool first = true;
    for (const Curve& c : curves) {
        if (c.ratio.empty())
            continue;
        const auto [lo, hi] = std::minmax_element(c.ratio.begin(), c.ratio.end());
        low = first ? *lo : std::max(low, *lo);
        high = first ? *hi : std::min(high, *hi);
        first = false;
    }
    return low + 3.0 * (high - low) / 10.0;
}

// The value at `reference` of the curve fitted to `c`; false when the fit fails.
bool ValueAt(const Curve& c, int degree, double reference, double& value)
{
    std::vector<double> coefficients;
    if (!CTransmissionFit::Fit(degree, c.ratio, c.intensity, coefficients, true))
        return false;
    value = CTransmissionFit::Evaluate(coefficients, reference, true);
    return true;
}

}  // namespace

// Works in two passes over the selection: the first fixes the energy bins and compares the blocks
// with them, the second collects one point per block in each bin. Bins are then normalised within
// segments, the segments are matched to each other, and a last fit runs through all the scaled
// points.
bool CTransmissionCurve::FromSpectra(const CVamasFile& source, const std::vector<int>& blocks, int degree,
                                     Result& result)
{
    result = Result();
    if (blocks.empty())
        return false;
    // The bins: the first usable block fixes them, every later one must match.
    std::vector<double> energies;
    std::string sample;
    // The allowed difference is a millionth of the largest absolute energy, with 1 as the smallest
    // base: energies up to 1200 allow 0.0012, and energies all below 1 allow 0.000001.
    double tolerance = 1.0;
    std::vector<double> x;
    for (int index : blocks) {
        const CVamasBlock* block = source.GetBlock(index);
        if (!block)
            continue;
        if (result.lens_mode.empty())
            GetLensModeName(*block, result.lens_mode);
        int count = 0;
        const double* y = nullptr;
        // An unusable block is only passed over here, but the second pass fails on it. A single
        // point is not accepted as a spectrum.
        if (!block->GetAbscissaValues(x) || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, y) ||
            y == nullptr || count <= 1 || static_cast<std::size_t>(count) != x.size())
            continue;
        if (energies.empty()) {
            energies = x;
            sample = block->GetSampleIdentifier();
            for (double e : energies)
                tolerance = std::max(tolerance, std::fabs(e));
            tolerance *= 1e-6;
            continue;
        }
        bool same = x.size() == energies.size();
        for (std::size_t i = 0; same && i < x.size(); ++i)
            same = std::fabs(x[i] - energies[i]) <= tolerance;
        if (!same) {
            result.Fail("Data must correspond to identical energy bins.\n\nPlease rebin data.");
            return false;
        }
    }
    if (energies.empty())
        return false;
    const int n = static_cast<int>(energies.size());
    const int selected = static_cast<int>(blocks.size());
    // Segments are used from 20 bins upwards, so that each of the ten has at least two bins.
    const int width = n / 10;
    const bool segmented = width >= 2;
    // Besides the n bin blocks the file needs one for the curve and, when segmented, ten for the
    // segments.
    if (n + (segmented ? 11 : 1) > CVamasFile::kMaxBlocks)
        return false;

    // Points of every bin: one per selected block, R = E / PE and N = I / D / PE.
    std::vector<Curve> bins(static_cast<std::size_t>(n));
    std::vector<double> pass_energies;
    for (int index : blocks) {
        const CVamasBlock* block = source.GetBlock(index);
        int count = 0;
        const double* y = nullptr;
        double dwell = 0.0, pe = 0.0;
        // Every selected block must now deliver exactly n points, because each bin takes one point
        // from each block.
        if (!block || !block->GetAbscissaValues(x) ||
            !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, y) || y == nullptr || count != n ||
            static_cast<int>(x.size()) != n || !block->GetTotalDwellTime(dwell))
            return false;
        block->GetAnalyserPassEnergy(pe);
        // Zero or the unset value would give ratios that are not numbers.
        if (!(pe > 1e-200 && pe < 1e37)) {
            result.Fail("A selected block has no pass energy.");
            return false;
        }
        pass_energies.push_back(pe);
        // Turns spectra into bins: bin i gathers channel i of every block. Energy 1000, intensity
        // 2000, dwell time 2 and pass energy 50 give ratio 20 and intensity 2000 / 2 / 50 = 20.
        for (int i = 0; i < n; ++i) {
            bins[static_cast<std::size_t>(i)].ratio.push_back(x[static_cast<std::size_t>(i)] / pe);
            bins[static_cast<std::size_t>(i)].intensity.push_back(y[i] / dwell / pe);
        }
    }

    auto file = std::make_unique<CVamasFile>();
    CVamasExp& header = file->GetExperiment();
    header = source.GetExperiment();
    file->CopyFileInfo(&source);
    // The whole header was copied, comments included, so old tables are removed first. Doing this
    // after adding the new pass-energy line would remove that line as well.
    DropCoefficientTables(header);
    header.SetExperimentMode(kModeNORM);
    header.SetScanMode(kScanIrregular);
    header.SetExperimentalVariable("Kinetic Energy", kUnitsEV);
    header.SetLabelVariableIndex(0);
    header.AddCommentLine(PassEnergyLine(pass_energies));

    // Each bin normalised at the reference of its segment (or of all bins).
    std::vector<Curve> segments;
    const int segment_count = segmented ? 10 : 1;
    for (int k = 0; k < segment_count; ++k) {
        const int first = segmented ? k * width : 0;
        // The last segment takes the remainder. With 205 bins the width is 20, so the first
        // segment is bins 0 to 19 and the tenth is bins 180 to 204.
        const int last = segmented ? (k == 9 ? n : (k + 1) * width) : n;
        // A copy of the segment's bins; only their ratios matter for the reference, and
        // normalising changes only intensities.
        const std::vector<Curve> members(bins.begin() + first, bins.begin() + last);
        const double reference = ReferenceRatio(members);
        Curve segment;
        for (int i = first; i < last; ++i) {
            Curve& bin = bins[static_cast<std::size_t>(i)];
            double v = 0.0;
            if (!ValueAt(bin, degree, reference, v))
                return false;
            // A bin whose fitted value is not positive is neither scaled nor added to the segment,
            // so it takes no part in the final fit, though its points are still written to its own
            // block.
            if (v > 1e-200) {
                for (double& value : bin.intensity)
                    value /= v;
                segment.ratio.insert(segment.ratio.end(), bin.ratio.begin(), bin.ratio.end());
                segment.intensity.insert(segment.intensity.end(), bin.intensity.begin(), bin.intensity.end());
            }
        }
        segments.push_back(std::move(segment));
    }
    // The segments brought to one scale at their common reference.
    double reference = ReferenceRatio(segments);
    if (segmented) {
        // Each segment was scaled at its own reference ratio, so the segments can differ by a
        // constant factor. Dividing by their fitted values at one shared ratio removes it.
        for (Curve& segment : segments) {
            double v = 0.0;
            if (!ValueAt(segment, degree, reference, v))
                return false;
            if (v > 1e-200)
                for (double& value : segment.intensity)
                    value /= v;
        }
    } else {
        // The single segment was normalised at the reference of the bins' common range. That value
        // is restored here, since the one computed above refers to the wider range of all the
        // points pooled.
        reference = ReferenceRatio(bins);
    }
    result.reference_ratio = reference;

    // Bin blocks come first, the curve is block n and the segments follow. For 200 bins the curve
    // is block 200, the segments are blocks 201 to 210, and there are 211 blocks in all.
    file->SetNumberOfBlocks(n + (segmented ? 11 : 1));
    const std::string bin_species = segmented ? "Partial Norm" : "Intensity : PE";
    const std::string bin_label = segmented ? "Partial Norm I / PE" : "Normalised Intensity/PE";
    for (int i = 0; i < n; ++i) {
        CVamasBlock& block = *file->GetBlock(i);
        SetUpSpectraBlock(block, sample + qx::Format(" %d", i), sample, bin_species, " ", bin_label, selected);
        // Must follow SetUpSpectraBlock, which sets this value to 0.
        block.SetExperimentalVariableValueAt(0, energies[static_cast<std::size_t>(i)]);
        StorePoints(block, bins[static_cast<std::size_t>(i)].ratio, bins[static_cast<std::size_t>(i)].intensity);
    }
    if (segmented)
        for (int k = 0; k < 10; ++k) {
            CVamasBlock& block = *file->GetBlock(n + 1 + k);
            const Curve& segment = segments[static_cast<std::size_t>(k)];
            SetUpSpectraBlock(block, sample + qx::Format(" %d", k), sample, "Intensity : PE", "All",
                              "Normalised Intensity/PE", static_cast<int>(segment.ratio.size()));
            StorePoints(block, segment.ratio, segment.intensity);
        }

    // The final fit through every normalised point.
    Curve all;
    // The segments carry both scalings, whereas the bin blocks written above show only the scaling
    // within a segment.
    for (const Curve& segment : segments) {
        all.ratio.insert(all.ratio.end(), segment.ratio.begin(), segment.ratio.end());
        all.intensity.insert(all.intensity.end(), segment.intensity.begin(), segment.intensity.end());
    }
    std::vector<double> coefficients;
    if (!CTransmissionFit::Fit(degree, all.ratio, all.intensity, coefficients, true))
        return false;
    // lo and hi point into all.ratio, which must not change until CurveGrid has read them.
    const auto [lo, hi] = std::minmax_element(all.ratio.begin(), all.ratio.end());
    // The returned one-line form of the coefficients is not used on this route.
    AddCoefficientTable(header, "TC Coefficients (" + qx::Format("Retardation Ratio Reference = %lg", reference) + ")",
                        coefficients);
    AddMeanRelativeError(header, coefficients, all.ratio, all.intensity);
    std::vector<double> grid_x, grid_y;
    CurveGrid(coefficients, *lo, *hi, grid_x, grid_y);
    CVamasBlock& curve = *file->GetBlock(n);
    SetUpSpectraBlock(curve, sample + "Trans. Curve", sample, "TF", " ", "Normalised Intensity/PE", kCurvePoints);
    StorePoints(curve, grid_x, grid_y);

    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    result.file = std::move(file);
    result.coefficients = std::move(coefficients);
    return true;
}

std::string CTransmissionCurve::SpectraResultName(const std::string& title, const std::string& model,
                                                  const std::string& lens, const std::string& stamp)
{
    std::string name = title;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // Cuts the name at markers of earlier processing steps so that they do not pile up:
    // "run_re-binned.vms" becomes "run_Intensity_PE" before model, lens and stamp are added. A
    // marker at the very start is kept, as cutting there would leave nothing.
    for (const char* cut : {"_vb_regions", "_re-binned", "_Intensity_PE"}) {
        const std::size_t at = name.find(cut);
        if (at != std::string::npos && at > 0)
            name.erase(at);
    }
    return AppendModelLensStamp(name + "_Intensity_PE", "_TF_", model, lens, stamp);
}

std::string CTransmissionCurve::ResultName(const std::string& title, const std::string& suffix,
                                           const std::string& model, const std::string& lens, const std::string& stamp)
{
    std::string name = title;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // "_TransCurve" is added only when the name lacks it, and text after it is kept. Any other
    // suffix is cut out with everything behind it and then added again: "a_Norm_x.vms" with
    // "_Norm" gives "a_Norm".
    const bool curve = suffix == "_TransCurve";
    if (curve) {
        if (!qx::Contains(name, suffix))
            name += suffix;
    } else {
        const std::size_t at = name.find(suffix);
        if (at != std::string::npos && at > 0)
            name.erase(at);
        name += suffix;
    }
    return AppendModelLensStamp(name, curve ? "_TF_" : "_", model, lens, stamp);
}

// Model and lens are left out when empty or marked "Not Specified", and are otherwise made fit for
// a file name. The stamp is joined without a separator, since TimeStamp's result already starts
// with "-", and loses its colons.
std::string CTransmissionCurve::AppendModelLensStamp(std::string name, const char* model_joiner,
                                                     const std::string& model, const std::string& lens,
                                                     const std::string& stamp)
{
    if (!model.empty() && !qx::Contains(model, "Not Specified"))
        name += model_joiner + Cleaned(model);
    if (!lens.empty() && !qx::Contains(lens, "Not Specified"))
        name += "_" + Cleaned(lens);
    std::string cleaned_stamp = stamp;
    cleaned_stamp.erase(std::remove(cleaned_stamp.begin(), cleaned_stamp.end(), ':'), cleaned_stamp.end());
    return name + cleaned_stamp;
}

// Local time as month, day, two-digit year, hour, minute and second: 5 March of a year ending in
// 24 at 14:07:09 gives "-Mar0524140709". The text is empty when the time cannot be converted.
std::string CTransmissionCurve::TimeStamp(std::time_t when)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!localtime_r(&when, &local))
        return {};
    return qx::Format("-%s%02d%02d%02d%02d%02d", kMonths[std::clamp(local.tm_mon, 0, 11)], local.tm_mday,
                      local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}

// Rebuilds the comment list without earlier curve results, keeping all other lines in their order.
void CTransmissionCurve::DropCoefficientTables(CVamasExp& header)
{
    std::vector<std::string> lines, kept;
    header.GetCommentLines(lines);
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        // The end line contains "TC Coefficients" too and must not be taken for the heading of
        // another table.
        const bool curve = qx::Contains(line, "TC Coefficients") && !qx::Contains(line, "End of TC Coefficients");
        const bool function = qx::Contains(line, "TF Coefficients for Pass Energy");
        if (qx::StartsWith(line, "Transmission Curve Pass Energies:") ||
            qx::StartsWith(line, "Transmission Curve Mean Relative Error"))
            continue;
        if (!curve && !function) {
            kept.push_back(line);
            continue;
        }
        // The heading, the kind, the count (with the normalisation of a
        // function), the coefficients and the end line; a table that breaks
        // off loses its heading only.
        int m = 0;
        // The first condition also keeps count - i - 3 from wrapping below zero; the last makes
        // sure that all m coefficients are present before they are skipped.
        if (i + 2 < count && qx::ParseIntPrefix(qx::TrimLeft(lines[i + 2]), m) && m >= 1 &&
            static_cast<std::size_t>(m) <= count - i - 3) {
            i += 2 + static_cast<std::size_t>(m);
            const char* end = curve ? "End of TC Coefficients" : "End of TF Parameters for Pass Energy";
            if (i + 1 < count && qx::Contains(lines[i + 1], end))
                ++i;
        }
    }
    header.SetCommentLines(kept);
}
