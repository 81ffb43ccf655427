/*
 * Turns spectrum text files into VAMAS files, with kinetic or photon energy as the abscissa.
 * ConvertSci handles one file holding several regions: ParseSci gathers header keywords into the
 * current block and a SciRegionState, reads the data that follow a "number of sweeps" line, and
 * writes the finished blocks at the end of the file. ConvertRhw and ConvertNus go through
 * ConvertFolder, which reads the files beside the chosen one, one block per file or a spectrum and
 * flux pair, and writes them together. The parsers leave their reason in m_failure, and the
 * converting methods tell it to the person. Header lines have to come before the data, because
 * step, low limit and photon energy are needed once the numbers start.
 */
#include "formats/vendor/ScientaASCII.h"

#include "convert/ConvertPaths.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/ScientaSource.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Tests position 0 only and is case-sensitive, so callers strip leading blanks from the line
// first.
bool SciBeginsWith(const std::string& text, const char* key)
{
    return text.rfind(key, 0) == 0;
}

// The file's photon energy sets the source by the first row within 2 eV.
void SetSciSource(CVamasBlock& block, double photon_energy)
{
    // Without a matching row the block keeps the source label and energy it already has.
    if (const CScientaSource* row = CScientaSource::Find(photon_energy)) {
        block.SetAnalysisSourceLabel(row->label);
        // A row with keeps_energy takes over the file's own value; otherwise the row's energy
        // replaces it, so a slightly different figure in the file does not reach the block.
        block.SetSourceEnergy(row->keeps_energy ? photon_energy : row->energy);
    }
}

void SetSciAxes(CVamasBlock& block)
{
    block.SetAbscissaUnits(kUnitsEV);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetAbscissaLabel("Kinetic Energy");
}

// Copies the values into the block's first ordinate array. The array exists only after
// AllocateOrdinates, and its size is checked before the copy so that nothing is written past its
// end.
bool StoreSciValues(CVamasBlock& block, const std::vector<double>& values)
{
    block.AllocateOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(0, count, out) == 0 || count != static_cast<int>(values.size()))
        return false;
    std::copy(values.begin(), values.end(), out);
    return true;
}

// Header keywords shared by ".sci" and ".rhw" regions.
struct SciRegionState {
    // ReadSciPairs stops once the abscissa has come down to this value. With 0 and no limit given,
    // the data usually end where the text stops reading as numbers.
    double low = 0.0;
    bool low_given = false;  // the region's "start energy" line read
    double photon_energy = -1.0;
    // Both the check on the first two abscissa values and the block's increment use this, so a
    // region without a step energy line is judged by the last one read.
    double step = 0.0;
    // Starts as a blank, which no parsed name equals, so the first "filename" line counts as a
    // change even when its name is empty.
    std::string last_name = " ";
    // Goes up with each changed file name and is stored as the "Batch Index" of the regions that
    // follow: the first name gives 1, a repeat of it stays 1, the next name gives 2.
    int batch = 0;
};

// "filename": block identifier and date; true when the name changed.
bool ReadSciFileName(const std::string& line, CVamasBlock& block, SciRegionState& state)
{
    // The 8 skipped characters are the keyword itself; the caller has already matched it, so the
    // line is long enough.
    const std::string rest = qx::TrimLeft(std::string_view(line).substr(8));
    const std::size_t comma = rest.find(',');
    // The name counts only when a comma ends it; a line without one gives an empty identifier.
    const std::string name = comma == std::string::npos ? std::string() : rest.substr(0, comma);
    block.SetBlockIdentifier(name);
    const bool changed = name != state.last_name;
    state.last_name = name;
    const std::size_t date = line.find("date");
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // The date is set only when all five numbers read, so a partial date leaves the block's date
    // as it was. Seconds are not in the line and become 0.
    if (date != std::string::npos &&
        qx::Scan(line.c_str() + date, " date %d - %d - %d , %d : %d ", &y, &mo, &d, &h, &mi) == 5)
        block.SetDateTime(y, mo, d, h, mi, 0);
    return changed;
}

// Takes the text between the 11-character keyword and the first comma: "region name C1s, x" gives
// "C1s". Without a comma the rest of the line is the name.
std::string SciRegionName(const std::string& line)
{
    const std::string rest = qx::TrimLeft(std::string_view(line).substr(11));
    return qx::Trim(std::string_view(rest).substr(0, rest.find(',')));
}

void ReadSciPassEnergy(const std::string& line, CVamasBlock& block)
{
    double pass = 0.0;
    if (qx::Scan(line.c_str(), " pass energy %lg ", &pass) == 1) {
        block.SetTechnique(kTechniqueXPS);
        block.SetAnalyserMode(0);  // "FAT"
        block.SetAnalyserPassEnergy(pass);
    }
}

// Keeps the lower of the two energies, whichever way round the line gives them: start 1200 and end
// 1190 give 1190, and so do start 1190 and end 1200. With only one of them readable, that one is
// the limit.
void ReadSciStartEnergy(const std::string& line, SciRegionState& state)
{
    double start = 0.0, end = 0.0;
    const bool has_start = qx::Scan(line.c_str(), " start energy %lg", &start) == 1;
    const std::size_t at = line.find("end energy ");
    const bool has_end = at != std::string::npos && qx::Scan(line.c_str() + at, " end energy %lg", &end) == 1;
    if (has_start)
        state.low = has_end && end < start ? end : start;
    else if (has_end)
        state.low = end;
    // "start energy 0 end energy 0" sets no limit.
    state.low_given = (has_start || has_end) && state.low != 0.0;
}

// Step and time are looked for separately, so either may be missing; a missing one leaves the
// earlier value in place.
void ReadSciStepEnergy(const std::string& line, CVamasBlock& block, SciRegionState& state)
{
    double step = 0.0, time = 0.0;
    if (qx::Scan(line.c_str(), " step energy %lg", &step) == 1)
        state.step = step;
    const std::size_t at = line.find("time");
    if (at != std::string::npos && qx::Scan(line.c_str() + at, " time per step %lg", &time) == 1)
        block.SetSignalCollectionTime(time);
}

// Reads pairs (with the separator when there is one) after the first two
// while the last abscissa is above the low limit; returns the last abscissa read.
double ReadSciPairs(CVendorText& in, bool separator, double low, double last_x, std::vector<double>& values)
{
    // The abscissa is expected to fall towards the limit. With a low limit of 1190, the pair at
    // 1190.1 lets the loop go on and the pair at 1190 is the last one read.
    while (last_x > low && static_cast<int>(values.size()) < CScientaASCII::kMaxValues) {
        double x = 0.0, y = 0.0;
        char c = 0;
        // A value is added only after its whole pair has read, so a half-read pair at the end of
        // the data leaves no stray ordinate.
        if (!in.Number(x) || (separator && !in.Char(c)) || !in.Number(y))
            break;
        values.push_back(y);
        last_x = x;
    }
    return last_x;
}

// The difference is signed: 1200 followed by 1199.9 matches a step of 0.1, but 1199.9 followed by
// 1200 does not. The first test rejects two equal abscissa values, which would otherwise pass with
// a step of 0.
bool SciStepMatches(double x0, double x1, double step)
{
    return std::fabs(x0 - x1) > 1e-20 && std::fabs((x0 - x1) - step) < 1e-8;
}

}  // namespace

// Returns 1 only when the output was written. The output name keeps the old extension, so "a.sci"
// becomes "a.sci.vms". Regions left out or cut short do not make the conversion fail; they are
// told in one note after the file is written.
int CScientaASCII::ConvertSci(const std::string& path)
{
    if (path.empty())
        return 0;
    CVendorText in;
    if (!in.Open(path)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    if (ParseSci(in, path + ".vms") == 0) {
        // Each failure inside ParseSci sets a reason, so an empty one means that the parsing
        // succeeded and the writing did not.
        if (m_failure.empty())
            m_reporter.Warn("Failed to write VAMAS file");
        else
            TellConversionFailure(m_reporter, path, m_failure);
        return 0;
    }
    if (in.LongLine() > 0)
        m_notes.push_back("line " + std::to_string(in.LongLine()) +
                          " is longer than 2047 characters: the regions before it are converted, the rest of the file "
                          "is not");
    if (!m_notes.empty()) {
        std::string told;
        for (const std::string& note : m_notes)
            told += (told.empty() ? "" : "; ") + note;
        TellConversionNote(m_reporter, path, told);
    }
    return 1;
}

// Works line by line through the file and fills blocks[count]. A region is finished by its data,
// not by the next header, and the file is written only when the input ends with at least one
// finished region.
int CScientaASCII::ParseSci(CVendorText& in, const std::string& output)
{
    const bool marker = output.find("-ZOBT.") != std::string::npos || output.find("-zobt.") != std::string::npos;
    // Chooses the shifted abscissa start further down. An "energy type be" line switches it off,
    // and each later "step energy" line switches it on again if the output name carries the
    // marker, so the order of these two lines matters.
    bool correct = marker;
    CVamasExp header;
    header.SetExperimentalVariable("Batch Index", kUnitsDimensionless);
    std::vector<CVamasBlock> blocks(1);
    int count = 0, dropped = 0;
    SciRegionState state;
    std::string raw;
    m_failure.clear();
    m_notes.clear();
    const auto fail = [this](const std::string& why) {
        m_failure = why;
        return 0;
    };
    while (count < kMaxBlocks) {
        if (!in.Line(raw)) {
            // The vector holds one more block than there are finished regions; passing count keeps
            // this spare last block out of the file.
            if (count > 0)
                return CVamasExp::WriteFile(output, header, count, blocks, -1);
            return fail(dropped > 0 ? "no region's first two abscissa values lie one step energy apart"
                                    : "it holds no region with data: no \"number of sweeps\" line gives the X-ray "
                                      "energy");
        }
        const std::string line = qx::TrimLeft(raw);
        // Taken anew on each pass, because adding a block at the end of a region can move the
        // vector's storage and leave an older reference dangling.
        CVamasBlock& block = blocks[static_cast<std::size_t>(count)];
        if (SciBeginsWith(line, "energy type be")) {
            correct = false;
            continue;
        }
        static const char* const kKeys[] = {"filename", "region name", "pass energy", "start energy", "step energy",
                                            "number of sweeps"};
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return SciBeginsWith(line, k); }))
            continue;
        // The recognised header lines are also kept word for word as block comments, including a
        // line whose numbers then fail to read.
        block.AddCommentLine(line);
        if (SciBeginsWith(line, "filename")) {
            if (ReadSciFileName(line, block, state))
                ++state.batch;
        } else if (SciBeginsWith(line, "region name")) {
            // One "filename" line can cover several regions, each in a block of its own, so the
            // remembered name and batch are written again for each region.
            block.SetBlockIdentifier(state.last_name);
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, state.batch);
            block.SetSpeciesLabel(SciRegionName(line));
            block.SetTransitionLabel(" ");
        } else if (SciBeginsWith(line, "pass energy")) {
            ReadSciPassEnergy(line, block);
        } else if (SciBeginsWith(line, "start energy")) {
            ReadSciStartEnergy(line, state);
        } else if (SciBeginsWith(line, "step energy")) {
            ReadSciStepEnergy(line, block, state);
            correct = correct || marker;
        } else {
            int sweeps = 0;
            double hv = 0.0;
            // Two spellings are accepted, with and without the word "energy". If neither reads, no
            // data are expected and the search for keywords goes on.
            if (qx::Scan(line.c_str(), " number of sweeps %d , X-ray energy %lg", &sweeps, &hv) != 2 &&
                qx::Scan(line.c_str(), " number of sweeps %d , X-ray %lg", &sweeps, &hv) != 2)
                continue;
            block.SetNumberOfScans(sweeps);
            state.photon_energy = hv;
            SetSciSource(block, hv);
            SetSciAxes(block);
            // Built now because a dropped region clears its block, and the species label with it.
            // Counting the dropped regions too makes the number match the region's place in the
            // input, not in the output.
            const std::string region = "region " + std::to_string(count + dropped + 1) + " (\"" +
                                       block.m_species_label + "\", line " + std::to_string(in.LineNumber() - 1) + ")";
            // The data: the first pair in either form, then from the stream.
            std::string first;
            bool have = false;
            while (in.Line(first)) {
                if (!qx::Trim(first).empty()) {
                    have = true;
                    break;
                }
            }
            double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
            char separator = 0;
            bool with_separator = false;
            if (!have)
                return fail("the file ends before the data of its last region");
            // A line such as "1200 345" reads as two numbers. "1200,345" stops at the comma and is
            // read again with one character between them; the pairs after it must then have a
            // separator too.
            if (qx::Scan(first.c_str(), " %lg %lg ", &x0, &y0) != 2) {
                if (qx::Scan(first.c_str(), " %lg %c %lg ", &x0, &separator, &y0) != 3)
                    return fail("line " + std::to_string(in.LineNumber() - 1) +
                                ": the first data line of a region holds neither two numbers nor two numbers around "
                                "one separator");
                with_separator = true;
            }
            const bool second = in.Number(x1) && (!with_separator || in.Char(separator)) && in.Number(y1);
            if (!second || !SciStepMatches(x0, x1, state.step)) {
                // A region whose first step does not match its step energy
                // is dropped and said; the next region starts afresh in its block.
                m_notes.push_back(region + " was not converted: " +
                                  (!second ? in.AtEnd() ? std::string("the file ends after its first pair")
                                                        : "its second pair does not read"
                                           : qx::Format("its first two abscissa values, %g and %g, do not lie one "
                                                        "step energy (%g) apart",
                                                        x0, x1, state.step)));
                // count stays as it is, so the next region reuses this block. Clearing it removes
                // the comments and labels the dropped region put there, and its remaining data
                // lines are passed over because they start with no keyword.
                block = CVamasBlock();
                state.low_given = false;
                ++dropped;
                continue;
            }
            // Turns the first abscissa into a kinetic energy: hv 1486.6 and x0 1200 give 286.6.
            // The shifted form works out as 2 * hv - 1486.6 - x0, so hv 1253.6 and x0 1000 give
            // 20.6 instead of 253.6; at hv 1486.6 both forms agree.
            block.SetAbscissaStart(correct ? hv - (1486.6 - (hv - x0)) : hv - x0);
            // The file's abscissa falls by this step, so the kinetic energy hv - x rises by it and
            // the increment is positive for a positive step.
            block.SetAbscissaIncrement(state.step);
            std::vector<double> values{y0, y1};
            const double last_x = ReadSciPairs(in, with_separator, state.low, x1, values);
            // The values end at the low limit; short of it (or, without one,
            // inside a line) the rest of the region is not in the file.
            const bool full = static_cast<int>(values.size()) >= kMaxValues;
            if (full && last_x > state.low)
                m_notes.push_back(region + " holds more than " + std::to_string(kMaxValues) +
                                  " values: those after them were not converted");
            else if (last_x > state.low && (state.low_given || (!in.AtEnd() && !in.AtLineStart())))
                m_notes.push_back(
                    region + qx::Format(" ends at %g after %zu values", last_x, values.size()) +
                    (state.low_given ? qx::Format(", short of its end energy %g", state.low) : std::string()) +
                    (in.AtEnd() ? ": the file ends there"
                                : ": line " + std::to_string(in.LineNumber()) + ", \"" + qx::Trim(in.CurrentLine()) +
                                      "\", does not read as a pair of numbers"));
            if (!StoreSciValues(block, values))
                return fail("a region's values cannot be held");
            // The limit belongs to this region alone; left in place, it would cut short a
            // following region that has no start energy line.
            state.low = 0.0;
            state.low_given = false;
            ++count;
            if (count < kMaxBlocks)
                blocks.emplace_back();
        }
    }
    return fail("it holds more than " + std::to_string(kMaxBlocks) + " regions");
}

// Reads header lines until an empty line announces data, and returns at the first data section
// whose step matches. A result of 1 does not promise values: if data were found but no step
// matched, the block comes back without points and ConvertFolder leaves it out.
int CScientaASCII::ParseRhw(CVendorText& in, CVamasBlock& block)
{
    SciRegionState state;
    bool data = false;
    std::string raw;
    while (in.Line(raw)) {
        const std::string line = qx::TrimLeft(raw);
        if (line.empty() || line == "\r") {
            double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
            if (!in.Number(x0) || !in.Number(y0) || !in.Number(x1) || !in.Number(y1)) {
                m_failure =
                    "line " + std::to_string(in.LineNumber()) + ": the four numbers that start the data do not read";
                return kRhwFormatError;
            }
            data = true;
            // Numbers that do not lie one step apart are not taken as the spectrum; the search for
            // another empty line goes on.
            if (!SciStepMatches(x0, x1, state.step))
                continue;
            SetSciAxes(block);
            block.SetAbscissaStart(state.photon_energy - x0);
            block.SetAbscissaIncrement(state.step);
            std::vector<double> values{y0, y1};
            ReadSciPairs(in, false, state.low, x1, values);
            if (StoreSciValues(block, values))
                return 1;
            m_failure = "its values cannot be held";
            return 0;
        }
        if (SciBeginsWith(line, "filename")) {
            block.AddCommentLine(line);
            ReadSciFileName(line, block, state);
        } else if (SciBeginsWith(line, "region name")) {
            block.AddCommentLine(line);
            block.SetSpeciesLabel(SciRegionName(line));
            block.SetTransitionLabel(" ");
        } else if (SciBeginsWith(line, "pass energy")) {
            block.AddCommentLine(line);
            ReadSciPassEnergy(line, block);
        } else if (SciBeginsWith(line, "start energy")) {
            block.AddCommentLine(line);
            ReadSciStartEnergy(line, state);
        } else if (SciBeginsWith(line, "step energy")) {
            block.AddCommentLine(line);
            ReadSciStepEnergy(line, block, state);
        } else if (SciBeginsWith(line, "number of sweeps")) {
            block.AddCommentLine(line);
            int sweeps = 0;
            double hv = 0.0;
            if (qx::Scan(line.c_str(), " number of sweeps %d , X-ray %lg", &sweeps, &hv) == 2) {
                block.SetNumberOfScans(sweeps);
                state.photon_energy = hv;
                SetSciSource(block, hv);
            }
        }
    }
    if (!data)
        m_failure = "it holds no data: no empty line comes before a data section";
    return data ? 1 : 0;
}

// Any result of ParseRhw other than 1, the format error included, becomes 0, which ends the
// conversion of the whole folder.
int CScientaASCII::ReadRhwFile(const std::string& path, CVamasBlock& block)
{
    if (path.empty())
        return 0;
    CVendorText in;
    m_failure.clear();
    if (!in.Open(path)) {
        m_failure = "it cannot be opened";
        return 1;  // not read: the block keeps what the folder set
    }
    return ParseRhw(in, block) == 1 ? 1 : 0;
}

// Fills two blocks of equal length from one file. With no_flux false, the abscissa becomes kinetic
// energy and the flux follows as single numbers. With no_flux true, it is photon energy, and the
// flux is still read, as the second number of each pair in a later table.
int CScientaASCII::ParseNus(CVendorText& in, CVamasBlock& spectrum, CVamasBlock& flux, bool no_flux)
{
    std::string line, identifier, comment, region;
    const auto fail = [this, &in](const std::string& why) {
        m_failure = "line " + std::to_string(in.LineNumber()) + ": " + why;
        return 0;
    };
    for (int n = 1; n <= 14; ++n) {
        if (!in.Line(line))
            return fail("the file ends inside its 14 header lines");
        line = qx::TrimRight(line);
        if (n == 3)
            identifier = line;
        else if (n == 4)
            comment = line;
        else if (n == 5)
            comment += " " + line;
        else if (n == 8)
            region = line;
    }
    // Searching from position 1 keeps mark - 1 from wrapping below zero. The character before the
    // mark is dropped as well: "C 1s (Region name)" has its mark at 5 and gives "C 1s".
    const std::size_t mark = region.find("(Region name)", 1);
    if (mark != std::string::npos)
        region = qx::Trim(std::string_view(region).substr(0, mark - 1));
    double hv = 0.0, pass = 0.0, step = 0.0, unused = 0.0, time = 0.0;
    if (!in.Number(hv) || !in.Number(pass) || !in.Number(step) || !in.Number(unused) || !in.Number(time))
        return fail("the five numbers after the header (photon energy, pass energy, step, count, time) do not read");
    // Reading numbers stops within their line; without this call the leftover of that line would
    // be taken for the first data line.
    in.Line(line);  // the rest of the numbers' line
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    if (!in.Line(line) || qx::Scan(line.c_str(), " %lg %lg", &x0, &y0) != 2)
        return fail("the first data line does not hold two numbers");
    if (!in.Line(line) || qx::Scan(line.c_str(), " %lg %lg", &x1, &y1) != 2)
        return fail("the second data line does not hold two numbers");
    // The step given in the header is replaced by the spacing of the first two rows, here also
    // first minus second.
    if (no_flux)
        step = x0 - x1;
    std::vector<double> values{y0, y1};
    for (;;) {
        double x = 0.0, y = 0.0;
        if (!in.Line(line))
            return fail("the spectrum runs to the end of the file: no line ends it before the flux values");
        // The first line that does not hold two numbers ends the spectrum and is used up by this
        // test.
        if (qx::Scan(line.c_str(), "%lg %lg", &x, &y) != 2)
            break;
        // Checked before adding, so a spectrum of exactly kMaxValues values is still accepted.
        if (static_cast<int>(values.size()) == kMaxValues)
            return fail("the spectrum holds more than " + std::to_string(kMaxValues) + " values");
        values.push_back(y);
    }
    std::vector<double> flux_values;
    flux_values.reserve(values.size());
    if (!no_flux) {
        // Skips one more line after the one that ended the spectrum; the flux numbers are read
        // from there.
        in.Line(line);
        // The flux must have one value for each spectrum value. A shorter list fails the file, so
        // the two blocks cannot differ in length.
        for (std::size_t i = 0; i < values.size(); ++i) {
            double v = 0.0;
            if (!in.Number(v))
                return fail("the flux values end after " + std::to_string(i) + " of the spectrum's " +
                            std::to_string(values.size()));
            flux_values.push_back(v);
        }
    } else {
        for (int n = 0; n < 22; ++n) {
            if (!in.Line(line))
                return fail("the file ends inside the 22 lines before the flux values");
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            double x = 0.0, v = 0.0;
            if (!in.Number(x) || !in.Number(v))
                return fail("the flux values end after " + std::to_string(i) + " of the spectrum's " +
                            std::to_string(values.size()));
            flux_values.push_back(v);
        }
    }
    // With hv 650 and a first abscissa of 100 the kinetic energy starts at 550; on the photon
    // energy axis the start is hv itself.
    const double start = no_flux ? hv : hv - x0;
    // Both blocks get the same description and axis; the transition label set afterwards is what
    // tells the flux from the spectrum.
    for (CVamasBlock* block : {&spectrum, &flux}) {
        block->SetBlockIdentifier(identifier);
        block->AddCommentLine(comment);
        block->SetSpeciesLabel(region);
        block->SetAnalyserMode(0);  // "FAT"
        block->SetAnalyserPassEnergy(pass);
        block->SetAnalysisSourceLabel("Sync");
        block->SetAbscissaUnits(kUnitsEV);
        block->SetNumberOfCorrespondingVariables(1);
        block->SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block->SetSignalCollectionTime(time);
        block->SetAbscissaStart(start);
        block->SetAbscissaIncrement(step);
        block->SetTechnique(no_flux ? kTechniqueAESDir : kTechniqueXPS);
        block->SetAbscissaLabel(no_flux ? "Photon Energy" : "Kinetic Energy");
        block->SetSourceEnergy(no_flux ? 0.0 : hv);
    }
    spectrum.SetTransitionLabel("");
    flux.SetTransitionLabel("Flux");
    if (StoreSciValues(spectrum, values) && StoreSciValues(flux, flux_values))
        return 1;
    m_failure = "its values cannot be held";
    return 0;
}

// Reads the file twice: the first pass only decides which layout it has, the second parses it from
// its first line. Only the first line containing "Flux" is looked at, and a number must follow it.
int CScientaASCII::ReadNusFile(const std::string& path, CVamasBlock& spectrum, CVamasBlock& flux)
{
    if (path.empty())
        return 0;
    CVendorText in;
    m_failure.clear();
    if (!in.Open(path)) {
        m_failure = "it cannot be opened";
        return 1;  // not read: the blocks keep what the folder set
    }
    // Has the file a flux line: "Flux" and then a number?
    bool has_flux = false;
    std::string line;
    while (in.Line(line)) {
        if (line.find("Flux") != std::string::npos) {
            double v = 0.0;
            has_flux = in.Number(v);
            break;
        }
    }
    // Opened again because the search above has moved past the header that ParseNus counts line by
    // line.
    if (!in.Open(path)) {
        m_failure = "it cannot be opened";
        return 1;
    }
    return ParseNus(in, spectrum, flux, !has_flux) == 0 ? 0 : 1;
}

int CScientaASCII::ConvertRhw(std::string& path)
{
    return ConvertFolder(path, false);
}

int CScientaASCII::ConvertNus(std::string& path)
{
    return ConvertFolder(path, true);
}

// Converts the files of the folder that holds `path`, not just the chosen one, into one output
// named after the chosen file. A file that opens but does not parse stops everything with 0; one
// that gives no points is only noted and left out. `path` changes only on success.
int CScientaASCII::ConvertFolder(std::string& path, bool nus)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // The folder is cut from the path, so a bare file name without a separator is turned down
    // here, without a message.
    if (dot == std::string::npos || dot == 0 || slash == std::string::npos || slash == 0)
        return 0;
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    const fs::path folder = fs::path(path.substr(0, slash));
    std::error_code error;
    // The error code forms keep the file system from throwing. A folder that cannot be listed ends
    // the loop at once and is told below as holding no file.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (static_cast<int>(m_file_list.size()) >= kMaxFiles)
            break;
        const std::string name = it->path().filename().string();
        const std::string full = it->path().string();
        std::error_code kind;
        // Files with ".vms" in their path are passed over, so the output of an earlier run is not
        // read as input. The separate error code keeps trouble with a single entry from ending the
        // listing.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(kind) || full.find(".vms") != std::string::npos)
            continue;
        m_file_list.push_back(full);
    }
    // Directory order is unspecified; sorting gives the blocks a repeatable order and lets the
    // grouping below compare neighbours.
    std::sort(m_file_list.begin(), m_file_list.end());
    // With two blocks per file, file k owns blocks 2k (spectrum) and 2k + 1 (flux), so the file at
    // index 3 fills blocks 6 and 7.
    const std::size_t per_file = nus ? 2 : 1;
    std::vector<CVamasBlock> blocks(m_file_list.size() * per_file);
    int group = 0;
    std::string last_stem;
    for (std::size_t k = 0; k < m_file_list.size(); ++k) {
        const std::string& file = m_file_list[k];
        const std::size_t file_dot = file.rfind('.');
        const std::string stem = file_dot == std::string::npos ? std::string() : file.substr(0, file_dot);
        // The group number rises when the path without its extension differs from the one before:
        // "s1.001" and "s1.002" share group 0 and "s2.001" starts group 1.
        if (k > 0 && stem != last_stem)
            ++group;
        last_stem = stem;
        for (std::size_t b = 0; b < per_file; ++b) {
            blocks[k * per_file + b].SetNumberOfExperimentalVariables(1);
            blocks[k * per_file + b].SetExperimentalVariableValueAt(0, group);
        }
        int read = 0;
        if (nus) {
            read = ReadNusFile(file, blocks[2 * k], blocks[2 * k + 1]);
        } else {
            // A fallback identifier, set before reading so that a "filename" line in the file can
            // replace it.
            blocks[k].SetBlockIdentifier(file);
            read = ReadRhwFile(file, blocks[k]);
        }
        if (read == 0) {
            // The chosen file is named once; another file of its folder after it.
            const std::string name = fs::path(file).filename().string();
            TellConversionFailure(m_reporter, path,
                                  name == fs::path(path).filename().string() ? m_failure : name + ": " + m_failure);
            return 0;
        }
        // m_failure is cleared at the start of each read, so a reason found here belongs to this
        // file. It is empty when the data read but no step matched.
        if (blocks[k * per_file].GetPointsPerOrdinate() < 1)
            TellConversionNote(m_reporter, path,
                               fs::path(file).filename().string() + ": " +
                                   (m_failure.empty() ? std::string("it gives no values") : m_failure) +
                                   ": the folder is converted without it");
    }
    // A file that could not be opened, or whose data never matched its step,
    // left its blocks without points, which no VAMAS file holds: the
    // conversion goes on without them.
    std::erase_if(blocks, [](const CVamasBlock& block) { return block.GetPointsPerOrdinate() < 1; });
    if (blocks.empty()) {
        TellConversionFailure(m_reporter, path,
                              m_file_list.empty() ? "its folder holds no file to convert"
                                                  : "no file of its folder could be opened");
        return 0;
    }
    const std::string output = path + ".vms";
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    // Changed only after the write has succeeded, so a caller still has the original path after a
    // failure.
    path = output;
    return 1;
}
