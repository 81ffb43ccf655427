#include "app/SettingsDirectory.h"

#include "app/QuorXPSApp.h"
#include "platform/Profile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsDirFolderName = "QuorXPS.DEF";

std::string SettingsDirStripSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool SettingsDirIsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

CSettingsDirectory::CSettingsDirectory(std::string installed, std::string user)
    : m_installed(SettingsDirStripSlashes(std::move(installed))), m_user(SettingsDirStripSlashes(std::move(user)))
{
}

std::string CSettingsDirectory::InstalledDataDirectory(const std::string& program_directory)
{
    if (const char* named = std::getenv(kDataDirVariable); named != nullptr && named[0] != '\0')
        return SettingsDirStripSlashes(named);
    const std::string dir = program_directory.empty() ? std::string(".") : SettingsDirStripSlashes(program_directory);
    for (const std::string& candidate : {dir + "/data", dir + "/../share/quorxps"}) {
        if (SettingsDirIsFolder(candidate))
            return candidate;
    }
    return dir + "/data";
}

std::string CSettingsDirectory::UserDataDirectory()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::string(home) + "/.local/share";
    else
        base = ".";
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
    return HasUserCopy() ? m_user : m_installed;
}

bool CSettingsDirectory::PrepareUserCopy(std::string& error) const
{
    error.clear();
    std::error_code ec;
    if (m_user.empty()) {
        error = "No folder for the user's settings.";
        return false;
    }
    fs::create_directories(m_user + "/" + kSettingsDirFolderName, ec);
    if (ec) {
        error = "Cannot create the folder " + m_user + "/" + kSettingsDirFolderName + ": " + ec.message();
        return false;
    }
    if (!SettingsDirIsFolder(m_installed) || fs::equivalent(m_installed, m_user, ec))
        return true;
    fs::recursive_directory_iterator it(m_installed, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(m_installed);
        const fs::path target = fs::path(m_user) / relative;
        std::error_code item_ec;
        if (it->is_directory(item_ec)) {
            fs::create_directories(target, item_ec);
        } else if (it->is_regular_file(item_ec) && !fs::exists(target, item_ec)) {
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, item_ec);
            if (!item_ec)
                fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, item_ec);
        }
        if (item_ec) {
            error = "Cannot copy " + it->path().string() + " to " + target.string() + ": " + item_ec.message();
            return false;
        }
    }
    if (ec) {
        error = "Cannot read the folder " + m_installed + ": " + ec.message();
        return false;
    }
    return true;
}

std::string CSettingsDirectory::CheckSettingsFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return "The settings file " + path + " is missing.";
    if (!fs::is_regular_file(path, ec))
        return "The settings file " + path + " is not a file.";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "The settings file " + path + " cannot be read.";
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            if (buffer[i] == '\0')
                return "The settings file " + path + " is not a text file.";
        }
    }
    if (in.bad())
        return "The settings file " + path + " cannot be read.";
    return std::string();
}

std::string CSettingsDirectory::LoadInto(CQuorXPSApp& app) const
{
    app.SetInstallDirectory(GetReadDirectory());
    app.m_installed_data_directory = m_installed;
    app.m_user_data_directory = m_user;
    const std::string path = app.GetParameterFilePath();
    const std::string problem = CheckSettingsFile(path);
    if (!problem.empty())
        return problem + "\nQuorXPS starts with its default settings.";
    app.ReadStartupParameters();
    app.ReadParameterFile();
    app.ReadDisplayDefaults(2);
    return std::string();
}
