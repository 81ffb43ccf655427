/*
 * Opens the file through its already opened folder when a scope is current, and hands out a
 * /proc/self/fd path to that descriptor. Every refusal leaves the path empty.
 */
#include "platform/ConfinedRead.h"

#include "platform/ConfinedFolders.h"
#include "platform/ConfinedWrites.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

CConfinedRead::CConfinedRead(const std::string& path)
{
    const CConfinedFolders* confined = CConfinedWrites::Current();
    if (confined == nullptr) {
        m_path = path;
        return;
    }
    if (path.empty() || path.find('\0') != std::string::npos)
        return;
    const std::filesystem::path named(path);
    const std::string name = named.filename().string();
    if (name.empty() || name == "." || name == "..")
        return;
    // A bare file name has no parent part, so its folder is the current one.
    const std::string folder_path = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    const int folder = open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    if (confined->ContainsDescriptor(folder)) {
        // Not blocking on a pipe put in its place; only a regular file is read.
        const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        // The type is read from the open descriptor, so it holds for the very file that will be
        // read.
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            m_fd = fd;
            m_path = "/proc/self/fd/" + std::to_string(fd);
        } else if (fd >= 0) {
            close(fd);
        }
    }
    close(folder);
}

CConfinedRead::~CConfinedRead()
{
    // From here on Path() no longer leads to the file.
    if (m_fd >= 0)
        close(m_fd);
}

}  // namespace qx
