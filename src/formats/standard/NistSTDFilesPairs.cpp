// The two-column block readers of the column converter: regular pairs
// (".tsf", ".dat") and irregular pairs (".irf").
#include "formats/standard/NistSTDFiles.h"

#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A data line: two numbers separated by white space or a comma (and, where
// allowed, a semicolon); text behind them is ignored.
bool ReadDataLine(std::string_view line, double& x, double& y, bool semicolon)
{
    // x and y are meaningful only when the result is true.
    if (qx::ScanPair(line, 0, x, y) == 2 || qx::ScanPair(line, ',', x, y) == 2)
        return true;
    return semicolon && qx::ScanPair(line, ';', x, y) == 2;
}

// What a skipped line naming a ".vgd" file gives the block.
struct VgdNames {
    std::string folder;   // comment A
    std::string line;     // comment B
    // The last two fields become the species label and the block identifier; an empty species
    // makes ReadTsfBlock fall back to the abscissa range.
    std::string species;
    std::string name;
};

// Runs on each skipped line, so a later ".vgd" line replaces the names of an earlier one.
// "C:\Run1\C1s Scan.VGD" gives folder "Run1", species "C1s" and name "C1s Scan".
void ReadVgdLine(std::string_view line, VgdNames& names)
{
    const std::string lower = qx::ToLower(line);
    const std::size_t vgd = lower.find(".vgd");
    if (vgd == std::string::npos || vgd == 0)
        return;
    names.line = lower;
    const std::size_t sep = line.find_last_of("/\\");
    if (sep == std::string_view::npos || sep == 0)
        return;
    const std::string_view behind = line.substr(sep + 1);
    std::string_view stem = behind;
    const std::size_t dot = behind.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        stem = behind.substr(0, dot);
    // Only the innermost folder is kept: the path before the last separator is cut again behind
    // its own last separator.
    std::string_view folder = line.substr(0, sep);
    const std::size_t up = folder.find_last_of("/\\");
    if (up != std::string_view::npos && up > 0)
        folder = folder.substr(up + 1);
    // A file named after its folder, such as "Run1\Run1.VGD", is taken as the survey spectrum.
    if (line.find(std::string(folder) + ".VGD") == std::string_view::npos) {
        const std::size_t blank = behind.find(' ');
        names.species = std::string(blank != std::string_view::npos && blank > 0 ? behind.substr(0, blank) : stem);
        names.name = std::string(stem);
    } else {
        names.species = "Survey";
        names.name = "Wide";
    }
    names.folder = std::string(folder);
}

std::string TabsToBlanks(std::string_view line)
{
    std::string out(line);
    std::replace(out.begin(), out.end(), '\t', ' ');
    return out;
}

// Fills variable `index` of a block whose ordinates are allocated.
bool StoreValues(CVamasBlock& block, int index, const std::vector<double>& values, double scale, bool reverse)
{
    // The pointer leads into the block's own storage, so AllocateOrdinates must have run with the
    // same number of points; a differing count is refused before anything is written.
    int count = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(index, count, out) == 0 || out == nullptr ||
        count != static_cast<int>(values.size()))
        return false;
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = values[reverse ? n - 1 - i : i] * scale;
    return true;
}

}  // namespace

// With "-cps" the input values are rates, and this turns them into counts: 2 scans of 0.1 make
// 0.2, so 500 is stored as 100. It applies to intensities only, never to abscissa values.
double CNistSTDFiles::ScaleFactor() const
{
    return m_counts_per_second ? m_number_of_scans * m_dwell_time : 1.0;
}

// Call it right after reading the offending line, because the message takes the stream's current
// line number. Returning kFailed lets a reader report and leave in one statement.
int CNistSTDFiles::Fail(const CColumnStream& in, const std::string& why)
{
    m_failure = qx::Format("line %d: ", in.LineNumber()) + why;
    return kFailed;
}

// On success the stream stands behind the matching line, so skipping and reading begin with the
// next one. Both block readers call this for each block, so with a search text each block needs a
// match of its own.
bool CNistSTDFiles::FindStart(CColumnStream& in) const
{
    if (m_find_string.empty())
        return true;
    std::string_view line;
    while (in.Line(line))
        if (qx::Contains(qx::ToLower(qx::Trim(line)), m_find_string))
            return true;
    return false;
}

// Reads one evenly spaced block, keeping only its start, increment and ordinates. kNoBlock means
// the input ended before two usable points were found, kFileEnded that it ended inside the data,
// and kMoreBlocks that something else closed the block and the caller may ask for another.
int CNistSTDFiles::ReadTsfBlock(CColumnStream& in, CVamasExp& /*header*/, CVamasBlock& block)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_number_of_scans);
    // For SIMS and ISS the labels, units and source are fixed here, and those chosen by the
    // options are not used.
    if (m_technique == kTechniqueSIMS) {
        block.SetTechnique(kTechniqueSIMS);
        block.SetAbscissaLabel("Mass");
        block.SetAbscissaUnits(kUnitsU);
        block.SetSourceEnergy(0.0);
        block.SetAnalysisSourceLabel("Ion Gun");
    } else if (m_technique == kTechniqueISS) {
        block.SetTechnique(kTechniqueISS);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSourceEnergy(0.0);
        block.SetAnalysisSourceLabel("Ion Gun");
        block.SetSourceAzimuth(0.0);
        block.SetSourcePolarAngle(60.0);
        block.SetAnalyserTakeOffAzimuth(0.0);
        block.SetAnalyserTakeOffPolarAngle(0.0);
        block.SetSputteringIonAtomicNumber(2);
        block.SetSputteringIonAtomCount(1);
    } else {
        block.SetTechnique(m_technique);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(m_abscissa_units);
        block.SetSourceEnergy(m_source_energy);
        block.SetAnalysisSourceLabel(m_source_label);
    }

    if (!FindStart(in))
        return kNoBlock;
    VgdNames names;
    std::string_view line;
    for (int s = 0; s < m_skip_lines; ++s) {
        if (!in.Line(line))
            return kNoBlock;
        ReadVgdLine(line, names);
    }

    // The first two points set the start and the increment.
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    // Repeats until two successive points differ in abscissa, since an increment of zero could not
    // describe a spectrum. A pair with equal abscissas is dropped whole. Blank lines are skipped
    // before the first point of a pair, not between the two.
    for (;;) {
        do {
            if (!in.Line(line))
                return kNoBlock;
        } while (qx::TrimLeft(line).empty());
        if (!ReadDataLine(line, x0, y0, false))
            return Fail(in, kNotAPair);
        if (!in.Line(line))
            return kNoBlock;
        if (!ReadDataLine(line, x1, y1, false))
            return Fail(in, kNotAPair);
        if (std::fabs(x1 - x0) > 1e-20)
            break;
    }
    const double step = x1 - x0;
    std::vector<double> values{y0, y1};
    double x = x1;
    int result = kFileEnded;
    while (in.Line(line)) {
        // The length test already catches a lone "?"; the last test is for one with white space
        // around it.
        if (line.size() < 2 || qx::Contains(line, "#") || qx::TrimLeft(TabsToBlanks(line)) == "?") {
            result = kMoreBlocks;
            break;
        }
        double nx = 0.0, ny = 0.0;
        if (!ReadDataLine(line, nx, ny, false))
            return Fail(in, kNotAPair);
        // The next abscissa may miss its expected place by one step at most. With step 0.1 after
        // 10.0 the value 10.1 is expected, so 10.15 is accepted and 10.5 closes the block.
        // Measuring from the last abscissa read keeps small rounding errors from adding up.
        if (std::fabs(nx - (x + step)) > std::fabs(step)) {
            result = kMoreBlocks;
            break;
        }
        values.push_back(ny);
        x = nx;
        if (static_cast<int>(values.size()) >= kMaxPoints) {
            result = kMoreBlocks;
            break;
        }
    }

    const int n = static_cast<int>(values.size());
    block.AllocateOrdinates(n);
    // Rising data is mirrored: the ordinates are stored back to front and the start is the negated
    // last abscissa. Three points from 400 in steps of 2 start at -404 and run to -400, so the
    // increment stays positive.
    const bool reverse = m_reverse_abscissa && step > 0.0;
    block.SetAbscissaStart(reverse ? -(x0 + (n - 1) * step) : x0);
    block.SetAbscissaIncrement(step);
    if (!StoreValues(block, 0, values, ScaleFactor(), reverse))
        return kFailed;
    block.SetSpeciesLabel(!names.species.empty() ? names.species
                                                 : qx::Format("%g - %g", x0, x0 + (n - 1) * step));
    block.SetTransitionLabel(" ");
    if (!names.folder.empty())
        block.AddCommentLine(names.folder);
    if (!names.line.empty())
        block.AddCommentLine(names.line);
    if (!names.name.empty())
        block.SetBlockIdentifier(names.name);
    return result;
}

// Irregular data has no common increment, so the abscissas are stored as variable 0 and the counts
// as variable 1. The results have the same meaning as in ReadTsfBlock.
int CNistSTDFiles::ReadIrfBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block)
{
    header.SetScanMode(kScanIrregular);
    header.SetExperimentMode(kModeNORM);
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, m_abscissa_label, kUnitsDimensionless);
    block.SetCorrespondingVariable(1, "Counts", kUnitsDimensionless);
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(0);
    block.SetActiveVariableIndex(1);
    block.SetTechnique(m_technique);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_number_of_scans);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetSourceEnergy(m_source_energy);
    block.SetAnalysisSourceLabel(m_source_label);

    if (!FindStart(in))
        return kNoBlock;
    std::string_view line;
    for (int s = 0; s < m_skip_lines; ++s) {
        if (!in.Line(line))
            return kNoBlock;
        int px = 0, py = 0;
        // The scan needs a terminated string, which a view of the line does not guarantee.
        const std::string text(line);
        // "XPIXEL 12 YPIXEL 7" renames the counts variable to " 12 , 7 : counts"; if several
        // skipped lines match, the last one wins.
        if (qx::Scan(text.c_str(), "XPIXEL %d YPIXEL %d", &px, &py) == 2)
            block.SetCorrespondingVariable(1, qx::Format(" %d , %d : counts", px, py), kUnitsDimensionless);
    }

    std::vector<double> xs, ys;
    int result = kFileEnded;
    while (in.Line(line)) {
        const std::string text = TabsToBlanks(line);
        if (text.size() < 2 || qx::Contains(text, ">>>>>End Processed Spectral Data<<<<<")) {
            result = kMoreBlocks;
            break;
        }
        double x = 0.0, y = 0.0;
        if (!ReadDataLine(text, x, y, true))
            return Fail(in, "it is not two numbers (separated by white space, a comma or a semicolon)");
        xs.push_back(x);
        ys.push_back(y);
        if (static_cast<int>(xs.size()) >= kMaxPoints) {
            result = kMoreBlocks;
            break;
        }
    }
    // One or two points left at the end of the input do not make a block. The test does not apply
    // to a block closed by a short line, the end marker or the point limit.
    if (result == kFileEnded && xs.size() <= 2)
        return kNoBlock;
    const int n = static_cast<int>(xs.size());
    block.AllocateOrdinates(n);
    // The abscissas keep a scale of 1.0; only the counts take the "-cps" factor.
    if (!StoreValues(block, 0, xs, 1.0, false) || !StoreValues(block, 1, ys, ScaleFactor(), false))
        return kFailed;
    return result;
}
