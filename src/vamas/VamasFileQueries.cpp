// File-level questions about a block by its index: the label variable,
// texts and units, times, and the spectral-region list.
#include "vamas/VamasFile.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Answers questions about a block from the block itself and from the experiment header, whose
// label variable index selects the experimental variable that is read, formatted, renamed or
// overwritten. GetBlockLabelVariableValue feeds the formatting functions and
// EnumerateLabelVariableValues. The spectral-region functions work as a group:
// BuildSpectralRegionList collects the distinct block labels as names, and the two Find functions
// make the same labels again and match them against that list. They agree only while the region
// order and naming style stay as they were when the list was built.
int CVamasFile::GetBlockLabelVariableValue(int block, double* value) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    double v = 0.0;
    if (!b->GetExperimentalVariableValue(m_experiment, m_experiment.GetLabelVariableIndex(), v))
        return 0;
    if (value != nullptr)
        *value = v;
    return 1;
}

int CVamasFile::SetBlockLabelVariableValue(int block, double value)
{
    CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    return b->SetExperimentalVariableValueAt(m_experiment.GetLabelVariableIndex(), value);
}

int CVamasFile::NextLabelVariable()
{
    const int n = m_experiment.GetNumberOfExperimentalVariables();
    // Steps forward with wrap-around: with n = 3, index 2 gives (2 + 1 + 3) % 3 = 0. Without
    // variables the index is left alone, as % 0 is undefined.
    if (n > 0)
        m_experiment.SetLabelVariableIndex((m_experiment.GetLabelVariableIndex() + 1 + n) % n);
    return 1;
}

int CVamasFile::PreviousLabelVariable()
{
    const int n = m_experiment.GetNumberOfExperimentalVariables();
    // C++ remainders keep the sign of the left side, so n is added before the second %: with n =
    // 3, index 0 gives -1, then 2.
    if (n > 0)
        m_experiment.SetLabelVariableIndex(((m_experiment.GetLabelVariableIndex() - 1) % n + n) % n);
    return 1;
}

int CVamasFile::GetLabelVariableName(std::string& text) const
{
    // In row label mode the name is this fixed text, whatever the label variable index says.
    if (m_row_label_mode) {
        text = "Sample Identifier";
        return 1;
    }
    // Having no variables counts as success with a placeholder, while an index out of range is a
    // failure and leaves text unchanged.
    if (m_experiment.GetNumberOfExperimentalVariables() == 0) {
        text = "None";
        return 1;
    }
    const int index = m_experiment.GetLabelVariableIndex();
    if (index < 0 || index >= static_cast<int>(m_experiment.m_experimental_variable_labels.size()))
        return 0;
    text = m_experiment.m_experimental_variable_labels[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasFile::GetLabelVariableUnits(e_units& units) const
{
    if (m_experiment.GetNumberOfExperimentalVariables() == 0) {
        units = kUnitsDimensionless;
        return 1;
    }
    const int index = m_experiment.GetLabelVariableIndex();
    if (index < 0 || index >= static_cast<int>(m_experiment.m_experimental_variable_units.size()))
        return 0;
    units = m_experiment.m_experimental_variable_units[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasFile::SetLabelVariableNameAndUnits(const std::string& label, e_units units)
{
    auto& labels = m_experiment.m_experimental_variable_labels;
    auto& unit_list = m_experiment.m_experimental_variable_units;
    const int index = m_experiment.GetLabelVariableIndex();
    // One index writes to both lists, so they must match in length. Everything is checked before
    // the first write, so a failure changes neither list.
    if (labels.size() != unit_list.size() || index < 0 || index >= static_cast<int>(labels.size()))
        return 0;
    labels[static_cast<std::size_t>(index)] = label;
    unit_list[static_cast<std::size_t>(index)] = units;
    return 1;
}

int CVamasFile::GetExperimentalVariable(int index, std::string& label, e_units& units) const
{
    if (m_experiment.m_experimental_variable_labels.size() != m_experiment.m_experimental_variable_units.size())
        return 0;
    return m_experiment.GetExperimentalVariable(index, label, units) ? 1 : 0;
}

int CVamasFile::FormatBlockLabelVariableValue(int block, double* value, std::string& text) const
{
    // The value goes to a local first, so on failure neither text nor *value is touched.
    double v = 0.0;
    if (!GetBlockLabelVariableValue(block, &v))
        return 0;
    text = CVamasBlock::FormatExperimentalVariableValue(v);
    if (value != nullptr)
        *value = v;
    return 1;
}

int CVamasFile::FormatBlockLabelVariableOrEigenvalue(int block, double* value, std::string& text) const
{
    const CVamasBlock* b = GetBlock(block);
    // A block with a PCA abscissa shows its eigenvalue in place of the label variable. A missing
    // block falls through to the call below, which returns 0 for it.
    if (b != nullptr && b->HasPCAAbscissa()) {
        text = qx::Format("%lg", b->m_factor_eigenvalue);
        if (value != nullptr)
            *value = b->m_factor_eigenvalue;
        return 1;
    }
    return FormatBlockLabelVariableValue(block, value, text);
}

int CVamasFile::FormatBlockLabelVariableText(int block, std::string& text) const
{
    if (m_experiment.GetNumberOfExperimentalVariables() == 0) {
        text = "None";
        return 1;
    }
    const int index = m_experiment.GetLabelVariableIndex();
    // The label and unit lists are checked separately, because both are read with this index
    // further down and nothing here makes them equally long.
    if (index < 0 || index >= static_cast<int>(m_experiment.m_experimental_variable_labels.size()) ||
        index >= static_cast<int>(m_experiment.m_experimental_variable_units.size()))
        return 0;
    double v = 0.0;
    std::string value_text;
    if (!FormatBlockLabelVariableValue(block, &v, value_text))
        return 0;
    const int units = m_experiment.m_experimental_variable_units[static_cast<std::size_t>(index)];
    const char* unit_name = GetUnitName(units);
    // Checked before the text is put together, since adding a null char pointer to a string is
    // undefined.
    if (unit_name == nullptr)
        return 0;
    text = m_experiment.m_experimental_variable_labels[static_cast<std::size_t>(index)] + " " + value_text + " " + unit_name;
    // Times above one minute also get minutes: 120 adds "(= 2 mins)", while exactly 60 adds
    // nothing.
    if (units == kUnitsSecond && v > 60.0)
        text += qx::Format("  (= %lg mins)", v / 60.0);
    return 1;
}

int CVamasFile::FormatBlockDateStamp(int block, double* value, std::string& text) const
{
    // Cleared first, so unlike in the other formatting functions here, a failure leaves an empty
    // text and not the caller's old one.
    text.clear();
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    const auto& labels = m_experiment.m_experimental_variable_labels;
    // The first label that contains this text wins, with case respected. Its position in the label
    // list then serves as the index of the variable to read.
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [](const std::string& l) { return l.find("Date Stamp") != std::string::npos; });
    if (found == labels.end())
        return 0;
    double v = 0.0;
    if (!b->GetExperimentalVariableValue(m_experiment, static_cast<int>(found - labels.begin()), v))
        return 0;
    text = CVamasBlock::FormatExperimentalVariableValue(v);
    if (value != nullptr)
        *value = v;
    return 1;
}

// Replaces each block's label value by the number of its distinct value, counted from 0 in order
// of first appearance: 5, 2, 5, 7 become 0, 1, 0, 2. The old values are overwritten in the blocks
// and kept nowhere else here. Blocks whose value cannot be read are skipped and use up no number.
int CVamasFile::EnumerateLabelVariableValues()
{
    std::vector<double> distinct;
    std::vector<std::pair<int, double>> readable;
    for (int i = 0; i < GetNumberOfBlocks(); ++i) {
        double v = 0.0;
        if (!GetBlockLabelVariableValue(i, &v))
            continue;
        readable.emplace_back(i, v);
        if (std::find(distinct.begin(), distinct.end(), v) == distinct.end())
            distinct.push_back(v);
    }
    // Writing starts only after all values have been read, so the numbers come from the original
    // values and never from ones already replaced.
    for (const auto& [block, v] : readable) {
        const auto at = std::find(distinct.begin(), distinct.end(), v);
        SetBlockLabelVariableValue(block, static_cast<double>(at - distinct.begin()));
    }
    return 1;
}

int CVamasFile::GetBlockSampleIdentifier(int block, std::string& text) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    text = b->GetSampleIdentifier();
    return 1;
}

// The two lists run in parallel: blocks[k] is the first block that carries identifiers[k]. Both
// are cleared first, and the return value is their length, 0 for a file without blocks.
int CVamasFile::GetDistinctSampleIdentifiers(std::vector<std::string>& identifiers, std::vector<int>& blocks) const
{
    identifiers.clear();
    blocks.clear();
    for (int i = 0; i < GetNumberOfBlocks(); ++i) {
        const std::string& id = m_blocks[static_cast<std::size_t>(i)].GetSampleIdentifier();
        if (std::find(identifiers.begin(), identifiers.end(), id) == identifiers.end()) {
            identifiers.push_back(id);
            blocks.push_back(i);
        }
    }
    return static_cast<int>(identifiers.size());
}

int CVamasFile::GetBlockComments(int block, std::vector<std::string>& lines, int file_comments) const
{
    // Lines are appended and the caller's list is not cleared. File comments go in before the
    // block is looked up, so a bad index can return 0 and still have added them.
    if (file_comments) {
        for (const std::string& line : m_experiment.m_comment_lines) {
            // rfind with position 0 tests only the start of the line. The part after the first
            // colon is kept, so "**FILE_COMMENT:abc" gives "abc".
            if (line.rfind("**FILE_COMMENT:", 0) == 0)
                lines.push_back(line.substr(line.find(':') + 1));
        }
    }
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    std::vector<std::string> own;
    b->GetCommentLines(own);
    lines.insert(lines.end(), own.begin(), own.end());
    return 1;
}

namespace {

// A label with its unit: "label" for "d", else label + open + unit + ")".
std::string LabelWithUnits(const std::string& label, int units, const char* open)
{
    const char* name = GetUnitName(units);
    // A unit without a name falls back to the bare label, as a null pointer must not be added to a
    // string.
    if (units == kUnitsDimensionless || name == nullptr)
        return label;
    return label + open + name + ")";
}

}  // namespace

int CVamasFile::GetBlockOrdinateLabel(int block, std::string& text) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    const int v = b->GetActiveVariableIndex();
    // The active index is checked against both lists, since label and unit are read from separate
    // vectors.
    if (v < 0 || v >= static_cast<int>(b->m_variable_labels.size()) || v >= static_cast<int>(b->m_variable_units.size()))
        return 0;
    text = LabelWithUnits(b->m_variable_labels[static_cast<std::size_t>(v)], b->m_variable_units[static_cast<std::size_t>(v)], "(");
    return 1;
}

e_units CVamasFile::GetBlockOrdinateUnits(int block) const
{
    const CVamasBlock* b = GetBlock(block);
    e_units units = kUnitsDimensionless;
    // A missing block and unreadable units both come back as dimensionless, so a caller cannot
    // tell failure from a true dimensionless ordinate.
    if (b == nullptr || !b->GetCorrespondingVariableUnits(b->GetActiveVariableIndex(), units))
        return kUnitsDimensionless;
    return units;
}

int CVamasFile::GetBlockAbscissaLabel(int block, std::string& text) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    if (b->IsToFTimeBinSpectrum()) {
        text = "Mass (amu)";
        return 1;
    }
    // Only this technique in an irregular scan takes its label from the abscissa variable; other
    // blocks use their own abscissa label. When the index does not fit, text still receives a
    // message although the return is 0.
    if (b->GetTechnique() == 7 && m_experiment.GetScanMode() == kScanIrregular) {
        const int v = b->GetAbscissaVariableIndex();
        if (v < 0 || v >= static_cast<int>(b->m_variable_labels.size()) || v >= static_cast<int>(b->m_variable_units.size())) {
            text = qx::Format("None Found %d", v);
            return 0;
        }
        text = LabelWithUnits(b->m_variable_labels[static_cast<std::size_t>(v)], b->m_variable_units[static_cast<std::size_t>(v)], "(");
        return 1;
    }
    // The opening here carries a space, unlike the one used for variable labels, so the two kinds
    // of label differ in spacing.
    text = LabelWithUnits(b->GetAbscissaLabel(), b->GetAbscissaUnits(), " (");
    return 1;
}

e_units CVamasFile::GetBlockAbscissaUnits(int block) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return kUnitsDimensionless;
    // Irregular scans take the units from the abscissa variable for every technique, whereas
    // GetBlockAbscissaLabel does so for one technique only.
    if (m_experiment.GetScanMode() != kScanIrregular)
        return b->GetAbscissaUnits();
    const int v = b->GetAbscissaVariableIndex();
    e_units units = kUnitsDimensionless;
    if (v < 0 || v >= static_cast<int>(b->m_variable_labels.size()) || !b->GetCorrespondingVariableUnits(v, units))
        return kUnitsDimensionless;
    return units;
}

int CVamasFile::IsBlockBindingEnergy(int block) const
{
    const CVamasBlock* b = GetBlock(block);
    return (b != nullptr && b->IsBindingEnergyAbscissa() == 1) ? 1 : 0;
}

int CVamasFile::GetBlockTotalDwellTime(int block, double& seconds) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    return b->GetTotalDwellTime(seconds);
}

int CVamasFile::GetBlockSourceEnergy(int block, double& energy) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    return b->GetSourceEnergy(energy);
}

int CVamasFile::GetTotalAcquisitionTime(double& seconds) const
{
    double sum = 0.0;
    for (const CVamasBlock& b : m_blocks) {
        double t = 0.0;
        // One unreadable block voids the total: seconds becomes 0 and no partial sum gets out. A
        // file without blocks succeeds with 0.
        if (!b.GetTotalAcquisitionTime(this, t)) {
            seconds = 0.0;
            return 0;
        }
        sum += t;
    }
    seconds = sum;
    return 1;
}

int CVamasFile::GetSpectralRegionCount() const
{
    return static_cast<int>(m_experiment.GetSpectralRegionNames().size());
}

int CVamasFile::GetSpectralRegionName(int index, std::string& text) const
{
    const auto& names = m_experiment.GetSpectralRegionNames();
    if (index < 0 || index >= static_cast<int>(names.size()))
        return 0;
    text = names[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasFile::FindBlockSpectralRegion(int block, int* region, std::string& text)
{
    CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    // Region order 4 forces naming style 0. The same choice is made in
    // FindSpectralRegionOfEachBlock and BuildSpectralRegionList; change all three together, or
    // labels stop matching the list.
    const int style = m_experiment.GetSpectralRegionOrder() == 4 ? 0 : m_spectral_region_naming_style;
    std::string label;
    b->GetBlockLabel(style, label, m_experiment);
    // A view into label, not a copy, so label must stay unchanged until the search is over.
    const std::string_view trimmed = qx::TrimView(label);
    const auto& names = m_experiment.GetSpectralRegionNames();
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (qx::TrimView(names[k]) == trimmed) {
            // A match does more than report: text receives the block identifier, not the region
            // name, and the block stores the region index. Without a match text, region and the
            // block's index stay as they were.
            text = b->GetBlockIdentifier();
            b->SetSpectralRegionIndex(static_cast<int>(k));
            if (region != nullptr)
                *region = static_cast<int>(k);
            return 1;
        }
    }
    return 0;
}

// Does the search of FindBlockSpectralRegion for all blocks with one hash table, and stores
// nothing in the blocks. Entry i belongs to block i and is -1 where no name matches.
std::vector<int> CVamasFile::FindSpectralRegionOfEachBlock() const
{
    const int style = m_experiment.GetSpectralRegionOrder() == 4 ? 0 : m_spectral_region_naming_style;
    const auto& names = m_experiment.GetSpectralRegionNames();
    // The first region of each trimmed name.
    std::unordered_map<std::string_view, int> first;
    first.reserve(names.size());
    // emplace keeps an entry that is already there, so the lowest index wins for repeated names,
    // as in the linear search. The keys are views into names, which must not change while the
    // table is in use.
    for (std::size_t k = 0; k < names.size(); ++k)
        first.emplace(qx::TrimView(names[k]), static_cast<int>(k));
    std::vector<int> regions;
    regions.reserve(m_blocks.size());
    std::string label;
    for (const CVamasBlock& b : m_blocks) {
        b.GetBlockLabel(style, label, m_experiment);
        const auto found = first.find(qx::TrimView(label));
        regions.push_back(found != first.end() ? found->second : -1);
    }
    return regions;
}

int CVamasFile::BuildSpectralRegionList()
{
    // A list that is already filled is kept as it is while the browser order state is not 0; an
    // empty one is built in any state.
    if (m_experiment.GetBrowserOrderState() != 0 && !m_experiment.GetSpectralRegionNames().empty())
        return 1;
    // Names and sort values are cleared together, so no sort value of the old list is left beside
    // the new names.
    m_experiment.m_spectral_region_names.clear();
    m_experiment.m_spectral_region_sort_values.clear();
    const int style = m_experiment.GetSpectralRegionOrder() == 4 ? 0 : m_spectral_region_naming_style;
    // A name already in the list adds nothing: each is placed once.
    std::unordered_set<std::string> added;
    std::string label;
    for (const CVamasBlock& b : m_blocks) {
        b.GetBlockLabel(style, label, m_experiment);
        // Trimmed before the test, so "O 1s " and "O 1s" make one region. The set owns its strings
        // because label is reused for the next block.
        std::string name = qx::Trim(label);
        if (added.insert(name).second)
            m_experiment.AddSpectralRegion(name);
    }
    // Runs after the last name is added, so the stored count is brought in line with the finished
    // list.
    m_experiment.UpdateNumberOfSpectralRegions();
    return 1;
}
