/*
 * Builds the rows of a file list: a mode picks a folder and patterns, ListFolder collects and
 * sorts the matching names, and ReadFileDescriptions then scans the head of each file for keyword
 * lines. The five lists are parallel, one index per file, so the names must be in their final
 * order before descriptions are read. m_browse_folder has to be set by then too, since the file
 * paths are built from it.
 */
#include "browser/dialogs/FileInfoListing.h"

#include "app/ApplicationLinks.h"
#include "platform/FileFilter.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace {
constexpr size_t kMaxNamesPerPattern = 10000;
constexpr int kMaxHeadLines = 60;
constexpr size_t kMaxLineLength = 4095;  // a line of the 4096-character buffer
constexpr size_t kDisplayBuffer = 1024;

// The help-file path with its last three characters replaced by `suffix`.
std::string SettingsFolder(const std::string& suffix)
{
    std::string path = GetAppHelpPath();
    // A path of three characters or fewer comes back as it is, without the suffix.
    if (path.size() <= 3)
        return path;
    // With "BAT", "/opt/app/HLP" becomes "/opt/app/BAT"; a suffix may be longer than the three
    // characters it replaces.
    path.resize(path.size() - 3);
    return path + suffix;
}

std::string AfterColon(std::string_view line)
{
    // Only the first colon splits, so "FileDesc: a:b" gives " a:b"; the leading blank is left for
    // the caller to trim.
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
}

// The remainder after the first blank-separated word, trimmed at the start.
std::string DropWord(const std::string& text)
{
    const size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : qx::TrimLeft(std::string_view(text).substr(blank + 1));
}

// Repeated keyword lines add up in one cell: "C1s" and then "O1s" give "[C1s] [O1s] ", with a
// trailing blank. Empty text adds no brackets.
void AppendBracketed(std::string& column, const std::string& text)
{
    if (text.empty())
        return;
    column += '[';
    column += text;
    column += "] ";
}
}  // namespace

std::string CFileInfoListing::ModeFolder(int mode)
{
    switch (mode) {
    case 5:
        return SettingsFolder("BAT");
    case 6:
        return SettingsFolder("CQL");
    case 7:
        return SettingsFolder("PTF");
    case 8:
        return SettingsFolder("DEF/QuantTables");
    case 12:
        return SettingsFolder("LBD");
    case 13:
        return SettingsFolder("LBD/Lineshapes");
    case 14:
        return SettingsFolder("TFD");
    default:
        break;
    }
    const CImportSettings* settings = GetImportSettings();
    if (settings != nullptr && !settings->m_default_directory.empty())
        return settings->m_default_directory;
    // With an error_code, current_path does not throw; if it fails, the folder is an empty string.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// Of the modes 0 to 14, the ones without a case here (1, 5, 10, 11 and 13) take the default
// pattern.
std::vector<std::string> CFileInfoListing::ModePatterns(int mode)
{
    switch (mode) {
    case 0:
        return {"*.spe", "*.pro", "*.ang"};
    case 2:
        return {"*.pzr"};
    case 3:
        return {"*.pxt"};
    case 4:
    case 8:
        return {"*.txt"};
    case 6:
    case 9:
    case 12:
        return {"*.*"};
    case 7:
    case 14:
        return {"*.tff"};
    default:
        return {"*.vms"};
    }
}

int CFileInfoListing::FillFileList(int mode)
{
    ListFolder(ModeFolder(mode), ModePatterns(mode));
    return 1;
}

void CFileInfoListing::ListFolder(const std::string& folder, const std::vector<std::string>& patterns)
{
    m_file_names.clear();
    m_area_descs.clear();
    m_region_names.clear();
    m_file_descs.clear();
    m_platen_descs.clear();
    const std::vector<qx::CFolderEntry> entries = qx::ListFolder(folder);
    for (const std::string& pattern : patterns) {
        size_t found = 0;
        for (const qx::CFolderEntry& entry : entries) {
            if (entry.directory || !qx::MatchesPattern(entry.name, pattern))
                continue;
            // The 10,001st match ends this pattern only; the next pattern counts from zero again.
            // Names are not checked for duplicates, so a file that matches two patterns is listed
            // twice.
            if (found++ == kMaxNamesPerPattern)
                break;
            m_file_names.push_back(entry.name);
        }
    }
    m_browse_folder = folder;
    // Paths are joined with a "/" later, so "data//" is cut to "data"; the size test keeps a root
    // folder "/" from becoming empty.
    while (m_browse_folder.size() > 1 && m_browse_folder.back() == '/')
        m_browse_folder.pop_back();
    // The order is by character code, so "B.vms" comes before "a.vms".
    std::stable_sort(m_file_names.begin(), m_file_names.end());
    if (m_file_names.empty())
        return;
    const size_t n = m_file_names.size();
    // ReadFileDescriptions rejects an index outside any of the lists, so all four must have their
    // full size before the first read.
    m_area_descs.resize(n);
    m_region_names.resize(n);
    m_file_descs.resize(n);
    m_platen_descs.resize(n);
    for (size_t i = 0; i < n; ++i)
        ReadFileDescriptions(static_cast<int>(i));
}

int CFileInfoListing::ReadFileDescriptions(int index)
{
    const auto i = static_cast<size_t>(index);
    if (index < 0 || i >= m_file_names.size() || i >= m_area_descs.size() || i >= m_region_names.size() ||
        i >= m_file_descs.size() || i >= m_platen_descs.size())
        return 0;
    // The scan appends to the cells, so a second read of the same entry would double the texts
    // without this.
    m_area_descs[i].clear();
    m_region_names[i].clear();
    m_file_descs[i].clear();
    m_platen_descs[i].clear();
    if (m_file_names[i].empty())
        return 0;
    const std::string path = m_browse_folder + "/" + m_file_names[i];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return 1;
    // Reads only the head: chunks as the lines need them.
    std::string data;
    size_t pos = 0;
    bool at_end = false;
    // Gives the next line without its line feed. A line that crosses a chunk border is joined from
    // both chunks; a last line without a feed still counts if it is not empty.
    const auto next_line = [&](std::string& line) {
        line.clear();
        while (true) {
            const size_t feed = data.find('\n', pos);
            const size_t stop = feed == std::string::npos ? data.size() : feed;
            // Copies at most one character more than the limit, enough to detect an overlong line:
            // 4095 characters pass, while 4096 return false and end the scan of the file.
            line.append(data, pos, std::min(stop - pos, kMaxLineLength + 1 - line.size()));
            if (line.size() > kMaxLineLength)
                return false;
            if (feed != std::string::npos) {
                pos = feed + 1;
                return true;
            }
            pos = data.size();
            if (at_end)
                return !line.empty();
            char chunk[4096];
            const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            // A short read means the end of the file or a read error; both stop further reads. The
            // old chunk can be overwritten because its rest is already in the line.
            at_end = got < sizeof chunk;
            data.assign(chunk, got);
            pos = 0;
        }
    };
    std::string line;
    for (int n = 0; n < kMaxHeadLines && next_line(line); ++n) {
        // Tested before the keywords, so a line that holds both ends the scan and adds nothing.
        if (line.find("EOFH") != std::string::npos)
            break;
        if (line.find("FileDesc:") != std::string::npos) {
            AppendBracketed(m_file_descs[i], qx::Trim(AfterColon(line)));
        } else if (line.find("SpatialAreaDesc:") != std::string::npos) {
            const std::string text = qx::TrimLeft(AfterColon(line));
            // The first word is dropped only when others follow: "1 Left edge" gives "Left edge",
            // but a lone "Edge" is kept.
            const std::string rest = text.find(' ') == std::string::npos ? text : DropWord(text);
            AppendBracketed(m_area_descs[i], qx::Trim(rest));
        } else if (line.find("PlatenDesc:") != std::string::npos) {
            AppendBracketed(m_platen_descs[i], qx::Trim(AfterColon(line)));
        } else if (line.find("SpectralRegDef:") != std::string::npos) {
            std::string rest = qx::Trim(line);
            // Dropping three words, the keyword included, leaves the fourth in front:
            // "SpectralRegDef: 1 1 C1s 6" gives "C1s". A line with fewer than four words ends up
            // empty and adds nothing.
            for (int word = 0; word < 3; ++word)
                rest = qx::Trim(DropWord(rest));
            AppendBracketed(m_region_names[i], rest.substr(0, rest.find(' ')));
        }
    }
    return 1;
}

int CFileInfoListing::GetRowCount() const
{
    const size_t n = m_file_names.size();
    const bool agree = m_area_descs.size() == n && m_region_names.size() == n && m_file_descs.size() == n &&
                       m_platen_descs.size() == n;
    return agree ? static_cast<int>(n) : 0;
}

std::string CFileInfoListing::GetCellText(int row, int column) const
{
    // Each list is checked against its own length, so a row is harmless even where the lists
    // differ in size.
    const auto at = [row](const std::vector<std::string>& list) {
        return row >= 0 && static_cast<size_t>(row) < list.size() ? list[static_cast<size_t>(row)] : std::string();
    };
    switch (column) {
    case 0: {
        const std::string name = at(m_file_names);
        // A name may carry a subfolder, with either kind of slash: "a/b.tff" shows as "b.tff".
        const size_t slash = name.find_last_of("/\\");
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }
    case 1:
        return at(m_area_descs);
    case 2:
        return at(m_region_names);
    case 3:
        return at(m_file_descs);
    case 4:
        return at(m_platen_descs);
    default:
        return {};
    }
}

std::string CFileInfoListing::DisplayText(const std::string& text)
{
    if (text.empty())
        return " ";
    // A cut text has 1019 + 3 = 1022 characters; one of 1023 is still shown whole.
    if (text.size() >= kDisplayBuffer)
        return text.substr(0, kDisplayBuffer - 5) + "...";
    return text;
}
