// The recent-file list of the File menu: most recent first, at most `size`
// paths, kept in a profile section as "File1" ... "FileN". Paths compare
// exactly (file names are case-sensitive here).
#pragma once

#include <string>
#include <vector>

namespace qx {

class CProfile;

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 8, std::string section = "Recent File List", std::string entry_prefix = "File");

    // Puts the path first; an equal path already in the list moves up.
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const std::string& operator[](int index) const { return m_paths.at(static_cast<std::size_t>(index)); }

    void ReadList(const CProfile& profile);
    // Writes every slot (an emptied slot is removed from the profile).
    void WriteList(CProfile& profile) const;
    const std::string& Section() const { return m_section; }

private:
    int m_size;
    std::string m_section;
    std::string m_prefix;
    std::vector<std::string> m_paths;
};

}  // namespace qx
