// The experiment header record.
#include "vamas/VamasExp.h"

#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"

#include <algorithm>

namespace {

// Builds, copies and resets the experiment header record and edits its lists. Comment lines and
// experimental variables carry a separate count that the editing methods refresh from the list.
// Region names work differently: AddSpectralRegion changes only the names and their parallel sort
// values, and UpdateNumberOfSpectralRegions has to follow before the region count agrees. The
// order mode that decides where a new name goes is shared with the display settings, which supply
// it at construction and reset and receive it from SetSpectralRegionOrder.
int ApplicationOrderMode()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // Without settings the mode is 1, which AddSpectralRegion handles in its default branch by
    // appending.
    return settings != nullptr ? settings->m_browser_column_order : 1;
}

}  // namespace

CVamasExp::CVamasExp() : m_spectral_region_order(ApplicationOrderMode())
{
    // The array has no initializer in the class, so its values would be indeterminate without this
    // fill. Entry numbers 1 to 40 index it directly, which is why it holds 41 slots.
    m_block_parameter_flags.fill(1);
}

// Delegating first gives the fields that assignment skips their initial values.
CVamasExp::CVamasExp(const CVamasExp& other) : CVamasExp()
{
    *this = other;
    // Assignment leaves the library pointer alone, so the copy has to take it here. Only the
    // pointer is shared; this class never deletes the library.
    m_region_library = other.m_region_library;
}

CVamasExp& CVamasExp::operator=(const CVamasExp& o)
{
    // Self-assignment leaves before the end of the function, so it does not clear the custom-order
    // flag.
    if (this == &o)
        return *this;
    m_institution_identifier = o.m_institution_identifier;
    m_instrument_model_identifier = o.m_instrument_model_identifier;
    m_operator_identifier = o.m_operator_identifier;
    m_experiment_identifier = o.m_experiment_identifier;
    // Negative counts are stored as 0 here and below, so -3 becomes 0; the comment lines
    // themselves are copied whole.
    m_number_of_comment_lines = std::max(o.m_number_of_comment_lines, 0);
    m_comment_lines = o.m_comment_lines;
    m_experiment_mode = o.m_experiment_mode;
    m_scan_mode = o.m_scan_mode;
    m_number_of_spectral_regions = std::max(o.m_number_of_spectral_regions, 0);
    m_number_of_analysis_positions = std::max(o.m_number_of_analysis_positions, 0);
    m_discrete_x = std::max(o.m_discrete_x, 0);
    m_discrete_y = std::max(o.m_discrete_y, 0);
    m_number_of_experimental_variables = std::max(o.m_number_of_experimental_variables, 0);
    // The count decides, not the lists: labels left behind under a zero count are not carried
    // over.
    if (o.m_number_of_experimental_variables > 0) {
        m_experimental_variable_labels = o.m_experimental_variable_labels;
        m_experimental_variable_units = o.m_experimental_variable_units;
    } else {
        m_experimental_variable_labels.clear();
        m_experimental_variable_units.clear();
    }
    m_number_of_parameter_entries = std::max(o.m_number_of_parameter_entries, 0);
    m_exclusion_flag = o.m_exclusion_flag;
    if (!o.m_parameter_entries.empty())
        m_parameter_entries = o.m_parameter_entries;
    m_number_of_manual_items = std::max(o.m_number_of_manual_items, 0);
    if (!o.m_manual_items.empty())
        m_manual_items = o.m_manual_items;
    m_future_upgrade_experiment_entries = std::max(o.m_future_upgrade_experiment_entries, 0);
    m_future_upgrade_block_entries = std::max(o.m_future_upgrade_block_entries, 0);
    m_block_parameter_flags = o.m_block_parameter_flags;
    m_spectral_region_names = o.m_spectral_region_names;
    m_spectral_region_sort_values = o.m_spectral_region_sort_values;
    m_spectral_region_order = o.m_spectral_region_order;
    m_custom_order = 0;
    return *this;
}

// Empties the record for a profile but keeps the region library, the block parameter flags, the
// exclusion flag, the label-variable index and the MATRIX and font flags as they were.
void CVamasExp::ResetForProfile(const CVamasExp& other)
{
    // Read the identifiers first: `other` may be this header.
    const std::string institution = other.m_institution_identifier;
    const std::string instrument = other.m_instrument_model_identifier;
    const std::string operator_id = other.m_operator_identifier;
    const std::string experiment = other.m_experiment_identifier;
    m_number_of_analysis_positions = 0;
    m_number_of_parameter_entries = 0;
    m_number_of_comment_lines = 0;
    m_number_of_experimental_variables = 0;
    m_future_upgrade_experiment_entries = 0;
    m_future_upgrade_block_entries = 0;
    m_number_of_manual_items = 0;
    m_number_of_spectral_regions = 0;
    m_discrete_x = 0;
    m_discrete_y = 0;
    // The stored lists follow their counts, so later appends recount
    // correctly.
    m_comment_lines.clear();
    m_experimental_variable_labels.clear();
    m_experimental_variable_units.clear();
    m_parameter_entries.clear();
    m_manual_items.clear();
    m_spectral_region_names.clear();
    m_spectral_region_sort_values.clear();
    // The order comes from the current settings, not from `other`.
    m_spectral_region_order = ApplicationOrderMode();
    m_custom_order = 0;
    m_institution_identifier = institution;
    m_instrument_model_identifier = instrument;
    m_operator_identifier = operator_id;
    m_experiment_identifier = experiment;
    // In this mode WriteModesAndVariables writes no region count, so the zero set above does not
    // reach the text.
    m_experiment_mode = kModeSDPSV;
    m_scan_mode = kScanIrregular;
}

int CVamasExp::AddCommentLine(const std::string& text)
{
    m_comment_lines.push_back(text);
    // Recounting instead of adding one also mends a count that had drifted from the list.
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
    return m_number_of_comment_lines;
}

int CVamasExp::SetCommentLines(const std::vector<std::string>& lines)
{
    m_comment_lines = lines;
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
    return m_number_of_comment_lines;
}

void CVamasExp::SetExperimentalVariable(const std::string& label, e_units units)
{
    // assign(1, ...) drops all earlier variables, leaving exactly one.
    m_experimental_variable_labels.assign(1, label);
    m_experimental_variable_units.assign(1, units);
    m_number_of_experimental_variables = 1;
}

int CVamasExp::AddExperimentalVariable(const std::string& label, e_units units)
{
    const std::size_t n = static_cast<std::size_t>(std::max(m_number_of_experimental_variables, 0));
    // The count is public and may disagree with the lists, so surplus labels are cut before
    // appending. With a count of 1 and three labels, two are dropped and the new one lands at
    // index 1; with a count of 5 and two labels, both stay and the count becomes 3.
    m_experimental_variable_labels.resize(std::min(n, m_experimental_variable_labels.size()));
    m_experimental_variable_units.resize(m_experimental_variable_labels.size());
    m_experimental_variable_labels.push_back(label);
    m_experimental_variable_units.push_back(units);
    m_number_of_experimental_variables = static_cast<int>(m_experimental_variable_labels.size());
    return m_number_of_experimental_variables;
}

void CVamasExp::ClearExperimentalVariables()
{
    m_experimental_variable_labels.clear();
    m_experimental_variable_units.clear();
    m_number_of_experimental_variables = 0;
}

bool CVamasExp::GetExperimentalVariable(int index, std::string& label, e_units& units) const
{
    // Count and both lists are checked because each can be changed on its own. On false the output
    // arguments are left untouched.
    if (index < 0 || index >= m_number_of_experimental_variables ||
        index >= static_cast<int>(m_experimental_variable_labels.size()) ||
        index >= static_cast<int>(m_experimental_variable_units.size()))
        return false;
    label = m_experimental_variable_labels[static_cast<std::size_t>(index)];
    units = m_experimental_variable_units[static_cast<std::size_t>(index)];
    return true;
}

void CVamasExp::SetSpectralRegionOrder(int mode)
{
    // Names already in the list keep their places; the mode affects only later additions.
    m_spectral_region_order = mode;
    if (CDisplaySettings* settings = GetDisplaySettings())
        settings->m_browser_column_order = mode;
}

int CVamasExp::AddSpectralRegion(const std::string& raw_name)
{
    // Names are compared and stored trimmed but with case kept: " C 1s " duplicates "C 1s", while
    // "c 1s" is a new name. A duplicate also returns 1.
    const std::string name = qx::Trim(raw_name);
    if (std::find(m_spectral_region_names.begin(), m_spectral_region_names.end(), name) != m_spectral_region_names.end())
        return 1;
    // Keep the sort values in step with the names (they may differ only in a
    // header filled field by field).
    const bool parallel = m_spectral_region_sort_values.size() == m_spectral_region_names.size();
    if (!parallel)
        m_spectral_region_sort_values.resize(m_spectral_region_names.size(), 0.0);
    // Both lists are changed at the same index, which keeps them parallel.
    auto insert = [this, &name](std::size_t at, double value) {
        m_spectral_region_names.insert(m_spectral_region_names.begin() + static_cast<std::ptrdiff_t>(at), name);
        m_spectral_region_sort_values.insert(m_spectral_region_sort_values.begin() + static_cast<std::ptrdiff_t>(at), value);
    };
    const std::size_t n = m_spectral_region_names.size();
    switch (m_spectral_region_order) {
    case 2:
        insert(0, 0.0);
        break;
    case 3: {
        const std::string lower = qx::ToLower(name);
        std::size_t at = 0;
        // The new name goes after the last smaller one, even in an unsorted list: adding "c" to b,
        // d, a puts it at the end. A name equal but for case gets the new one in front of it.
        for (std::size_t i = 0; i < n; ++i) {
            if (qx::ToLower(m_spectral_region_names[i]) < lower)
                at = i + 1;
        }
        insert(at, 0.0);
        break;
    }
    case 4: {
        const CElementLib* library = m_region_library;
        // With no energies to compare, or with padded sort values, the name goes first.
        if (!parallel || library == nullptr) {
            insert(0, 0.0);
            break;
        }
        // The energy of the library line of that name; else valence-band
        // names go last, "ke=<number>" names by the number, and the rest first.
        double value = 0.0;
        if (!library->GetEnergyByName(name, value)) {
            const std::string lower = qx::ToLower(name);
            // The extreme values act as sort keys: -1e200 lies before real energies and 1e200
            // after them.
            value = -1e200;
            if (lower == "bv" || lower == "vb" || lower == "valence band" || lower == "valence") {
                value = 1e200;
            } else {
                std::string packed;
                // Blanks are removed so that "KE = 285.5" becomes "ke=285.5" and scans as 285.5.
                for (char c : lower) {
                    if (c != ' ' && c != '\t')
                        packed.push_back(c);
                }
                double ke = 0.0;
                if (qx::Scan(packed.c_str(), "ke=%lg", &ke) == 1)
                    value = ke;
            }
        }
        std::size_t at = 0;
        // With stored values -1e200, 285 and 1e200, a new 532 goes to index 2. Equal values put
        // the newcomer first.
        for (std::size_t i = 0; i < n; ++i) {
            if (m_spectral_region_sort_values[i] < value)
                at = i + 1;
        }
        insert(at, value);
        break;
    }
    default:
        insert(n, 0.0);
        break;
    }
    return 1;
}

// `indices` lists old positions in their new order, and names not listed follow in their old
// order: A, B, C, D with {2, 0} becomes C, A, B, D. Indices beyond the number of names are
// ignored.
int CVamasExp::ReorderSpectralRegions(const std::vector<int>& indices)
{
    const int n = static_cast<int>(m_spectral_region_names.size());
    const std::size_t walk = std::min(indices.size(), static_cast<std::size_t>(n));
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    std::vector<std::string> order;
    order.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < walk; ++i) {
        const int k = indices[i];
        // The new order is built aside, so a bad or repeated index returns 0 with the names
        // unchanged.
        if (k < 0 || k >= n || used[static_cast<std::size_t>(k)])
            return 0;
        used[static_cast<std::size_t>(k)] = 1;
        order.push_back(m_spectral_region_names[static_cast<std::size_t>(k)]);
    }
    for (int k = 0; k < n; ++k) {
        if (!used[static_cast<std::size_t>(k)])
            order.push_back(m_spectral_region_names[static_cast<std::size_t>(k)]);
    }
    m_spectral_region_names.swap(order);
    return 1;
}

void CVamasExp::UpdateNumberOfSpectralRegions()
{
    // An empty name list still counts as one region.
    m_number_of_spectral_regions = m_spectral_region_names.empty() ? 1 : static_cast<int>(m_spectral_region_names.size());
}
