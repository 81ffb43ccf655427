// The block's experimental-variable values and additional numerical
// parameters; escape depth and the MFP exponent.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "settings/DecimalSettings.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// Holds a block's experimental-variable values, its labelled additional parameters, and the MFP
// exponent and escape depth type stored among those parameters. Parameters live in three parallel
// vectors of labels, units and values, with a separate count that limits how far searches go. The
// exponent is an ordinary parameter whose position is cached in m_mfp_parameter_index, where a
// negative value means unknown and forces a label search. Blocks without their own exponent read
// this process-wide default, which SetMfpExponent changes only when block_only is 0.
std::atomic<double> g_default_mfp_exponent{0.0};

}  // namespace

// --- Experimental-variable values ------------------------------------------

int CVamasBlock::SetNumberOfExperimentalVariables(int count)
{
    if (count < 0)
        return 0;
    // Growing the list keeps the existing values and fills new slots with 0.0; shrinking drops
    // values from the end.
    m_exp_var_values.resize(static_cast<std::size_t>(count), 0.0);
    return 1;
}

int CVamasBlock::SetExperimentalVariableValueAt(int index, double value)
{
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0;
    m_exp_var_values[static_cast<std::size_t>(index)] = value;
    return 1;
}

double CVamasBlock::GetExperimentalVariableValueAt(int index) const
{
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0.0;
    return m_exp_var_values[static_cast<std::size_t>(index)];
}

// Writes slot 0 only, creating it when the list is empty, so further variables keep their values.
void CVamasBlock::SetExperimentalVariableValue(double value)
{
    if (m_exp_var_values.empty())
        m_exp_var_values.push_back(value);
    else
        m_exp_var_values[0] = value;
}

int CVamasBlock::GetExperimentalVariableValue(const CVamasExp&, int index, double& value) const
{
    // An empty list counts as success with value 0.0 whatever the index, because this test comes
    // before the range check. Once values exist, a bad index returns 0 and leaves value untouched.
    if (m_exp_var_values.empty()) {
        value = 0.0;
        return 1;
    }
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0;
    value = m_exp_var_values[static_cast<std::size_t>(index)];
    return 1;
}

std::string CVamasBlock::FormatExperimentalVariableValue(double v)
{
    if (const CDecimalSettings* settings = GetDecimalSettings()) {
        const int places = settings->GetExpVarDecimalPlaces();
        // A places setting outside 0 to 8 falls through to the general format. With 2 places 284.8
        // becomes "284.80"; with %lg it stays "284.8".
        if (places >= 0 && places <= 8)
            return qx::Format("%.*lf", places, v);
    }
    return qx::Format("%lg", v);
}

int CVamasBlock::FormatExperimentalVariableValues(std::string& text) const
{
    text.clear();
    for (double v : m_exp_var_values)
        text += "[" + FormatExperimentalVariableValue(v) + "]";
    return 1;
}

// For an XPS block, turns the first readable "Energy(eV):" comment into source energy minus that
// number. With a source energy of 1486.6, "Energy(eV): 284.8" stores 1201.8. Other techniques, or
// comments with no readable number, store 0.0, and the result is 1 either way.
int CVamasBlock::SetExperimentalVariableFromEnergyComment()
{
    if (m_technique == kTechniqueXPS) {
        for (const std::string& line : m_comment_lines) {
            const std::size_t at = line.find("Energy(eV):");
            if (at == std::string::npos)
                continue;
            double v = 0.0;
            // The offset 11 is the length of "Energy(eV):", so scanning starts right after the
            // colon. A line whose number can't be read is skipped and the search goes on.
            if (qx::Scan(line.c_str() + at + 11, " %lg ", &v) != 1)
                continue;
            double energy = 0.0;
            GetSourceEnergy(energy);
            SetExperimentalVariableValue(energy - v);
            return 1;
        }
    }
    SetExperimentalVariableValue(0.0);
    return 1;
}

void CVamasBlock::SetMfpExponentFromVariable(int index)
{
    // The variable is negated before it is stored, so 0.75 gives an exponent of -0.75. The 1 keeps
    // the change in this block and leaves the process-wide default alone.
    if (index >= 0 && index < GetNumberOfExperimentalVariableValues())
        SetMfpExponent(-m_exp_var_values[static_cast<std::size_t>(index)], 1);
}
// --- Additional numerical parameters ----------------------------------------

void CVamasBlock::SetAdditionalParameter(const std::string& label, e_units units, double value)
{
    // Every label but this one drops the cached exponent position. FitComponents sets this flag on
    // each fit, and the exponent's position survives that.
    if (label != "PROPAGATION_CONVERGED")
        m_mfp_parameter_index = -1;
    // The count and the vector length may differ, so the smaller one bounds the search.
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    for (int i = 0; i < n; ++i) {
        // A match means the stored label contains the given text, so a short label can hit a
        // longer one. Only the value is replaced; the stored label and units stay.
        if (m_additional_labels[static_cast<std::size_t>(i)].find(label) != std::string::npos) {
            m_additional_values[static_cast<std::size_t>(i)] = value;
            return;
        }
    }
    // Brings all three vectors to the declared count before appending, so the new entry has the
    // same index in each. With a count of 2 and 3 labels, the third is dropped, the new entry
    // lands at index 2 and the count becomes 3.
    const std::size_t keep = static_cast<std::size_t>(std::max(m_number_of_additional_parameters, 0));
    m_additional_labels.resize(keep);
    m_additional_units.resize(keep, kUnitsDimensionless);
    m_additional_values.resize(keep, 0.0);
    m_additional_labels.push_back(label);
    m_additional_units.push_back(units);
    m_additional_values.push_back(value);
    m_number_of_additional_parameters = static_cast<int>(m_additional_labels.size());
}

int CVamasBlock::GetAdditionalParameter(const std::string& label, e_units& units, double& value)
{
    // Kept as specified; GetMfpExponent searches again when the position is
    // forgotten, so this no longer silently drops the block's own exponent.
    m_mfp_parameter_index = -1;
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    for (int i = 0; i < n; ++i) {
        // Uses the same containment match as SetAdditionalParameter, and the first hit wins.
        // Without a hit, units and value keep what the caller put there.
        if (m_additional_labels[static_cast<std::size_t>(i)].find(label) != std::string::npos) {
            units = m_additional_units[static_cast<std::size_t>(i)];
            value = m_additional_values[static_cast<std::size_t>(i)];
            return 1;
        }
    }
    return 0;
}

void CVamasBlock::ClearAdditionalParameters()
{
    m_number_of_additional_parameters = 0;
    m_additional_labels.clear();
    m_additional_units.clear();
    m_additional_values.clear();
}

int CVamasBlock::GetAdditionalParameterAt(int index, std::string& label, e_units& units, double& value) const
{
    if (index < 0 || index >= m_number_of_additional_parameters || index >= static_cast<int>(m_additional_labels.size()))
        return 0;
    label = m_additional_labels[static_cast<std::size_t>(index)];
    units = m_additional_units[static_cast<std::size_t>(index)];
    value = m_additional_values[static_cast<std::size_t>(index)];
    return 1;
}
// --- Escape depth and MFP exponent ------------------------------------

double CVamasBlock::GetMfpExponent() const
{
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    const int p = m_mfp_parameter_index;
    // The cached position is used only while it lies inside the current list; otherwise the labels
    // are searched. Being const, this method does not store the position it finds.
    if (p >= 0 && p < n)
        return m_additional_values[static_cast<std::size_t>(p)];
    // Mended: a forgotten position no longer makes the
    // block's own "MFP Exponent" give way to the process-wide default.
    for (int i = 0; i < n; ++i) {
        if (m_additional_labels[static_cast<std::size_t>(i)].find("MFP Exponent") != std::string::npos)
            return m_additional_values[static_cast<std::size_t>(i)];
    }
    return g_default_mfp_exponent;
}

void CVamasBlock::SetMfpExponent(double value, int block_only)
{
    // Besides the default, the block's own parameter is written below in either case.
    if (block_only == 0)
        g_default_mfp_exponent = value;
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    const int p = m_mfp_parameter_index;
    if (p >= 0 && p < n) {
        m_additional_values[static_cast<std::size_t>(p)] = value;
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (m_additional_labels[static_cast<std::size_t>(i)].find("MFP Exponent") != std::string::npos) {
            m_mfp_parameter_index = i;
            m_additional_values[static_cast<std::size_t>(i)] = value;
            return;
        }
    }
    SetAdditionalParameter("MFP Exponent", kUnitsDimensionless, value);
    // The search above found no matching label, so SetAdditionalParameter has appended and the new
    // entry is the last one. The position is set afterwards because that call resets it to -1.
    m_mfp_parameter_index = m_number_of_additional_parameters - 1;
}

void CVamasBlock::SetEscapeDepthType(int type)
{
    // Types outside 0 to 6 become 1, so a request for 9 is stored as "KE Exp.".
    m_escape_depth_type = (type >= 0 && type <= 6) ? type : 1;
    // SetAdditionalParameter forgets the exponent's position for this label. Putting it back is
    // valid because that call overwrites in place or appends, and so never shifts earlier entries.
    const int saved = m_mfp_parameter_index;
    static const std::string label = "ESCAPE DEPTH TYPE";
    SetAdditionalParameter(label, kUnitsDimensionless, m_escape_depth_type);
    m_mfp_parameter_index = saved;
}

void CVamasBlock::GetEscapeDepthText(std::string& text) const
{
    static const char* const kTexts[] = {"Escape D.C.: None",  "Escape D.C.:KE Exp.",  "Escape D.C.: EAL",
                                         "Escape D.C.: IMFP", "Escape D.C.:CH Film", "Escape D.C.: TPP2M",
                                         "Escape D.C.:Layer"};
    // The order of kTexts is the numbering of the types, so a new type needs its text at the
    // matching index and a wider limit here and in SetEscapeDepthType.
    if (m_escape_depth_type >= 0 && m_escape_depth_type <= 6)
        text = kTexts[m_escape_depth_type];
    else
        text = "Escape D.C.: Not Specified";
}
