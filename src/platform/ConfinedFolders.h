// Paths named by outside input (a client of the command server) confined to
// a set of folders. A path resolves as the file it names would be opened:
// its folder is followed through every symbolic link (folders that do not
// exist yet are taken as named), and a last component that is a link is
// followed too, also when it points at nothing yet. A path that then lies outside every folder is refused. The
// check on an open descriptor (ContainsDescriptor) closes the gap between
// a check and the use of the path (see CConfinedWrites).
#pragma once

#include <string>
#include <vector>

namespace qx {

class CConfinedFolders {
public:
    CConfinedFolders() = default;  // no folder: every path is refused
    // Folders that do not exist are dropped.
    explicit CConfinedFolders(const std::vector<std::string>& folders);

    bool IsEmpty() const { return m_folders.empty(); }
    const std::vector<std::string>& Folders() const { return m_folders; }

    // The path with its links followed, or empty when it cannot be resolved
    // (no such folder, a loop of links, a NUL character) or lies outside.
    std::string Resolve(const std::string& path) const;
    // True when a path returned by Resolve still resolves to itself: no
    // symbolic link has been put in its way since.
    bool StillResolves(const std::string& resolved) const;
    // True when the resolved path lies within a folder.
    bool Contains(const std::string& resolved) const;
    // True when the open file or folder lies within a folder.
    bool ContainsDescriptor(int fd) const;

private:
    std::vector<std::string> m_folders;  // resolved
};

}  // namespace qx
