// Path helpers of the converters: folder and search pattern of a path, its
// last component and extension with either separator, and the case-blind
// lookup of a file name read from a file's content.
#pragma once

#include <string>
#include <string_view>

namespace qx {

// Position of the last '/' or '\' of `path`, or npos.
std::size_t LastSeparator(std::string_view path);
// Where the last component of `path` starts: after its last separator, or 0.
// Converters name their outputs from that component only, so that a dot or
// an extension in a folder's name never decides where an output goes.
std::size_t NameStart(std::string_view path);
// The last component of `path` (after the last separator).
std::string FileNamePart(std::string_view path);
// Everything before the last separator; empty when there is none.
std::string FolderPart(std::string_view path);
// The extension of the last component, from its last '.' on; empty without one.
std::string ExtensionPart(std::string_view path);

// The folder that holds `path` and a pattern for every entry of it
// ("<folder>/*", with the separator the path uses). False, with both outputs empty, when the path has no '.'
// or no separator after its first character.
bool GetFolderSearchMask(std::string path, std::string& searchMask, std::string& folder);

// `name`, as read from a file, taken as a file name inside `folder`: only its
// last component counts (either separator), so it never leaves the folder.
// An existing entry that differs only in case is found. Empty when the name
// has no usable last component ("", ".", "..").
std::string ResolveNameInFolder(const std::string& folder, std::string_view name);

}  // namespace qx
