/*
 * Joins the blocks of several VAMAS files into one new file, in two passes over the sources. The
 * first pass takes the header from the first source and counts the blocks of those with the same
 * modes, so that the merged file can be sized once; the second copies the blocks and sets their
 * variables, comments and sample names. Both passes get their sources through a reader function,
 * which either loads a file from its path or lends one already open. A source that cannot be had,
 * or a missing block, ends the merge with null.
 */
#include "app/MergeVamasFiles.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cctype>

namespace {

std::unique_ptr<CVamasFile> ReadSource(const std::string& path)
{
    auto file = std::make_unique<CVamasFile>();
    if (!file->Read(path, 0))
        return nullptr;
    return file;
}

// Decides which sources take part. Both passes have to ask the same question, or the block count
// of the first would not fit the copying of the second.
bool SameModes(const CVamasExp& a, const CVamasExp& b)
{
    return a.GetExperimentMode() == b.GetExperimentMode() && a.GetScanMode() == b.GetScanMode();
}

// The merged header from the first source.
void SetUpHeader(CVamasExp& merged, const CVamasExp& first, bool by_index)
{
    merged.SetExperimentMode(first.GetExperimentMode());
    merged.SetScanMode(first.GetScanMode());
    std::string text;
    first.GetInstrumentModelIdentifier(text);
    // A blank identifier is not copied, so the merged header keeps what it had; the same holds for
    // the operator below.
    if (!qx::TrimLeft(text).empty())
        merged.SetInstrumentModelIdentifier(qx::TrimLeft(text));
    first.GetOperatorIdentifier(text);
    if (!qx::TrimLeft(text).empty())
        merged.SetOperatorIdentifier(qx::TrimLeft(text));
    std::vector<std::string> comment;
    first.GetCommentLines(comment);
    // Lines with this marker are left behind; the merged file gets its row labels through
    // AddRowLabel in the second pass.
    std::erase_if(comment, [](const std::string& line) { return line.find("QuorRowLabel:") != std::string::npos; });
    merged.SetCommentLines(comment);
    merged.ClearExperimentalVariables();
    if (by_index) {
        // The order matters: Merge writes the source's position to variable 0 and the block's own
        // first value to variable 1.
        merged.AddExperimentalVariable("Data Set", kUnitsDimensionless);
        merged.AddExperimentalVariable("Original Index", kUnitsDimensionless);
        return;
    }
    const int count = first.GetNumberOfExperimentalVariables();
    for (int v = 0; v < count; ++v) {
        std::string label;
        e_units units = kUnitsDimensionless;
        // A variable that cannot be read still gets a placeholder, so that later ones keep their
        // index and the block values copied by index stay under the right label.
        if (!first.GetExperimentalVariable(v, label, units)) {
            merged.AddExperimentalVariable("Error", kUnitsDimensionless);
            continue;
        }
        label = qx::TrimLeft(label);
        merged.AddExperimentalVariable(label.empty() ? "Not Specified" : label, units);
    }
    if (count == 0)
        merged.AddExperimentalVariable("No Exp Variable Found", kUnitsDimensionless);
}

bool IsNotSpecified(const std::string& text)
{
    // Blanks and tabs are dropped and case is ignored, so " Not  specified" matches. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    std::string squeezed;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return squeezed == "notspecified";
}

}  // namespace

void CMergeVamasFiles::SourceNames(const std::string& path, int position, std::string& data_set, std::string& comment)
{
    // These defaults stay for a path without a folder or directly under the root. Otherwise
    // "/data/run/Gold.vms" gives the data set "Gold" and the comment "Gold.vms Dir:/data/run/".
    // Only the ending .vms is cut, in any case; other endings stay part of the name.
    data_set = qx::Format("Dataset %d", position);
    comment = path;
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string directory = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    data_set = name;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && qx::ToLower(qx::Trim(name.substr(dot))) == ".vms")
        data_set = name.substr(0, dot);
    comment = name + " Dir:" + directory;
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeByOriginalIndex(const std::vector<std::string>& paths,
                                                                   bool transfer_row_labels)
{
    return Merge(paths, true, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeByExpVariable(const std::vector<std::string>& paths,
                                                                 bool transfer_row_labels)
{
    return Merge(paths, false, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeFilesByExpVariable(const std::vector<CVamasFile*>& files,
                                                                      bool transfer_row_labels)
{
    // The paths serve only to name the data sets, as the reader below lends the open files and
    // leaves its holder empty. The caller keeps ownership. One null file refuses the whole merge
    // before anything is built.
    std::vector<std::string> paths;
    for (const CVamasFile* file : files) {
        if (file == nullptr)
            return nullptr;
        paths.push_back(file->GetFileName());
    }
    return Merge(paths, [&files](int i, std::unique_ptr<CVamasFile>&) { return files[static_cast<size_t>(i)]; },
                 false, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::Merge(const std::vector<std::string>& paths, bool by_index,
                                                    bool transfer_row_labels)
{
    return Merge(paths,
                 [&paths](int i, std::unique_ptr<CVamasFile>& holder) {
                     // The holder owns the file for one turn of the caller's loop, so one source
                     // at a time is in memory, at the price of reading each path again in the
                     // second pass.
                     holder = ReadSource(paths[static_cast<size_t>(i)]);
                     return holder.get();
                 },
                 by_index, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::Merge(const std::vector<std::string>& paths, const SourceReader& read,
                                                    bool by_index, bool transfer_row_labels)
{
    if (paths.empty())
        return nullptr;
    auto merged = std::make_unique<CVamasFile>();
    CVamasExp& header = merged->GetExperiment();

    // Pass one: the header of the first source and the number of blocks.
    std::int64_t total = 0;
    bool all_have_labels = true;
    bool first = true;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        std::unique_ptr<CVamasFile> holder;
        CVamasFile* source = read(i, holder);
        if (!source)
            return nullptr;
        // Judged over all sources, including those whose modes keep their blocks out.
        all_have_labels = all_have_labels && source->GetNumberOfRowLabels() > 0;
        if (first) {
            SetUpHeader(header, source->GetExperiment(), by_index);
            first = false;
        }
        if (SameModes(source->GetExperiment(), header))
            total += source->GetNumberOfBlocks();
    }
    // The sum is kept in 64 bits and checked against the limit before it is narrowed to int, so
    // many large sources cannot overflow it.
    if (total == 0 || total > CVamasFile::kMaxBlocks || !merged->SetNumberOfBlocks(static_cast<int>(total)))
        return nullptr;

    // Pass two: the blocks, their variables, names and the row labels.
    int count = 0;
    const int variables = header.GetNumberOfExperimentalVariables();
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        std::unique_ptr<CVamasFile> holder;
        CVamasFile* source = read(i, holder);
        if (!source)
            return nullptr;
        if (!SameModes(source->GetExperiment(), header))
            continue;
        source->BuildSpectralRegionList();
        // Counts the blocks of each spectral region of this source. The list has to be built
        // first, as the size here and the look-ups below depend on it.
        std::vector<int> region_rows(static_cast<size_t>(std::max(0, source->GetSpectralRegionCount())), 0);
        std::string data_set, comment;
        SourceNames(paths[static_cast<size_t>(i)], i, data_set, comment);
        // The bound on count keeps the copying within the blocks reserved, even if a source yields
        // more blocks on its second reading.
        for (int b = 0; b < source->GetNumberOfBlocks() && count < total; ++b) {
            int region = -1;
            std::string region_name;
            if (source->FindBlockSpectralRegion(b, &region, region_name) && region >= 0 &&
                region < static_cast<int>(region_rows.size()))
                ++region_rows[static_cast<size_t>(region)];
            CVamasBlock* target = merged->GetBlock(count);
            CVamasBlock* block = source->GetBlock(b);
            if (!target || !block)
                return nullptr;
            target->CopyFrom(*block, header, count, 0, 1, 1);
            target->PropagateFrom(block, 1, 1, 1, 0, 1, 1);
            target->PropagateAnnotationsFrom(block);
            // Set after the copying, so that the block ends with the header's number of variables,
            // whatever its source had. Values the source lacks become 0 below.
            target->SetNumberOfExperimentalVariables(variables);
            if (by_index) {
                // The position counts skipped sources too: if the second of three has other modes,
                // the values are 0 and 2.
                target->SetExperimentalVariableValueAt(0, i);
                target->SetExperimentalVariableValueAt(
                    1, block->GetNumberOfExperimentalVariableValues() > 0 ? block->GetExperimentalVariableValueAt(0) : 0.0);
            } else {
                for (int v = 0; v < variables; ++v)
                    target->SetExperimentalVariableValueAt(
                        v, v < block->GetNumberOfExperimentalVariableValues() ? block->GetExperimentalVariableValueAt(v) : 0.0);
            }
            target->InsertCommentLine(comment);
            if (IsNotSpecified(target->GetSampleIdentifier()))
                target->SetSampleIdentifier(data_set);
            ++count;
        }
        if (source->GetNumberOfBlocks() > 0 && transfer_row_labels && (all_have_labels || !by_index)) {
            // The fullest region gives the number of rows: regions with 4, 4 and 2 blocks make 4
            // rows, so at most 4 labels are taken. When merging by index, labels are passed on
            // only if every source has some.
            const int rows = region_rows.empty() ? 0 : *std::max_element(region_rows.begin(), region_rows.end());
            for (int r = 0; r < rows && r < source->GetNumberOfRowLabels(); ++r) {
                const std::string label = source->GetRowLabel(r);
                if (label != "Not Specified")
                    merged->AddRowLabel(label);
            }
        }
    }
    return merged;
}
