// Where the settings live: the data directory installed beside the program
// (read only), the user's own copy of it that settings are written into, and
// the user's profile under the XDG configuration directory.
#pragma once

#include <string>

class CQuorXPSApp;

class CSettingsDirectory {
public:
    // The environment variable that names another installed data directory.
    static constexpr const char* kDataDirVariable = "QUORXPS_DATA_DIR";

    CSettingsDirectory(std::string installed, std::string user);
    // $QUORXPS_DATA_DIR when set; otherwise the first of "<dir>/data" and
    // "<dir>/../share/quorxps" that exists ("<dir>/data" when neither does).
    static std::string InstalledDataDirectory(const std::string& program_directory);
    // $XDG_DATA_HOME/QuorXPS (or ~/.local/share/QuorXPS).
    static std::string UserDataDirectory();
    // $XDG_CONFIG_HOME/QuorXPS/QuorXPS.ini (or under ~/.config).
    static std::string ProfilePath();

    const std::string& GetInstalledDirectory() const { return m_installed; }
    const std::string& GetUserDirectory() const { return m_user; }
    // The directory settings are read from: the user's copy once it holds a
    // settings folder, the installed one before.
    std::string GetReadDirectory() const;
    bool HasUserCopy() const;
    // Copies into the user's directory every file of the installed one that
    // the copy lacks (files already there are kept) and returns true when the
    // user's directory is ready for writing; `error` says why not otherwise.
    // Nothing is ever written into the installed directory.
    bool PrepareUserCopy(std::string& error) const;

    // Start-up: roots the application's install-relative names at the read
    // directory and runs the parameter file's three passes over its
    // settings. A missing, unreadable or binary parameter file leaves every
    // default in place; the text to tell the user then (once) is returned,
    // empty when all went well.
    std::string LoadInto(CQuorXPSApp& app) const;
    // Why the text file at `path` cannot serve as a settings file, or empty
    // when it can (an empty file can: it changes nothing).
    static std::string CheckSettingsFile(const std::string& path);

private:
    std::string m_installed;
    std::string m_user;
};
