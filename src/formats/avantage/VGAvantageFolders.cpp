// One folder of dumps into one VAMAS file; merges of sub-folders; one file
// per sub-folder.
#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabText.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasVocabulary.h"

#include <fstream>

namespace {

// The folder a selector names: everything before its last separator, when
// it holds a '.' and a separator after its first character.
bool AvantageSelectorFolder(const std::string& path, std::string& folder)
{
    std::string mask;
    return qx::GetFolderSearchMask(path, mask, folder) && !folder.empty();
}

// The path with its last `extension` (letter case ignored, after the first
// character) cut off, then ".vms".
std::string AvantageOutputPath(const std::string& path, const char* extension)
{
    const std::string lower = qx::ToLower(path);
    const std::size_t at = lower.rfind(extension);
    return (at != std::string::npos && at > qx::NameStart(path) ? path.substr(0, at) : path) + ".vms";
}

std::string TooManyBlocks(int count)
{
    return qx::Format("its dumps give %d blocks, more than the 100000 a VAMAS file holds", count);
}

void SetAvantageHeader(CVamasExp& exp, int kind)
{
    if (kind == 3) {
        exp.SetExperimentMode(kModeMAPSV);
        exp.SetScanMode(kScanMapping);
        exp.SetExperimentalVariable("Binding Energy", kUnitsEV);
    } else if (kind == 4 || kind == 5) {
        exp.SetExperimentMode(kModeMAP);
        exp.SetExperimentalVariable("Pixel", kUnitsDimensionless);
        exp.AddExperimentalVariable("Stage X", kUnitsDimensionless);
        exp.AddExperimentalVariable("Stage Y", kUnitsDimensionless);
    } else {
        exp.SetExperimentalVariable("Exp Variable 1", kUnitsDimensionless);
        exp.AddExperimentalVariable("Exp Variable 2", kUnitsDimensionless);
    }
}

}  // namespace

// The dumps of the folder, at most kMaxDumps in name order; `left_out`
// says how many more there were and where.
static std::vector<lab::CEntry> ListAvantageDumps(const std::string& path, const std::string& mask,
                                                  std::string* left_out = nullptr)
{
    std::string folder;
    if (!mask.empty())
        folder = qx::FolderPart(mask);
    else if (!AvantageSelectorFolder(path, folder))
        return {};
    std::vector<lab::CEntry> dumps = lab::Files(folder, ".avg", true, static_cast<std::size_t>(-1));
    const std::size_t kept = CVGAvantage::kMaxDumps;
    if (dumps.size() > kept) {
        if (left_out != nullptr)
            *left_out = qx::Format("only the first %zu of the %zu .avg files in %s, in name order, were converted: "
                                   "a conversion takes at most %zu, %zu left out",
                                   kept, dumps.size(), folder.c_str(), kept, dumps.size() - kept);
        dumps.resize(kept);
    }
    return dumps;
}

int CVGAvantage::ConvertFile(std::string& path, int variant, const std::string& mask, const std::string& /*folder*/,
                             int kind)
{
    std::string left_out;
    const std::vector<lab::CEntry> dumps = ListAvantageDumps(path, mask, &left_out);
    if (dumps.empty())
        return 0;
    const std::string selected = path;
    int count = 0;
    // Dumps that do not read are passed over and said once the file is
    // written; those that read and hold no spectra are passed over quietly.
    std::string unread;
    for (const lab::CEntry& dump : dumps) {
        const int before = count;
        const int usable = PrescanFile(dump.path.c_str(), count, variant, kind);
        std::string why;
        if (count > before)
            m_block_files.push_back(dump.path);
        else if (usable == 0)
            why = dump.name + (m_failure.empty() ? std::string(" does not read") : ", " + m_failure);
        else if (!std::ifstream(dump.path, std::ios::binary).is_open())
            why = dump.name + " cannot be opened";
        if (!why.empty())
            unread += (unread.empty() ? "" : "; ") + why;
    }
    m_failure.clear();
    if (count > kMaxBlocks) {
        m_failure = TooManyBlocks(count);
        m_failure_file.clear();
    }
    if (count < 1 || count > kMaxBlocks || m_block_files.empty())
        return 0;
    CVamasExp exp;
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(count));
    SetAvantageHeader(exp, kind);
    int cursor = 0;
    m_passed_over.clear();
    for (int k = 0; k < static_cast<int>(m_block_files.size()); ++k)
        if (ParseFile(exp, blocks, k, cursor, variant, kind) == 0)
            return 0;
    exp.UpdateNumberOfSpectralRegions();
    path = AvantageOutputPath(path, ".avg");
    if (lab::FileExists(path)) {
        ++m_existing_count;
        return 0;
    }
    std::string passed_over;
    for (const std::string& why : m_passed_over)
        passed_over += (passed_over.empty() ? "" : "; ") + why;
    // Only the blocks the dumps filled are written.
    if (cursor < 1) {
        if (!passed_over.empty())
            CConversionOutputs::TellReason(passed_over);
        return 0;
    }
    const int written = CVamasExp::WriteFile(path, exp, cursor, blocks, -1);
    if (written != 0 && !passed_over.empty())
        CConversionOutputs::TellNote(passed_over + (m_passed_over.size() == 1 ? ": it was" : ": they were") +
                                     " passed over");
    if (written != 0 && !unread.empty())
        TellConversionNote(m_reporter, selected, unread + ": passed over");
    if (written != 0 && !left_out.empty())
        TellConversionNote(m_reporter, selected, left_out);
    return written;
}

int CVGAvantage::CountFolderBlocks(const std::string& path, int variant, const std::string& mask,
                                   const std::string& /*folder*/, int kind)
{
    int count = 0;
    for (const lab::CEntry& dump : ListAvantageDumps(path, mask))
        PrescanFile(dump.path.c_str(), count, variant, kind);
    return count;
}

int CVGAvantage::ConvertFolder(std::string& path, int variant, int kind)
{
    std::string folder;
    if (!AvantageSelectorFolder(path, folder))
        return 0;
    m_folder_names.clear();
    const std::vector<lab::CEntry> subs = lab::Folders(folder, static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < subs.size() && i < static_cast<std::size_t>(kMaxDumps); ++i)
        m_folder_names.push_back(subs[i].name);
    std::vector<int> numbers;
    m_block_files.clear();
    // Sub-folders and dumps beyond the limits are said once the file is written.
    std::vector<std::string> left_out;
    if (subs.size() > m_folder_names.size())
        left_out.push_back(qx::Format("only the first %zu of the %zu sub-folders of %s, in name order, were merged: "
                                      "a merge takes at most %zu, %zu left out",
                                      m_folder_names.size(), subs.size(), folder.c_str(), m_folder_names.size(),
                                      subs.size() - m_folder_names.size()));
    std::size_t dumps_left_out = 0;
    for (std::size_t i = 0; i < m_folder_names.size(); ++i) {
        const std::string sub = lab::Join(folder, m_folder_names[i]);
        for (const lab::CEntry& dump : lab::Files(sub, ".avg", false, static_cast<std::size_t>(-1))) {
            if (m_block_files.size() >= static_cast<std::size_t>(kMaxDumps)) {
                ++dumps_left_out;
                continue;
            }
            m_block_files.push_back(dump.path);
            numbers.push_back(static_cast<int>(i) + 1);
        }
    }
    if (dumps_left_out > 0)
        left_out.push_back(qx::Format("only the first %d .avg files of the sub-folders of %s, in name order, were "
                                      "merged: a merge takes at most %d, %zu left out",
                                      kMaxDumps, folder.c_str(), kMaxDumps, dumps_left_out));
    if (m_block_files.empty())
        return lab::NothingWritten(m_reporter, "No .avg file in the sub-folders of " + folder);
    CVamasExp exp;
    std::vector<CVamasBlock> blocks;
    int cursor = 0;
    int count = 0;
    std::vector<std::string> kept;
    std::vector<int> kept_numbers;
    for (std::size_t k = 0; k < m_block_files.size(); ++k) {
        const int before = count;
        if (PrescanFile(m_block_files[k].c_str(), count, variant, kind) == 0)
            return 0;
        if (count > before) {
            kept.push_back(m_block_files[k]);
            kept_numbers.push_back(numbers[k]);
        }
    }
    m_block_files = std::move(kept);
    numbers = std::move(kept_numbers);
    if (count > kMaxBlocks) {
        m_failure = TooManyBlocks(count);
        m_failure_file.clear();
    }
    if (count < 1 || count > kMaxBlocks)
        return 0;
    blocks.resize(static_cast<std::size_t>(count));
    exp.SetExperimentalVariable("Dataset", kUnitsDimensionless);
    exp.AddExperimentalVariable("Exp Variable 2", kUnitsDimensionless);
    for (int k = 0; k < static_cast<int>(m_block_files.size()); ++k) {
        const int first = cursor;
        if (ParseFile(exp, blocks, k, cursor, variant, kind) == 0)
            return 0;
        const int number = numbers[static_cast<std::size_t>(k)];
        for (int b = first; b < cursor && b < count; ++b) {
            CVamasBlock& block = blocks[static_cast<std::size_t>(b)];
            if (number >= 1 && number <= static_cast<int>(m_folder_names.size()) &&
                !m_folder_names[static_cast<std::size_t>(number - 1)].empty())
                block.SetSampleIdentifier(m_folder_names[static_cast<std::size_t>(number - 1)]);
            if (block.GetNumberOfExperimentalVariableValues() < 1)
                block.SetNumberOfExperimentalVariables(2);
            block.SetExperimentalVariableValueAt(0, number);
        }
    }
    exp.AddCommentLine("VG Directory Names in PHI format:");
    exp.AddCommentLine(qx::Format("NoSpatialArea: %d ", static_cast<int>(m_folder_names.size())));
    for (std::size_t i = 0; i < m_folder_names.size(); ++i) {
        exp.AddCommentLine(qx::Format("SpatialAreaDef: %d %s 1", static_cast<int>(i) + 1, m_folder_names[i].c_str()));
        exp.AddCommentLine(qx::Format("SpatialAreaDesc: %d %s ", static_cast<int>(i) + 1, "n/a"));
    }
    exp.UpdateNumberOfSpectralRegions();
    const std::string selected = path;
    path = AvantageOutputPath(path, ".mvg");
    const int written = CVamasExp::WriteFile(path, exp, cursor, blocks, -1);
    if (written != 0)
        for (const std::string& note : left_out)
            TellConversionNote(m_reporter, selected, note);
    return written;
}

void CVGAvantage::TellFolderFailure(const std::string& folder, int existing_before)
{
    if (m_failure.empty() || m_existing_count != existing_before)
        return;
    const std::string name = qx::FileNamePart(m_failure_file);
    TellConversionNote(m_reporter, std::string(),
                       folder + ": " + (name.empty() ? std::string() : name + ", ") + m_failure +
                           ", so no VAMAS file was written for it");
}

std::vector<std::string> CVGAvantage::SubFolders(const std::string& folder, int limit)
{
    std::vector<std::string> paths;
    for (const lab::CEntry& sub : lab::Folders(folder, static_cast<std::size_t>(-1)))
        paths.push_back(sub.path);
    const std::size_t kept = static_cast<std::size_t>(limit);
    if (paths.size() > kept) {
        TellConversionNote(m_reporter, std::string(),
                           qx::Format("%s: only the first %zu of its %zu sub-folders, in name order, were taken: a "
                                      "conversion takes at most %zu, %zu left out",
                                      folder.c_str(), kept, paths.size(), kept, paths.size() - kept));
        paths.resize(kept);
    }
    return paths;
}

int CVGAvantage::ConvertFolderFiles(const std::string& path, int variant, int kind)
{
    std::string folder;
    if (!AvantageSelectorFolder(path, folder))
        return 0;
    for (const std::string& sub : SubFolders(folder, kMaxFolders)) {
        m_block_files.clear();
        std::string target = sub;
        const int existing = m_existing_count;
        if (ConvertFile(target, variant, lab::Join(sub, "*.avg"), sub, kind) != 0)
            ++m_created_count;
        else
            TellFolderFailure(sub, existing);
    }
    return 1;
}

int CVGAvantage::ConvertFolderFilesSummary(const std::string& path, int variant, int kind)
{
    std::string folder;
    if (!AvantageSelectorFolder(path, folder))
        return 0;
    for (const std::string& sub : SubFolders(folder, kMaxFolders)) {
        for (const std::string& leaf : SubFolders(sub, kMaxFolders)) {
            m_block_files.clear();
            std::string target = leaf;
            const int existing = m_existing_count;
            if (ConvertFile(target, variant, lab::Join(leaf, "*.avg"), leaf, kind) != 0)
                ++m_created_count;
            else
                TellFolderFailure(leaf, existing);
        }
    }
    return 1;
}
