// Reading one ISO 14976 block from VAMAS text.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"
#include "vamas/VamasBlockItems.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasTextStream.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

using namespace vamas_items;

// The first entry of the table that contains `line` (trimmed), or -1.
int LookUpCode(const std::string& line, const char* const* names, int count)
{
    // The test asks whether the table name contains the line, not the reverse, so a shortened name
    // is accepted and the first entry that holds it wins. The order of the table therefore decides
    // between names that share a part, and the comparison is case-sensitive.
    const std::string_view wanted = qx::TrimView(line);
    for (int i = 0; i < count; ++i) {
        if (std::string_view(names[i]).find(wanted) != std::string_view::npos)
            return i;
    }
    return -1;
}

// One line parsed as a number; the unset value when it holds none.
double ReadTolerantReal(CVamasTextReader& in)
{
    const std::string line = in.ReadLine();
    double value = CVamasBlock::kUnset;
    // The value is set again on failure, so the result does not depend on what an unsuccessful
    // parse leaves in it. The line is consumed either way, which keeps the reader in step with the
    // items that follow.
    if (!qx::ParseDoublePrefix(line, value))
        value = CVamasBlock::kUnset;
    return value;
}

// Consumes one line. The caller passes the message, so the exception tells whether the abscissa, a
// corresponding variable or an additional parameter had the bad unit.
e_units ReadUnits(CVamasTextReader& in, const char* message)
{
    e_units units = kUnitsDimensionless;
    if (!ParseUnits(in.ReadLine(), units))
        throw CVamasException(message, 1);
    return units;
}

// Decides m_binding_energy_display, and through it the direction in which ReadOrdinates stores the
// points. The words are matched anywhere in the label and with their case, and for techniques
// other than UPS and XPS the answer is false whatever the label says.
bool IsBindingLabel(int technique, const std::string& label)
{
    if (technique != kTechniqueUPS && technique != kTechniqueXPS)
        return false;
    for (const char* word : {"Binding", "binding", "BE", "B.E."}) {
        if (label.find(word) != std::string::npos)
            return true;
    }
    return false;
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

// The most values a block may announce beyond what the rest of the file
// can hold (each value takes at least one character and a line end): a file
// cut short inside its last block keeps what it holds, while a damaged count
// cannot size an allocation past what any spectrum needs.
constexpr long long kMaxUnbackedValues = 1LL << 24;

void CheckValuesFit(const CVamasTextReader& in, long long count)
{
    // A count is refused only if it fails both limits; a negative remaining size skips the check.
    // For example, 1000 values with 500 bytes left exceed 500 / 2 + 1 = 251 but not 16777216, so
    // they pass, and ReadOrdinates fills what is absent with 0.
    const long long remaining = in.GetRemainingBytes();
    if (remaining >= 0 && count > remaining / 2 + 1 && count > kMaxUnbackedValues)
        throw CVamasStreamError(qx::Format("%lld ordinate values announced, more than the rest of the file holds", count));
}

}  // namespace

// Replaces the source label by the row whose energy lies less than 2.0 from m_source_energy, and
// leaves it alone when no row does. The energies in the table are more than 4 apart, so at most
// one row can match and their order does not matter.
void CVamasBlock::SetSsiSourceLabel()
{
    static const struct {
        double energy;
        const char* label;
    } kLabels[] = {{1486.6, "SSI_1486"}, {1253.6, "SSI_1253"}, {21.21, "SSI_21"}, {40.8, "SSI_40"}, {2984.2, "SSI_2984"}};
    for (const auto& row : kLabels) {
        if (Near(m_source_energy, row.energy, 2.0)) {
            m_analysis_source_label = row.label;
            return;
        }
    }
}

// Overwrites the pass energy and the source strength with numbers found in the plain comment
// lines. It returns 0 if the import setting is absent or off, and 1 otherwise, even if no line
// matched. When several lines match, the last one that holds a number wins.
int CVamasBlock::UpdateAnalyserFromComment()
{
    const CImportSettings* settings = GetImportSettings();
    if (settings == nullptr || !settings->m_update_analyser_info_from_comment)
        return 0;
    // Leaves the target member untouched unless a number is found, as the callers assign only on
    // true. The skip is counted from the start of the line and equals the length of the searched
    // text: "Resolution : 20" loses its first 12 characters, and the trimmed rest "20" gives 20.
    auto number_after = [](const std::string& line, std::size_t skip, double& value) {
        if (line.size() <= skip)
            return false;
        const std::string text = qx::Trim(std::string_view(line).substr(skip));
        return !text.empty() && qx::Scan(text.c_str(), " %lg ", &value) == 1;
    };
    for (const std::string& line : m_comment_lines) {
        double value = 0.0;
        if (line.find("Resolution :") != std::string::npos) {
            if (number_after(line, 12, value))
                m_analyser_pass_energy = value;
        } else if (line.find("X-ray Power :") != std::string::npos) {
            if (number_after(line, 13, value))
                m_source_strength = value;
        }
    }
    return 1;
}

// The count in the file covers the program's own sections as well as the plain lines, so the lines
// each section used are subtracted to find how many plain ones follow. With a count of 10 and an
// info section without entries (a header and four counts, 5 lines), 5 plain lines remain. The
// sample identifier must be set before the call, as a location may be appended to it.
void CVamasBlock::ReadComment(CVamasTextReader& in, const CVamasExp& header)
{
    const int count = in.ReadInt();
    m_comment_lines.clear();
    if (count > 0) {
        long long used = 0;
        bool pending = true;  // `line` is the first plain line
        std::string line = in.ReadLine();
        if (IsQuorInfoHeader(line)) {
            used = ReadQuorInfo(in, header.GetAnnotationFontFlag());
            pending = false;
            // Looking ahead is allowed only while the count still covers a line; otherwise this
            // would swallow the first line of the next block item. The marker section is
            // recognised only here, directly after the info section.
            if (used < count) {
                line = in.ReadLine();
                pending = true;
                if (IsElementMarkerHeader(line)) {
                    used += ReadElementMarkers(in);
                    pending = false;
                }
            }
        }
        // Sections that used more lines than the count announced leave no plain lines, rather than
        // a negative number.
        const long long plain = count > used ? count - used : 0;
        const CImportSettings* settings = GetImportSettings();
        const bool location = settings != nullptr && settings->m_update_sample_id_with_location;
        for (long long i = 0; i < plain; ++i) {
            // The look-ahead may already have taken the first plain line from the stream; reading
            // again here would lose it and shift the rest of the block by one line.
            const bool first_pending = i == 0 && pending;
            if (!first_pending)
                line = in.ReadLine();
            m_comment_lines.push_back(line);
            if (location && !first_pending && line.find("Location ID :") != std::string::npos) {
                const std::string text = line.size() > 13 ? qx::Trim(std::string_view(line).substr(13)) : std::string();
                if (!text.empty()) {
                    // The brackets make the entry searchable as a whole, so the same location is
                    // not appended twice: "Location ID : A3" adds "[A3]" once, and a later
                    // identical line adds nothing.
                    const std::string bracketed = "[" + text + "]";
                    if (m_sample_identifier.find(bracketed) == std::string::npos)
                        m_sample_identifier += bracketed;
                }
            }
        }
    }
    // Counts the plain lines kept in memory, not the number given in the file, which includes the
    // section lines.
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
}

// Reads the items in the fixed order of the format; an item is either taken from the stream or
// copied from the first block, which must already have been read. Since the stream has no field
// names, one line too many or too few shifts everything after it. Technique, experiment mode and
// scan mode decide which items exist at all, so the technique has to be settled before the items
// that depend on it. Returns 1 also at the end marker, so callers must test end_of_experiment;
// illegal codes and units throw.
int CVamasBlock::ReadBlock(CVamasTextReader& in, CVamasExp& header, int index, const CVamasBlock& first,
                           int& end_of_experiment)
{
    end_of_experiment = 0;
    m_block_index = index;
    const auto& flags = header.GetBlockParameterFlags();
    // The first block has nothing to inherit from, so all its items are in the file. The identity
    // test matters as well: lists below are cleared before they are filled, and copying from the
    // same object would leave them empty.
    const bool own = index == 0 || &first == this;
    auto from_file = [&](int parameter) { return own || flags[static_cast<std::size_t>(parameter)] != 0; };
    const int mode = header.GetExperimentMode();
    const int scan = header.GetScanMode();

    m_block_identifier = in.ReadTrimmedLine();
    // The marker stands where the next block identifier would be. Nothing after it is read, and
    // apart from the index and the identifier the block keeps its previous contents.
    if (m_block_identifier == "end of experiment") {
        end_of_experiment = 1;
        return 1;
    }
    if (m_block_identifier.empty())
        m_block_identifier = "None";
    m_sample_identifier = in.ReadTrimmedLine();

    // Both tables must keep the same order, which is also the file order, because the position
    // selects the flag: entry 0, the year, goes with item 1, and entry 6, the GMT offset, with
    // item 7.
    int* const date[7] = {&m_year, &m_month, &m_day, &m_hours, &m_minutes, &m_seconds, &m_gmt_offset_hours};
    const int* const first_date[7] = {&first.m_year,    &first.m_month,   &first.m_day,            &first.m_hours,
                                      &first.m_minutes, &first.m_seconds, &first.m_gmt_offset_hours};
    for (int k = 0; k < 7; ++k)
        *date[k] = from_file(k + 1) ? in.ReadInt() : *first_date[k];

    if (from_file(8)) {
        ReadComment(in, header);
    } else {
        // Only the plain comment lines are copied here; history, annotations, regions and
        // components of the first block are not.
        m_comment_lines = first.m_comment_lines;
        m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
    }

    if (from_file(9)) {
        m_technique = LookUpCode(in.ReadLine(), TechniqueNames, kNumberOfTechniques);
        // Unlike the sputter mode further down, an unknown technique has no fallback, because it
        // decides which of the later items are present.
        if (m_technique < 0)
            throw CVamasException(vamas_msg::kIllegalTechnique, 1);
    } else {
        m_technique = first.m_technique;
    }

    // For modes without map coordinates no lines are read, whatever the flag says, and the members
    // stay as they were. The other conditional items below work in the same way.
    if (HasMapCoordinates(mode)) {
        if (from_file(10)) {
            m_x_coordinate = in.ReadInt();
            m_y_coordinate = in.ReadInt();
        } else {
            m_x_coordinate = first.m_x_coordinate;
            m_y_coordinate = first.m_y_coordinate;
        }
    }

    const int variables = header.GetNumberOfExperimentalVariables();
    m_exp_var_values.clear();
    if (from_file(11)) {
        for (int i = 0; i < variables; ++i)
            m_exp_var_values.push_back(in.ReadDouble());
    } else {
        // Copies no more values than the first block holds, and treats a negative number of
        // variables as 0, so the end iterator stays within the list.
        const std::size_t n = std::min(first.m_exp_var_values.size(), static_cast<std::size_t>(std::max(variables, 0)));
        m_exp_var_values.assign(first.m_exp_var_values.begin(), first.m_exp_var_values.begin() + static_cast<long>(n));
    }

    m_analysis_source_label = from_file(12) ? in.ReadTrimmedLine() : first.m_analysis_source_label;

    if (HasSputteringIon(mode, m_technique)) {
        if (from_file(13)) {
            m_sputter_ion_atomic_number = in.ReadInt();
            m_sputter_ion_atom_count = in.ReadInt();
            m_sputter_ion_charge = in.ReadInt();
        } else {
            m_sputter_ion_atomic_number = first.m_sputter_ion_atomic_number;
            m_sputter_ion_atom_count = first.m_sputter_ion_atom_count;
            m_sputter_ion_charge = first.m_sputter_ion_charge;
        }
    }

    if (from_file(14)) {
        m_source_energy = in.ReadDouble();
        const bool photons = m_technique == kTechniqueXPS || m_technique == kTechniqueUPS;
        // A source written as "not specified", in any case, is named from its energy: 1486.7 is
        // within 2.0 of 1486.6 and becomes "Al". If no row fits, the label stays in the uniform
        // spelling "Not Specified".
        if (photons && qx::ToLower(qx::Trim(m_analysis_source_label)) == "not specified") {
            static const struct {
                double energy;
                const char* label;
            } kSources[] = {{1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}, {5946.0, "Cr"}};
            m_analysis_source_label = "Not Specified";
            for (const auto& s : kSources) {
                if (Near(m_source_energy, s.energy, 2.0)) {
                    m_analysis_source_label = s.label;
                    break;
                }
            }
        }
    } else {
        m_source_energy = first.m_source_energy;
    }
    // Placeholder or blank labels get a second, narrower test for XPS only, with a tolerance of
    // 1.0. It stands outside the branch above so that it also applies when the energy was copied
    // from the first block. A label with another energy is left as it is.
    if (m_technique == kTechniqueXPS) {
        const std::string label = qx::TrimLeft(m_analysis_source_label);
        if (label == "?" || label == "XRayDummy" || label.empty()) {
            if (Near(m_source_energy, 1253.6, 1.0))
                m_analysis_source_label = "Mg";
            else if (Near(m_source_energy, 1486.6, 1.0))
                m_analysis_source_label = "Al";
        }
    }

    // Strength and beam widths go through the tolerant reader: a line without a number gives
    // kUnset instead of ending the read.
    m_source_strength = from_file(15) ? ReadTolerantReal(in) : first.m_source_strength;
    if (from_file(16)) {
        m_source_beam_width_x = ReadTolerantReal(in);
        m_source_beam_width_y = ReadTolerantReal(in);
    } else {
        m_source_beam_width_x = first.m_source_beam_width_x;
        m_source_beam_width_y = first.m_source_beam_width_y;
    }
    if (HasFieldOfView(mode)) {
        if (from_file(17)) {
            m_field_of_view_x = in.ReadDouble();
            m_field_of_view_y = in.ReadDouble();
        } else {
            m_field_of_view_x = first.m_field_of_view_x;
            m_field_of_view_y = first.m_field_of_view_y;
        }
    }
    if (HasLinescans(mode)) {
        // Six integers share the single flag 18, so they are either all read or all copied. The
        // order of the table is the file order.
        int* const lines[6] = {&m_first_linescan_start_x,  &m_first_linescan_start_y, &m_first_linescan_finish_x,
                               &m_first_linescan_finish_y, &m_last_linescan_finish_x, &m_last_linescan_finish_y};
        const int* const first_lines[6] = {&first.m_first_linescan_start_x,  &first.m_first_linescan_start_y,
                                           &first.m_first_linescan_finish_x, &first.m_first_linescan_finish_y,
                                           &first.m_last_linescan_finish_x,  &first.m_last_linescan_finish_y};
        for (int k = 0; k < 6; ++k)
            *lines[k] = from_file(18) ? in.ReadInt() : *first_lines[k];
    }
    m_source_polar_angle = from_file(19) ? in.ReadDouble() : first.m_source_polar_angle;
    m_source_azimuth = from_file(20) ? in.ReadDouble() : first.m_source_azimuth;
    if (from_file(21)) {
        m_analyser_mode = LookUpCode(in.ReadLine(), AnalyserModeNames, kNumberOfAnalyserModes);
        if (m_analyser_mode < 0)
            throw CVamasException(vamas_msg::kIllegalAnalyserModeRead, 1);
    } else {
        m_analyser_mode = first.m_analyser_mode;
    }
    // Provisional if the import setting is on: UpdateAnalyserFromComment, called near the end, may
    // replace it, and the source strength too, by a value from the comment.
    m_analyser_pass_energy = from_file(22) ? in.ReadDouble() : first.m_analyser_pass_energy;
    if (HasDifferentialWidth(m_technique))
        m_differential_width = from_file(23) ? in.ReadDouble() : first.m_differential_width;
    m_magnification = from_file(24) ? in.ReadDouble() : first.m_magnification;
    m_work_function = from_file(25) ? in.ReadDouble() : first.m_work_function;
    m_target_bias = from_file(26) ? in.ReadDouble() : first.m_target_bias;
    if (from_file(27)) {
        m_analysis_width_x = in.ReadDouble();
        m_analysis_width_y = in.ReadDouble();
    } else {
        m_analysis_width_x = first.m_analysis_width_x;
        m_analysis_width_y = first.m_analysis_width_y;
    }
    if (from_file(28)) {
        m_analyser_take_off_polar = in.ReadDouble();
        m_analyser_take_off_azimuth = in.ReadDouble();
    } else {
        m_analyser_take_off_polar = first.m_analyser_take_off_polar;
        m_analyser_take_off_azimuth = first.m_analyser_take_off_azimuth;
    }
    if (from_file(29)) {
        m_species_label = in.ReadTrimmedLine();
        if (m_species_label.empty())
            m_species_label = "None";
    } else {
        m_species_label = first.m_species_label;
    }
    if (from_file(30)) {
        m_transition_label = in.ReadTrimmedLine();
        m_detected_particle_charge = in.ReadInt();
    } else {
        m_transition_label = first.m_transition_label;
        m_detected_particle_charge = first.m_detected_particle_charge;
    }
    {
        // Registers the block's label with the header once the species and transition labels are
        // set. This is one reason why the header is passed as non-const.
        std::string label;
        GetBlockLabel(0, label, header);
        header.SetBrowserOrderState(0);
        header.AddSpectralRegion(label);
    }

    if (scan == kScanRegular) {
        if (from_file(31)) {
            m_abscissa_label = in.ReadTrimmedLine();
            m_abscissa_units = ReadUnits(in, vamas_msg::kIllegalAbscissaUnits);
            m_abscissa_start = in.ReadDouble();
            m_abscissa_increment = in.ReadDouble();
        } else {
            m_abscissa_label = first.m_abscissa_label;
            m_abscissa_units = first.m_abscissa_units;
            m_abscissa_start = first.m_abscissa_start;
            m_abscissa_increment = first.m_abscissa_increment;
        }
        // Worked out again for each block rather than copied, since a block may inherit the label
        // and yet have a technique of its own.
        m_binding_energy_display = IsBindingLabel(m_technique, m_abscissa_label) ? 1 : 0;
    } else if (scan == kScanIrregular) {
        // An irregular scan has no start and increment; its abscissa is one of the corresponding
        // variables. Variable 0 is assumed, with variable 1 as the data, until the labels below
        // have been read.
        m_active_variable = 1;
        m_abscissa_variable = 0;
        m_abscissa_from_variable = 1;
    }

    m_variable_labels.clear();
    m_variable_units.clear();
    if (from_file(32)) {
        const int count = in.ReadInt();
        for (int i = 0; i < count; ++i) {
            m_variable_labels.push_back(in.ReadTrimmedLine());
            m_variable_units.push_back(ReadUnits(in, vamas_msg::kIllegalCorrespondingUnits));
        }
    } else {
        m_variable_labels = first.m_variable_labels;
        m_variable_units = first.m_variable_units;
    }
    // Taken from the list, not from the count in the file, so that it agrees with the labels and
    // units even if that count was negative.
    m_number_of_variables = static_cast<int>(m_variable_labels.size());
    if (scan == kScanIrregular) {
        // The last label that names an energy or a Raman shift wins, as later matches overwrite
        // earlier ones. Without a match the default of variable 0 stays.
        int noted = -1;
        for (int i = 0; i < m_number_of_variables; ++i) {
            const std::string lower = qx::ToLower(m_variable_labels[static_cast<std::size_t>(i)]);
            if (lower.find("kinetic energy") != std::string::npos || lower.find("binding energy") != std::string::npos ||
                lower.find("raman shift") != std::string::npos)
                noted = i;
        }
        if (noted >= 0)
            m_abscissa_variable = noted;
        // Guards the lookup for a block without variables. Label and unit are then taken over from
        // the chosen variable, so that the rest of the class finds them in the same members as for
        // a regular scan.
        if (m_abscissa_variable >= 0 && m_abscissa_variable < m_number_of_variables) {
            m_abscissa_label = m_variable_labels[static_cast<std::size_t>(m_abscissa_variable)];
            m_abscissa_units = m_variable_units[static_cast<std::size_t>(m_abscissa_variable)];
            m_binding_energy_display = IsBindingLabel(m_technique, m_abscissa_label) ? 1 : 0;
        }
    }

    if (from_file(33)) {
        const std::string line = in.ReadLine();
        m_signal_mode = LookUpCode(line, SignalModeNames, kNumberOfSignalModes);
        // The line is tried as written first and in lower case only if that fails, so an entry
        // that contains the original spelling takes precedence.
        if (m_signal_mode < 0)
            m_signal_mode = LookUpCode(qx::ToLower(line), SignalModeNames, kNumberOfSignalModes);
        if (m_signal_mode < 0)
            throw CVamasException(vamas_msg::kIllegalSignalMode, 1);
    } else {
        m_signal_mode = first.m_signal_mode;
    }
    m_signal_collection_time = from_file(34) ? in.ReadDouble() : first.m_signal_collection_time;
    m_number_of_scans = from_file(35) ? in.ReadInt() : first.m_number_of_scans;
    m_signal_time_correction = from_file(36) ? in.ReadDouble() : first.m_signal_time_correction;

    if (HasSputterSource(mode, m_technique)) {
        // Seven lines belong to item 37: the six numbers in the order of this table, then the
        // mode.
        double* const values[6] = {&m_sputter_energy,  &m_sputter_beam_current, &m_sputter_width_x,
                                   &m_sputter_width_y, &m_sputter_polar_angle,  &m_sputter_azimuth};
        const double* const first_values[6] = {&first.m_sputter_energy,  &first.m_sputter_beam_current,
                                               &first.m_sputter_width_x, &first.m_sputter_width_y,
                                               &first.m_sputter_polar_angle, &first.m_sputter_azimuth};
        if (from_file(37)) {
            for (double* v : values)
                *v = in.ReadDouble();
            m_sputter_mode = LookUpCode(qx::ToLower(qx::Trim(in.ReadLine())), SputterModeNames, kNumberOfSputterModes);
            // An unknown sputter mode falls back to code 1 and the block is still read.
            if (m_sputter_mode < 0)
                m_sputter_mode = 1;
        } else {
            for (int k = 0; k < 6; ++k)
                *values[k] = *first_values[k];
            m_sputter_mode = first.m_sputter_mode;
        }
    }

    if (from_file(38)) {
        m_sample_tilt_polar = in.ReadDouble();
        m_sample_tilt_azimuth = in.ReadDouble();
    } else {
        m_sample_tilt_polar = first.m_sample_tilt_polar;
        m_sample_tilt_azimuth = first.m_sample_tilt_azimuth;
    }
    m_sample_rotation = from_file(39) ? in.ReadDouble() : first.m_sample_rotation;

    if (from_file(40)) {
        // The three lists are parallel: index i is the label, unit and value of one parameter, so
        // they must be cleared and extended together.
        m_additional_labels.clear();
        m_additional_units.clear();
        m_additional_values.clear();
        const int count = in.ReadInt();
        for (int i = 0; i < count; ++i) {
            m_additional_labels.push_back(in.ReadTrimmedLine());
            m_additional_units.push_back(ReadUnits(in, vamas_msg::kIllegalAdditionalUnits));
            m_additional_values.push_back(in.ReadDouble());
        }
    } else {
        m_additional_labels = first.m_additional_labels;
        m_additional_units = first.m_additional_units;
        m_additional_values = first.m_additional_values;
    }
    m_number_of_additional_parameters = static_cast<int>(m_additional_labels.size());
    // The members below are derived from the parameter list, whether it was read or copied. For
    // the MFP exponent and the escape depth type the first matching label counts; for the three
    // ToF constants the last one does, because each match overwrites the member.
    m_mfp_parameter_index = -1;
    bool escape_found = false;
    for (int i = 0; i < m_number_of_additional_parameters; ++i) {
        const std::string& label = m_additional_labels[static_cast<std::size_t>(i)];
        const double value = m_additional_values[static_cast<std::size_t>(i)];
        if (m_mfp_parameter_index < 0 && label.find("MFP Exponent") != std::string::npos)
            m_mfp_parameter_index = i;
        if (!escape_found && label.find("ESCAPE DEPTH TYPE") != std::string::npos) {
            escape_found = true;
            const double t = std::trunc(value);
            // The fraction is dropped before the range test, so 3.9 gives type 3, while 7 gives 1.
            // A value that is not a number fails both comparisons and also gives 1.
            m_escape_depth_type = (t >= 0.0 && t <= 6.0) ? static_cast<int>(t) : 1;
        }
        if (label.find("ToF Mass Calibration Alpha") != std::string::npos)
            m_tof_alpha = value;
        if (label.find("ToF Mass Calibration Beta") != std::string::npos)
            m_tof_beta = value;
        if (label.find("ToF Mass Calibration Gamma") != std::string::npos)
            m_tof_gamma = value;
    }

    // These lines have no inclusion flag: the header says how many follow in each block, and they
    // must be consumed for the ordinate count to be found in its place.
    m_future_upgrade_entries.clear();
    for (int i = 0; i < header.GetNumberOfFutureUpgradeBlockEntries(); ++i)
        m_future_upgrade_entries.push_back(in.ReadTrimmedLine());

    // Has to come after the pass energy, the source strength and the comment lines are set, or the
    // values from the file would overwrite those from the comment.
    UpdateAnalyserFromComment();

    // Images of 600 by 600 are reduced by 3 to 200 by 200, and XPS images of 256 by 256 by 2 to
    // 128 by 128. Without import settings the reduction is on. Other sizes keep bin at 0 and are
    // read unchanged.
    int bin = 0;
    if (HasLinescans(mode)) {
        int nx = 0, ny = 0;
        GetImageDimensions(nx, ny);
        const CImportSettings* settings = GetImportSettings();
        const bool compress = settings == nullptr || settings->m_compress_image_pixel_resolution;
        if (compress && nx == 600 && ny == 600)
            bin = 3;
        else if (compress && nx == 256 && ny == 256 && m_technique == kTechniqueXPS)
            bin = 2;
    }
    if (bin > 0)
        ReadBlockImageData(in, header, bin);
    else
        ReadOrdinates(in, header);

    // The transmission must be the last of at least two variables; GetQuantificationTransmission
    // accepts the index only in that position.
    const int v = m_number_of_variables;
    if (v > 1 && static_cast<int>(m_variable_labels.size()) == v &&
        qx::ToLower(m_variable_labels.back()).find("transmission") != std::string::npos)
        m_transmission_index = v - 1;
    return 1;
}

// Reads the head shared by both ordinate readers: the total number of values over all variables,
// then a minimum and maximum for each variable.
void CVamasBlock::ReadOrdinateCountAndRange(CVamasTextReader& in, int& total)
{
    total = in.ReadInt();
    m_number_of_ordinate_values = total;
    m_minimum_ordinates.clear();
    m_maximum_ordinates.clear();
    for (int i = 0; i < m_number_of_variables; ++i) {
        m_minimum_ordinates.push_back(in.ReadDouble());
        m_maximum_ordinates.push_back(in.ReadDouble());
    }
    // The result is not used here. The call and the size check after it come before either caller
    // divides the total by the number of variables or allocates from it.
    GetCheckedPointsPerVariable();
    CheckValuesFit(in, total);
}

void CVamasBlock::ReadOrdinates(CVamasTextReader& in, const CVamasExp&)
{
    int total = 0;
    ReadOrdinateCountAndRange(in, total);
    const int v = m_number_of_variables;
    const int d = total / v;
    m_ordinates.clear();
    m_original_ordinates.clear();
    m_ordinates.resize(static_cast<std::size_t>(v));
    m_original_ordinates.resize(static_cast<std::size_t>(v));
    // Plain pointers to the data of each array. They remain valid when the owning pointers are
    // moved into m_ordinates, but the arrays must not be resized while reading goes on.
    std::vector<double*> arrays(static_cast<std::size_t>(v));
    for (int k = 0; k < v; ++k) {
        // Every value is read or, when the data end early, set to 0 below.
        auto array = std::make_unique<OrdinateArray>();
        array->resize(static_cast<std::size_t>(d));
        arrays[static_cast<std::size_t>(k)] = array->data();
        m_ordinates[static_cast<std::size_t>(k)] = std::move(array);
    }
    m_points_per_ordinate = d;

    // Points are stored with binding energy falling and any other abscissa rising, so data in the
    // opposite order are turned round. With binding energy, a start of 0, an increment of 0.1 and
    // 101 points, the start becomes 10 and the increment -0.1, and the first value read goes to
    // point 100.
    const bool reverse = (m_binding_energy_display && m_abscissa_increment > 0.0) ||
                         (!m_binding_energy_display && m_abscissa_increment < 0.0);
    if (reverse) {
        m_abscissa_start += (d - 1) * m_abscissa_increment;
        m_abscissa_increment = -m_abscissa_increment;
    }
    // Values in file order: point after point, the variables of a point in turn.
    const std::size_t total_values = static_cast<std::size_t>(d) * static_cast<std::size_t>(v);
    // With 2 variables and 3 points, value 5 belongs to variable 5 % 2 = 1 and point 5 / 2 = 2, or
    // to point 0 when reversed.
    const auto store = [&](std::size_t at, double value) {
        const std::size_t i = at / static_cast<std::size_t>(v);
        const std::size_t point = reverse ? static_cast<std::size_t>(d) - 1 - i : i;
        arrays[at % static_cast<std::size_t>(v)][point] = value;
    };
    // Plain numbers are read in runs, straight into the array where the
    // order allows; any other line is read alone.
    const bool direct = v == 1 && !reverse;
    constexpr std::size_t kRun = 1024;
    double run[kRun];
    std::size_t at = 0;
    try {
        while (at < total_values) {
            const std::size_t want = std::min(kRun, total_values - at);
            // Storing straight into the array is possible only with one variable in file order;
            // otherwise the run is buffered and dealt out by store.
            double* const target = direct ? arrays[0] + at : run;
            const std::size_t got = in.ReadPlainNumbers(target, want);
            if (!direct)
                for (std::size_t j = 0; j < got; ++j)
                    store(at + j, run[j]);
            at += got;
            // A short run means that the next line is not a plain number. It is read alone, after
            // which the fast path is tried again.
            if (got < want) {
                store(at, in.ReadDouble());
                ++at;
            }
        }
    } catch (...) {
        // Here `at` is the first value not yet stored, so everything from it to the end is set to
        // 0, including what an interrupted direct run may have written. The exception then goes
        // on, and the block keeps the values read so far.
        for (; at < total_values; ++at)
            store(at, 0.0);
        throw;
    }
}

// Reads an image and adds up squares of bin by bin pixels for each variable. The linescan corners
// must still describe the full image on entry, as they are replaced by the reduced size.
int CVamasBlock::ReadBlockImageData(CVamasTextReader& in, const CVamasExp&, int bin)
{
    int total = 0;
    ReadOrdinateCountAndRange(in, total);
    const int v = m_number_of_variables;
    const long long nx = static_cast<long long>(m_first_linescan_finish_x) - m_first_linescan_start_x + 1;
    const long long ny = static_cast<long long>(m_last_linescan_finish_y) - m_first_linescan_start_y + 1;
    const int b = total / v;
    std::vector<double> values;
    try {
        values.resize(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        throw CVamasException(vamas_msg::kMemoryErrorImage, 1);
    }
    // Data that end early leave the values not read at 0; the image is still
    // binned from what was read before the failure goes on to the caller.
    std::exception_ptr failure;
    try {
        // The file interleaves the variables point by point; the buffer holds them one after
        // another, b values each, so that the binning below can treat each as a separate image.
        for (int i = 0; i < b; ++i) {
            for (int k = 0; k < v; ++k)
                values[static_cast<std::size_t>(k) * static_cast<std::size_t>(b) + static_cast<std::size_t>(i)] = in.ReadDouble();
        }
    } catch (const CVamasStreamError&) {
        // Only a stream failure is held back; other exceptions leave at once, before the corners
        // and arrays are changed.
        failure = std::current_exception();
    }
    // Whole division drops pixels left over at the right and lower edges. The corners are
    // rewritten to start at 1, so finish equals the reduced width or height.
    const int bx = static_cast<int>(std::max(0LL, nx / bin));
    const int by = static_cast<int>(std::max(0LL, ny / bin));
    m_first_linescan_start_x = 1;
    m_first_linescan_start_y = 1;
    m_first_linescan_finish_x = bx;
    m_last_linescan_finish_y = by;
    const int points = bx * by;
    m_number_of_ordinate_values = points * v;
    m_points_per_ordinate = points;
    m_ordinates.clear();
    m_original_ordinates.clear();
    m_ordinates.resize(static_cast<std::size_t>(v));
    m_original_ordinates.resize(static_cast<std::size_t>(v));
    for (int k = 0; k < v; ++k) {
        auto array = std::make_unique<OrdinateArray>(static_cast<std::size_t>(points), 0.0);
        const double* source = values.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(b);
        for (int j = 0; j < by; ++j) {
            for (int i = 0; i < bx; ++i) {
                double sum = 0.0;
                for (int w = 0; w < bin; ++w) {
                    for (int u = 0; u < bin; ++u) {
                        // Row times full width plus column: with bin 2 and a width of 256, the
                        // first source pixel of target (1, 1) is 2 * 256 + 2 = 514. The test
                        // against b keeps the access inside this variable's values if the count is
                        // smaller than the image. The pixels are summed, not averaged.
                        const long long at = static_cast<long long>(bin * j + w) * nx + (bin * i + u);
                        if (at < b)
                            sum += source[at];
                    }
                }
                (*array)[static_cast<std::size_t>(j) * static_cast<std::size_t>(bx) + static_cast<std::size_t>(i)] = sum;
            }
        }
        m_ordinates[static_cast<std::size_t>(k)] = std::move(array);
    }
    // Raised only now, when sizes, corners and arrays agree, so a caller that catches it finds a
    // usable partial image.
    if (failure)
        std::rethrow_exception(failure);
    return 1;
}

int CVamasBlock::ConvertCountsPerSecondToCounts()
{
    double factor = 1.0;
    if (!GetTotalDwellTime(factor))
        factor = 1.0;
    // The shortest of the three lists bounds the loop, and the shorter of array size and point
    // count bounds the inner one, so lists of unequal length are not overrun.
    const std::size_t n = std::min({m_ordinates.size(), m_variable_units.size(), m_variable_labels.size()});
    for (std::size_t k = 0; k < n; ++k) {
        OrdinateArray* array = m_ordinates[k].get();
        if (array == nullptr || m_variable_units[k] != kUnitsCountsPerSecond)
            continue;
        m_variable_labels[k] = "Intensity";
        m_variable_units[k] = kUnitsDimensionless;
        const std::size_t points = std::min(array->size(), static_cast<std::size_t>(std::max(m_points_per_ordinate, 0)));
        for (std::size_t i = 0; i < points; ++i)
            (*array)[i] *= factor;
    }
    return 1;
}
