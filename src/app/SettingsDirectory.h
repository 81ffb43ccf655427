// Where the settings live: the data directory the program ships (read only),
// the user's own copy of it that settings are written into, and the user's
// profile under the XDG configuration directory.
#pragma once

#include <string>

class CQuorXPSApp;

class CSettingsDirectory {
public:
    // The environment variable that names another installed data directory.
    static constexpr const char* kDataDirVariable = "QUORXPS_DATA_DIR";

    CSettingsDirectory(std::string installed, std::string user);
    // The shipped data directory of the program in `program_directory`.
    struct Location {
        std::string path;        // empty: none found
        bool installed = false;  // found from the install prefix
    };
    // $QUORXPS_DATA_DIR when set; otherwise the first that holds the main
    // library of "<dir>/data", "<dir>/<installed_relative>" (an installed
    // program), and the source tree's "data" of a build folder
    // ("<dir>/../../data", "<dir>/../data").
    static Location FindDataDirectory(const std::string& program_directory,
                                      const std::string& installed_relative = "../share/quorxps");
    // $XDG_DATA_HOME/QuorXPS (an absolute XDG_DATA_HOME), else
    // ~/.local/share/QuorXPS; empty without either.
    static std::string UserDataDirectory();
    // $XDG_CONFIG_HOME/QuorXPS/QuorXPS.ini (or under ~/.config).
    static std::string ProfilePath();

    const std::string& GetInstalledDirectory() const { return m_installed; }
    const std::string& GetUserDirectory() const { return m_user; }
    // The directory settings are read from: the user's copy once it holds a
    // settings folder, the installed one before.
    std::string GetReadDirectory() const;
    bool HasUserCopy() const;
    // Copies into the user's directory every file of the installed one's
    // settings root ("QuorXPS.DEF", "QuorXPS.lib"... the names that start
    // with "QuorXPS") that the copy lacks, files already there kept, and
    // returns true when the user's directory is ready for writing; `error`
    // says why not otherwise. Each file and each new folder appears whole or
    // not at all, the settings folder last, so a copy that fails part way is
    // not taken for one. Nothing is ever written into the installed directory.
    bool PrepareUserCopy(std::string& error) const;
    // An installed program's start: PrepareUserCopy before the settings are
    // read. Returns the text to tell the user once when it fails (the program
    // then reads the user's earlier copy, or the shipped files when there is
    // none), empty when all went well.
    std::string StartUserCopy() const;

    // Start-up: roots the application's install-relative names at the read
    // directory and runs the parameter file's three passes and the display
    // defaults. A parameter file that is missing or cannot be read is passed
    // over silently; without the settings folder every default stays and
    // the text to tell the user (once) is returned, empty otherwise.
    std::string LoadInto(CQuorXPSApp& app) const;

private:
    std::string m_installed;
    std::string m_user;
};
