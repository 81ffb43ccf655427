/*
 * Runs the settings file and the recent file list against real files in a temporary directory of
 * each test's own. A profile is loaded from its path, and WriteString changes a value and writes
 * the file at once. The recent files pass through the same profile with ReadList and WriteList.
 * Saving leaves a file alone when it already holds the settings, and writes it again when it was
 * changed or removed in between. The tests tell the two apart by the file's text and its inode.
 */
#include "platform/Profile.h"
#include "platform/RecentFileList.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("qx_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left. The directory is not created here, so the
        // first write of a profile has to make its own folders.
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path() const { return (m_dir / "Quor Software Ltd Applications" / "QuorXPS.ini").string(); }
    // Returns the whole file as text, or an empty string if it cannot be opened.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_dir;
};

TEST_F(ProfileTest, ToolBarFlagsAndRecentFilesRoundTrip)
{
    {
        qx::CProfile profile(Path());
        ASSERT_TRUE(profile.Load()) << "a missing file is an empty profile";
        EXPECT_TRUE(profile.WriteString("Quor Software Ltd Applications", "QuorXPS 48 Toolbar", "TRUE"));
        EXPECT_TRUE(profile.WriteString("Quor Software Ltd Applications", "QuorXPS SIMS", "FALSE"));
        qx::CRecentFileList mru;
        // The list keeps eight entries, so after ten additions run1 and run2 have dropped off and
        // run10 leads. Adding run5 again moves it up without a second copy: 5, 10, 9, 8, 7, 6, 4,
        // 3.
        for (int i = 1; i <= 10; ++i)
            mru.Add("/data/run" + std::to_string(i) + ".vms");
        mru.Add("/data/run5.vms");  // again: moves to the top
        mru.WriteList(profile);
    }
    // A second profile on the same path sees only what reached the disk, so the writes above
    // needed no Save call.
    qx::CProfile profile(Path());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Quor Software Ltd Applications", "QuorXPS 48 Toolbar"), "TRUE");
    EXPECT_EQ(profile.GetString("quor software ltd applications", "quorxps sims"), "FALSE") << "names ignore case";
    EXPECT_EQ(profile.GetString("Quor Software Ltd Applications", "QuorXPS SHORTCUT", "missing"), "missing");
    qx::CRecentFileList mru;
    mru.ReadList(profile);
    ASSERT_EQ(mru.GetCount(), 8);
    EXPECT_EQ(mru[0], "/data/run5.vms");
    EXPECT_EQ(mru[1], "/data/run10.vms");
    EXPECT_EQ(mru[6], "/data/run4.vms");
    EXPECT_EQ(mru[7], "/data/run3.vms");
    const std::string text = Read(Path());
    EXPECT_NE(text.find("[Recent File List]\nFile1=/data/run5.vms\n"), std::string::npos) << text;
    EXPECT_NE(text.find("QuorXPS 48 Toolbar=TRUE\n"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(fs::path(Path()).parent_path()))
        EXPECT_EQ(entry.path().filename(), "QuorXPS.ini") << "no temporary file is left";
}

TEST_F(ProfileTest, ValuesAreKeptExactlyAndBadLinesIgnored)
{
    fs::create_directories(fs::path(Path()).parent_path());
    {
        std::ofstream out(Path(), std::ios::binary);
        // Both line ends are accepted, and the CR is not part of the value. A line is split at its
        // first equals sign, so "a=b" and the outer spaces survive.
        out << "; comment\r\n[Recent File List]\r\nFile1= /path with spaces/a=b.vms \r\ngarbage line\r\n"
               "[Other]\nCount=12\n";
    }
    qx::CProfile profile(Path());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Recent File List", "File1"), " /path with spaces/a=b.vms ");
    EXPECT_EQ(profile.GetString("Other", "Count"), "12");
    EXPECT_FALSE(profile.WriteString("Other", "", "x"));
    // A line feed inside a value would split it into two lines of the file, so it is stored as a
    // space.
    EXPECT_TRUE(profile.WriteString("Other", "Text", "two\nlines"));
    EXPECT_EQ(profile.GetString("Other", "Text"), "two lines");
    qx::CRecentFileList mru;
    mru.ReadList(profile);
    // The list is now empty, and WriteList has to delete the old File1 entry, or the removed file
    // would come back at the next ReadList.
    mru.Remove(0);
    mru.WriteList(profile);
    EXPECT_FALSE(profile.HasEntry("Recent File List", "File1"));
}

TEST_F(ProfileTest, SavingUnchangedSettingsLeavesTheFileAloneUnlessItChangedSince)
{
    fs::create_directories(fs::path(Path()).parent_path());
    {
        std::ofstream out(Path(), std::ios::binary);
        // The comment line serves as a marker: a profile does not write it back, so it survives
        // only while the file is left untouched.
        out << "; comment\n[A]\nx=1\n";
    }
    qx::CProfile profile(Path());
    ASSERT_TRUE(profile.Load());
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(Read(Path()), "; comment\n[A]\nx=1\n") << "a file that holds the settings is left as it is";
    // The value ends up as it was loaded, but each step is a change and is written, which removes
    // the comment line.
    ASSERT_TRUE(profile.WriteString("A", "x", "2"));
    ASSERT_TRUE(profile.WriteString("A", "x", "1"));
    EXPECT_EQ(Read(Path()), "[A]\nx=1\n\n") << "a change is written";
    // Replacing a file by a new one gives it another inode, so an equal number means it was not
    // replaced. A missing file gives 0.
    const auto inode = [&] {
        struct stat info {};
        return stat(Path().c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto written = inode();
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(profile.WriteString("A", "x", "1"));
    EXPECT_EQ(inode(), written) << "the same settings are not written again";

    qx::CProfile reread(Path());
    ASSERT_TRUE(reread.Load());
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(inode(), written) << "nor by a profile that read them";

    {
        // Both profiles still hold x = 1 in memory. The next Save writes that value over the 2 and
        // does not take the 2 in.
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out << "[A]\nx=2\n";
    }
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(Read(Path()), "[A]\nx=1\n\n") << "a file changed since is written again";
    fs::remove(Path());
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(Read(Path()), "[A]\nx=1\n\n") << "a removed file is written again";
}

TEST_F(ProfileTest, DefaultPathFollowsXdgConfigHome)
{
    const qxtest::CScopedEnv config("XDG_CONFIG_HOME", "/tmp/xdg-test");
    // The path is the configuration directory, the first name as a folder, then the second name
    // with .ini.
    EXPECT_EQ(qx::CProfile::DefaultPath("Quor Software Ltd Applications", "QuorXPS"),
              "/tmp/xdg-test/Quor Software Ltd Applications/QuorXPS.ini");
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFile)
{
    qx::CProfile profile(Path());
    ASSERT_TRUE(profile.WriteString("S", "a", "1"));
    const std::string before = Read(Path());
    // Starts as true so that the check below cannot pass unless WriteString reports the failure.
    // The check waits until the size limit has ended.
    bool wrote = true;
    {
        // Files may not grow past the old one: the new text cannot be written.
        qxtest::CFileSizeLimit limit(before.size());
        // Without a working limit the write would succeed and show nothing about failures. The old
        // file has 9 bytes, far fewer than the 4096 of the new value.
        ASSERT_TRUE(limit.Active());
        wrote = profile.WriteString("S", "a", std::string(4096, 'x'));
    }
    EXPECT_FALSE(wrote);
    EXPECT_EQ(Read(Path()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(Path()).parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

}  // namespace
