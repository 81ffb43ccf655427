// The block record: construction, plain accessors and small computed
// accessors.
#include "vamas/VamasBlock.h"

#include "annotations/Annotate.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasFile.h"

CVamasBlock::CVamasBlock()
{
    // Without quantification settings the member keeps its initial value of 1.
    if (const CQuantSettings* settings = GetQuantSettings())
        m_escape_depth_type = settings->m_escape_depth_type;
}

CVamasBlock::~CVamasBlock() = default;
CVamasBlock::CVamasBlock(CVamasBlock&&) noexcept = default;
CVamasBlock& CVamasBlock::operator=(CVamasBlock&&) noexcept = default;

void CVamasBlock::SetDateTime(int year, int month, int day, int hours, int minutes, int seconds)
{
    m_year = year;
    m_month = month;
    m_day = day;
    m_hours = hours;
    m_minutes = minutes;
    m_seconds = seconds;
}

int CVamasBlock::GetSourceEnergy(double& energy) const
{
    // The unset marker 1e37 is handed out as 0.0 so that it does not enter a calculation; the
    // return value is 1 either way.
    energy = m_source_energy == kUnset ? 0.0 : m_source_energy;
    return 1;
}

int CVamasBlock::GetNumberOfRegions() const
{
    return static_cast<int>(m_regions.size());
}

// Null for an index outside the list. The pointer leads into m_regions, so it must not be kept
// across AddRegion or SetNumberOfRegions, which can move the elements.
CQuantRegion* CVamasBlock::GetRegion(int index)
{
    return (index >= 0 && index < GetNumberOfRegions()) ? &m_regions[static_cast<std::size_t>(index)] : nullptr;
}

const CQuantRegion* CVamasBlock::GetRegion(int index) const
{
    return (index >= 0 && index < GetNumberOfRegions()) ? &m_regions[static_cast<std::size_t>(index)] : nullptr;
}

int CVamasBlock::AddRegion(const CQuantRegion& region)
{
    m_regions.push_back(region);
    return GetNumberOfRegions() - 1;
}

int CVamasBlock::SetNumberOfRegions(int count)
{
    // Shrinking drops regions from the end and growing appends default ones; a negative count
    // leaves the list alone.
    if (count >= 0)
        m_regions.resize(static_cast<std::size_t>(count));
    return count;
}

int CVamasBlock::GetNumberOfComponents() const
{
    return static_cast<int>(m_components.size());
}

CComponent* CVamasBlock::GetComponent(int index)
{
    return (index >= 0 && index < GetNumberOfComponents()) ? &m_components[static_cast<std::size_t>(index)] : nullptr;
}

const CComponent* CVamasBlock::GetComponent(int index) const
{
    return (index >= 0 && index < GetNumberOfComponents()) ? &m_components[static_cast<std::size_t>(index)] : nullptr;
}

int CVamasBlock::SetNumberOfComponents(int count)
{
    // Works at the end of the list as for regions, and pointers from GetComponent may no longer
    // hold afterwards.
    if (count >= 0)
        m_components.resize(static_cast<std::size_t>(count));
    return count;
}

int CVamasBlock::GetNumberOfAnnotations() const
{
    return static_cast<int>(m_annotations.size());
}

CAnnotate* CVamasBlock::GetAnnotation(int index)
{
    return (index >= 0 && index < GetNumberOfAnnotations()) ? &m_annotations[static_cast<std::size_t>(index)] : nullptr;
}

const CAnnotate* CVamasBlock::GetAnnotation(int index) const
{
    return (index >= 0 && index < GetNumberOfAnnotations()) ? &m_annotations[static_cast<std::size_t>(index)] : nullptr;
}

void CVamasBlock::ClearPeakList()
{
    // The two lists are parallel, entry by entry, and have to be emptied together.
    m_peak_indices.clear();
    m_peak_companions.clear();
}

int CVamasBlock::GetPeakIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_peak_indices.size()))
        return -1;
    return m_peak_indices[static_cast<std::size_t>(index)];
}

int CVamasBlock::GetPeakValley(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_peak_companions.size()))
        return -1;
    return m_peak_companions[static_cast<std::size_t>(index)];
}

int CVamasBlock::GetPeakCount() const
{
    // Lists of unequal length count as no peaks, so an index below this count is valid for both
    // GetPeakIndex and GetPeakValley.
    return m_peak_indices.size() == m_peak_companions.size() ? static_cast<int>(m_peak_indices.size()) : 0;
}

void CVamasBlock::AddCommentLine(const std::string& text)
{
    m_comment_lines.push_back(text);
    // The count is a separate field, so code that changes the public list directly must set it
    // too.
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
}

void CVamasBlock::InsertCommentLine(const std::string& text)
{
    m_comment_lines.insert(m_comment_lines.begin(), text);
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());
}

void CVamasBlock::ClearCommentLines()
{
    m_comment_lines.clear();
    m_number_of_comment_lines = 0;
}

int CVamasBlock::GetCommentLines(std::vector<std::string>& lines) const
{
    lines = m_comment_lines;
    return 1;
}

int CVamasBlock::GetTotalDwellTime(double& dwell) const
{
    // Set before the test, so dividing by the result changes nothing when 0 is returned.
    dwell = 1.0;
    if (m_number_of_scans > 0 && m_signal_collection_time > 1e-20) {
        dwell = m_number_of_scans * m_signal_collection_time;
        return 1;
    }
    return 0;
}

// Multiplies scans by collection time, and outside the map and SEM modes also by the points: 2
// scans of 0.5 over 100 points give 100, but 1 in a map mode. On failure the time is 1.0 and the
// result 0.
int CVamasBlock::GetTotalAcquisitionTime(const CVamasFile* file, double& time) const
{
    time = 1.0;
    // Written as a negated comparison so that a NaN collection time is refused as well.
    if (m_number_of_scans <= 0 || file == nullptr || !(m_signal_collection_time > 1e-20))
        return 0;
    const int mode = file->GetExperiment().GetExperimentMode();
    if (mode == kModeMAPSV || mode == kModeMAPSVDP || mode == kModeSEM)
        time = m_number_of_scans * m_signal_collection_time;
    else
        time = m_number_of_scans * m_signal_collection_time * m_points_per_ordinate;
    return 1;
}

double CVamasBlock::GetReferenceKineticEnergy(const CVamasBlock* block)
{
    const CQuantSettings* settings = GetQuantSettings();
    // A reference energy at or below -1e36, or NaN, counts as not given.
    if (settings == nullptr || block == nullptr || !(settings->m_mfp_reference_energy > -1e36))
        return 1.0;
    double energy = 0.0;
    block->GetSourceEnergy(energy);
    const double d = energy - settings->m_mfp_reference_energy;
    // The result is always positive: a source energy of 1486.6 with a reference of 1000 gives
    // 486.6, while an unset source energy, read as 0.0, gives 1.0 for any reference from 0 up.
    return d > 1e-200 ? d : 1.0;
}

int CVamasBlock::GetTechniqueName(std::string& text) const
{
    // The code indexes TechniqueNames directly, so it must be checked against both ends of the
    // table first.
    if (m_technique < 0 || m_technique >= kNumberOfTechniques) {
        text.clear();
        return 0;
    }
    text = TechniqueNames[m_technique];
    return 1;
}

int CVamasBlock::SetTechniqueByName(const std::string& text)
{
    const std::string wanted = qx::Trim(text);
    for (int i = 0; i < kNumberOfTechniques; ++i) {
        // The text need only be part of a name, in the same case, and the first match in table
        // order wins, so a short text can select an earlier entry than intended. Without a match
        // m_technique keeps its value.
        if (std::string_view(TechniqueNames[i]).find(wanted) != std::string_view::npos) {
            m_technique = i;
            return 1;
        }
    }
    return 0;
}

// Derivative Auger data count by their technique alone; direct Auger data count once the history
// holds a line that begins with "Diff SG".
int CVamasBlock::IsDifferentialSpectrum() const
{
    if (m_technique == kTechniqueAESDiff)
        return 1;
    if (m_technique == kTechniqueAESDir) {
        for (const std::string& line : m_history) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (line.rfind("Diff SG", 0) == 0)
                return 1;
        }
    }
    return 0;
}

// Replaces characters one for one, so the length stays the same. Separators and the drive colon go
// too, so pass a bare name and not a path: "C:\data" would become "C__data".
void CVamasBlock::MakeValidFileName(std::string& text)
{
    for (char& c : text) {
        switch (c) {
        case ':': case '*': case '?': case '"': case '\\': case '/': case '<': case '>': case '|':
            c = '_';
            break;
        default:
            break;
        }
    }
}
