/*
 * Holds settings in memory as sections of name and value pairs and mirrors them to one INI file.
 * Load parses the file; WriteString and DeleteEntry change the memory and end in Changed, which
 * calls Save when write-through is on. Text gives the one form used both for writing and for
 * comparing, so Save can skip a file that already matches. Comments and blank lines are not kept,
 * so a rewrite drops them.
 */
#include "platform/Profile.h"

#include "platform/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace qx {

CProfile::CProfile(std::string path) : m_path(std::move(path))
{
}

std::string CProfile::DefaultPath(std::string_view company, std::string_view application)
{
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored. With HOME=/home/u the result starts with
    // /home/u/.config; with neither variable usable the path is relative to the current folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/" + std::string(company) + "/" + std::string(application) + ".ini";
}

bool CProfile::Load()
{
    m_sections.clear();
    m_disk_stamp = {};
    if (m_path.empty())
        return true;
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec))
        return true;
    // A folder or device in the file's place cannot be read as settings.
    if (!std::filesystem::is_regular_file(m_path, ec))
        return false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    // Taken before the first line is read, so a change made during the reading is not mistaken for
    // what was read.
    const CFileStamp loaded = CFileStamp::Of(m_path);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string_view t = TrimView(line);
        if (t.empty() || t.front() == ';' || t.front() == '#')
            continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            if (close == std::string_view::npos)
                continue;
            const std::string name = Trim(t.substr(1, close - 1));
            current = nullptr;
            for (Section& s : m_sections)
                if (EqualsNoCase(s.name, name))
                    current = &s;
            if (!current) {
                m_sections.push_back({name, {}});
                // Fetched again after push_back, which may move the sections and leave older
                // pointers dangling.
                current = &m_sections.back();
            }
            continue;
        }
        // Searched in the untrimmed line and split at the first '=': "a = b=c " gives the name "a"
        // and the value " b=c ", blanks included.
        const auto eq = line.find('=');
        // Entries above the first section heading are dropped.
        if (!current || eq == std::string::npos)
            continue;
        const std::string name = Trim(std::string_view(line).substr(0, eq));
        if (name.empty())
            continue;
        std::string value = line.substr(eq + 1);
        bool replaced = false;
        // A repeated name keeps its first place and spelling but takes the last value.
        for (Entry& e : current->entries)
            if (EqualsNoCase(e.name, name)) {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.push_back({name, std::move(value)});
    }
    // What the file holds, as Save would write it, while the file stays as read.
    m_disk_text = Text();
    m_disk_stamp = loaded;
    return true;
}

std::string CProfile::Text() const
{
    std::string text;
    for (const Section& s : m_sections) {
        text += "[" + s.name + "]\n";
        for (const Entry& e : s.entries)
            text += e.name + "=" + e.value + "\n";
        text += "\n";
    }
    return text;
}

bool CProfile::Save() const
{
    if (m_path.empty())
        return m_last_write_ok = true;
    const std::string text = Text();
    // The file already holds these settings (and nothing has touched it since
    // it was read or written here): nothing to write.
    if (m_disk_stamp.exists && text == m_disk_text && CFileStamp::Of(m_path) == m_disk_stamp)
        return m_last_write_ok = true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(m_path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // In the profile's own folder, so the rename stays within one file system; the process id
    // keeps two processes from sharing a temporary file.
    const std::string temp = m_path + Format(".tmp%d", static_cast<int>(getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out now, so that a full disk shows in the stream state before the
        // old file is replaced.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return m_last_write_ok = false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        m_disk_stamp = {};
        return m_last_write_ok = false;
    }
    m_disk_text = text;
    m_disk_stamp = CFileStamp::Of(m_path);
    return m_last_write_ok = true;
}

const CProfile::Entry* CProfile::Find(std::string_view section, std::string_view entry) const
{
    for (const Section& s : m_sections)
        if (EqualsNoCase(s.name, section))
            for (const Entry& e : s.entries)
                if (EqualsNoCase(e.name, entry))
                    return &e;
    return nullptr;
}

std::string CProfile::GetString(std::string_view section, std::string_view entry, std::string_view fallback) const
{
    const Entry* e = Find(section, entry);
    return e ? e->value : std::string(fallback);
}

// Tells an entry with an empty value from a missing one, which GetString with an empty fallback
// cannot.
bool CProfile::HasEntry(std::string_view section, std::string_view entry) const
{
    return Find(section, entry) != nullptr;
}

bool CProfile::Changed()
{
    return m_write_through ? Save() : true;
}

bool CProfile::WriteString(std::string_view section, std::string_view entry, std::string_view value)
{
    const std::string name = Trim(entry);
    // Load would split such a name at its first '=' and read back a different entry.
    if (name.empty() || name.find('=') != std::string::npos)
        return false;
    std::string v(value);
    // A line break would make Load read the rest of the value as a line of its own.
    for (char& c : v)
        if (c == '\n' || c == '\r')
            c = ' ';
    Section* target = nullptr;
    for (Section& s : m_sections)
        if (EqualsNoCase(s.name, section))
            target = &s;
    if (!target) {
        m_sections.push_back({Trim(section), {}});
        target = &m_sections.back();
    }
    for (Entry& e : target->entries)
        if (EqualsNoCase(e.name, name)) {
            e.value = std::move(v);
            return Changed();
        }
    target->entries.push_back({name, std::move(v)});
    return Changed();
}

// Returns false both when no such entry exists and when the write fails. The section stays even
// when its last entry goes.
bool CProfile::DeleteEntry(std::string_view section, std::string_view entry)
{
    for (Section& s : m_sections)
        if (EqualsNoCase(s.name, section))
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
                if (EqualsNoCase(it->name, entry)) {
                    s.entries.erase(it);
                    return Changed();
                }
    return false;
}

}  // namespace qx
