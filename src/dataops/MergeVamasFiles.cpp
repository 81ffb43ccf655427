/*
 * Copies the blocks of several files, one file after another, into a new file headed like the
 * first source. The public methods choose where the sources come from (paths to read or files in
 * memory) and how the experimental variables are filled; all of them end in Merge. Merge asks a
 * callback for each source twice: first to set up the header and count blocks, then to copy them.
 * Files given by path are therefore read twice, and each is released before the next is read. A
 * source that cannot be had ends the merge with null.
 */
#include "dataops/MergeVamasFiles.h"

#include "elements/ElementLibraries.h"
#include "processing/BlockPropagation.h"
#include "processing/ReadVamasFile.h"
#include "settings/ImportSettings.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cctype>

namespace {

// A source that differs from the first in either mode is left out of the merge without an error.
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
    // Blank identifiers are not copied, so the new header keeps what it had.
    first.GetInstrumentModelIdentifier(text);
    if (!qx::TrimLeft(text).empty())
        merged.SetInstrumentModelIdentifier(qx::TrimLeft(text));
    first.GetOperatorIdentifier(text);
    if (!qx::TrimLeft(text).empty())
        merged.SetOperatorIdentifier(qx::TrimLeft(text));
    std::vector<std::string> comment;
    first.GetCommentLines(comment);
    // Lines with this tag are dropped here; Merge adds row labels itself through AddRowLabel when
    // asked to.
    std::erase_if(comment, [](const std::string& line) { return line.find("QuorRowLabel:") != std::string::npos; });
    merged.SetCommentLines(comment);
    merged.ClearExperimentalVariables();
    // Merge fills these two with the number of the source and the first experimental variable
    // value of the block, in this order.
    if (by_index) {
        merged.AddExperimentalVariable("Data Set", kUnitsDimensionless);
        merged.AddExperimentalVariable("Original Index", kUnitsDimensionless);
        return;
    }
    const int count = first.GetNumberOfExperimentalVariables();
    for (int v = 0; v < count; ++v) {
        std::string label;
        e_units units = kUnitsDimensionless;
        // A variable that cannot be read still gets an entry, because Merge writes value v of a
        // block to variable v and a gap would shift the later ones.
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

// Compares without blanks, tabs and case, so "Not Specified" and "NOTSPECIFIED" both match. The
// cast to unsigned char is needed because std::tolower is undefined for negative values.
bool IsNotSpecified(const std::string& text)
{
    std::string squeezed;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return squeezed == "notspecified";
}

}  // namespace

// The libraries are copied into a shared constant object, so the caller's object may change or go
// away afterwards.
CMergeVamasFiles::CMergeVamasFiles(const void* progress_owner, std::string help_path,
                                   const CElementLibraries& libraries)
    : m_progress_owner(progress_owner), m_help_path(std::move(help_path)),
      m_libraries(std::make_shared<const CElementLibraries>(libraries))
{
}

// "D:/data/run1.VMS" gives the data set "run1" and the comment "run1.VMS Dir:D:/data/". A path
// without a folder, or with its only slash at the front, gives "Dataset" with the position,
// counted from 0, and the path itself as comment.
void CMergeVamasFiles::SourceNames(const std::string& path, int position, std::string& data_set, std::string& comment)
{
    data_set = qx::Format("Dataset %d", position);
    comment = path;
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string directory = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    data_set = name;
    const std::size_t dot = name.rfind('.');
    // Only a .vms extension is cut, in either case; "run1.txt" stays whole, and so does a name
    // that is nothing but ".vms".
    if (dot != std::string::npos && dot > 0 && qx::ToLower(qx::Trim(name.substr(dot))) == ".vms")
        data_set = name.substr(0, dot);
    comment = name + " Dir:" + directory;
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeByOriginalIndex(const std::vector<std::string>& paths,
                                                                   bool transfer_row_labels)
{
    return MergePaths(paths, Kind::kByIndex, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeByExpVariable(const std::vector<std::string>& paths,
                                                                 bool transfer_row_labels)
{
    return MergePaths(paths, Kind::kByVariable, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergeFilesByExpVariable(const std::vector<CVamasFile*>& files,
                                                                      bool transfer_row_labels)
{
    // The files belong to the caller, so the holder stays empty. A null entry is passed on as null
    // and ends the merge.
    return Merge(
        files.size(),
        [&files](std::size_t i, std::unique_ptr<CVamasFile>&, std::string& text) {
            CVamasFile* file = files[i];
            text = file ? file->GetFileName() : std::string();
            return file;
        },
        Kind::kInMemory, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::MergePaths(const std::vector<std::string>& paths, Kind kind,
                                                         bool transfer_row_labels)
{
    // The holder lives in the loop of Merge and owns the file, so the returned pointer is valid
    // for one turn only. Libraries and reporter are set before the read so that they are in place
    // while it runs.
    return Merge(
        paths.size(),
        [this, &paths](std::size_t i, std::unique_ptr<CVamasFile>& holder, std::string& text) -> CVamasFile* {
            text = paths[i];
            holder = std::make_unique<CVamasFile>();
            if (m_libraries)
                holder->SetLibraries(*m_libraries);
            if (m_reporter != nullptr)
                holder->SetReporter(*m_reporter, m_angle);
            if (!ReadVamasFile(*holder, paths[i], nullptr, m_progress_owner, m_help_path)) {
                holder.reset();
                return nullptr;
            }
            return holder.get();
        },
        kind, transfer_row_labels);
}

std::unique_ptr<CVamasFile> CMergeVamasFiles::Merge(std::size_t count, const SourceAt& source_at, Kind kind,
                                                    bool transfer_row_labels)
{
    if (count == 0)
        return nullptr;
    const bool by_index = kind == Kind::kByIndex;
    auto merged = std::make_unique<CVamasFile>();
    CVamasExp& header = merged->GetExperiment();

    // Pass one: the header of the first source and the number of blocks.
    std::int64_t total = 0;
    // Takes in the sources with other modes too: one source without row labels makes it false.
    bool all_have_labels = true;
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<CVamasFile> holder;
        std::string text;
        const CVamasFile* source = source_at(i, holder, text);
        if (!source)
            return nullptr;
        all_have_labels = all_have_labels && source->GetNumberOfRowLabels() > 0;
        // The header must be set before the comparison below, which measures each source against
        // it.
        if (i == 0) {
            SetUpHeader(header, source->GetExperiment(), by_index);
            merged->SetSourceAnalyserAngle(source->GetSourceAnalyserAngle());
        }
        if (SameModes(source->GetExperiment(), header))
            total += source->GetNumberOfBlocks();
    }
    // The sum is kept in 64 bits, so it cannot wrap before it is compared with the limit; only
    // then is it narrowed to int. No blocks at all gives null.
    if (total == 0 || total > CVamasFile::kMaxBlocks || !merged->SetNumberOfBlocks(static_cast<int>(total)))
        return nullptr;

    // Pass two: the blocks, their variables, names and the row labels.
    const CImportSettings* settings = GetImportSettings();
    const bool name_blocks = !(settings && settings->m_copy_vb_no_filename);
    // A block holding fewer values than the merged file has variables.
    const double missing_value = kind == Kind::kInMemory ? 1e-37 : 0.0;
    int merged_count = 0;
    const int variables = header.GetNumberOfExperimentalVariables();
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<CVamasFile> holder;
        std::string text;
        CVamasFile* source = source_at(i, holder, text);
        if (!source)
            return nullptr;
        if (!SameModes(source->GetExperiment(), header))
            continue;
        // The region count and the lookups below use this list, so it is built first. For files in
        // memory this works on the caller's object.
        source->BuildSpectralRegionList();
        std::vector<int> region_rows(static_cast<size_t>(std::max(0, source->GetSpectralRegionCount())), 0);
        std::string data_set, comment;
        SourceNames(text, static_cast<int>(i), data_set, comment);
        // The bound on `total` keeps to the blocks allotted in pass one, even if a file read again
        // now holds more.
        for (int b = 0; b < source->GetNumberOfBlocks() && merged_count < total; ++b) {
            int region = -1;
            std::string region_name;
            // Counts the blocks in each spectral region; the largest count later serves as the
            // number of rows of this source.
            if (source->FindBlockSpectralRegion(b, &region, region_name) && region >= 0 &&
                region < static_cast<int>(region_rows.size()))
                ++region_rows[static_cast<size_t>(region)];
            CVamasBlock* target = merged->GetBlock(merged_count);
            CVamasBlock* block = source->GetBlock(b);
            if (!target || !block)
                return nullptr;
            target->CopyFrom(*block, header, merged_count, 0, 1, 1);
            PropagateFrom(*target, block,
                          {.processing = true, .regions = true, .components = true, .iterate = true, .prefit = true},
                          m_libraries.get());
            PropagateAnnotationsFrom(*target, block);
            // The block may bring another number of variables, so it is fitted to the header
            // before values are set by index.
            target->SetNumberOfExperimentalVariables(variables);
            const int held = block->GetNumberOfExperimentalVariableValues();
            if (by_index) {
                // Sources are numbered from 0 and those left out keep their number: if source 1 is
                // skipped, the blocks carry 0 and 2.
                target->SetExperimentalVariableValueAt(0, static_cast<double>(i));
                target->SetExperimentalVariableValueAt(1, held > 0 ? block->GetExperimentalVariableValueAt(0) : 0.0);
            } else {
                // With three variables and a block holding only the value 5, the result is 5 and
                // two missing values: 0 for files read from paths, 1e-37 for files in memory. A
                // block holding none gets 0 throughout.
                for (int v = 0; v < variables; ++v)
                    target->SetExperimentalVariableValueAt(
                        v, v < held ? block->GetExperimentalVariableValueAt(v) : held == 0 ? 0.0 : missing_value);
            }
            if (name_blocks)
                target->InsertCommentLine(comment);
            // Samples without a name take that of their data set, which keeps the sources apart in
            // the merged file.
            if (IsNotSpecified(target->GetSampleIdentifier()))
                target->SetSampleIdentifier(data_set);
            ++merged_count;
        }
        // By index, labels are taken only when each source has some; the other kinds take whatever
        // a source offers.
        if (source->GetNumberOfBlocks() > 0 && transfer_row_labels && (all_have_labels || !by_index)) {
            // Regions with 4, 4 and 3 blocks make 4 rows, so at most the first 4 labels of the
            // source are added.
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
