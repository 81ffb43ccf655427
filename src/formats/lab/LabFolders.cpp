/*
 * Lists the files or sub-folders of one folder in a fixed order and builds their paths. Files and
 * Folders both filter the sorted listing, so a limit keeps the first matches in name order. Join
 * makes each path with the separator the folder already uses.
 */
#include "formats/lab/LabFolders.h"

#include "platform/FolderListing.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <filesystem>

namespace lab {

namespace {

std::vector<qx::CFolderEntry> Sorted(const std::string& folder)
{
    std::vector<qx::CFolderEntry> entries = qx::ListFolder(folder);
    std::sort(entries.begin(), entries.end(), [](const qx::CFolderEntry& a, const qx::CFolderEntry& b) {
        const int c = qx::CompareNoCase(a.name, b.name);
        // Names that differ only in case are ordered by their exact characters, so the result does
        // not depend on the order of the listing.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

}  // namespace

char SeparatorOf(const std::string& path)
{
    return path.find('/') == std::string::npos && path.find('\\') != std::string::npos ? '\\' : '/';
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    // A folder that ends in a separator gets no second one: "C:\data" and "x.dts" give
    // "C:\data\x.dts".
    return last == '/' || last == '\\' ? folder + name : folder + SeparatorOf(folder) + name;
}

std::vector<CEntry> Files(const std::string& folder, const std::string& extension, bool skip_vms, std::size_t limit)
{
    std::vector<CEntry> out;
    for (const qx::CFolderEntry& e : Sorted(folder)) {
        // Tested before the filters, so only accepted entries count towards the limit.
        if (out.size() >= limit)
            break;
        if (e.directory || e.hidden || !qx::EndsWithNoCase(e.name, extension))
            continue;
        const std::size_t vms = e.name.find(".vms");
        if (skip_vms && vms != std::string::npos && vms > 0)
            continue;
        out.push_back({e.name, Join(folder, e.name)});
    }
    return out;
}

std::vector<CEntry> Folders(const std::string& folder, std::size_t limit)
{
    std::vector<CEntry> out;
    for (const qx::CFolderEntry& e : Sorted(folder)) {
        if (out.size() >= limit)
            break;
        if (!e.directory || e.hidden || e.symlink)
            continue;
        out.push_back({e.name, Join(folder, e.name)});
    }
    return out;
}

bool FileExists(const std::string& path)
{
    // With an error code the check returns false on failure instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace lab
