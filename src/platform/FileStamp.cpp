/*
 * Builds a stamp from a single stat call; a failed call or anything but a regular file, such as a
 * folder, gives the default stamp.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace qx {

CFileStamp CFileStamp::Of(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {true, static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
            static_cast<long long>(info.st_mtim.tv_nsec), static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace qx
