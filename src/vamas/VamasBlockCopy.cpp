// Block copying by field groups under a header's inclusion rules, block
// labels, matching and identifier edits.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Copies a block field group by field group, with the header's experiment and scan modes deciding
// which fields take part, and also builds labels, compares blocks and edits identifiers. CopyFrom
// and CopyHeaderFrom both go through CopyFromAnySource, which routes a self-copy through a
// temporary, and then through CopyFromImpl, which runs the groups in a fixed order and settles the
// abscissa shift last. Later groups read members set by earlier ones, such as the technique and
// the variable count. The sequence number is shared by all blocks in the process.
std::atomic<int> g_sequence_number{1};

bool ModeIn(int mode, std::initializer_list<int> modes)
{
    for (int m : modes) {
        if (m == mode)
            return true;
    }
    return false;
}

std::string Normalised(const std::string& text)
{
    return qx::Trim(qx::ToLower(text));
}

// Drops the space character only; tabs and other white space inside the text stay.
std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out.push_back(c);
    }
    return out;
}

}  // namespace

int CVamasBlock::CopyIdentificationFrom(const CVamasBlock& s, const CVamasExp&)
{
    m_block_identifier = s.m_block_identifier;
    m_sample_identifier = s.m_sample_identifier;
    m_year = s.m_year;
    m_month = s.m_month;
    m_day = s.m_day;
    m_hours = s.m_hours;
    m_minutes = s.m_minutes;
    m_seconds = s.m_seconds;
    m_gmt_offset_hours = s.m_gmt_offset_hours;
    // The list is emptied before the source's lines are read, so s must be a different object from
    // this block.
    ClearCommentLines();
    for (const std::string& line : s.m_comment_lines)
        AddCommentLine(line);
    return 1;
}

// Fields that the header's mode leaves out are not reset: they keep the value this block had
// before.
int CVamasBlock::CopySourceFieldsFrom(const CVamasBlock& s, const CVamasExp& header, int copy_values)
{
    const int mode = header.GetExperimentMode();
    m_technique = s.m_technique;
    if (ModeIn(mode, {kModeMAP, kModeMAPDP})) {
        m_x_coordinate = s.m_x_coordinate;
        m_y_coordinate = s.m_y_coordinate;
    }
    const int k = header.GetNumberOfExperimentalVariables();
    if (k >= 0) {
        // The header's count, not the source's, fixes the length. Values the source lacks stay at
        // 0.0, and without copy_values every entry is kUnset.
        m_exp_var_values.assign(static_cast<std::size_t>(k), copy_values ? 0.0 : kUnset);
        if (copy_values) {
            for (int i = 0; i < k && i < static_cast<int>(s.m_exp_var_values.size()); ++i)
                m_exp_var_values[static_cast<std::size_t>(i)] = s.m_exp_var_values[static_cast<std::size_t>(i)];
            const int label_index = header.GetLabelVariableIndex();
            // A header with a single variable keeps the one used for labels: source values 10, 20,
            // 30 with label index 2 leave just 30. In a source that already holds one value the
            // index is out of range, and the value copied above stands.
            if (k == 1 && label_index != 0 && label_index > 0 &&
                label_index < static_cast<int>(s.m_exp_var_values.size()))
                m_exp_var_values[0] = s.m_exp_var_values[static_cast<std::size_t>(label_index)];
        }
    }
    m_analysis_source_label = s.m_analysis_source_label;
    if (ModeIn(mode, {kModeMAPDP, kModeMAPSVDP, kModeSDP, kModeSDPSV}) || (s.m_technique >= 4 && s.m_technique <= 10)) {
        m_sputter_ion_atomic_number = s.m_sputter_ion_atomic_number;
        m_sputter_ion_atom_count = s.m_sputter_ion_atom_count;
        m_sputter_ion_charge = s.m_sputter_ion_charge;
    }
    m_source_energy = s.m_source_energy;
    m_source_strength = s.m_source_strength;
    m_source_beam_width_x = s.m_source_beam_width_x;
    m_source_beam_width_y = s.m_source_beam_width_y;
    if (ModeIn(mode, {kModeMAP, kModeMAPDP, kModeMAPSV, kModeMAPSVDP, kModeSEM})) {
        m_field_of_view_x = s.m_field_of_view_x;
        m_field_of_view_y = s.m_field_of_view_y;
    }
    if (ModeIn(mode, {kModeMAPSV, kModeMAPSVDP, kModeSEM})) {
        m_first_linescan_start_x = s.m_first_linescan_start_x;
        m_first_linescan_start_y = s.m_first_linescan_start_y;
        m_first_linescan_finish_x = s.m_first_linescan_finish_x;
        m_first_linescan_finish_y = s.m_first_linescan_finish_y;
        m_last_linescan_finish_x = s.m_last_linescan_finish_x;
        m_last_linescan_finish_y = s.m_last_linescan_finish_y;
    }
    m_source_polar_angle = s.m_source_polar_angle;
    m_source_azimuth = s.m_source_azimuth;
    return 1;
}

int CVamasBlock::CopyAnalyserFieldsFrom(const CVamasBlock& s, const CVamasExp&)
{
    m_analyser_mode = s.m_analyser_mode;
    m_analyser_pass_energy = s.m_analyser_pass_energy;
    // Tests this block's own technique, so CopySourceFieldsFrom has to run first.
    if (m_technique == kTechniqueAESDiff)
        m_differential_width = s.m_differential_width;
    m_magnification = s.m_magnification;
    m_work_function = s.m_work_function;
    m_target_bias = s.m_target_bias;
    m_analysis_width_x = s.m_analysis_width_x;
    m_analysis_width_y = s.m_analysis_width_y;
    m_analyser_take_off_polar = s.m_analyser_take_off_polar;
    m_analyser_take_off_azimuth = s.m_analyser_take_off_azimuth;
    return 1;
}

int CVamasBlock::CopyAbscissaAndVariablesFrom(const CVamasBlock& s, const CVamasExp& header)
{
    m_species_label = s.m_species_label;
    m_transition_label = s.m_transition_label;
    m_detected_particle_charge = s.m_detected_particle_charge;
    m_abscissa_from_variable = s.m_abscissa_from_variable;
    m_abscissa_label = s.m_abscissa_label;
    m_abscissa_units = s.m_abscissa_units;
    m_abscissa_start = s.m_abscissa_start;
    m_abscissa_increment = s.m_abscissa_increment;
    m_number_of_variables = s.m_number_of_variables;
    // The labels and units are sized by the declared count, with a negative one taken as 0. Where
    // the source's lists are shorter, the gaps are filled with "Intensity" and the dimensionless
    // unit, so both lists always match the count.
    const std::size_t v = static_cast<std::size_t>(std::max(s.m_number_of_variables, 0));
    m_variable_labels.resize(v);
    m_variable_units.resize(v);
    for (std::size_t i = 0; i < v; ++i) {
        m_variable_labels[i] = i < s.m_variable_labels.size() ? s.m_variable_labels[i] : std::string("Intensity");
        m_variable_units[i] = i < s.m_variable_units.size() ? s.m_variable_units[i] : kUnitsDimensionless;
    }
    // With an irregular scan the abscissa is itself one of the variables, so its label and unit
    // are taken from that variable and replace the ones copied above. An index out of range leaves
    // the copied ones in place.
    if (header.GetScanMode() == kScanIrregular) {
        m_abscissa_variable = s.m_abscissa_variable;
        m_active_variable = s.m_active_variable;
        m_binding_energy_display = s.m_binding_energy_display;
        if (m_abscissa_variable >= 0 && m_abscissa_variable < static_cast<int>(v)) {
            m_abscissa_label = m_variable_labels[static_cast<std::size_t>(m_abscissa_variable)];
            m_abscissa_units = m_variable_units[static_cast<std::size_t>(m_abscissa_variable)];
        }
    }
    m_signal_mode = s.m_signal_mode;
    m_signal_collection_time = s.m_signal_collection_time;
    m_number_of_scans = s.m_number_of_scans;
    m_signal_time_correction = s.m_signal_time_correction;
    return 1;
}

int CVamasBlock::CopySputterFieldsFrom(const CVamasBlock& s, const CVamasExp& header)
{
    // Reads the technique already copied by CopySourceFieldsFrom. Techniques 4 to 10 are left out
    // here even when the mode has sputter fields.
    const int t = m_technique;
    const bool technique_ok = t == 0 || t == 1 || t == 2 || t == 3 || t == 11 || t == 12 || t == 13;
    if (ModeIn(header.GetExperimentMode(), {kModeMAPDP, kModeMAPSVDP, kModeSDP, kModeSDPSV}) && technique_ok) {
        m_sputter_energy = s.m_sputter_energy;
        m_sputter_beam_current = s.m_sputter_beam_current;
        m_sputter_width_x = s.m_sputter_width_x;
        m_sputter_width_y = s.m_sputter_width_y;
        m_sputter_polar_angle = s.m_sputter_polar_angle;
        m_sputter_azimuth = s.m_sputter_azimuth;
        m_sputter_mode = s.m_sputter_mode;
    }
    return 1;
}

int CVamasBlock::CopySampleAnglesFrom(const CVamasBlock& s, const CVamasExp&)
{
    m_sample_tilt_polar = s.m_sample_tilt_polar;
    m_sample_tilt_azimuth = s.m_sample_tilt_azimuth;
    m_sample_rotation = s.m_sample_rotation;
    return 1;
}

int CVamasBlock::CopyAdditionalParametersFrom(const CVamasBlock& s, const CVamasExp& header)
{
    const std::size_t n = static_cast<std::size_t>(std::max(s.m_number_of_additional_parameters, 0));
    m_number_of_additional_parameters = static_cast<int>(n);
    m_additional_labels.resize(n);
    m_additional_units.resize(n);
    m_additional_values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_additional_labels[i] = i < s.m_additional_labels.size() ? s.m_additional_labels[i] : std::string();
        m_additional_units[i] = i < s.m_additional_units.size() ? s.m_additional_units[i] : kUnitsDimensionless;
        m_additional_values[i] = i < s.m_additional_values.size() ? s.m_additional_values[i] : 0.0;
    }
    // The number of these entries is set by the header, while the additional parameters above
    // follow the source. Surplus source entries are dropped and missing ones become empty strings.
    const std::size_t f = static_cast<std::size_t>(std::max(header.GetNumberOfFutureUpgradeBlockEntries(), 0));
    m_future_upgrade_entries.resize(f);
    for (std::size_t i = 0; i < f; ++i)
        m_future_upgrade_entries[i] = i < s.m_future_upgrade_entries.size() ? s.m_future_upgrade_entries[i] : std::string();
    return 1;
}

int CVamasBlock::CopyOrdinatesFrom(const CVamasBlock& s, const CVamasExp&, int unprocessed)
{
    // This is the count CopyAbscissaAndVariablesFrom has just taken over, so that group must come
    // first.
    const int v = m_number_of_variables;
    const int total = s.m_number_of_ordinate_values;
    m_number_of_ordinate_values = total;
    if (v > 0) {
        m_minimum_ordinates.resize(static_cast<std::size_t>(v), 0.0);
        m_maximum_ordinates.resize(static_cast<std::size_t>(v), 1.0);
        for (int i = 0; i < v; ++i) {
            m_minimum_ordinates[static_cast<std::size_t>(i)] = s.GetMinimumOrdinateValue(i);
            m_maximum_ordinates[static_cast<std::size_t>(i)] = s.GetMaximumOrdinateValue(i);
        }
    }
    if (v <= 0)
        throw CVamasException(vamas_msg::kIllegalNumberOfVariables, 1);
    // The values must divide evenly among the variables: 1000 values for 3 variables give d = 333,
    // and 333 * 3 = 999 is refused. The product is formed in long long so that it cannot overflow.
    // Both checks come before the ordinate arrays are touched, so a throw leaves those as they
    // were.
    const int d = total / v;
    if (d <= 0 || static_cast<long long>(d) * v != total)
        throw CVamasException(vamas_msg::kIllegalNumberOfPoints, 1);
    // The copy starts without originals of its own: one null entry per variable.
    m_original_ordinates.clear();
    m_original_ordinates.resize(static_cast<std::size_t>(v));
    // Arrays of the right length are reused, so a repeated copy allocates nothing.
    std::vector<std::unique_ptr<OrdinateArray>> old;
    // Moves this block's arrays out for reuse. With s being this block, the source arrays would
    // vanish here too.
    old.swap(m_ordinates);
    m_ordinates.resize(static_cast<std::size_t>(v));
    for (int i = 0; i < v; ++i) {
        std::unique_ptr<OrdinateArray> array;
        if (i < static_cast<int>(old.size()) && old[static_cast<std::size_t>(i)] &&
            old[static_cast<std::size_t>(i)]->size() == static_cast<std::size_t>(d)) {
            array = std::move(old[static_cast<std::size_t>(i)]);
            // Cleared because the source array may hold fewer than d values, and the rest must not
            // show old data.
            std::fill(array->begin(), array->end(), 0.0);
        } else {
            array = std::make_unique<OrdinateArray>(static_cast<std::size_t>(d), 0.0);
        }
        const OrdinateArray* source = nullptr;
        // An unprocessed copy prefers the original ordinates, but a variable without a stored
        // original falls through to its current array.
        if (unprocessed && i < static_cast<int>(s.m_original_ordinates.size()))
            source = s.m_original_ordinates[static_cast<std::size_t>(i)].get();
        if (source == nullptr && i < static_cast<int>(s.m_ordinates.size()))
            source = s.m_ordinates[static_cast<std::size_t>(i)].get();
        if (source != nullptr) {
            const std::size_t n = std::min(source->size(), static_cast<std::size_t>(d));
            std::copy_n(source->begin(), n, array->begin());
        }
        m_ordinates[static_cast<std::size_t>(i)] = std::move(array);
    }
    m_points_per_ordinate = d;
    return 1;
}

// The field groups come first, in an order that later ones depend on; then results tied to the old
// data are dropped, and the abscissa is settled at the end. Regions, components, background,
// element markers and selected library lines are not carried over from s.
void CVamasBlock::CopyFromImpl(const CVamasBlock& s, const CVamasExp& header, int block_index, int shift,
                               int unprocessed, int copy_values, bool with_ordinates)
{
    CopyIdentificationFrom(s, header);
    CopySourceFieldsFrom(s, header, copy_values);
    CopyAnalyserFieldsFrom(s, header);
    CopyAbscissaAndVariablesFrom(s, header);
    CopySputterFieldsFrom(s, header);
    CopySampleAnglesFrom(s, header);
    CopyAdditionalParametersFrom(s, header);
    if (with_ordinates)
        CopyOrdinatesFrom(s, header, unprocessed);

    m_block_index = block_index;
    m_active_variable = s.m_active_variable;
    m_transmission_index = s.m_transmission_index;
    m_mfp_parameter_index = s.m_mfp_parameter_index;
    m_escape_depth_type = s.m_escape_depth_type;
    m_abscissa_variable = s.m_abscissa_variable;
    m_binding_energy_display = s.m_binding_energy_display;
    m_abscissa_from_variable = s.m_abscissa_from_variable;
    m_spectral_region_index = s.m_spectral_region_index;
    m_tof_alpha = s.m_tof_alpha;
    m_tof_beta = s.m_tof_beta;
    m_tof_gamma = s.m_tof_gamma;

    m_regions.clear();
    m_components.clear();
    ReleaseBackground();
    m_chi_square = -1.0;
    m_weighting_mode = s.m_weighting_mode;
    m_element_markers.clear();
    m_selected_library_lines.clear();
    // Zero is the right end state for the resampled and the shifted branch below, where the start
    // value already includes what is needed. Only the last branch sets these again.
    m_calibration_shift = 0.0;
    m_region_calibration_shift = 0.0;
    m_component_calibration_shift = 0.0;

    // The resampled axis takes precedence over the shift argument. For a binding energy display
    // its start is subtracted from the source energy, so 1486.6 and 1200 give 286.6, and the step
    // takes the sign of the source's increment.
    if (s.m_resampled) {
        if (m_binding_energy_display == 1) {
            m_abscissa_start = m_source_energy - s.m_resampled_start;
            m_abscissa_increment = s.m_abscissa_increment < 0.0 ? -s.m_resampled_step : s.m_resampled_step;
        } else {
            m_abscissa_start = s.m_resampled_start;
            m_abscissa_increment = s.m_resampled_step;
        }
    } else if (shift) {
        // Builds the calibration shift into the abscissa itself. A binding energy axis moves the
        // opposite way: with c = 0.5 a start of 280 becomes 279.5, otherwise 280.5.
        const double c = s.m_calibration_shift;
        const bool be = m_binding_energy_display == 1;
        m_abscissa_start = be ? s.m_abscissa_start - c : s.m_abscissa_start + c;
        // An irregular abscissa lives in an ordinate array, so its values must move as well.
        // Without copied ordinates the array still holds this block's former data and is left
        // alone.
        if (with_ordinates && m_abscissa_from_variable == 1 && m_abscissa_variable >= 0 &&
            m_abscissa_variable < static_cast<int>(m_ordinates.size()) &&
            m_ordinates[static_cast<std::size_t>(m_abscissa_variable)]) {
            for (double& x : *m_ordinates[static_cast<std::size_t>(m_abscissa_variable)])
                x = be ? x - c : x + c;
        }
    } else {
        // The abscissa was copied unshifted, so the shifts travel along as separate values and
        // still apply to it.
        m_calibration_shift = s.m_calibration_shift;
        m_region_calibration_shift = s.m_region_calibration_shift;
        m_component_calibration_shift = s.m_component_calibration_shift;
    }
    // The start and increment now hold the resampled axis, so a later copy of this block must not
    // convert it again.
    m_resampled = 0;
}

// Throws CVamasException when the source's variable or value count does not fit. By then the
// header fields of this block are already replaced, since the ordinates are the last group.
int CVamasBlock::CopyFrom(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                          int unprocessed, int copy_values)
{
    CopyFromAnySource(source, header, block_index, shift, unprocessed, copy_values, true);
    return 1;
}

int CVamasBlock::CopyHeaderFrom(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                                int unprocessed, int copy_values)
{
    // Passes 0 for unprocessed, which matters only when ordinates are copied. This block keeps its
    // own ordinate arrays.
    CopyFromAnySource(source, header, block_index, shift, 0, copy_values, false);
    return 1;
}

void CVamasBlock::CopyFromAnySource(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                                    int unprocessed, int copy_values, bool with_ordinates)
{
    if (&source != this) {
        CopyFromImpl(source, header, block_index, shift, unprocessed, copy_values, with_ordinates);
        return;
    }
    // A block copied onto itself: first into a temporary, keeping the
    // abscissa, calibration and resampling state the second copy reads.
    CVamasBlock copy;
    // The shift is 0 in this pass so that it is applied once, by the second copy. The choice
    // between original and processed ordinates is made here, because the temporary keeps no
    // originals.
    copy.CopyFromImpl(source, header, block_index, 0, unprocessed, copy_values, with_ordinates);
    // The first pass has already resolved a resampled axis and cleared its flag. Putting the raw
    // state back lets the second pass make the same decision from the source's own values.
    copy.m_abscissa_start = source.m_abscissa_start;
    copy.m_abscissa_increment = source.m_abscissa_increment;
    copy.m_calibration_shift = source.m_calibration_shift;
    copy.m_region_calibration_shift = source.m_region_calibration_shift;
    copy.m_component_calibration_shift = source.m_component_calibration_shift;
    copy.m_resampled = source.m_resampled;
    copy.m_resampled_start = source.m_resampled_start;
    copy.m_resampled_step = source.m_resampled_step;
    CopyFromImpl(copy, header, block_index, shift, 0, copy_values, with_ordinates);
}

int CVamasBlock::GetBlockLabel(int style, std::string& text, const CVamasExp& header) const
{
    const std::string sp = m_species_label + " " + m_transition_label;
    auto style1 = [&]() {
        std::string label = m_sample_identifier + ":" + sp;
        // Looks for a stage position in the first five comment lines only and uses the first one
        // that fits.
        const std::size_t lines = std::min<std::size_t>(5, m_comment_lines.size());
        for (std::size_t i = 0; i < lines; ++i) {
            double x = 0.0, y = 0.0, z = 0.0, angle = 0.0;
            // Three values are enough: the angle at the end may be missing, and it is not shown in
            // the label.
            if (qx::Scan(m_comment_lines[i].c_str(), "( %lg m , %lg m , %lg m )  Angle: %lg degrees", &x, &y, &z, &angle) >= 3) {
                // Rounds down to four decimals, so 0.01239 becomes 0.0123 and -0.00125 becomes
                // -0.0013.
                auto r = [](double v) { return std::floor(v * 10000.0) / 10000.0; };
                label += " " + qx::Format("(%lg %lg %lg)", r(x), r(y), r(z));
                break;
            }
        }
        return label;
    };
    switch (style) {
    case 1:
        text = style1();
        break;
    case 2:
        text = qx::Format("vb%d : ", m_block_index) + sp;
        break;
    case 3:
        text = qx::Format("vb%d : ", m_block_index) + style1();
        break;
    case 4: {
        double value = 0.0;
        // A variable that cannot be read still gives a label, starting with 0.
        if (!GetExperimentalVariableValue(header, header.GetLabelVariableIndex(), value))
            value = 0.0;
        text = qx::Format("%lg : ", value) + sp;
        break;
    }
    default:
        text = sp;
        break;
    }
    return 1;
}

int CVamasBlock::Matches(const CVamasBlock* other, int criterion) const
{
    if (other == nullptr)
        return 0;
    switch (criterion) {
    case 1:
        // Ignores case and spaces, so "C 1s" matches "c1s" here; criterion 2 ignores case and
        // outer blanks only and would tell them apart.
        return WithoutBlanks(Normalised(m_block_identifier)) == WithoutBlanks(Normalised(other->m_block_identifier));
    case 2:
        return Normalised(m_sample_identifier) == Normalised(other->m_sample_identifier);
    case 3: {
        // Looks at this block alone: the other one must be given but has no influence on the
        // result.
        const std::string id = qx::TrimLeft(m_block_identifier);
        return !id.empty() && (id[0] == '%' || id[0] == '&');
    }
    case 4:
        return m_block_index == other->m_block_index;
    default:
        return Normalised(m_species_label) == Normalised(other->m_species_label) &&
               Normalised(m_transition_label) == Normalised(other->m_transition_label);
    }
}

// Counts the fields that contain a keyword, not its occurrences. Found twice in the identifier and
// once in each of two comment lines, a keyword adds 3. The search is case-sensitive.
int CVamasBlock::CountKeywordMatches(const std::vector<std::string>& keywords) const
{
    int count = 0;
    for (const std::string& k : keywords) {
        if (m_block_identifier.find(k) != std::string::npos)
            ++count;
        if (m_sample_identifier.find(k) != std::string::npos)
            ++count;
        for (const std::string& line : m_comment_lines) {
            if (line.find(k) != std::string::npos)
                ++count;
        }
    }
    return count;
}

void CVamasBlock::AppendSequenceNumberToTransition()
{
    // Reads the number without advancing it, so blocks labelled between two calls of
    // AdvanceSequenceNumber share the same suffix: with the number at 3, "1s" becomes "1s3".
    m_transition_label += qx::Format("%d", g_sequence_number.load());
}

// Adds the prefix without looking for an existing one, so a second call gives "Pr:Pr:".
void CVamasBlock::AddProcessedPrefix()
{
    m_block_identifier = "Pr:" + m_block_identifier;
}

// Affects every block labelled from now on, not just this one; the increment is atomic, so calls
// from several threads lose no step.
void CVamasBlock::AdvanceSequenceNumber()
{
    ++g_sequence_number;
}
