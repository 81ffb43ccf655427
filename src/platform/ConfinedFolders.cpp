/*
 * Turns a path into one without symbolic links and accepts it only below one of the stored
 * folders. Those are made canonical at construction, so a plain text comparison in Contains is
 * enough. Resolve follows the folder part first and then the last component, starting over for
 * each link found there. ContainsDescriptor asks the same question of something already open,
 * using the path the system reports for it.
 */
#include "platform/ConfinedFolders.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::string LinkTarget(const std::string& path)
{
    std::string buffer(4096, '\0');
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target short without an error, so a full buffer counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// The folder with its links followed; folders that do not exist yet are
// taken as named below the deepest one that does (they hold no link yet).
// Empty when that is not possible.
fs::path ResolveFolder(const fs::path& folder)
{
    std::vector<fs::path> missing;
    fs::path existing = folder;
    for (;;) {
        struct stat info {};
        // lstat also finds a link that points at nothing. The climb stops there and canonical then
        // fails, so such a link is not mistaken for a missing folder.
        if (lstat(existing.c_str(), &info) == 0)
            break;
        if (errno != ENOENT || !existing.has_relative_path())
            return {};
        missing.push_back(existing.filename());
        existing = existing.parent_path();
    }
    std::error_code error;
    fs::path resolved = fs::canonical(existing, error);
    if (error || !fs::is_directory(resolved, error))
        return {};
    // The names were gathered deepest first. For /a/new/sub with only /a present, missing holds
    // sub, new, and the reverse walk gives /a/new/sub.
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (name->empty() || *name == "." || *name == "..")
            return {};
        resolved /= *name;
    }
    return resolved;
}

}  // namespace

CConfinedFolders::CConfinedFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (folder.empty() || folder.find('\0') != std::string::npos)
            continue;
        std::error_code error;
        const fs::path resolved = fs::canonical(folder, error);
        if (!error && fs::is_directory(resolved, error) && !error)
            m_folders.push_back(resolved.string());
    }
}

std::string CConfinedFolders::Resolve(const std::string& path) const
{
    if (path.empty() || path.find('\0') != std::string::npos || m_folders.empty())
        return {};
    std::error_code error;
    fs::path current = fs::absolute(path, error);
    if (error)
        return {};
    // Up to 40 links in the last component are followed; a longer chain or a loop runs out of
    // passes and gives an empty result.
    for (int links = 0; links <= kMaxLinks; ++links) {
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..") {
            // A folder named by its trailing separator or by a dot: it must exist.
            const fs::path folder = fs::canonical(current, error);
            if (error)
                return {};
            return Contains(folder.string()) ? folder.string() : std::string();
        }
        const fs::path parent = ResolveFolder(current.parent_path());
        if (parent.empty())
            return {};
        const fs::path candidate = parent / name;
        struct stat info {};
        if (lstat(candidate.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return Contains(candidate.string()) ? candidate.string() : std::string();
        const std::string target = LinkTarget(candidate.string());
        if (target.empty())
            return {};
        // A relative target counts from the folder holding the link, already resolved. The next
        // pass resolves the new path from the start, as its folders may be links too.
        current = target.front() == '/' ? fs::path(target) : parent / target;
    }
    return {};
}

bool CConfinedFolders::StillResolves(const std::string& resolved) const
{
    return !resolved.empty() && Resolve(resolved) == resolved;
}

// Compares text only, so the path must already be resolved: a ".." inside it would not be noticed.
bool CConfinedFolders::Contains(const std::string& resolved) const
{
    if (resolved.empty() || resolved.front() != '/')
        return false;
    for (const std::string& folder : m_folders) {
        if (folder == "/" || resolved == folder)
            return true;
        // The separator check keeps /database out of /data, while /data/base is accepted.
        if (resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
            resolved[folder.size()] == '/')
            return true;
    }
    return false;
}

bool CConfinedFolders::ContainsDescriptor(int fd) const
{
    if (fd < 0)
        return false;
    const std::string path = LinkTarget("/proc/self/fd/" + std::to_string(fd));
    // A file or folder removed since it was opened has no place any more.
    if (path.empty() || path.ends_with(" (deleted)"))
        return false;
    return Contains(path);
}

}  // namespace qx
