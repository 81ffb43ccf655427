// The VAMAS file object.
#include "vamas/VamasFile.h"

#include "elements/ElementLibraries.h"
#include "platform/UnwatchedReporter.h"
#include "platform/View.h"
#include "platform/WorkerThread.h"
#include "settings/ImportSettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

CDoubleArray::CDoubleArray(int count, const double* values)
{
    // A zero or negative count, or a null pointer, leaves the row empty instead of reading through
    // the pointer.
    if (count > 0 && values != nullptr)
        m_values.assign(values, values + count);
}

CVamasFile::CVamasFile()
{
    // Without application settings the mode keeps its default of 0.
    if (const CImportSettings* settings = GetImportSettings())
        m_row_label_mode = settings->m_row_label_mode ? 1 : 0;
    m_experiment.SetLabelVariableIndex(0);
}

// Defined here, where VamasBlock.h is included: destroying the block vector needs the complete
// block type, which the header only declares.
CVamasFile::~CVamasFile() = default;

void CVamasFile::MakeValidFileName(std::string& text)
{
    CVamasBlock::MakeValidFileName(text);
}

const CElementLibraries& CVamasFile::GetLibraries() const
{
    // An empty set with static lifetime, so the returned reference is valid even before
    // SetLibraries has been called.
    static const CElementLibraries none;
    return m_libraries ? *m_libraries : none;
}

void CVamasFile::SetLibraries(const CElementLibraries& libraries)
{
    // The file keeps its own copy, so the caller's libraries may go away afterwards. The
    // experiment is given the main library in the same call, so the two stay in step.
    m_libraries = std::make_shared<const CElementLibraries>(libraries);
    m_experiment.SetRegionLibrary(libraries.main);
}

void CVamasFile::SetReporter(qx::IReporter& reporter, CDefaultAngleQuestion* angle)
{
    // Both pointers are borrowed, so the objects must outlive their use by this file. Leaving out
    // the angle argument resets an earlier question to null.
    m_reporter = &reporter;
    m_angle_question = angle;
}

qx::IReporter& CVamasFile::GetReporter() const
{
    static qx::CUnwatchedReporter unwatched;
    return m_reporter != nullptr ? *m_reporter : unwatched;
}

std::unique_ptr<qx::IProgress> CVamasFile::CreateBlockProgress(const void* owner, int count) const
{
    constexpr int kProgressId = 105;
    constexpr int kProgressHeight = 20;
    if (qx::IsWorkerBusy())
        return nullptr;
    // The shell passes its active browser view.
    auto* view = static_cast<qx::CView*>(const_cast<void*>(owner));
    // The cast from void* adjusts nothing, so a caller must pass a pointer that was a CView
    // pointer when it was converted. Null means no bar is wanted.
    if (view == nullptr)
        return nullptr;
    view->Invalidate();
    qx::ProgressSpec spec;
    spec.owner = view;
    spec.id = kProgressId;
    spec.rect = qx::CRect(0, 0, view->GetClientRect().Width(), kProgressHeight);
    std::unique_ptr<qx::IProgress> progress = GetReporter().Progress(spec);
    progress->SetRange(0, count);
    return progress;
}

int CVamasFile::SetNumberOfBlocks(int count)
{
    // A refused count leaves the existing blocks as they are. An accepted one keeps the leading
    // blocks, drops those past the new end or adds default ones.
    if (count < 0 || count > kMaxBlocks)
        return 0;
    m_blocks.resize(static_cast<std::size_t>(count));
    return 1;
}

int CVamasFile::GetNumberOfBlocks() const
{
    return static_cast<int>(m_blocks.size());
}

CVamasBlock* CVamasFile::GetBlock(int index)
{
    return (index >= 0 && index < GetNumberOfBlocks()) ? &m_blocks[static_cast<std::size_t>(index)] : nullptr;
}

const CVamasBlock* CVamasFile::GetBlock(int index) const
{
    return (index >= 0 && index < GetNumberOfBlocks()) ? &m_blocks[static_cast<std::size_t>(index)] : nullptr;
}

int CVamasFile::RenumberBlocks()
{
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        m_blocks[i].SetBlockIndex(static_cast<int>(i));
    return 1;
}

int CVamasFile::AppendBlockCopy(const CVamasBlock& source, int mark)
{
    // The old count is the position the copy will take: in a file of 5 blocks it gets index 5.
    const int index = GetNumberOfBlocks();
    CVamasBlock temporary;
    temporary.CopyFrom(source, m_experiment, index, 1, 0, 0);
    // The copy above is made before the array grows, which may move `source`.
    m_blocks.emplace_back();
    CVamasBlock& block = m_blocks.back();
    block.CopyFrom(temporary, m_experiment, index, 0, 0, 0);
    if (mark)
        block.AddProcessedPrefix();
    return 1;
}

int CVamasFile::RemoveBlock(int index)
{
    // A bad index and an attempt to remove the only block both change nothing yet return 1, so the
    // result does not tell whether a block went.
    if (index < 0 || index >= GetNumberOfBlocks() || GetNumberOfBlocks() <= 1)
        return 1;
    m_blocks.erase(m_blocks.begin() + index);
    // Runs after the erase, so only the surviving blocks are adjusted; the index passed is the
    // position the removed block had.
    for (CVamasBlock& block : m_blocks)
        block.ShiftMatrixIndices(index);
    return 1;
}

// Builds a table from old block index to new index, with -1 for blocks not chosen. With 4 blocks,
// first_new_index 10 and block_indices {2, 0}, the map becomes {11, -1, 10, -1}.
int CVamasFile::MapBlockIndices(std::vector<int>& map, int first_new_index, const std::vector<int>& block_indices) const
{
    map.clear();
    if (m_blocks.empty() || block_indices.empty())
        return 0;
    map.assign(m_blocks.size(), -1);
    for (std::size_t i = 0; i < block_indices.size(); ++i) {
        const int b = block_indices[i];
        // An index out of range is skipped but still uses up its new number: {2, 9, 0} from 10
        // sends block 0 to 12. For a repeated index the last position wins.
        if (b >= 0 && b < GetNumberOfBlocks())
            map[static_cast<std::size_t>(b)] = first_new_index + static_cast<int>(i);
    }
    return 1;
}

int CVamasFile::SetReportSpec(const std::vector<std::string>& names, const std::vector<std::string>& formulas)
{
    m_report_column_names = names;
    m_report_formulas = formulas;
    return 1;
}

int CVamasFile::GetReportSpec(std::vector<std::string>& names, std::vector<std::string>& formulas) const
{
    names = m_report_column_names;
    formulas = m_report_formulas;
    return 1;
}

void CVamasFile::AddReportPair(const std::string& name, const std::string& formula)
{
    m_report_column_names.push_back(name);
    m_report_formulas.push_back(formula);
}

int CVamasFile::SetReportValues(const std::vector<CDoubleArray>& rows)
{
    m_report_values = rows;
    return 1;
}

int CVamasFile::GetReportValues(std::vector<CDoubleArray>& rows) const
{
    rows = m_report_values;
    // Rows may differ in length; the result is the longest one's, or 0 without rows, so a caller
    // must still check each row's own size.
    std::size_t longest = 0;
    for (const CDoubleArray& row : m_report_values)
        longest = std::max(longest, row.GetArray().size());
    return static_cast<int>(longest);
}

void CVamasFile::SetNumberOfSpatialAreas(int count)
{
    if (count < 0)
        return;
    // A count from a file header: bounded so a corrupt line cannot ask for
    // gigabytes of empty texts.
    const std::size_t n = static_cast<std::size_t>(std::min(count, kMaxBlocks));
    // Both lists are resized together because GetNumberOfSpatialAreas reports areas only when
    // their sizes agree. Texts below the new count are kept.
    m_spatial_area_definitions.resize(n);
    m_spatial_area_descriptions.resize(n);
}

void CVamasFile::SetSpatialAreaDefinition(int index, const std::string& text)
{
    if (index >= 0 && index < static_cast<int>(m_spatial_area_definitions.size()))
        m_spatial_area_definitions[static_cast<std::size_t>(index)] = text;
}

void CVamasFile::SetSpatialAreaDescription(int index, const std::string& text)
{
    if (index >= 0 && index < static_cast<int>(m_spatial_area_descriptions.size()))
        m_spatial_area_descriptions[static_cast<std::size_t>(index)] = text;
}

int CVamasFile::GetNumberOfSpatialAreas() const
{
    // The lists can differ after CopyFileInfo, which takes each one separately: 3 areas here and a
    // source with 2 definitions but no descriptions leave 2 against 3, reported as 0.
    if (m_spatial_area_definitions.size() != m_spatial_area_descriptions.size())
        return 0;
    return static_cast<int>(m_spatial_area_definitions.size());
}

void CVamasFile::GetSpatialAreaDefinition(int index, std::string& text) const
{
    text = (index >= 0 && index < static_cast<int>(m_spatial_area_definitions.size()))
               ? m_spatial_area_definitions[static_cast<std::size_t>(index)]
               : std::string();
}

void CVamasFile::GetSpatialAreaDescription(int index, std::string& text) const
{
    text = (index >= 0 && index < static_cast<int>(m_spatial_area_descriptions.size()))
               ? m_spatial_area_descriptions[static_cast<std::size_t>(index)]
               : std::string();
}

void CVamasFile::SetNumberOfRowLabels(int count)
{
    // Held to the same limit as the block count; a negative count changes nothing.
    if (count >= 0)
        m_row_labels.resize(static_cast<std::size_t>(std::min(count, kMaxBlocks)));
}

std::string CVamasFile::GetRowLabel(int index) const
{
    // Only an index outside the list gives this text; a label that exists but is empty comes back
    // empty.
    if (index < 0 || index >= GetNumberOfRowLabels())
        return "Not Specified";
    return m_row_labels[static_cast<std::size_t>(index)];
}

int CVamasFile::SetRowLabel(int index, const std::string& text)
{
    if (index < 0 || index >= GetNumberOfRowLabels())
        return 0;
    m_row_labels[static_cast<std::size_t>(index)] = text;
    return 1;
}

void CVamasFile::CopyFileInfo(const CVamasFile* other)
{
    if (other == nullptr || other == this)
        return;
    // The angle and description are taken even when the source holds only defaults, while an empty
    // list in the source leaves this file's list alone. Row labels, report values, mode and units
    // text are not copied.
    m_source_analyser_angle = other->m_source_analyser_angle;
    m_file_description = other->m_file_description;
    if (!other->m_spatial_area_definitions.empty())
        m_spatial_area_definitions = other->m_spatial_area_definitions;
    if (!other->m_spatial_area_descriptions.empty())
        m_spatial_area_descriptions = other->m_spatial_area_descriptions;
    if (!other->m_report_column_names.empty())
        m_report_column_names = other->m_report_column_names;
    if (!other->m_report_formulas.empty())
        m_report_formulas = other->m_report_formulas;
}

void CVamasFile::EnsureExperimentalVariable()
{
    // With no variable at all, a dimensionless one named "None" is added and every block gets 0
    // for it, whatever the experiment mode.
    if (m_experiment.GetNumberOfExperimentalVariables() == 0) {
        m_experiment.SetExperimentalVariable("None", kUnitsDimensionless);
        for (CVamasBlock& block : m_blocks)
            block.SetExperimentalVariableValue(0.0);
        return;
    }
    if (m_experiment.GetExperimentMode() != kModeMAPSV)
        return;
    for (const CVamasBlock& block : m_blocks) {
        double value = 0.0;
        // One nonzero value in the first variable is enough to keep it as it is. A block whose
        // value cannot be fetched counts like a zero.
        if (block.GetExperimentalVariableValue(m_experiment, 0, value) && value != 0.0)
            return;
    }
    // Reached only in MAPSV mode when no block holds a nonzero value: the variable becomes an
    // energy, and each block then sets its value from its comment.
    m_experiment.SetExperimentalVariable("Energy (eV)", kUnitsEV);
    for (CVamasBlock& block : m_blocks)
        block.SetExperimentalVariableFromEnergyComment();
}
