// File-dialog filters in the program's form "Name (*.ext)|*.ext|All Files
// (*.*)|*.*||": pairs of a display name and ";"-separated patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;  // "*.vms", "*.*"
};

std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// True when the file name matches the pattern ("*" and "?" wildcards;
// letters compare without regard to case; "*.*" matches every name).
bool MatchesPattern(std::string_view file_name, std::string_view pattern);

// The path with ".ext" appended when its file name has no extension and
// `default_ext` ("vms" or ".vms") is not empty.
std::string WithDefaultExtension(const std::string& path, std::string_view default_ext);

}  // namespace qx
