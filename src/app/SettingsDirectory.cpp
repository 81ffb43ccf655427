/*
 * Finds the shipped data directory, keeps a user's copy of its settings complete and loads the
 * application from one of the two. The copy counts as present once its settings folder exists, so
 * that folder is put in place after everything else. PrepareUserCopy adds only what is missing and
 * can be repeated after a failure. StartUserCopy has to run before LoadInto, because the read
 * directory is chosen at the moment of loading. File system failures are mostly returned as text
 * for the user.
 */
#include "app/SettingsDirectory.h"

#include "app/QuorXPSApp.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileBytes.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsDirFolderName = "QuorXPS.DEF";
// Every install-relative name of the settings root starts with it.
constexpr const char* kSettingsRootStem = "QuorXPS";

std::string SettingsDirStripSlashes(std::string path)
{
    // The last character is kept, so "/" stays the root while "/opt/data//" becomes "/opt/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool SettingsDirIsFolder(const std::string& path)
{
    // With an error code the test does not throw, and a path that cannot be examined counts as no
    // folder.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool SettingsDirHasLibrary(const std::string& dir)
{
    std::error_code ec;
    return fs::is_regular_file(dir + "/QuorXPS.lib", ec);
}

std::string SettingsDirCopyError(const fs::path& from, const fs::path& to, const std::error_code& ec)
{
    return "Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
}

// Copies a file whole: written beside `to` and renamed into place once
// complete.
bool SettingsDirCopyFile(const fs::path& from, const fs::path& to, std::string& error)
{
    std::string bytes;
    std::error_code ec;
    // The size is taken before reading and compared with what was read, so a short read is
    // reported as an input error and no partial file is written.
    const std::uintmax_t size = fs::file_size(from, ec);
    if (!ec && (!qx::ReadFileBytes(from.string(), bytes) || bytes.size() != size))
        ec = std::make_error_code(std::errc::io_error);
    if (ec) {
        error = SettingsDirCopyError(from, to, ec);
        return false;
    }
    qx::CAtomicFileWriter writer(to.string());
    if (writer.Open()) {
        writer.Write(bytes);
        if (writer.Commit())
            return true;
    }
    error = "Cannot copy " + from.string() + " to " + to.string() + ": " + writer.GetError();
    return false;
}

// Declared ahead because the two functions call each other: a new folder is filled by
// SettingsDirAddMissing, which calls SettingsDirCopyFolder for the folders inside it.
bool SettingsDirAddMissing(const fs::path& from, const fs::path& to, bool root, std::string& error);

// Copies the folder `from` to `to`, which does not exist yet: built in a
// hidden folder beside it and renamed into place once complete.
bool SettingsDirCopyFolder(const fs::path& from, const fs::path& to, std::string& error)
{
    // The hidden folder has the same parent as the target, so the rename does not have to cross
    // file systems. For "QuorXPS.DEF" the pattern is ".QuorXPS.DEF.part-XXXXXX", and mkdtemp
    // replaces the six X in place.
    std::string pattern = (to.parent_path() / ("." + to.filename().string() + ".part-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = SettingsDirCopyError(from, to, std::error_code(errno, std::generic_category()));
        return false;
    }
    const fs::path staged = pattern;
    bool copied = SettingsDirAddMissing(from, staged, false, error);
    std::error_code ec;
    if (copied)
        fs::rename(staged, to, ec);
    // Another start may have put the folder there first.
    if (copied && ec && !fs::is_directory(to)) {
        error = SettingsDirCopyError(from, to, ec);
        copied = false;
    }
    // Clears what a failed copy or a lost race left behind. After a successful rename nothing has
    // this name any more and the call does nothing.
    fs::remove_all(staged, ec);
    return copied;
}

// Copies into `to` what it lacks of the folder `from`: missing files and
// missing folders, each whole; what `to` holds is kept. At the root only the
// settings root's names, the settings folder last.
bool SettingsDirAddMissing(const fs::path& from, const fs::path& to, bool root, std::string& error)
{
    std::error_code ec;
    // The entries are gathered before anything is copied, because they must be sorted and a
    // reading error should stop the work before it starts.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(from, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!root || name.rfind(kSettingsRootStem, 0) == 0)
            entries.push_back(*it);
    }
    if (ec) {
        error = "Cannot read the folder " + from.string() + ": " + ec.message();
        return false;
    }
    // When just one of two names is the settings folder, the other goes first; otherwise they go
    // by name. "QuorXPS.lib" is thus copied before "QuorXPS.DEF", and HasUserCopy stays false if
    // the library fails on a first copy.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        const bool a_last = a.path().filename() == kSettingsDirFolderName;
        const bool b_last = b.path().filename() == kSettingsDirFolderName;
        return a_last != b_last ? b_last : a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& entry : entries) {
        const fs::path target = to / entry.path().filename();
        std::error_code item_ec;
        // The link itself is examined, not what it points to, so a dangling link counts as present
        // and is not replaced.
        const bool there = fs::exists(fs::symlink_status(target, item_ec));
        bool ok = true;
        // A folder on both sides is merged, and a file standing where a folder is expected is
        // kept. Entries that are neither folder nor regular file are passed over.
        if (entry.is_directory(item_ec)) {
            if (!there)
                ok = SettingsDirCopyFolder(entry.path(), target, error);
            else if (fs::is_directory(target, item_ec))
                ok = SettingsDirAddMissing(entry.path(), target, false, error);
        } else if (entry.is_regular_file(item_ec) && !there) {
            ok = SettingsDirCopyFile(entry.path(), target, error);
        }
        // The first failure ends the copy. Items already in place stay and are skipped as present
        // on the next attempt.
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

CSettingsDirectory::CSettingsDirectory(std::string installed, std::string user)
    : m_installed(SettingsDirStripSlashes(std::move(installed))), m_user(SettingsDirStripSlashes(std::move(user)))
{
}

CSettingsDirectory::Location CSettingsDirectory::FindDataDirectory(const std::string& program_directory,
                                                                   const std::string& installed_relative)
{
    // A directory named by the variable is accepted without looking for the library, and it is not
    // reported as installed.
    if (const char* named = std::getenv(kDataDirVariable); named != nullptr && named[0] != '\0')
        return {SettingsDirStripSlashes(named), false};
    const std::string dir = program_directory.empty() ? std::string(".") : SettingsDirStripSlashes(program_directory);
    // Tidies the path as text, without resolving links: "/opt/x/bin/../share/quorxps" becomes
    // "/opt/x/share/quorxps".
    const auto found = [](const std::string& path, bool installed) {
        return Location{SettingsDirStripSlashes(fs::path(path).lexically_normal().string()), installed};
    };
    if (SettingsDirHasLibrary(dir + "/data"))
        return found(dir + "/data", false);
    // This is the only place that reports an installed program, and an empty relative path turns
    // it off.
    if (!installed_relative.empty() && SettingsDirHasLibrary(dir + "/" + installed_relative))
        return found(dir + "/" + installed_relative, true);
    for (const std::string& candidate : {dir + "/../../data", dir + "/../data"})
        if (SettingsDirHasLibrary(candidate))
            return found(candidate, false);
    return {};
}

std::string CSettingsDirectory::UserDataDirectory()
{
    std::string base;
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead, under the same condition.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return std::string();
    return SettingsDirStripSlashes(base) + "/QuorXPS";
}

std::string CSettingsDirectory::ProfilePath()
{
    return qx::CProfile::DefaultPath("QuorXPS", "QuorXPS");
}

bool CSettingsDirectory::HasUserCopy() const
{
    return SettingsDirIsFolder(m_user + "/" + kSettingsDirFolderName);
}

std::string CSettingsDirectory::GetReadDirectory() const
{
    // Evaluated on each call, so the answer changes once the user's settings folder has been
    // created.
    return HasUserCopy() ? m_user : m_installed;
}

bool CSettingsDirectory::PrepareUserCopy(std::string& error) const
{
    error.clear();
    if (m_user.empty()) {
        error = "No folder for the user's settings.";
        return false;
    }
    std::error_code ec;
    fs::create_directories(m_user, ec);
    if (ec) {
        error = "Cannot create the folder " + m_user + ": " + ec.message();
        return false;
    }
    // Nothing is copied when the installed folder is missing or when both names lead to the same
    // folder. Neither case is an error, and the settings folder is still created below.
    if (SettingsDirIsFolder(m_installed) && !fs::equivalent(m_installed, m_user, ec) &&
        !SettingsDirAddMissing(m_installed, m_user, true, error))
        return false;
    const std::string settings = m_user + "/" + kSettingsDirFolderName;
    fs::create_directories(settings, ec);
    if (ec) {
        error = "Cannot create the folder " + settings + ": " + ec.message();
        return false;
    }
    return true;
}

std::string CSettingsDirectory::StartUserCopy() const
{
    // Asked before the attempt, which may itself create the folder, so that the message tells
    // whether earlier settings existed.
    const bool earlier_copy = HasUserCopy();
    std::string error;
    if (PrepareUserCopy(error))
        return std::string();
    std::string text = m_user.empty() ? "QuorXPS finds no folder for your settings: neither XDG_DATA_HOME nor HOME names one."
                                      : "QuorXPS cannot keep your settings in " + m_user + ".\n" + error;
    text += earlier_copy ? "\nIt starts with the settings saved there before." : "\nIt starts with the settings it ships with.";
    return text;
}

std::string CSettingsDirectory::LoadInto(CQuorXPSApp& app) const
{
    // Set before GetSettingsDirectory is asked, so the folder tested below belongs to the chosen
    // read directory. The directories stay set even when that folder is missing and the reading is
    // skipped.
    app.SetInstallDirectory(GetReadDirectory());
    app.m_installed_data_directory = m_installed;
    app.m_user_data_directory = m_user;
    // Without the settings folder the installation is incomplete: that is
    // said. A parameter file that is missing or unreadable in part is read
    // as far as it goes, silently, and the display defaults are read.
    if (!SettingsDirIsFolder(app.GetSettingsDirectory()))
        return "The settings folder " + app.GetSettingsDirectory() +
               " is missing.\nQuorXPS starts with its default settings.";
    app.ReadStartupParameters();
    app.ReadParameterFile();
    app.ReadDisplayDefaults(2);
    return std::string();
}
