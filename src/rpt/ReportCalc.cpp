/*
 * Resolves the item names of a report to numbers or texts taken from one VAMAS file. EvaluateItem
 * splits a numeric name into block, keyword and target, turns the keyword into a code, and passes
 * it to the function for regions, components or whole blocks. File items and block items take
 * separate paths that return text. What cannot be resolved comes back as kUndefined or "Undefined"
 * instead of an error. The functions read the file without changing it, and each CReportCalc
 * method here allows for a null m_file.
 */
#include "rpt/ReportCalc.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "rpt/RptEvaluator.h"
#include "quant/QuantRegion.h"
#include "vamas/AcquisitionTexts.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// Indices into rpt::Keywords().
enum Keyword {
    // The order must match rpt::Keywords(), since EvaluateItem uses a keyword's position there as
    // the code. An entry added to one list alone shifts the meaning of those after it.
    INTENSITY, RAW_AREA, POSITION, FWHM, STDEV, MAX_HEIGHT, MIN_HEIGHT, RSF, MASS, PEAK_TO_PEAK,
    CROSS_SECTION_B, CROSS_SECTION_C, CROSS_SECTION_D, CROSS_SECTION_T0, ACQU_TIME, DWELL_TIME, PASS_ENERGY,
};

constexpr double kUndefined = CReportCalc::kUndefined;

bool IsPhotoemission(const CVamasBlock& block)
{
    return block.GetTechnique() == kTechniqueXPS || block.GetTechnique() == kTechniqueUPS;
}

// For XPS and UPS the result is the source energy minus the position: 1486.6 and 1201.6 give 285.
// For other techniques the position is returned unchanged.
double Binding(const CVamasBlock& block, double position)
{
    if (!IsPhotoemission(block))
        return position;
    double source = 0.0;
    block.GetSourceEnergy(source);
    return source - position;
}

double RegionValue(const CVamasBlock& block, const CQuantRegion& region, int keyword)
{
    const double rsf = region.GetRSF();
    // An RSF of zero, or one too small to divide by, leaves areas unscaled; a negative one still
    // counts.
    const bool has_rsf = std::fabs(rsf) > 1e-200;
    double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
    region.GetCrossSection(b, c, d, t0);
    switch (keyword) {
    // An area of 500 with an RSF of 2 gives 250.
    case INTENSITY: return has_rsf ? region.GetArea() / rsf : region.GetArea();
    case RAW_AREA: return region.GetRawArea();
    case POSITION: return Binding(block, region.GetPosition());
    case FWHM: return region.GetFwhm();
    case STDEV: {
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        region.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        // Of the three errors just the area's is used, divided by the same RSF as INTENSITY so
        // that the two stay on one scale.
        return has_rsf ? area_sd / rsf : area_sd;
    }
    case MAX_HEIGHT: return region.GetMaxHeight();
    case MIN_HEIGHT: return region.GetMinHeight();
    case RSF: return rsf;
    case MASS: return region.GetMass();
    case PEAK_TO_PEAK: return region.GetMaxHeight() - region.GetMinHeight();
    case CROSS_SECTION_B: return b;
    case CROSS_SECTION_C: return c;
    case CROSS_SECTION_D: return d;
    case CROSS_SECTION_T0: return t0;
    default: return kUndefined;
    }
}

double ComponentValue(const CVamasBlock& block, const CComponent& component, int keyword)
{
    switch (keyword) {
    case INTENSITY: {
        double value = component.GetArea();
        // Area 600, RSF 2 and correction 1.5 give 300 and then 200. The RSF is tested by
        // magnitude, while the correction has to be positive to take part.
        if (std::fabs(component.GetRsf()) > 1e-200)
            value /= component.GetRsf();
        if (component.GetCorrection() > 1e-200)
            value /= component.GetCorrection();
        return value;
    }
    case RAW_AREA: return component.GetArea();
    case POSITION: return Binding(block, component.GetPosition());
    case FWHM: return component.GetFwhm();
    case RSF: return component.GetRsf();
    case MASS: return component.GetMass();
    // Keywords that make sense for regions or blocks alone, such as STDEV or DWELL_TIME, end here.
    default: return kUndefined;
    }
}

double BlockValue(const CVamasFile& file, const CVamasBlock& block, int keyword)
{
    double value = 0.0;
    switch (keyword) {
    // Seconds become hours: 5400 gives 1.5.
    case ACQU_TIME: return block.GetTotalAcquisitionTime(&file, value) ? value / 3600.0 : kUndefined;
    case DWELL_TIME: return block.GetTotalDwellTime(value) ? value : kUndefined;
    case PASS_ENERGY: block.GetAnalyserPassEnergy(value); return value;
    default: return kUndefined;
    }
}

// Separators of a path: both kinds, so that paths written on either system
// split alike.
std::size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// The text after "KEY:" in an experiment identifier, up to the next ";".
bool IdentifierField(const std::string& identifier, const char* key, std::string& text)
{
    // The key is matched with its letter case, anywhere in the identifier. In "FILE:a;DESC:b" the
    // key "DESC:" yields "b", where the text runs to the end for want of a ";". An empty field is
    // still a success, with an empty text.
    const std::size_t at = identifier.find(key);
    if (at == std::string::npos)
        return false;
    const std::size_t from = at + std::char_traits<char>::length(key);
    const std::size_t end = identifier.find(';', from);
    text = identifier.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return true;
}

// Drops the last path element while a separator stands after the first
// character; otherwise the text stays as it is.
void DropLastElement(std::string& path)
{
    // "/data/run" becomes "/data", and a second call leaves "/data" alone because its separator is
    // in first place.
    const std::size_t at = LastSeparator(path);
    if (at != std::string::npos && at > 0)
        path.resize(at);
}

// The last path element; the text itself without a separator (a separator
// in first place counts only as the root "/").
std::string LastElement(const std::string& path)
{
    const std::size_t at = LastSeparator(path);
    if (at == std::string::npos || (at == 0 && path[0] != '/'))
        return path;
    return path.substr(at + 1);
}

// Expects the item in lower case without leading blanks, as EvaluateFileItem prepares it. Items
// are recognised by their beginning, so whatever follows a known name is ignored.
std::string FileItem(const CVamasFile& file, const std::string& item)
{
    std::string identifier;
    file.GetExperiment().GetExperimentIdentifier(identifier);
    const std::string& path = file.GetFileName();
    std::string text;
    if (item.starts_with("vf;file")) {
        if (IdentifierField(identifier, "FILE:", text))
            return text;
        // Without a FILE: field the name comes from the path: "/data/run.vms" gives "run". A path
        // with no separator, or with its last one in first place, gives "Undefined".
        const std::size_t at = LastSeparator(path);
        if (at == std::string::npos || at == 0)
            return "Undefined";
        text = path.substr(at + 1);
        const std::size_t ext = text.find(".vms");
        if (ext != std::string::npos && ext > 0)
            text.resize(ext);
        return text;
    }
    if (item.starts_with("vf;version"))
        return CVamasExp::kProgramVersion;
    if (item.starts_with("vf;desc"))
        return IdentifierField(identifier, "DESC:", text) ? text : "Undefined";
    if (item.starts_with("vf;date")) {
        static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // The first block's acquisition date stands for the whole file.
        const CVamasBlock* block = file.GetBlock(0);
        int year = 0, month = 0, day = 0;
        if (block == nullptr || !acquisition_texts::AcquisitionDate(*block, text) ||
            qx::Scan(text.c_str(), "%d %d %d", &year, &month, &day) != 3 || month < 1 || month > 12)
            return "Undefined";
        // The scan reads year, month and day, so "2004 3 15" becomes "15-Mar-2004". The month was
        // limited to 1 to 12 above, which keeps the table index in bounds.
        return qx::Format("%d-%s-%d", day, kMonths[month - 1], year);
    }
    if (item.starts_with("vf;batch"))
        return IdentifierField(identifier, "BATCH:", text) ? text : "Undefined";
    if (item.starts_with("vf;vmsfile"))
        return LastElement(path);
    if (item.starts_with("vf;vmsdir;1") || item.starts_with("vf;vmsdir;2")) {
        // For "/data/run/x.vms", item 1 drops the file name and returns "run"; item 2 drops one
        // element more and returns "data".
        text = path;
        DropLastElement(text);
        if (item.starts_with("vf;vmsdir;2"))
            DropLastElement(text);
        return LastElement(text);
    }
    if (item.starts_with("vf;header;dir")) {
        text = path;
        DropLastElement(text);
        return text;
    }
    if (item.starts_with("vf;acqutime")) {
        double seconds = 0.0;
        file.GetTotalAcquisitionTime(seconds);
        return qx::Format("%f", seconds / 3600.0);
    }
    return "Undefined";
}

} // namespace

int CReportCalc::GetBlockCount() const
{
    return m_file ? m_file->GetNumberOfBlocks() : 0;
}

int CReportCalc::GetRegionCount(int block) const
{
    const CVamasBlock* b = m_file ? m_file->GetBlock(block) : nullptr;
    return b ? b->GetNumberOfRegions() : 0;
}

int CReportCalc::GetComponentCount(int block) const
{
    const CVamasBlock* b = m_file ? m_file->GetBlock(block) : nullptr;
    return b ? b->GetNumberOfComponents() : 0;
}

// True means that a file is present; the value can still be kUndefined when the name does not
// resolve.
bool CReportCalc::GetItemValue(const std::string& name, double& value) const
{
    if (m_file == nullptr)
        return false;
    value = EvaluateItem(name);
    return true;
}

// For "VB0;fwhm;R1" the separators are at 3 and 8, giving block part "vb0", keyword "FWHM" and
// tail "r1", hence region 1 of block 0. Letter case therefore does not matter in any part.
double CReportCalc::EvaluateItem(const std::string& name) const
{
    const std::size_t first = name.find(';');
    if (first == std::string::npos || first == 0)
        return kUndefined;
    const std::size_t second = name.find(';', first + 1);
    if (second == std::string::npos || second == first + 1)
        return kUndefined;
    const std::string block_part = qx::ToLower(name.substr(0, first));
    const std::string keyword = qx::ToUpper(name.substr(first + 1, second - first - 1));
    // A third semicolon ends the tail, and the text after it is ignored.
    const std::size_t third = name.find(';', second + 1);
    const std::string tail = qx::ToLower(
        name.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));

    int block_index = 0;
    if (qx::Scan(block_part.c_str(), "vb %d", &block_index) != 1)
        return kUndefined;
    char kind = 0;
    int index = 0;
    // Letter and number are both required, even for kind v, whose number is read but not used:
    // "v0" works and "v" does not.
    if (qx::Scan(tail.c_str(), "%c %d", &kind, &index) != 2)
        return kUndefined;
    const CVamasBlock* block = m_file ? m_file->GetBlock(block_index) : nullptr;
    if (block == nullptr)
        return kUndefined;
    const std::vector<std::string>& keywords = rpt::Keywords();
    // The whole keyword has to match an entry; a part of one is not enough.
    const auto found = std::find(keywords.begin(), keywords.end(), keyword);
    if (found == keywords.end())
        return kUndefined;
    const int code = static_cast<int>(found - keywords.begin());
    switch (kind) {
    case 'r': {
        const CQuantRegion* region = block->GetRegion(index);
        return region ? RegionValue(*block, *region, code) : kUndefined;
    }
    case 'c': {
        const CComponent* component = block->GetComponent(index);
        return component ? ComponentValue(*block, *component, code) : kUndefined;
    }
    case 'v': return BlockValue(*m_file, *block, code);
    default: return kUndefined;
    }
}

std::string CReportCalc::EvaluateFileItem(const std::string& line) const
{
    if (m_file == nullptr)
        return "Undefined";
    return FileItem(*m_file, qx::ToLower(qx::TrimLeft(line)));
}

std::string CReportCalc::EvaluateBlockItem(const std::string& line) const
{
    const std::string item = qx::ToLower(qx::Trim(line));
    if (m_file == nullptr || !item.starts_with("vb"))
        return "Undefined";
    int n = 0;
    // The count covers the number alone, so an item without the semicolon passes here and is
    // sorted out by the tests below.
    if (qx::Scan(item.c_str(), "vb %d ;", &n) != 1)
        return "Undefined";
    const CVamasBlock* block = m_file->GetBlock(n);
    if (block == nullptr)
        return "Undefined";
    // The names are searched for anywhere in the item and in this order, so the first one found
    // decides.
    if (qx::Contains(item, "fit")) {
        // A negative chi-square or no degrees of freedom means there is no usable fit result to
        // report. The sign test also protects the square root below.
        double value = block->GetFitChiSquare();
        if (value < 0.0 || block->GetFitDegreesOfFreedom() <= 0)
            return "Undefined";
        // The stored value is a square in this case: 2.25 is reported as 1.5.
        if (block->GetFitStatisticType() == 1) // RMS
            value = std::sqrt(value);
        return qx::Format("%g", value);
    }
    if (qx::Contains(item, "exp_var")) {
        std::string text;
        double value = 0.0;
        return m_file->FormatBlockLabelVariableValue(n, &value, text) ? text : "Undefined";
    }
    if (qx::Contains(item, "blockid"))
        return block->GetBlockIdentifier();
    if (qx::Contains(item, "sampleid"))
        return block->GetSampleIdentifier();
    // For "vb2;item_name;c1" the first scan stops at the letter r with one number read, and the
    // second reads both and finds component 1.
    if (qx::Contains(item, "item_name")) {
        int m = 0;
        if (qx::Scan(item.c_str(), "vb %d ;item_name;r %d", &n, &m) == 2) {
            const CQuantRegion* region = block->GetRegion(m);
            return region ? region->GetName() : "Undefined";
        }
        if (qx::Scan(item.c_str(), "vb %d ;item_name;c %d", &n, &m) == 2) {
            const CComponent* component = block->GetComponent(m);
            return component ? component->GetName() : "Undefined";
        }
    }
    return "Undefined";
}
