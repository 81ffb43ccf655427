/*
 * Walks one folder with the error-code forms of std::filesystem, so a folder that cannot be opened
 * or read further ends the listing, and the entries gathered so far are returned.
 */
#include "platform/FolderListing.h"

#include <filesystem>

namespace qx {

std::vector<CFolderEntry> ListFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<CFolderEntry> entries;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    if (error)
        return entries;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        CFolderEntry found;
        found.name = entry.path().filename().string();
        if (found.name == "." || found.name == "..")
            continue;
        std::error_code ignored;
        // Follows no link, while is_directory does: a link to a folder gets both flags.
        found.symlink = entry.is_symlink(ignored);
        found.directory = entry.is_directory(ignored);
        found.hidden = !found.name.empty() && found.name[0] == '.';
        entries.push_back(std::move(found));
    }
    return entries;
}

}  // namespace qx
