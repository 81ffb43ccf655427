// A file's bytes read whole, for readers that parse them in memory.
#pragma once

#include <string>

namespace qx {

// The bytes of the file at `path`: a regular file in one read of its size,
// anything else as its bytes come (a folder gives none); a read that fails
// ends them there. False, with no bytes, when the file cannot be opened.
bool ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace qx
