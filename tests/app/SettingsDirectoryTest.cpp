#include "app/QuorXPSApp.h"
#include "app/SettingsDirectory.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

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

// The data folder: named by the environment, beside the program, under the
// install prefix (the only one that counts as installed), then the source
// tree of a build folder; each found by its main library.
TEST(SettingsDirectory, DataDirectoryLookupOrder)
{
    const struct {
        const char* name;
        std::vector<const char*> libraries;  // folders under the temporary root given a QuorXPS.lib
        const char* program;                 // the program's folder
        const char* environment;             // QUORXPS_DATA_DIR; null: unset
        const char* found;                   // under the root; empty: none
        bool installed;
    } cases[] = {
        {"environment first", {"usr/bin/data", "usr/share/quorxps"}, "usr/bin", "/opt/qx-data/", "/opt/qx-data", false},
        {"beside the program", {"usr/bin/data", "usr/share/quorxps"}, "usr/bin", nullptr, "usr/bin/data", false},
        {"installed", {"usr/share/quorxps"}, "usr/bin", nullptr, "usr/share/quorxps", true},
        {"build folder", {"src/data"}, "src/build/release", nullptr, "src/data", false},
        {"build folder one down", {"src/data"}, "src/build", nullptr, "src/data", false},
        {"folders without the library", {}, "usr/bin", nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir temp;
        fs::create_directories(temp.Path("usr/share/quorxps/QuorXPS.DEF"));
        fs::create_directories(temp.Path("usr/bin/data"));
        fs::create_directories(temp.Path(c.program));
        for (const char* folder : c.libraries) {
            fs::create_directories(temp.Path(folder));
            temp.Write(std::string(folder) + "/QuorXPS.lib", "2\r\n");
        }
        const ScopedEnv env(CSettingsDirectory::kDataDirVariable, c.environment);
        const CSettingsDirectory::Location found = CSettingsDirectory::FindDataDirectory(temp.Path(c.program) + "/");
        const std::string expected = c.found[0] == '/' || c.found[0] == '\0' ? c.found : temp.Path(c.found);
        EXPECT_EQ(found.path, expected);
        EXPECT_EQ(found.installed, c.installed);
    }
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
    {
        const ScopedEnv home("HOME", "/home/analyst");
        EXPECT_EQ(CSettingsDirectory::ProfilePath(), "/home/analyst/.config/QuorXPS/QuorXPS.ini");
        EXPECT_EQ(CSettingsDirectory::UserDataDirectory(), "/home/analyst/.local/share/QuorXPS");
    }
    // No home: no folder (never one relative to the current folder).
    const ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(CSettingsDirectory::UserDataDirectory(), "");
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

// A parameter file that is missing, binary or cut short is read as far as it
// goes, silently; the display defaults beside it are read all the same.
TEST(SettingsDirectory, BadOrMissingParameterFilesAreReadAsFarAsTheyGoSilently)
{
    const struct {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file at all
        double tolerance;                     // after the start
    } cases[] = {
        {"missing", std::nullopt, 0.01},
        {"empty", std::string(), 0.01},
        {"binary", std::string("chisq tolerance = 0.5\r\n\0\x7f\x45LF\x01\x02", 29), 0.5},
        {"truncated", std::string("chisq tolerance = 0.5\r\nchisq loop lim"), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolders folders;
        fs::create_directories(folders.installed + "/QuorXPS.DEF");
        if (c.content)
            folders.WriteParameterFile(*c.content);
        std::ofstream(folders.installed + "/QuorXPS.DEF/SymbolList.txt", std::ios::binary) << "SYMBOL 7\r\n";
        CQuorXPSApp app;
        EXPECT_EQ(CSettingsDirectory(folders.installed, folders.user).LoadInto(app), "");
        EXPECT_EQ(app.m_chisq_tolerance, c.tolerance);
        EXPECT_EQ(app.m_chisq_loop_limit, 3);
        EXPECT_EQ(app.m_server_port, -1);
        EXPECT_EQ(app.m_symbol_shapes[0], 7) << "the display defaults are read";
    }
}

TEST(SettingsDirectory, StartUpWithNoDataDirectoryAtAllUsesTheDefaults)
{
    qxtest::CTempDir temp;
    CQuorXPSApp app;
    const std::string message = CSettingsDirectory(temp.Path("nowhere"), temp.Path("home")).LoadInto(app);
    EXPECT_EQ(message, "The settings folder " + temp.Path("nowhere") + "/QuorXPS.DEF is missing.\n"
                       "QuorXPS starts with its default settings.");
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

// Every file under `root`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        files[it->path().lexically_relative(root).string()] = it->is_regular_file() ? ReadAll(it->path()) : "<folder>";
    return files;
}

// An installed tree as the program ships it: the settings root's names and
// what else lives beside them.
struct ShippedTree : SettingsFolders {
    ShippedTree()
    {
        WriteParameterFile("chisq loop limit = 7\r\n");
        fs::create_directories(installed + "/QuorXPS.DEF/SlideShow");
        fs::create_directories(installed + "/QuorXPS.CQL");
        fs::create_directories(installed + "/icons");
        fs::create_directories(installed + "/examples");
        for (const char* name : {"QuorXPS.DEF/SlideShow/01.bmp", "QuorXPS.CQL/Ratios.txt", "QuorXPS.lib",
                                 "QuorXPS_quant.lib", "icons/new.svg", "examples/a.vms", "README.md"})
            std::ofstream(installed + "/" + name, std::ios::binary) << name;
    }
};

TEST(SettingsDirectory, AnInstalledStartCopiesTheSettingsRootAndLaterStartsReadTheUsersCopy)
{
    ShippedTree folders;
    const std::map<std::string, std::string> shipped = Tree(folders.installed);
    const CSettingsDirectory settings(folders.installed, folders.user);
    EXPECT_EQ(settings.StartUserCopy(), "");
    std::map<std::string, std::string> expected = shipped;
    for (const char* other : {"icons", "icons/new.svg", "examples", "examples/a.vms", "README.md"})
        expected.erase(other);
    EXPECT_EQ(Tree(folders.user), expected);
    CQuorXPSApp app;
    EXPECT_EQ(settings.LoadInto(app), "");
    EXPECT_EQ(app.GetSettingsDirectory(), folders.user + "/QuorXPS.DEF");
    EXPECT_EQ(app.GetElementLibraryName(), folders.user + "/QuorXPS.lib");
    EXPECT_EQ(app.m_chisq_loop_limit, 7);

    // The user changes the copy; a later version ships a changed file and a
    // new one: the next start keeps the user's file and adds the new one.
    std::ofstream(folders.user + "/QuorXPS.DEF/ParameterFile.txt", std::ios::binary) << "chisq loop limit = 9\r\n";
    folders.WriteParameterFile("chisq loop limit = 8\r\n");
    std::ofstream(folders.installed + "/QuorXPS.DEF/SlideShow/02.bmp", std::ios::binary) << "new slide";
    const std::map<std::string, std::string> shipped_later = Tree(folders.installed);
    EXPECT_EQ(settings.StartUserCopy(), "");
    EXPECT_EQ(ReadAll(folders.user + "/QuorXPS.DEF/SlideShow/02.bmp"), "new slide");
    CQuorXPSApp next_start;
    EXPECT_EQ(settings.LoadInto(next_start), "");
    EXPECT_EQ(next_start.m_chisq_loop_limit, 9);
    EXPECT_EQ(Tree(folders.installed), shipped_later) << "the installed tree is never written";
}

// A copy that cannot be made is told once; the program reads the user's
// earlier copy when there is one, else the shipped files. A copy that fails
// part way leaves no settings folder that could be taken for a whole one,
// and no scraps.
TEST(SettingsDirectory, AUserCopyThatCannotBeMadeIsToldAndTheShippedSettingsServe)
{
    // A shipped folder whose name is one short of the longest a folder can
    // hold: the copy's temporary name for it, longer, cannot be made, even
    // by the superuser.
    const auto ship_long_folder = [](const ShippedTree& f, const std::string& parent, const std::string& stem) {
        const std::string folder = f.installed + parent + stem + std::string(254 - stem.size(), 'x');
        fs::create_directories(folder);
        std::ofstream(folder + "/a.txt") << "x";
    };
    const struct {
        const char* name;
        std::function<std::string(ShippedTree&)> arrange;  // returns the user folder
        const char* told;
        bool earlier_copy;  // the user's copy is read (else the shipped files)
        int loop_limit;     // what the program then reads
    } cases[] = {
        {"no home", [](ShippedTree&) { return std::string(); }, "finds no folder for your settings", false, 7},
        {"a file in the way of the folder",
         [](ShippedTree& f) { return f.temp.Write("file-in-the-way", "x") + "/QuorXPS"; }, "Cannot create the folder", false, 7},
        {"a file in the way of the settings folder",
         [](ShippedTree& f) {
             fs::create_directories(f.user);
             std::ofstream(f.user + "/QuorXPS.DEF") << "x";
             return f.user;
         },
         "Cannot create the folder", false, 7},
        {"first copy fails part way",
         [&ship_long_folder](ShippedTree& f) {
             // Of the settings root, and after the settings folder by name.
             ship_long_folder(f, "/", "QuorXPS");
             return f.user;
         },
         "Cannot copy", false, 7},
        {"a later copy fails",
         [&ship_long_folder](ShippedTree& f) {
             EXPECT_EQ(CSettingsDirectory(f.installed, f.user).StartUserCopy(), "");
             std::ofstream(f.user + "/QuorXPS.DEF/ParameterFile.txt", std::ios::binary) << "chisq loop limit = 9\r\n";
             ship_long_folder(f, "/QuorXPS.DEF/", "");
             return f.user;
         },
         "Cannot copy", true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedTree folders;
        const std::string user = c.arrange(folders);
        const std::map<std::string, std::string> shipped = Tree(folders.installed);
        const CSettingsDirectory settings(folders.installed, user);
        const std::string told = settings.StartUserCopy();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find(c.earlier_copy ? "It starts with the settings saved there before."
                                         : "It starts with the settings it ships with."),
                  std::string::npos)
            << told;
        CQuorXPSApp app;
        EXPECT_EQ(settings.LoadInto(app), "");
        EXPECT_EQ(app.m_chisq_loop_limit, c.loop_limit);
        EXPECT_EQ(app.GetSettingsDirectory(), (c.earlier_copy ? user : folders.installed) + "/QuorXPS.DEF");
        EXPECT_EQ(Tree(folders.installed), shipped);
        for (const auto& [name, bytes] : Tree(folders.user))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        // Saving then goes to the user's copy or, without one, nowhere.
        app.m_spectra_colours[0] = qx::RGB(2, 2, 2);
        app.WriteDisplayDefaults(true, false, false, false, false);
        EXPECT_EQ(Tree(folders.installed), shipped);
    }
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
