/*
 * Lists the files of a series, asks whether to process them and names the profile outputs.
 * ListSpectrumTables runs ListSeriesFiles once or twice with different extensions. AvoidTakenPath
 * relies on the four-character ending that ProfileOutputPath appends.
 */
#include "formats/sims/SeriesFolder.h"

#include "convert/ConvertPaths.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"

#include <algorithm>

namespace sims {

bool ListSeriesFiles(const std::string& chosen, const std::string& extension, std::size_t limit,
                     std::vector<SeriesFile>& files)
{
    files.clear();
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(chosen, mask, folder))
        return false;
    // The mask ends in '*': what stands before it is the folder and its separator.
    const std::string prefix = mask.substr(0, mask.size() - 1);
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        if (files.size() >= limit)
            break;
        if (!qx::EndsWithNoCase(entry.name, extension))
            continue;
        const std::string path = prefix + entry.name;
        files.push_back({qx::ToLower(path), path});
    }
    // Paths that differ only in case share a key; the real path then decides, so the order does
    // not depend on the listing.
    std::sort(files.begin(), files.end(), [](const SeriesFile& a, const SeriesFile& b) {
        return a.key != b.key ? a.key < b.key : a.path < b.path;
    });
    return true;
}

bool ListSpectrumTables(const std::string& chosen, std::vector<SeriesFile>& files)
{
    if (!ListSeriesFiles(chosen, ".txt", kMaxSeriesFiles, files))
        return false;
    // The same path has just resolved to a folder, so the second result is not checked; the list
    // may still be empty when true is returned.
    if (files.empty())
        ListSeriesFiles(chosen, ".ion", kMaxSeriesFiles, files);
    return true;
}

bool ConfirmSeries(qx::IReporter& reporter, std::size_t count)
{
    return reporter.Show(qx::Format("Process %d Files\nContinue?", static_cast<int>(count)), qx::MsgButtons::YesNo,
                         qx::MsgIcon::None) == qx::MsgAnswer::Yes;
}

std::string ProfileOutputPath(const std::string& path, const std::string& cut)
{
    const std::size_t separator = qx::LastSeparator(path);
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    std::string output = path;
    // The position found in the lower-cased copy cuts the original: "Run.XYT" with ".xyt" matches
    // at 3, leaving "Run" and giving "Run.vms".
    const std::size_t at = cut.empty() ? std::string::npos : qx::ToLower(path).rfind(qx::ToLower(cut));
    if (at != std::string::npos && at > 0 && at >= name_start)
        output.resize(at);
    return qx::TrimRight(output) + ".vms";
}

std::string AvoidTakenPath(const std::string& output, const std::vector<std::string>& taken)
{
    if (std::find(taken.begin(), taken.end(), output) == taken.end())
        return output;
    // Removes the four characters of ".vms", so the output must end with it: "a.vms" becomes
    // "a_profile.vms".
    return output.substr(0, output.size() - 4) + "_profile.vms";
}

}  // namespace sims
