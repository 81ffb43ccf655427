// A file's size, modification time and inode: what tells whether it changed
// since it was last seen.
#pragma once

#include <string>

namespace qx {

struct CFileStamp {
    bool exists = false;  // a regular file was there
    long long size = 0, seconds = 0, nanoseconds = 0;
    unsigned long long inode = 0;

    bool operator==(const CFileStamp&) const = default;

    // The stamp of the regular file at `path`; one that does not exist for
    // anything else.
    static CFileStamp Of(const std::string& path);
};

}  // namespace qx
