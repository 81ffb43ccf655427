// Plinex describe files: settings lines, an optional transmission-function
// section and a table of kinetic energies and intensities, one spectrum.
#include "formats/vendor/PlinexFile.h"

#include "settings/ImportSettings.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/PlinexStream.h"
#include "platform/StringUtil.h"

#include <cmath>

namespace {

// The source label of an excitation energy.
const char* SourceLabel(double energy)
{
    // The first row within 2 eV of the energy wins. The entries lie much further apart than that,
    // so their order does not matter: 1487.0 is 0.4 from 1486.6 and gives "Al", while 30.0 is near
    // neither 21.21 nor 40.8 and gives "?". A new entry closer than 4 eV to an old one would make
    // the order count.
    const struct {
        double energy;
        const char* label;
    } table[] = {{1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}};
    for (const auto& row : table)
        if (std::fabs(energy - row.energy) < 2.0)
            return row.label;
    return "?";
}

// What splits a row's name from its value. With kNone the value stays empty, and the row works
// from the whole line or from the lines after it.
enum class Separator { kNone, kColon, kEquals };

// Row 15: " ke = " and " trans = " lines up to the brace closing the
// section; variable 1 becomes the interpolated transmission.
bool ReadTransmissionSection(CPlinexStream& in, CVamasBlock& block)
{
    // The last element of energies is a placeholder for the pair being read, so energies is one
    // longer than values. Lines ke 10, trans 0.5, ke 20, trans 0.6 leave energies {10, 20, 0} and
    // values {0.5, 0.6}. A repeated ke before its trans overwrites the earlier one.
    std::vector<double> energies(1, 0.0), values;
    // Starts at 1 because the heading line, already consumed by the caller, counts as the opening
    // brace.
    int depth = 1;
    while (depth > 0) {
        // A file that ends inside the section leaves this loop through the stream's Failure, which
        // the caller turns into a message.
        const std::string line = in.Text();
        double v = 0.0;
        if (qx::Contains(line, "{")) {
            ++depth;
        } else if (qx::Contains(line, "}")) {
            --depth;
        } else if (qx::Scan(line.c_str(), " ke = %lg ", &v) == 1) {
            energies.back() = v;
        } else if (qx::Scan(line.c_str(), " trans = %lg ", &v) == 1) {
            values.push_back(v);
            // Checked after the push, so exactly kMaxTransmissionPairs pairs pass and one more is
            // refused.
            if (values.size() > CPlinexFile::kMaxTransmissionPairs)
                return false;
            energies.push_back(0.0);
        }
    }
    // Row 14 sets up two variables. Without them the section has still been read to its closing
    // brace, so the caller goes on at the right line, but its pairs are dropped.
    if (block.GetNumberOfCorrespondingVariables() < 2)
        return true;
    block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    int n = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(1, n, out) == 0 || out == nullptr)
        return true;
    double start = 0.0, step = 0.0;
    int points = 0;
    // Takes the start and increment set so far, so rows 10 and 11 have to come before this section
    // for the energies to be right.
    block.GetAbscissa(start, step, points, 0);
    // Point k lies at start + k * step: with start 100 and step 0.5, point 4 is at 102. The length
    // passed is that of values, which keeps the spare last energy out of the interpolation.
    for (int k = 0; k < n; ++k)
        out[k] = CPlinexFile::InterpolateTransmission(energies.data(), values.data(), static_cast<int>(values.size()),
                                                      start + k * step);
    return true;
}

}  // namespace

// Returns 0 on any failure, otherwise the result of writing the VAMAS file. Exceptions from
// reading or writing stop here and become warnings. An empty path returns 0 without a report.
int CPlinexFile::ConvertDescribe(const std::string& path)
{
    if (path.empty())
        return 0;
    CPlinexStream in;
    if (!in.Open(path)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    in.SetTerminator(in.DetectTerminator());
    // The search runs on a lower-case copy but the cut is made in the original path: "Scan.DES"
    // gives "Scan.vms", and "scan.txt" gives "scan.txt.vms". The test at > 0 keeps a path of just
    // ".des" from losing its whole name.
    const std::size_t at = qx::ToLower(path).rfind(".des");
    m_vamas_file_name = (at != std::string::npos && at > 0 ? path.substr(0, at) : path) + ".vms";
    int result = 0;
    // Cleared so that the reason for an earlier file's failure cannot be reported for this one.
    m_failure.clear();
    try {
        result = ReadDescribeFile(in, m_vamas_file_name);
    } catch (const CPlinexStream::Failure& failure) {
        TellConversionFailure(m_reporter, path, failure.Where());
        return 0;
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
    // ReadDescribeFile fills m_failure whenever it rejects the input, so a 0 with no reason came
    // from WriteVamasFile.
    if (result == 0 && !m_failure.empty()) {
        TellConversionFailure(m_reporter, path, m_failure);
    } else if (result == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
    }
    return result;
}

// Reads line by line until the data heading, which fills the points, writes the output and
// returns. Settings are applied as they are met, and those after the data are not read.
int CPlinexFile::ReadDescribeFile(CPlinexStream& in, const std::string& output)
{
    const CImportSettings* settings = GetImportSettings();
    const bool position_index = settings != nullptr && settings->m_pzr_include_position_index;
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    header.AddCommentLine("Data Converted from Lumtra 1 Describe ASCII file");
    std::vector<CVamasBlock> blocks(1);
    // A reference into the vector, so blocks must not grow while it is in use.
    CVamasBlock& block = blocks.front();
    // The index here plus one is the case number in the switch, and the first name found anywhere
    // in a line wins. "Object name:" therefore has to precede "Object name", which would also
    // match it. Moving or adding a row means changing the cases, the bound 18 and the test for row
    // 5 too.
    const struct {
        const char* name;
        Separator separator;
    } rows[] = {{"Dataset:", Separator::kColon},
                {"Object name:", Separator::kColon},
                {"Technique", Separator::kEquals},
                {"Position Name", Separator::kEquals},
                {"Comment", Separator::kEquals},
                {"Date Acquired", Separator::kNone},
                {"Object name", Separator::kEquals},
                {"Instrument:", Separator::kColon},
                {"Cumulative etch time", Separator::kEquals},
                {"Abscissa start", Separator::kEquals},
                {"Abscissa increment", Separator::kEquals},
                {"Collection time", Separator::kEquals},
                {"Scans Completed", Separator::kEquals},
                {"# ordinate values", Separator::kEquals},
                {"Transmission Function", Separator::kNone},
                {"Pass energy", Separator::kEquals},
                {"Excitation energy", Separator::kEquals},
                {"Kinetic Energy Intensity", Separator::kNone}};
    int points = 0;            // of the last "# ordinate values" line
    long long count_line = 0;  // and that line's number
    // Stores the reason for ConvertDescribe to report and returns 0, so callers can write return
    // fail(...).
    const auto fail = [this](long long line_number, const std::string& why) {
        m_failure = "line " + std::to_string(line_number) + ": " + why;
        return 0;
    };
    for (;;) {
        std::string line;
        // Taken before the read, so messages name this line rather than the one the stream has
        // moved on to.
        const long long line_number = in.LineNumber();
        try {
            line = in.Text();
        } catch (const CPlinexStream::Failure&) {
            return fail(line_number, in.AtEnd() ? "the file ends before its \"Kinetic Energy Intensity\" line"
                                                 : "the file ends before its \"Kinetic Energy Intensity\" line, "
                                                   "or the line is longer than 2047 characters");
        }
        int row = 0;
        // A "Magnification" line shares row 5 with "Date Acquired", as both are kept whole as
        // comments.
        while (row < 18 && !qx::Contains(line, rows[row].name) && !(row == 5 && qx::Contains(line, "Magnification")))
            ++row;
        if (row == 18)
            continue;
        std::string value;
        if (rows[row].separator != Separator::kNone) {
            // Splits at the first separator only, so "Comment = a = b" keeps "a = b". A line with
            // the name but no separator is skipped.
            const std::size_t at = line.find(rows[row].separator == Separator::kColon ? ':' : '=');
            if (at == std::string::npos)
                continue;
            value = qx::Trim(line.substr(at + 1));
        }
        double number = 0.0;
        int integer = 0;
        // Stays false for an empty or non-numeric value, and the numeric rows then leave the
        // block's setting as it was.
        const bool reads = qx::Scan(value.c_str(), "%lg", &number) == 1;
        switch (row + 1) {
        case 1:
        case 5: block.AddCommentLine(value); break;
        case 2: block.SetBlockIdentifier(value); break;
        case 3:
            // Other techniques leave the block unchanged. The one experimental variable is the
            // "Etch Time" declared in the header, whose value row 9 supplies.
            if (qx::Contains(value, "XPS") || qx::Contains(value, "AES")) {
                block.SetTechnique(qx::Contains(value, "XPS") ? kTechniqueXPS : kTechniqueAESDir);
                block.SetNumberOfExperimentalVariables(1);
            }
            break;
        case 4: block.SetSampleIdentifier(position_index ? value + "[0]" : value); break;
        case 6: block.AddCommentLine(line); break;
        case 7: SetSpeciesFromName(block, value); break;
        case 8: header.SetInstrumentModelIdentifier(value); break;
        case 9:
            if (reads)
                block.SetExperimentalVariableValue(number);
            break;
        case 10:
            if (reads)
                block.SetAbscissaStart(number);
            break;
        case 11:
            if (reads)
                block.SetAbscissaIncrement(number);
            break;
        case 12:
            if (reads)
                block.SetSignalCollectionTime(number);
            break;
        case 13:
            if (qx::Scan(value.c_str(), "%d", &integer) == 1)
                block.SetNumberOfScans(integer);
            break;
        case 14: {
            // Unlike the other numeric rows, a bad count ends the conversion, because it sizes the
            // arrays. The bound below is tested before allocating: with 1000 remaining, 500 points
            // pass and 501 are refused.
            if (qx::Scan(value.c_str(), "%d", &integer) != 1 || integer < 0)
                return fail(line_number, "the \"# ordinate values\" count \"" + value + "\" is not a whole number");
            // Each point needs two numbers of the rest of the file.
            if (static_cast<std::size_t>(integer) > in.Remaining() / 2)
                return fail(line_number, "the \"# ordinate values\" count " + std::to_string(integer) +
                                             " is more points than the rest of the file holds");
            // Variable 0 takes the measured intensities. Variable 1 is renamed "Transmission" if
            // row 15 follows.
            block.SetNumberOfCorrespondingVariables(2);
            block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
            block.SetCorrespondingVariable(1, "Intensity", kUnitsDimensionless);
            // A later count replaces an earlier one: a count of 0 leaves no points.
            block.AllocateOrdinates(integer);
            points = integer;
            count_line = line_number;
            int n = 0;
            double* values = nullptr;
            // A transmission of 1.0 everywhere stands unless a later section replaces it.
            if (integer > 0 && block.GetOrdinateArray(1, n, values) && values != nullptr)
                std::fill(values, values + n, 1.0);
            break;
        }
        case 15:
            // Caught here so that the message gives the line where the section starts, not the end
            // of the file.
            try {
                if (!ReadTransmissionSection(in, block))
                    return fail(line_number, "the transmission-function section holds more than " +
                                                 std::to_string(kMaxTransmissionPairs) + " pairs");
            } catch (const CPlinexStream::Failure&) {
                return fail(line_number, "the transmission-function section that starts here has no end");
            }
            break;
        case 16:
            if (reads)
                block.SetAnalyserPassEnergy(number);
            break;
        case 17:
            if (reads) {
                block.SetSourceEnergy(number);
                block.SetAnalysisSourceLabel(SourceLabel(number));
            }
            break;
        case 18: {
            int n = 0;
            double* values = nullptr;
            // A block without points makes no VAMAS file.
            if (block.GetNumberOfCorrespondingVariables() < 1)
                return fail(line_number, "the data come before any \"# ordinate values\" count");
            if (points < 1)
                return fail(line_number, "the data have no points: the last \"# ordinate values\" count, on line " +
                                             std::to_string(count_line) + ", is 0");
            // The check n != points keeps the loop below, which runs to points, inside the array.
            if (block.GetOrdinateArray(0, n, values) == 0 || values == nullptr || n != points)
                return fail(line_number, "the data have no place for their points");
            // Declared outside the try so the message can tell how many points were complete: a
            // failure in the 13th pair reports 12.
            int i = 0;
            try {
                // Passes over one line between the heading and the first pair.
                in.Text();
                for (; i < points; ++i) {
                    // The energy is read only to step past it, since the abscissa comes from the
                    // start and increment rows.
                    in.Number();
                    values[i] = in.Number();
                }
            } catch (const CPlinexStream::Failure&) {
                return fail(in.LineNumber(), "the data end after " + std::to_string(i) + " of the " +
                                                 std::to_string(points) +
                                                 " points (energy and intensity) that the \"# ordinate values\" count "
                                                 "of line " + std::to_string(count_line) + " gives");
            }
            return WriteVamasFile(output, header, 1, blocks);
        }
        }
    }
}
