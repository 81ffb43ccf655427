// The entries of one folder, as the folder conversions search them: names
// with their kind, hidden (leading ".") and symbolic-link flags.
#pragma once

#include <string>
#include <vector>

namespace qx {

struct CFolderEntry {
    std::string name;
    bool directory = false;
    bool hidden = false;
    bool symlink = false;
};

// The entries of `folder` (not recursive, without "." and ".."), in no
// particular order; empty when the folder cannot be listed.
std::vector<CFolderEntry> ListFolder(const std::string& folder);

}  // namespace qx
