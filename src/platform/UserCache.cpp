/*
 * Builds the cache path from the environment alone, without touching the disk.
 */
#include "platform/UserCache.h"

#include <cstdlib>

namespace qx {

std::string UserCacheFolder()
{
    // A relative or empty value is skipped, and HOME is tried next.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/QuorXPS";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/QuorXPS";
    return {};
}

}  // namespace qx
