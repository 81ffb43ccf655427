// Joins the blocks of several VAMAS files into one new file: each block
// keeps its analysis, gains a comment line naming its source and new
// experimental-variable values that tell the sources apart. Sources whose
// experiment and scan modes differ from the first source's are passed
// over. The path variants read each source twice (count, then copy) and
// hold one source at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDefaultAngleQuestion;
class CVamasFile;
struct CElementLibraries;
namespace qx {
class IReporter;
}

class CMergeVamasFiles {
public:
    // `progress_owner` (none when null): the view that shows a bar while a
    // source is read from its path; `help_path`: the application's help
    // file, beside which a read finds the instrument transmission files;
    // `libraries`: those a read and the propagation replay processing with.
    explicit CMergeVamasFiles(const void* progress_owner = nullptr, std::string help_path = std::string())
        : m_progress_owner(progress_owner), m_help_path(std::move(help_path))
    {
    }
    CMergeVamasFiles(const void* progress_owner, std::string help_path, const CElementLibraries& libraries);
    // What a source read from its path tells and asks through (see
    // CVamasFile::SetReporter); none: nothing is shown.
    void SetReporter(qx::IReporter& reporter, CDefaultAngleQuestion* angle)
    {
        m_reporter = &reporter;
        m_angle = angle;
    }

    // Variables "Data Set" and "Original Index"; null when a source cannot
    // be read or there is no block to merge.
    std::unique_ptr<CVamasFile> MergeByOriginalIndex(const std::vector<std::string>& paths, bool transfer_row_labels);
    // The first source's variables, each block keeping its own values.
    std::unique_ptr<CVamasFile> MergeByExpVariable(const std::vector<std::string>& paths, bool transfer_row_labels);
    // The same for files in memory, which stay the caller's; null when an
    // entry is null or there is no block to merge.
    std::unique_ptr<CVamasFile> MergeFilesByExpVariable(const std::vector<CVamasFile*>& files,
                                                        bool transfer_row_labels);

    // The data-set name and the comment line of the source at `position`.
    static void SourceNames(const std::string& path, int position, std::string& data_set, std::string& comment);

private:
    enum class Kind { kByIndex, kByVariable, kInMemory };
    // Source `i` and the text naming it: read from a path into `holder`, or
    // the caller's file; null when it cannot be had.
    using SourceAt = std::function<CVamasFile*(std::size_t i, std::unique_ptr<CVamasFile>& holder, std::string& text)>;
    std::unique_ptr<CVamasFile> Merge(std::size_t count, const SourceAt& source, Kind kind, bool transfer_row_labels);
    std::unique_ptr<CVamasFile> MergePaths(const std::vector<std::string>& paths, Kind kind, bool transfer_row_labels);

    const void* m_progress_owner = nullptr;
    std::string m_help_path;
    std::shared_ptr<const CElementLibraries> m_libraries;
    qx::IReporter* m_reporter = nullptr;
    CDefaultAngleQuestion* m_angle = nullptr;
};
