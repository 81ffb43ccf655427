/*
 * Turns measurement blocks into R source text, one nested list per block, and saves the result to
 * a file. WriteFile lets WriteBlock put the chosen blocks into a string in memory and then passes
 * that string to SaveVamasText, so the target file is not touched while blocks can still be
 * refused. WriteBlock sends its items through a small line writer that ends lines with CR LF and
 * throws once the stream fails. Which items appear depends on the experiment mode, the technique
 * and the scan mode. Items end in a comma, and the ordinates come last without one, because R
 * rejects an empty trailing argument.
 */
#include "exports/RExport.h"

#include "platform/FileStamp.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasBlockItems.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasSave.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace r_export {

namespace {

using namespace vamas_items;

// R's own words for numbers that are not finite.
void AppendRReal(std::string& out, double value)
{
    // Only finite numbers reach the number formatter. For infinities the comparison with zero
    // picks the sign, so a negative one becomes "-Inf".
    if (std::isnan(value))
        out += "NaN";
    else if (std::isinf(value))
        out += value > 0 ? "Inf" : "-Inf";
    else
        qx::AppendG(out, value);
}

// Each typed method writes one complete item, "name=value,". The trailing comma promises another
// item, so a list must be finished through Line with text that has no comma.
class CRListWriter {
public:
    explicit CRListWriter(std::ostream& out) : m_out(out) {}

    void Line(const std::string& text)
    {
        // The stream state is tested after each line, so a failed write ends the export by
        // exception instead of going on with lines that are lost.
        m_out << text << "\r\n";
        if (!m_out)
            throw std::ios_base::failure("R export write failed");
    }
    void Text(const char* field, const std::string& value)
    {
        // The namespace has to be spelled out here, because inside the class the member Text hides
        // the free function of the same name.
        Line(Name(field) + "=" + r_export::Text(value) + ",");
    }
    void Int(const char* field, long long value)
    {
        // The number is turned into text before it reaches the stream, so the locale and number
        // format of the stream have no influence on it.
        std::string line = Name(field) + "=";
        qx::AppendInt(line, value);
        Line(line + ",");
    }
    void Real(const char* field, double value)
    {
        std::string line = Name(field) + "=";
        AppendRReal(line, value);
        Line(line + ",");
    }
    // Writes the name that belongs to a numeric code. `names` must hold at least `count` entries,
    // and codes 0 to count - 1 are accepted. The range is tested before the table is read, and a
    // refused code throws with the caller's message before any part of the item is written.
    void Code(const char* field, const char* const* names, int count, int code, const char* message)
    {
        if (code < 0 || code >= count)
            throw CVamasException(message, 1);
        Text(field, names[code]);
    }

private:
    // Borrowed, not owned: the stream must outlive the writer.
    std::ostream& m_out;
};

}  // namespace

// Makes a field name usable on the left of "=" in R, so "field of view x" becomes
// "field_of_view_x". Trimming comes first, so outer blanks vanish instead of turning into
// underscores. Other characters pass unchanged, so callers must not bring any that R refuses in a
// name.
std::string Name(const std::string& text)
{
    std::string name = qx::Trim(text);
    for (char& c : name) {
        if (c == ' ' || c == '\\' || c == '/')
            c = '_';
    }
    return name;
}

// Builds the literal byte by byte between two quotes. For example, the text a/b "c" gives "a_b
// \"c\"" with the outer quotes included, and an empty text gives "".
std::string Text(const std::string& text)
{
    // Texts come from instrument files: inside the quotes nothing may end the
    // string or start an escape R does not know, and the file stays ASCII.
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : qx::TrimView(text)) {
        // Plain char may be signed. Without this cast a byte such as 0xE9 would be negative, which
        // would break both the range test and the index into the digit table below.
        const unsigned char u = static_cast<unsigned char>(c);
        // Backslashes are replaced, not doubled, so the backslashes in the result are just those
        // that this loop adds for its own escapes.
        if (c == '\\' || c == '/') {
            out += '_';
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u == 0) {
            // An R string cannot contain a NUL byte, so it is dropped instead of being escaped.
            continue;
        } else if (u < 0x20 || u >= 0x7F) {
            // Two digits are written even for small values: 0x1B gives "\x1b" and 0x09 would give
            // "09". R reads at most two hex digits after \x, so a following letter or digit of the
            // text cannot be drawn into the escape.
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// Writes straight to the stream and returns 1 when the list is complete; refusals leave by
// exception. The lines written before an exception stay in the stream, so a caller that must
// decide what happens to a partial list has to buffer it, as WriteFile does.
int WriteBlock(std::ostream& stream, const CVamasBlock& block, const CVamasExp& header)
{
    CRListWriter out(stream);
    const int mode = header.GetExperimentMode();
    // The index is padded to four digits, so block 7 becomes "region_0007"; larger indices simply
    // get longer. The parenthesis opened here is closed by the last line written after the
    // ordinates.
    out.Line(Name(qx::Format("region_%.4d", block.m_block_index)) + "=list(");
    out.Text("block identifier", block.m_block_identifier);
    out.Text("sample identifier", block.m_sample_identifier);
    out.Int("year in full", block.m_year);
    out.Int("month", block.m_month);
    out.Int("day of month", block.m_day);
    out.Int("hours", block.m_hours);
    out.Int("minutes", block.m_minutes);
    out.Int("seconds", block.m_seconds);
    out.Int("number of hours in advance of Greenwich Mean Time", block.m_gmt_offset_hours);
    // Without comment lines the item is left out entirely. Otherwise the comma is held back on the
    // last line, since R does not accept list("a",).
    if (!block.m_comment_lines.empty()) {
        out.Line(Name("comment line") + "=list(");
        for (std::size_t i = 0; i < block.m_comment_lines.size(); ++i)
            out.Line(Text(block.m_comment_lines[i]) + (i + 1 < block.m_comment_lines.size() ? "," : ""));
        out.Line("),");
    }
    out.Code("technique", TechniqueNames, kNumberOfTechniques, block.m_technique, vamas_msg::kIllegalTechnique);
    // The conditional groups from here on use the experiment mode from the header, in places
    // together with the block's technique, to decide whether the block has these items at all.
    if (HasMapCoordinates(mode)) {
        out.Int("x coordinate", block.m_x_coordinate);
        out.Int("y coordinate", block.m_y_coordinate);
    }
    // Takes the smaller of the values held and the number the header declares: with 3 declared and
    // 2 held, 2 are written. The header count is raised to 0 first, because a negative number
    // converted to size_t would become huge and defeat the limit.
    const std::size_t values =
        std::min(block.m_exp_var_values.size(),
                 static_cast<std::size_t>(std::max(header.GetNumberOfExperimentalVariables(), 0)));
    // The values share one field name, which an R list permits. They can be told apart by their
    // position only, so their order matters.
    for (std::size_t i = 0; i < values; ++i)
        out.Real("value of experimental variable", block.m_exp_var_values[i]);
    out.Text("analysis source label", block.m_analysis_source_label);
    if (HasSputteringIon(mode, block.m_technique)) {
        out.Int("sputtering ion or atom atomic number", block.m_sputter_ion_atomic_number);
        out.Int("number of atoms in sputtering ion or atom particle", block.m_sputter_ion_atom_count);
        out.Int("sputtering ion or atom charge sign and number", block.m_sputter_ion_charge);
    }
    out.Real("analysis source characteristic energy", block.m_source_energy);
    out.Real("analysis source strength", block.m_source_strength);
    out.Real("analysis source beam width x", block.m_source_beam_width_x);
    out.Real("analysis source beam width y", block.m_source_beam_width_y);
    if (HasFieldOfView(mode)) {
        out.Real("field of view x", block.m_field_of_view_x);
        out.Real("field of view y", block.m_field_of_view_y);
    }
    if (HasLinescans(mode)) {
        out.Int("first linescan start x coordinate", block.m_first_linescan_start_x);
        out.Int("first linescan start y coordinate", block.m_first_linescan_start_y);
        out.Int("first linescan finish x coordinate", block.m_first_linescan_finish_x);
        out.Int("first linescan finish y coordinate", block.m_first_linescan_finish_y);
        out.Int("last linescan finish x coordinate", block.m_last_linescan_finish_x);
        out.Int("last linescan finish y coordinate", block.m_last_linescan_finish_y);
    }
    out.Real("analysis source polar angle of incidence", block.m_source_polar_angle);
    out.Real("analysis source azimuth", block.m_source_azimuth);
    out.Code("analyser mode", AnalyserModeNames, kNumberOfAnalyserModes, block.m_analyser_mode,
             vamas_msg::kIllegalAnalyserModeWrite);
    out.Real("analyser pass energy or retard ratio or mass resoltuion", block.m_analyser_pass_energy);
    if (HasDifferentialWidth(block.m_technique))
        out.Real("differential width", block.m_differential_width);
    out.Real("magnification of analyser transfer lens", block.m_magnification);
    out.Real("analyser work function or acceptance energy of atom or ion", block.m_work_function);
    out.Real("target bias", block.m_target_bias);
    out.Real("analyser width x", block.m_analysis_width_x);
    out.Real("analyser width y", block.m_analysis_width_y);
    out.Real("analyser axis take off polar angle", block.m_analyser_take_off_polar);
    out.Real("analyser axis take off azimuth", block.m_analyser_take_off_azimuth);
    out.Text("species label", block.m_species_label);
    out.Text("transition or charge state label", block.m_transition_label);
    out.Int("charge of detected particle", block.m_detected_particle_charge);
    // The start and increment describe an evenly spaced abscissa, so they are written for regular
    // scans alone.
    if (header.GetScanMode() == kScanRegular) {
        out.Text("abscissa label", block.m_abscissa_label);
        out.Code("abscissa units", UnitNames, kNumberOfUnits, block.m_abscissa_units, vamas_msg::kIllegalAbscissaUnits);
        out.Real("abscissa start", block.m_abscissa_start);
        out.Real("abscissa increment", block.m_abscissa_increment);
    }
    // Variable 0 is the one described, matching the ordinate array 0 that is written at the end of
    // the list. Both must be changed together.
    std::string label;
    e_units units = kUnitsDimensionless;
    block.GetCorrespondingVariable(0, label, units);
    out.Text("corresponding variable label", label);
    out.Code("corresponding variable units", UnitNames, kNumberOfUnits, units, vamas_msg::kIllegalCorrespondingUnits);
    out.Code("signal mode", SignalModeNames, kNumberOfSignalModes, block.m_signal_mode, vamas_msg::kIllegalSignalMode);
    out.Real("signal collection time", block.m_signal_collection_time);
    out.Int("number of scans to compile this block", block.m_number_of_scans);
    out.Real("signal time correction", block.m_signal_time_correction);
    if (HasSputterSource(mode, block.m_technique)) {
        out.Real("sputter source energy", block.m_sputter_energy);
        out.Real("sputter source beam current", block.m_sputter_beam_current);
        out.Real("sputter source width x", block.m_sputter_width_x);
        out.Real("sputter source width y", block.m_sputter_width_y);
        out.Real("sputter source polar angle of incidence", block.m_sputter_polar_angle);
        out.Real("sputter source azimuth", block.m_sputter_azimuth);
        // A mode outside 0 and 1 leaves this item out, unlike the codes written through Code,
        // which stop the export when out of range. The test also guards the table index.
        if (block.m_sputter_mode == 0 || block.m_sputter_mode == 1)
            out.Text("sputter mode", SputterModeNames[block.m_sputter_mode]);
    }
    out.Real("sample normal polar angle of tilt", block.m_sample_tilt_polar);
    out.Real("sample normal tilt azimuth", block.m_sample_tilt_azimuth);
    out.Real("sample rotation angle", block.m_sample_rotation);
    // The declared count is limited by the shortest of the three arrays, so the loop cannot read
    // past any of them: 4 declared with 4 labels, 4 units and 3 values gives 3. A negative
    // declared count gives 0.
    const int parameters = std::max(0, std::min({block.m_number_of_additional_parameters,
                                                 static_cast<int>(block.m_additional_labels.size()),
                                                 static_cast<int>(block.m_additional_units.size()),
                                                 static_cast<int>(block.m_additional_values.size())}));
    // The limited count is written, not the declared one, so the number in the list agrees with
    // the parameters that follow it.
    out.Int("number of additional numerical parameters", parameters);
    for (int i = 0; i < parameters; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out.Text("additional numerical parameter label", block.m_additional_labels[k]);
        out.Code("additional numerical parameter units", UnitNames, kNumberOfUnits, block.m_additional_units[k],
                 vamas_msg::kIllegalAdditionalUnits);
        out.Real("additional numerical parameter value", block.m_additional_values[k]);
    }

    const int d = block.GetCheckedPointsPerVariable();
    out.Int("number of ordinate values", d);
    // A missing array, or one shorter than the count just written, is refused before any ordinate
    // is read. A longer array is accepted, and its first d values are used.
    const OrdinateArray* source = block.GetSavedOrdinateArray(0);
    if (source == nullptr || static_cast<int>(source->size()) < d)
        throw CVamasException(vamas_msg::kIllegalNumberOfPoints, 1);
    auto value_text = [&](int i) {
        const double value = (*source)[static_cast<std::size_t>(i)];
        std::string text;
        // Values closer to zero than 1e-300, negative zero included, are written as a plain "0".
        // NaN fails both comparisons and so reaches AppendRReal, which has a word for it.
        if (value > -1e-300 && value < 1e-300)
            text = "0";
        else
            AppendRReal(text, value);
        return text;
    };
    if (HasLinescans(mode)) {
        // Both end coordinates belong to the image, hence the + 1: a line from 1 to 64 has 64
        // points. Widening the first operand before the subtraction keeps extreme int coordinates
        // from overflowing.
        const long long nx = static_cast<long long>(block.m_first_linescan_finish_x) - block.m_first_linescan_start_x + 1;
        const long long ny = static_cast<long long>(block.m_last_linescan_finish_y) - block.m_first_linescan_start_y + 1;
        out.Line("Image=structure(");
        std::string line = ".Data=c(";
        // The first value shares its line with ".Data=c(", since `line` is cleared only after it
        // has been written. The last value closes the vector and adds the comma that .Dim needs:
        // three values end in ",", "," and "),".
        for (int i = 0; i < d; ++i) {
            line += value_text(i);
            line += i + 1 < d ? "," : "),";
            out.Line(line);
            line.clear();
        }
        // R fills an array with the first dimension running fastest, so the ordinates are taken as
        // x within a line first and then line by line.
        out.Line(qx::Format(".Dim=c(%lld,%lld)", nx, ny));
        // This parenthesis closes structure( and the next one closes the region list.
        out.Line(")");
        out.Line(")");
    } else {
        out.Line("Spectrum=c(");
        for (int i = 0; i < d; ++i)
            out.Line(value_text(i) + (i + 1 < d ? "," : ")"));
        // Closes the region list; the last ordinate has already closed the vector.
        out.Line(")");
    }
    return 1;
}

bool WriteFile(const CVamasFile& file, const std::string& path, const std::vector<int>& block_indices)
{
    if (block_indices.empty() || path.empty())
        return false;
    // The lists are composed first, so that a refused code or count leaves
    // an existing file untouched.
    std::ostringstream text;
    bool complete = true;
    try {
        // An index without a block is skipped and does not make the export incomplete.
        for (int index : block_indices) {
            if (const CVamasBlock* block = file.GetBlock(index))
                WriteBlock(text, *block, file.m_experiment);
        }
    } catch (...) {
        // Whatever was thrown ends the composing here, and the blocks after the refused one are
        // not tried. The text composed so far is kept for the decision below.
        complete = false;
    }
    if (!complete && qx::CFileStamp::Of(path).exists)
        return false;
    const std::string lists = text.str();
    const CVamasSaveResult result = SaveVamasText(path, [&](std::ostream& out) { out << lists; });
    // A cut-off export that was saved to a new path still returns false, so false does not mean
    // that no file was written.
    return complete && result.Ok();
}

}  // namespace r_export
