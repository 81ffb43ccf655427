#include "app/QuorXPSApp.h"
#include "app/SettingsDirectory.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

using ScopedEnv = qxtest::CScopedEnv;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An installed data directory and an empty home for the user's copy.
struct SettingsFolders {
    qxtest::CTempDir temp;
    std::string installed = temp.Path("install/data");
    std::string user = temp.Path("home/QuorXPS");
    SettingsFolders() { fs::create_directories(installed + "/QuorXPS.DEF"); }
    std::string WriteParameterFile(const std::string& text) const
    {
        const std::string path = installed + "/QuorXPS.DEF/ParameterFile.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST(SettingsDirectory, InstalledDirectoryIsBesideTheProgramUnlessTheEnvironmentNamesOne)
{
    qxtest::CTempDir temp;
    const std::string bin = temp.Path("bin");
    fs::create_directories(bin);
    fs::create_directories(temp.Path("share/quorxps"));
    {
        const ScopedEnv env(CSettingsDirectory::kDataDirVariable, nullptr);
        EXPECT_EQ(CSettingsDirectory::InstalledDataDirectory(bin), bin + "/../share/quorxps");
        fs::create_directories(bin + "/data");
        EXPECT_EQ(CSettingsDirectory::InstalledDataDirectory(bin + "/"), bin + "/data");
    }
    const ScopedEnv env(CSettingsDirectory::kDataDirVariable, "/opt/quorxps-data/");
    EXPECT_EQ(CSettingsDirectory::InstalledDataDirectory(bin), "/opt/quorxps-data");
}

TEST(SettingsDirectory, ProfileAndUserCopyFollowTheXdgDirectories)
{
    {
        const ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        const ScopedEnv data("XDG_DATA_HOME", "/tmp/share/");
        EXPECT_EQ(CSettingsDirectory::ProfilePath(), "/tmp/cfg/QuorXPS/QuorXPS.ini");
        EXPECT_EQ(CSettingsDirectory::UserDataDirectory(), "/tmp/share/QuorXPS");
    }
    const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv data("XDG_DATA_HOME", "relative/not/allowed");
    const ScopedEnv home("HOME", "/home/analyst");
    EXPECT_EQ(CSettingsDirectory::ProfilePath(), "/home/analyst/.config/QuorXPS/QuorXPS.ini");
    EXPECT_EQ(CSettingsDirectory::UserDataDirectory(), "/home/analyst/.local/share/QuorXPS");
}

TEST(SettingsDirectory, StartUpWithAPopulatedDirectoryRunsTheThreePasses)
{
    SettingsFolders folders;
    folders.WriteParameterFile("Server Port Number = 5125\r\n"
                               "chisq tolerance = 0.5\r\n"
                               "Default Browser Column Order = 3\n"
                               "Display VB Index in Browser");
    CQuorXPSApp app;
    const CSettingsDirectory settings(folders.installed, folders.user);
    EXPECT_EQ(settings.LoadInto(app), "");
    EXPECT_EQ(app.GetSettingsDirectory(), folders.installed + "/QuorXPS.DEF");
    EXPECT_EQ(app.GetElementLibraryName(), folders.installed + "/QuorXPS.lib");
    EXPECT_EQ(app.m_server_port, 5125);  // pass A
    EXPECT_EQ(app.m_chisq_tolerance, 0.5);
    EXPECT_EQ(app.m_browser_column_order, 3);
    EXPECT_TRUE(app.m_display_vb_index_in_browser);  // the last line has no line end
}

TEST(SettingsDirectory, BadOrMissingParameterFilesLeaveTheDefaultsAndTellTheUserOnce)
{
    const struct {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file at all
        const char* told;                    // part of the message; empty: none
    } cases[] = {
        {"missing", std::nullopt, "is missing."},
        {"empty", std::string(), ""},
        {"binary", std::string("chisq tolerance = 0.5\r\n\0\x7f\x45LF\x01\x02", 29), "is not a text file."},
        {"truncated", std::string("chisq tolerance = 0.5\r\nchisq loop lim"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolders folders;
        std::string path = folders.installed + "/QuorXPS.DEF/ParameterFile.txt";
        if (c.content)
            path = folders.WriteParameterFile(*c.content);
        CQuorXPSApp app;
        const std::string message = CSettingsDirectory(folders.installed, folders.user).LoadInto(app);
        if (c.told[0] == '\0') {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message,
                      "The settings file " + path + " " + c.told + "\nQuorXPS starts with its default settings.");
            EXPECT_EQ(app.m_chisq_tolerance, 0.01);
        }
        EXPECT_EQ(app.m_chisq_loop_limit, 3);
        EXPECT_EQ(app.m_server_port, -1);
    }
}

TEST(SettingsDirectory, StartUpWithNoDataDirectoryAtAllUsesTheDefaults)
{
    qxtest::CTempDir temp;
    CQuorXPSApp app;
    const std::string message = CSettingsDirectory(temp.Path("nowhere"), temp.Path("home")).LoadInto(app);
    EXPECT_NE(message.find("is missing."), std::string::npos);
    EXPECT_EQ(app.m_split_ratio, 0.6);
    EXPECT_FALSE(fs::exists(temp.Path("home")));  // reading creates nothing
}

TEST(SettingsDirectory, WritesGoToTheUsersCopyNeverToTheInstalledOne)
{
    SettingsFolders folders;
    folders.WriteParameterFile("chisq loop limit = 7\r\n");
    std::ofstream(folders.installed + "/QuorXPS.lib", std::ios::binary) << "2\r\nlibrary\r\n";
    const CSettingsDirectory settings(folders.installed, folders.user);
    EXPECT_FALSE(settings.HasUserCopy());
    EXPECT_EQ(settings.GetReadDirectory(), folders.installed);

    // The user has already changed the parameter file in the copy: a second
    // preparation keeps it.
    fs::create_directories(folders.user + "/QuorXPS.DEF");
    std::ofstream(folders.user + "/QuorXPS.DEF/ParameterFile.txt", std::ios::binary) << "chisq loop limit = 9\r\n";
    std::string error;
    ASSERT_TRUE(settings.PrepareUserCopy(error)) << error;
    EXPECT_TRUE(settings.HasUserCopy());
    EXPECT_EQ(settings.GetReadDirectory(), folders.user);
    EXPECT_EQ(ReadAll(folders.user + "/QuorXPS.lib"), "2\r\nlibrary\r\n");
    EXPECT_EQ(ReadAll(folders.user + "/QuorXPS.DEF/ParameterFile.txt"), "chisq loop limit = 9\r\n");
    EXPECT_EQ(ReadAll(folders.installed + "/QuorXPS.DEF/ParameterFile.txt"), "chisq loop limit = 7\r\n");

    CQuorXPSApp app;
    EXPECT_EQ(settings.LoadInto(app), "");
    EXPECT_EQ(app.m_chisq_loop_limit, 9);
    EXPECT_EQ(app.GetSettingsDirectory(), folders.user + "/QuorXPS.DEF");
}

TEST(SettingsDirectory, SavedDisplayDefaultsLandInTheUsersCopy)
{
    SettingsFolders folders;
    folders.WriteParameterFile("");
    std::ofstream(folders.installed + "/QuorXPS.DEF/Spectra.txt", std::ios::binary) << " RGB(1,1,1)\r\n";
    CQuorXPSApp app;
    ASSERT_EQ(CSettingsDirectory(folders.installed, folders.user).LoadInto(app), "");
    EXPECT_EQ(app.m_spectra_colours[0], qx::RGB(1, 1, 1));
    app.m_spectra_colours[0] = qx::RGB(2, 2, 2);
    EXPECT_EQ(app.WriteDisplayDefaults(true, false, false, false, false), 1);
    EXPECT_EQ(ReadAll(folders.installed + "/QuorXPS.DEF/Spectra.txt"), " RGB(1,1,1)\r\n");
    EXPECT_EQ(ReadAll(folders.user + "/QuorXPS.DEF/Spectra.txt").substr(0, 15), " RGB(2,2,2)\r\n R");
    EXPECT_EQ(app.GetSettingsDirectory(), folders.user + "/QuorXPS.DEF");

    CQuorXPSApp next_start;
    ASSERT_EQ(CSettingsDirectory(folders.installed, folders.user).LoadInto(next_start), "");
    EXPECT_EQ(next_start.m_spectra_colours[0], qx::RGB(2, 2, 2));
}

TEST(SettingsDirectory, AUserCopyThatCannotBeMadeIsReported)
{
    SettingsFolders folders;
    const std::string blocker = folders.temp.Write("file-in-the-way", "x");
    std::string error;
    EXPECT_FALSE(CSettingsDirectory(folders.installed, blocker + "/QuorXPS").PrepareUserCopy(error));
    EXPECT_NE(error.find("Cannot create the folder"), std::string::npos) << error;
}

TEST(SettingsDirectory, TheShippedParameterFileSetsNothing)
{
    const std::string shipped = std::string(QUORXPS_SOURCE_DIR) + "/data";
    ASSERT_TRUE(fs::exists(shipped + "/QuorXPS.DEF/ParameterFile.txt"));
    CQuorXPSApp app;
    EXPECT_EQ(CSettingsDirectory(shipped, "/nonexistent/user").LoadInto(app), "");
    const CQuorXPSApp defaults;
    EXPECT_EQ(app.m_server_port, -1);
    EXPECT_EQ(app.m_chisq_tolerance, defaults.m_chisq_tolerance);
    EXPECT_EQ(app.m_browser_column_order, defaults.m_browser_column_order);
    EXPECT_EQ(app.m_default_line_shape, defaults.m_default_line_shape);
    EXPECT_EQ(app.m_default_background_type, defaults.m_default_background_type);
}

}  // namespace
