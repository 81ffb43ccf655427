// ToF spectrum tables (".ion", ".ico", ".amu"): one row per channel, after
// header lines that name the columns; the abscissa is the row's position.
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertPaths.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>

namespace {

// Turns a table of peak rows into a one-block spectrum whose points are stored in row order.
// ScanTableHeader walks the text once to set the shared TableFlags and find how many lines to pass
// over, and ReadSpectrumTable then reads the text again from the top with a second CVendorText.
// The next line fixes one of three row forms: two numbers, three spaced numbers, or three numbers
// with commas. While rows are gathered, the mass of each hundredth position is kept beside its
// index, and those pairs calibrate the block at the end. The result is written whole, or handed to
// SplitIntoUnitMassBlocks for modes 2, 3 and 4.
struct TableFlags {
    bool two_columns = false;
    bool mass_first = false;
};

void ExamineTableHeader(const std::string& line, TableFlags& flags)
{
    const std::string lower = qx::ToLower(line);
    if (lower.find("average_mass") != std::string::npos)
        flags.two_columns = true;
    // The order of the two words gives the column order: "mass channel counts" sets mass_first,
    // while "channel mass counts" leaves it false. A line without counts or intensity is taken for
    // no column heading and changes nothing.
    const std::size_t mass = lower.find("mass"), channel = lower.find("channel");
    if (mass != std::string::npos && channel != std::string::npos && mass < channel &&
        (lower.find("counts") != std::string::npos || lower.find("intensity") != std::string::npos))
        flags.mass_first = true;
}

bool DecimalCommaPairs(const std::string& line)
{
    int a = 0, b = 0, c = 0, d = 0;
    // Takes two numbers written with decimal commas: "12,5 340,0" reads as 12, 5, 340 and 0, which
    // makes four. "12.5 340.0" stops at the first point and fails.
    return qx::Scan(line.c_str(), " %d,%d %d,%d ", &a, &b, &c, &d) == 4;
}

// The number of header lines before the layout line, or 0 when the scan
// reaches the end of the text (the rows then start at the first line).
std::size_t ScanTableHeader(const std::string& text, TableFlags& flags)
{
    CVendorText scan;
    scan.SetText(text);
    std::string previous, line;
    for (std::size_t read = 0;; previous = line) {
        // Examines the line before the one about to be read, so a heading has set its flags by the
        // time the line under it is tested. On the first pass the previous line is empty and sets
        // nothing.
        ExamineTableHeader(previous, flags);
        if (!scan.Line(line))
            return 0;
        ++read;
        if (DecimalCommaPairs(line))
            flags.two_columns = true;
        double x = 0.0, y = 0.0, z = 0.0;
        // Three leading numbers end the scan. So does two_columns, whether it was set by this line
        // or by a heading above, because two-column rows would never give three numbers.
        if (qx::Scan(line.c_str(), " %lg  %lg  %lg ", &x, &y, &z) == 3 || flags.two_columns)
            return read;
    }
}

bool TwoColumnRow(std::string line, double& mass, double& counts)
{
    // The line is taken by value because its commas are rewritten: "12,5 340,0" becomes "12.5
    // 340.0". Commas therefore count only as decimal marks here, not as separators between the
    // columns.
    std::replace(line.begin(), line.end(), ',', '.');
    return qx::Scan(line.c_str(), " %lg  %lg ", &mass, &counts) == 2;
}

}  // namespace

int CTRIFTFile::ConvertSpectrumTable(const std::string& path, int mode, double sample_index)
{
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) {
        return ReadSpectrumTable(text, output, mode, sample_index);
    });
}

int CTRIFTFile::ReadSpectrumTable(const std::string& text, const std::string& output, int mode, double sample_index)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    const std::string name = qx::FileNamePart(output);
    block.SetBlockIdentifier(name);
    block.SetSampleIdentifier(name);

    TableFlags flags;
    const std::size_t header_lines = ScanTableHeader(text, flags);
    CVendorText in;
    in.SetText(text);
    std::string line;
    for (std::size_t i = 0; i < header_lines; ++i)
        in.Line(line);
    std::vector<double> points, pair_masses, pair_index;
    // Keeps a mass with the row position it belongs to. Callers pass points.size() before they
    // append the row's counts, so the index is that of the point about to be stored.
    auto pair = [&](double mass, std::size_t index) {
        pair_masses.push_back(mass);
        pair_index.push_back(static_cast<double>(index));
    };
    const std::size_t max_points = kTimeBins;
    // The layout line's number when the header scan ended before it.
    long long line_number = static_cast<long long>(header_lines) + 1;
    // Captures line and line_number by reference, so the message quotes the row being read at the
    // time of the call. Only the two-column loop advances line_number, since the other loops read
    // numbers and not lines.
    const auto not_a_row = [&](const char* what) {
        return Refuse("line " + std::to_string(line_number) + ": " + sims::Quoted(line) + " is not a row of " + what);
    };
    int spectra = 0;
    if (in.Line(line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        spectra = 1;
        double a = 0.0, b = 0.0, c = 0.0;
        char separator = 0;
        if (flags.two_columns) {
            if (!TwoColumnRow(line, a, b))
                return not_a_row("two numbers");
            points.push_back(b);
            // The size test comes first, so no line is taken from the stream once max_points is
            // reached. A line that fails to read refuses the whole table, unlike the three-number
            // loops, which simply end there.
            while (points.size() < max_points && in.Line(line)) {
                ++line_number;
                if (!TwoColumnRow(line, a, b))
                    return not_a_row("two numbers");
                if (points.size() % 100 == 0)
                    pair(a, points.size());
                points.push_back(b);
            }
        } else if (line.find(',') == std::string::npos) {
            // The layout line itself is not converted.
            while (points.size() < max_points && in.Number(a) && in.Number(b)) {
                // Position 0 qualifies in this loop because points starts empty; the other two
                // loops start with one point, so their first pair is at position 100.
                if (points.size() % 100 == 0)
                    pair(flags.mass_first ? a : b, points.size());
                if (!in.Number(c))
                    break;
                // Only the third number is stored, and only after all three have been read, so a
                // row cut short adds no point.
                points.push_back(c);
            }
        } else {
            if (qx::Scan(line.c_str(), " %lg , %lg , %lg ", &a, &b, &c) != 3)
                return not_a_row("three numbers separated by commas");
            points.push_back(c);
            // The && chain reads number, separator, number, separator, number in that order and
            // stops at the first that fails. Any failure ends the table without a message.
            while (points.size() < max_points && in.Number(a) && in.Char(separator) && in.Number(b) &&
                   in.Char(separator) && in.Number(c)) {
                if (points.size() % 100 == 0)
                    pair(flags.mass_first ? a : b, points.size());
                points.push_back(c);
            }
        }
    }
    // With spectra at 0 there was no layout line at all. With spectra at 1 only the spaced form
    // can get here, as the other two store a point from the layout line or refuse it.
    if (points.empty())
        return Refuse(spectra == 0 ? std::string("it ends before its rows of numbers")
                                   : "no row of numbers follows line " + std::to_string(header_lines + 1) +
                                         ", which sets its layout");
    double* data = sims::ZeroedData(block, static_cast<long long>(points.size()));
    if (data == nullptr)
        return Refuse("there is not enough memory for its " + std::to_string(points.size()) + " points");
    std::copy(points.begin(), points.end(), data);
    // Runs before the split below, which works out its mass windows from the block's calibration.
    sims::CalibrateFromPairs(block, pair_masses, pair_index);
    if (mode == 2 || mode == 3 || mode == 4)
        return SplitIntoUnitMassBlocks(output, header, spectra, blocks, mode, sample_index);
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}
