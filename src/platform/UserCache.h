// The program's folder in the user's cache (XDG base directories), for data
// that can always be made again from its source.
#pragma once

#include <string>

namespace qx {

// $XDG_CACHE_HOME/QuorXPS (an absolute XDG_CACHE_HOME), else
// $HOME/.cache/QuorXPS; empty when neither is known. The folder may not exist.
std::string UserCacheFolder();

}  // namespace qx
