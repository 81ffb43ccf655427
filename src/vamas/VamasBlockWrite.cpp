// Writing one block as ISO 14976 VAMAS text.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlockItems.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasTextStream.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace vamas_items;

// Turns a stored code into the word the file needs. A code outside the table throws as fatal with
// the caller's message, so no made-up word gets into the file.
const char* CodeText(const char* const* names, int count, int code, const char* message)
{
    if (code < 0 || code >= count)
        throw CVamasException(message, 1);
    return names[code];
}

// The test against it is an exact match after trimming, so the replacement text differs by its
// capital letter alone.
constexpr std::string_view kEndOfExperiment = "end of experiment";

}  // namespace

// Items have no names in the file and are known by position alone, so one line too many or too few
// shifts everything after it. The header's experiment mode and the block's technique decide which
// optional items appear.
void CVamasBlock::WriteItemsToTakeOff(CVamasTextWriter& out, const CVamasExp& header)
{
    const int mode = header.GetExperimentMode();
    // An identifier that reads as the end marker would cut the file short.
    out.WriteLine(qx::TrimView(m_block_identifier) == kEndOfExperiment ? "End of experiment" : m_block_identifier);
    out.WriteLine(m_sample_identifier);
    for (int value : {m_year, m_month, m_day, m_hours, m_minutes, m_seconds, m_gmt_offset_hours})
        out.WriteInt(value);

    // The smaller of the list's length and the announced count, with a negative count taken as 0.
    const std::size_t plain = std::min(m_comment_lines.size(), static_cast<std::size_t>(std::max(m_number_of_comment_lines, 0)));
    // The announced number must equal the lines that the next two calls and the loop write. For
    // example, 40 own lines, 2 marker lines and 3 plain ones are announced as 45. A change to one
    // of the writers needs the same change in its counter.
    out.WriteInt(static_cast<long long>(CountOwnCommentLines()) + CountElementMarkerLines() + static_cast<long long>(plain));
    WriteQuorInfo(out);
    WriteElementMarkers(out);
    for (std::size_t i = 0; i < plain; ++i)
        out.WriteLine(m_comment_lines[i]);

    out.WriteLine(CodeText(TechniqueNames, kNumberOfTechniques, m_technique, vamas_msg::kIllegalTechnique));
    if (HasMapCoordinates(mode)) {
        out.WriteInt(m_x_coordinate);
        out.WriteInt(m_y_coordinate);
    }
    // The header fixes how many values each block carries, so values the block lacks are written
    // as 0 to keep the count right.
    const int variables = header.GetNumberOfExperimentalVariables();
    for (int i = 0; i < variables; ++i)
        out.WriteReal(i < static_cast<int>(m_exp_var_values.size()) ? m_exp_var_values[static_cast<std::size_t>(i)] : 0.0, 16);
    out.WriteLine(m_analysis_source_label);
    if (HasSputteringIon(mode, m_technique)) {
        out.WriteInt(m_sputter_ion_atomic_number);
        out.WriteInt(m_sputter_ion_atom_count);
        out.WriteInt(m_sputter_ion_charge);
    }
    for (double value : {m_source_energy, m_source_strength, m_source_beam_width_x, m_source_beam_width_y})
        out.WriteReal(value);
    if (HasFieldOfView(mode)) {
        out.WriteReal(m_field_of_view_x);
        out.WriteReal(m_field_of_view_y);
    }
    if (HasLinescans(mode)) {
        for (int value : {m_first_linescan_start_x, m_first_linescan_start_y, m_first_linescan_finish_x,
                          m_first_linescan_finish_y, m_last_linescan_finish_x, m_last_linescan_finish_y})
            out.WriteInt(value);
    }
    out.WriteReal(m_source_polar_angle);
    out.WriteReal(m_source_azimuth);
    out.WriteLine(CodeText(AnalyserModeNames, kNumberOfAnalyserModes, m_analyser_mode, vamas_msg::kIllegalAnalyserModeWrite));
    out.WriteReal(m_analyser_pass_energy);
    if (HasDifferentialWidth(m_technique))
        out.WriteReal(m_differential_width);
    for (double value : {m_magnification, m_work_function, m_target_bias, m_analysis_width_x, m_analysis_width_y,
                         m_analyser_take_off_polar, m_analyser_take_off_azimuth})
        out.WriteReal(value);
}

void CVamasBlock::WriteVariableAndSignalItems(CVamasTextWriter& out) const
{
    // A negative count is written as 0, and the loop then runs zero times, so the count and the
    // pairs of lines agree.
    out.WriteInt(std::max(m_number_of_variables, 0));
    for (int i = 0; i < m_number_of_variables; ++i) {
        std::string label;
        e_units units = kUnitsDimensionless;
        // Variables without an entry come back as "Not Specified" and dimensionless, so two lines
        // are written for each one.
        GetCorrespondingVariable(i, label, units);
        out.WriteLine(label);
        out.WriteLine(CodeText(UnitNames, kNumberOfUnits, units, vamas_msg::kIllegalCorrespondingUnits));
    }
    out.WriteLine(CodeText(SignalModeNames, kNumberOfSignalModes, m_signal_mode, vamas_msg::kIllegalSignalMode));
    out.WriteReal(m_signal_collection_time);
    out.WriteInt(m_number_of_scans);
    out.WriteReal(m_signal_time_correction);
}

void CVamasBlock::WriteItemsFromSputterSource(CVamasTextWriter& out, const CVamasExp& header) const
{
    if (HasSputterSource(header.GetExperimentMode(), m_technique)) {
        for (double value : {m_sputter_energy, m_sputter_beam_current, m_sputter_width_x, m_sputter_width_y,
                             m_sputter_polar_angle, m_sputter_azimuth})
            out.WriteReal(value);
        // Every reader takes an unknown mode line as "cyclic"; a line must be there.
        const int mode = (m_sputter_mode == 0 || m_sputter_mode == 1) ? m_sputter_mode : 1;
        out.WriteLine(SputterModeNames[mode]);
    }
    for (double value : {m_sample_tilt_polar, m_sample_tilt_azimuth, m_sample_rotation})
        out.WriteReal(value);
    // The smallest of the count and the three list lengths, so no list is read past its end. A
    // count of 4 with only 3 units writes 3 parameters, and 3 is also the number announced.
    const int parameters = std::max(0, std::min({m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()),
                                                 static_cast<int>(m_additional_units.size()),
                                                 static_cast<int>(m_additional_values.size())}));
    out.WriteInt(parameters);
    for (int i = 0; i < parameters; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out.WriteLine(m_additional_labels[k]);
        out.WriteLine(CodeText(UnitNames, kNumberOfUnits, m_additional_units[k], vamas_msg::kIllegalAdditionalUnits));
        out.WriteReal(m_additional_values[k]);
    }
    // Entries the header promises and the block lacks are written empty.
    for (int i = 0; i < header.GetNumberOfFutureUpgradeBlockEntries(); ++i)
        out.WriteLine(i < static_cast<int>(m_future_upgrade_entries.size()) ? m_future_upgrade_entries[static_cast<std::size_t>(i)]
                                                                           : std::string());
}

// Throws unless the total splits evenly over the variables: 300 values over 3 variables give 100,
// while 301 also divides to 100 but fails the multiplication back.
int CVamasBlock::GetCheckedPointsPerVariable() const
{
    const int v = m_number_of_variables;
    if (v <= 0)
        throw CVamasException(vamas_msg::kIllegalNumberOfVariables, 1);
    const int d = m_number_of_ordinate_values / v;
    if (d <= 0 || static_cast<long long>(d) * v != m_number_of_ordinate_values)
        throw CVamasException(vamas_msg::kIllegalNumberOfPoints, 1);
    return d;
}

// The saved original goes before the current values, so a block changed after SaveOriginalData is
// written with its unchanged data. Null means that neither exists.
const OrdinateArray* CVamasBlock::GetSavedOrdinateArray(int k) const
{
    if (k < 0)
        return nullptr;
    const std::size_t i = static_cast<std::size_t>(k);
    if (i < m_original_ordinates.size() && m_original_ordinates[i])
        return m_original_ordinates[i].get();
    if (i < m_ordinates.size() && m_ordinates[i])
        return m_ordinates[i].get();
    return nullptr;
}

void CVamasBlock::WriteOrdinates(CVamasTextWriter& out) const
{
    const int v = m_number_of_variables;
    const int total = m_number_of_ordinate_values;
    const int d = GetCheckedPointsPerVariable();
    std::vector<const double*> arrays(static_cast<std::size_t>(v), nullptr);
    // Every array is checked before the total goes out, so a short one stops the write ahead of
    // the ordinate section. Longer arrays are accepted and only their first d values are used.
    for (int k = 0; k < v; ++k) {
        const OrdinateArray* source = GetSavedOrdinateArray(k);
        if (source == nullptr || static_cast<int>(source->size()) < d)
            throw CVamasStreamError(qx::Format("corresponding variable %d holds fewer values than the block announces", k + 1));
        // Only borrowed: the block's arrays must not be replaced until the value lines are
        // written.
        arrays[static_cast<std::size_t>(k)] = source->data();
    }
    out.WriteInt(total);
    // The limits of all variables come before the first data value, one pair for each.
    for (int k = 0; k < v; ++k) {
        out.WriteReal(GetMinimumOrdinateValue(k));
        out.WriteReal(GetMaximumOrdinateValue(k));
    }
    out.WriteValueLines(arrays.data(), v, d);
}

// The calls follow the order of the file and cannot be swapped. Failure is reported by exception,
// not by the return value, and whatever was written up to then stays in the output.
int CVamasBlock::WriteBlock(CVamasTextWriter& out, const CVamasExp& header)
{
    WriteItemsToTakeOff(out, header);
    out.WriteLine(m_species_label);
    out.WriteLine(m_transition_label);
    out.WriteInt(m_detected_particle_charge);
    // Only a regular scan has a start and an increment to describe its abscissa, so other scan
    // modes leave out these four lines.
    if (header.GetScanMode() == kScanRegular) {
        out.WriteLine(m_abscissa_label);
        out.WriteLine(CodeText(UnitNames, kNumberOfUnits, m_abscissa_units, vamas_msg::kIllegalAbscissaUnits));
        // Ten digits as a rule; more where ten would move the channels.
        out.WriteExactReal(m_abscissa_start, 10);
        out.WriteExactReal(m_abscissa_increment, 10);
    }
    WriteVariableAndSignalItems(out);
    WriteItemsFromSputterSource(out, header);
    WriteOrdinates(out);
    return 1;
}
