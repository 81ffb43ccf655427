// ToF spectra exported as text: one row per time bin (bin, counts, or bin,
// mass, counts), or one row per mass (mass, counts).
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "settings/ImportSettings.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace {

// Finds the first data row of a text, lets that row choose one of four layouts, and reads the
// remaining rows from the same stream in that layout. ReadTofRow says whether a row was whole,
// absent or cut short, and TofRowsEnd turns the way the rows stopped into a note for m_notes.
// ReadTimeBinText adds counts into a vector indexed by bin, so rows may come in any order and may
// repeat a bin. ReadMassText keeps counts in row order and builds a regular axis from the first
// mass and the first change of mass. In both, the outer loop goes past its first data row only
// once.
enum class TofTextLayout { kBinMassCounts, kBinCommaCounts, kBinSpaceCounts, kMassCounts };

std::string TofTextLine(const std::string& raw)
{
    std::string line = raw;
    // Drops the carriage return of a CR LF line end, so that it does not show up when the line is
    // quoted in a refusal.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

enum class TofRow { kRead, kNone, kPart };

// One row after the first, from the stream: kNone when its first value does
// not read (the end of the data), kPart when a later one does not.
TofRow ReadTofRow(CVendorText& in, TofTextLayout layout, bool separator, double& bin, double& mass, double& counts)
{
    char c = 0;
    // The mass-and-counts layout has no bin column, so its first number goes to mass and bin is
    // left as it was.
    if (!in.Number(layout == TofTextLayout::kMassCounts ? mass : bin))
        return TofRow::kNone;
    bool rest = false;
    switch (layout) {
    // Each && chain follows the order of the columns and stops at the first value that does not
    // read. The outputs may then be partly overwritten, so callers use them only after kRead.
    case TofTextLayout::kBinMassCounts: rest = in.Char(c) && in.Number(mass) && in.Char(c) && in.Number(counts); break;
    case TofTextLayout::kBinCommaCounts: rest = (!separator || in.Char(c)) && in.Number(counts); break;
    case TofTextLayout::kBinSpaceCounts: rest = in.Number(counts); break;
    case TofTextLayout::kMassCounts: rest = in.Char(c) && in.Number(counts); break;
    }
    return rest ? TofRow::kRead : TofRow::kPart;
}

// Where the rows ended, when not at the end of the text: a row cut short by
// the end of the file, or a line that does not read as one.
std::string TofRowsEnd(const CVendorText& in, TofRow last, std::size_t rows, const char* row)
{
    // At the end of the text an empty string means the rows ended between two rows and there is
    // nothing to tell. A partial last row gets a note, but the rows before it are kept.
    if (in.AtEnd())
        return last == TofRow::kPart ? "the file ends inside its last row, after " + std::to_string(rows) + " rows" : "";
    return "line " + std::to_string(in.LineNumber()) + ", " + sims::Quoted(qx::Trim(in.CurrentLine())) +
           ", is not a row of " + row + ": it and the lines after it were not converted, after " +
           std::to_string(rows) + " rows";
}

}  // namespace

// Without settings the text is read as time bins. Only that reader uses mode and sample_index; the
// mass reader ignores its mode and never splits into unit masses.
int CTRIFTFile::ConvertTrf(const std::string& path, int mode, double sample_index)
{
    const CImportSettings* settings = GetImportSettings();
    const bool mass_bins = settings != nullptr && settings->m_trf_use_mass_bins;
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) {
        CVendorText in;
        in.SetText(text);
        return mass_bins ? ReadMassText(in, output, mode) : ReadTimeBinText(in, output, mode, sample_index);
    });
}

int CTRIFTFile::ConvertSniffedText(std::string& path, int time_bin)
{
    const int result = RunTextEntry(path, [&](const std::string& text, const std::string& output) {
        CVendorText in;
        in.SetText(text);
        // Mode 0 means the spectrum is written whole, never split into unit masses.
        return time_bin ? ReadTimeBinText(in, output, 0, 0.0) : ReadMassText(in, output, 0);
    });
    // The suffix is added only after a non-zero result, so it never marks a failed conversion.
    if (result)
        path += ".vms";
    return result;
}

// Sums the counts of each bin and writes bins 0 up to the highest one read. Rows for bins 3 and 7
// alone give 8 points, six of them zero.
int CTRIFTFile::ReadTimeBinText(CVendorText& in, const std::string& output, int mode, double sample_index)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    std::vector<double> counts;  // grows with the highest bin read
    int spectra = 0;
    int largest = 0;
    long long line_number = 0;
    std::string raw;
    while (in.Line(raw)) {
        ++line_number;
        const std::string line = TofTextLine(raw);
        const std::string trimmed = qx::Trim(line);
        // Passes over lines that hold neither a comma nor an inner space, such as a blank line or
        // a one-word title. The first line that holds either must read as a row, or the file is
        // refused.
        if (trimmed.find(',') == std::string::npos && trimmed.find(' ') == std::string::npos)
            continue;
        int bin = 0;
        double mass = 0.0, value = 0.0;
        TofTextLayout layout;
        // The three-number form must be tried first. The two-number form would also accept
        // "12,34.5,7", taking bin 12 with 34.5 as its counts and losing the 7.
        if (qx::Scan(line.c_str(), " %d , %lg , %lg ", &bin, &mass, &value) == 3)
            layout = TofTextLayout::kBinMassCounts;
        else if (qx::Scan(line.c_str(), " %d , %lg ", &bin, &value) == 2)
            layout = TofTextLayout::kBinCommaCounts;
        else if (qx::Scan(line.c_str(), " %d %lg ", &bin, &value) == 2)
            layout = TofTextLayout::kBinSpaceCounts;
        else
            return Refuse("line " + std::to_string(line_number) + ": " + sims::Quoted(line) +
                          " is not a row of bin and counts, or of bin, mass and counts");
        const bool separator = trimmed.find(' ') == std::string::npos;
        spectra = 1;
        std::vector<double> pair_masses, pair_bins;
        // rows starts at 1 for the row already scanned above; the stream now stands at the line
        // after it.
        std::size_t rows = 1, beyond = 0;
        int first_beyond = 0;
        auto count = [&](int b, double c) {
            // A bin outside the limit is tallied, not treated as an error. The first such bin is
            // kept so that the note can name it.
            if (b < 0 || b >= GetTimeBinLimit()) {
                if (beyond++ == 0)
                    first_beyond = b;
                return;
            }
            // Growth at least doubles, so rising bins do not resize on every row: bin 3 gives 4
            // elements, then bin 7 gives max(8, 8) = 8. The cap at kTimeBins keeps the index below
            // in range as long as GetTimeBinLimit() is no larger than kTimeBins.
            if (static_cast<std::size_t>(b) >= counts.size())
                counts.resize(std::min<std::size_t>(kTimeBins, std::max<std::size_t>(2 * counts.size(), b + 1)), 0.0);
            // Adds instead of assigning, so repeated rows for one bin sum up.
            counts[static_cast<std::size_t>(b)] += c;
            largest = std::max(largest, b);
        };
        count(bin, value);
        double b = 0.0;
        TofRow row = TofRow::kRead;
        while ((row = ReadTofRow(in, layout, separator, b, mass, value)) == TofRow::kRead) {
            ++rows;
            const int row_bin = sims::TruncToInt(b);
            count(row_bin, value);
            // Only the layout with a mass column can give calibration pairs, and one bin in a
            // hundred is enough. Rows at mass 10 or below are left out of the pairs, though their
            // counts are still added. The first row was counted before this loop and never becomes
            // a pair.
            if (layout == TofTextLayout::kBinMassCounts && row_bin % 100 == 0 && mass > 10.0) {
                pair_masses.push_back(mass);
                pair_bins.push_back(row_bin);
            }
        }
        const std::string end = TofRowsEnd(in, row, rows, layout == TofTextLayout::kBinMassCounts
                                                              ? "bin, mass and counts"
                                                              : "bin and counts");
        if (!end.empty())
            m_notes.push_back(end);
        if (beyond > 0)
            m_notes.push_back(std::to_string(beyond) + " row(s) count time bins outside 0 to " +
                              std::to_string(GetTimeBinLimit() - 1) + " (the first, bin " +
                              std::to_string(first_beyond) + ") and were not converted");
        // The count vector may be longer than needed because of the doubling, so only bins 0 to
        // largest are copied. If nothing lies above bin 0 the block gets no data, and the test
        // after the loop refuses the file.
        if (largest > 0) {
            double* data = sims::ZeroedData(block, static_cast<long long>(largest) + 1);
            if (data == nullptr)
                return Refuse("there is not enough memory for its " + std::to_string(largest + 1) + " time bins");
            std::copy(counts.begin(), counts.begin() + largest + 1, data);
        }
        sims::CalibrateFromPairs(block, pair_masses, pair_bins);
        // The inner loop has used up the rows, so the outer loop must not go on to look for
        // another first row.
        break;
    }
    // Nothing to write is no success: the file says what it lacks.
    if (spectra == 0)
        return Refuse("no line holds a row of bin and counts, or of bin, mass and counts");
    if (largest == 0)
        return Refuse("its rows count nothing in a time bin above 0");
    if (mode == 2 || mode == 3 || mode == 4)
        return SplitIntoUnitMassBlocks(output, header, spectra, blocks, mode, sample_index);
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}

// Keeps counts in row order and describes the masses by a start and a step alone. The unnamed
// parameter is the mode, which has no effect here.
int CTRIFTFile::ReadMassText(CVendorText& in, const std::string& output, int)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    block.SetAbscissaLabel("Mass");
    block.SetAbscissaUnits(kUnitsU);
    int spectra = 0;
    std::size_t count = 0;
    long long line_number = 0;
    std::string raw;
    while (in.Line(raw)) {
        ++line_number;
        const std::string line = TofTextLine(raw);
        // Here a comma is required, so title lines may contain spaces. The first line with a comma
        // must read as a row, or the file is refused.
        if (line.find(',') == std::string::npos)
            continue;
        int bin = 0;
        double first_mass = 0.0, value = 0.0;
        TofTextLayout layout;
        // Three numbers are tried before two, since "12,34.5,7" would otherwise pass as mass 12
        // with counts 34.5. A line such as "27,15" fails here and is read below as mass 27 with
        // counts 15.
        if (qx::Scan(line.c_str(), " %d , %lg , %lg ", &bin, &first_mass, &value) == 3)
            layout = TofTextLayout::kBinMassCounts;
        else if (qx::Scan(line.c_str(), " %lg , %lg ", &first_mass, &value) == 2)
            layout = TofTextLayout::kMassCounts;
        else
            return Refuse("line " + std::to_string(line_number) + ": " + sims::Quoted(line) +
                          " is not a row of mass and counts, or of bin, mass and counts");
        spectra = 1;
        std::vector<double> points{value};
        double increment = 0.0, b = 0.0, mass = 0.0;
        std::size_t rows = 1;
        TofRow row = TofRow::kRead;
        // The separator argument is read only for kBinCommaCounts, a layout this method does not
        // choose.
        while ((row = ReadTofRow(in, layout, true, b, mass, value)) == TofRow::kRead) {
            ++rows;
            // Rows past kTimeBins are still read and counted, though not stored, so that the note
            // below can say how many were left out.
            if (points.size() < static_cast<std::size_t>(kTimeBins))
                points.push_back(value);
            // The step comes from the first row whose mass differs from the first mass: 1.0, 1.5,
            // 2.0 gives 0.5. Later spacings are not compared with it, so the axis holds only for
            // evenly spaced rows.
            if (increment == 0.0)
                increment = mass - first_mass;
        }
        const std::string end = TofRowsEnd(in, row, rows, layout == TofTextLayout::kBinMassCounts
                                                              ? "bin, mass and counts"
                                                              : "mass and counts");
        if (!end.empty())
            m_notes.push_back(end);
        if (rows > points.size())
            m_notes.push_back(std::to_string(rows - points.size()) + " row(s) after the first " +
                              std::to_string(kTimeBins) + " were not converted");
        // Carries the size out of the loop, where points ends, for the test that refuses a single
        // point.
        count = points.size();
        if (points.size() > 1) {
            double* data = sims::ZeroedData(block, static_cast<long long>(points.size()));
            if (data == nullptr)
                return Refuse("there is not enough memory for its " + std::to_string(points.size()) + " points");
            std::copy(points.begin(), points.end(), data);
            block.SetAbscissaStart(first_mass);
            block.SetAbscissaIncrement(increment);
        }
        break;
    }
    if (spectra == 0)
        return Refuse("no line holds a row of mass and counts separated by a comma");
    if (count < 2)
        return Refuse("its spectrum has one point, and a mass axis needs two");
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}
