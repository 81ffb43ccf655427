// Folder searches of the Avantage and laboratory conversions: the entries of a folder
// whose names end in an extension (letter case ignored), in a fixed order
// (names compared without regard to case).
#pragma once

#include <string>
#include <vector>

namespace lab {

struct CEntry {
    std::string name;
    std::string path;
};

// The separator a path uses ('\' when it has one and no '/').
char SeparatorOf(const std::string& path);
std::string Join(const std::string& folder, const std::string& name);
// Plain files of `folder` (not hidden) whose names end in `extension`,
// skipping names that hold ".vms" after their first character when
// `skip_vms`; at most `limit`.
std::vector<CEntry> Files(const std::string& folder, const std::string& extension, bool skip_vms, std::size_t limit);
// Sub-folders of `folder`: not hidden, not symbolic links; at most `limit`.
std::vector<CEntry> Folders(const std::string& folder, std::size_t limit);
// Whether `path` names an existing plain file.
bool FileExists(const std::string& path);

}  // namespace lab
