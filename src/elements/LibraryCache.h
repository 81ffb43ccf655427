// The entries of a library file as read, kept in the user's cache folder in
// a binary form that loads without parsing. A cached copy serves only while
// its file has the size, time and inode it had when it was read; anything
// else (another file, a damaged or foreign cache file) is read afresh.
#pragma once

#include "elements/ElLibEntry.h"
#include "platform/FileStamp.h"

#include <string>
#include <vector>

class CLibraryCache {
public:
    // The file's format number and entries from the cache; false when the
    // cache holds no copy made from the file as it is now (`stamp`).
    static bool Load(const std::string& path, const qx::CFileStamp& stamp, int& format,
                     std::vector<CElLibEntry>& entries);
    // Keeps the entries read from the file when it had `stamp`; a cache that
    // cannot be written is left as it is.
    static void Store(const std::string& path, const qx::CFileStamp& stamp, int format,
                      const std::vector<CElLibEntry>& entries);
    // Where the copy of the file at `path` goes; empty without a cache folder.
    static std::string CachePath(const std::string& path);
};
