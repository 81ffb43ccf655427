/*
 * Keeps distinct paths, newest first, and copies them to and from profile entries numbered from 1.
 * Changes stay in memory until WriteList is called, and ReadList replaces whatever the list held.
 */
#include "platform/RecentFileList.h"

#include "platform/Profile.h"
#include "platform/StringUtil.h"

#include <algorithm>

namespace qx {

CRecentFileList::CRecentFileList(int size, std::string section, std::string entry_prefix)
    : m_size(std::max(1, size)), m_section(std::move(section)), m_prefix(std::move(entry_prefix))
{
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_size)
        m_paths.resize(static_cast<std::size_t>(m_size));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_paths.erase(m_paths.begin() + index);
}

void CRecentFileList::ReadList(const CProfile& profile)
{
    m_paths.clear();
    // Empty and repeated slots are skipped, so gaps close up: slots a, empty, b give the list a,
    // b.
    for (int i = 1; i <= m_size; ++i) {
        const std::string path = profile.GetString(m_section, m_prefix + Format("%d", i));
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
}

void CRecentFileList::WriteList(CProfile& profile) const
{
    // Goes through all m_size slots, so entries left by a longer list disappear: with size 4 and
    // two paths, slots 1 and 2 are written, 3 and 4 deleted.
    for (int i = 1; i <= m_size; ++i) {
        const std::string entry = m_prefix + Format("%d", i);
        if (i <= GetCount())
            profile.WriteString(m_section, entry, m_paths[static_cast<std::size_t>(i - 1)]);
        else if (profile.HasEntry(m_section, entry))
            profile.DeleteEntry(m_section, entry);
    }
}

}  // namespace qx
